/*
 * Checks how ProgramBank builds, edits, copies, writes and reads back a list of programs. The
 * fixture supplies one application descriptor and one template program; the tests build banks from
 * them through bankOf or a constructor, act on them and compare names, the current index and
 * stamps. Stamps are the bank name and version that a bank writes into the programs it holds.
 * Reading goes through read, which parses text and hands it to fromJSON, and bankText gives the
 * written form. Exact JSON text and error messages are compared, so a change of spacing, member
 * order or wording in writer or reader fails here.
 */
#include "app_framework/ProgramBank.h"

#include "BankTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace Vantor;
using namespace Vantor::banktest;
using Names = std::vector<std::string>;

// GoogleTest builds a new fixture object for each test, so a test may change application, as the
// one that renames it does, without affecting the others. Banks get a pointer to application; as
// locals of a test body they end before the fixture does.
class ProgramBankTest : public ::testing::Test
{
protected:
    ApplicationDescriptor application = toneApplication();
    Program defaults = toneTemplate();

    // Builds a bank that holds the given names in order. The constructor puts a copy of the
    // template at index 0, so the names are appended behind it and the copy is then removed:
    // Default, A, B becomes A, B. A name equal to Default in any case would replace that copy and
    // be removed with it, and an empty list would end with a fresh template copy.
    ProgramBank bankOf(const Names& names, int current)
    {
        ProgramBank bank("Bank", defaults, &application);
        for (const std::string& name : names)
            bank.addProgram(toneProgram(name.c_str()), false);
        bank.removeProgram(0);
        // Comes last because removing index 0 also moves the current index; set before the
        // removal, 2 would end up as 1.
        bank.setCurrentProgramIndex(current);
        return bank;
    }

    // With null as the second argument, a parameter the template lacks, such as Other in one of
    // the tests, is dropped without an error.
    Result read(ProgramBank& bank, const std::string& text) { return bank.fromJSON(parseJSON(text), nullptr); }
};

TEST_F(ProgramBankTest, NewBankHoldsOneStampedCopyOfTheTemplate)
{
    const ProgramBank bank("Mine", defaults, &application);
    EXPECT_EQ(bank.getName().toStdString(), "Mine");
    EXPECT_EQ(bank.getVersion(), 1040);
    ASSERT_EQ(bank.getNumPrograms(), 1);
    EXPECT_EQ(bank.getCurrentProgramIndex(), 0);
    // The listed program is an object separate from the template: it carries the bank name and
    // version, while the template's own bank stays null.
    EXPECT_NE(bank.getProgram(0), &bank.getDefaultProgram());
    EXPECT_EQ(bank.getProgram(0)->getName().toStdString(), "Default");
    EXPECT_EQ(bank.getProgram(0)->getBank().toStdString(), "Mine");
    EXPECT_EQ(bank.getProgram(0)->getVersion(), 1040);
    EXPECT_TRUE(bank.getDefaultProgram().getBank().isNull());
    // Indexes outside the list give null here and are not clamped, unlike those passed to
    // setCurrentProgramIndex.
    EXPECT_EQ(bank.getProgram(1), nullptr);
    EXPECT_EQ(bank.getProgram(-1), nullptr);
}

TEST_F(ProgramBankTest, DescriptorAloneGivesGenericTemplate)
{
    const ProgramBank bank("Generic", &application);
    const Program& t = bank.getDefaultProgram();
    EXPECT_EQ(t.getName().toStdString(), "Default");
    EXPECT_EQ(t.getModel().toStdString(), "Tone");
    // The generated template has an author that is empty but not null. The difference shows in
    // JSON, where a null string is written as null.
    EXPECT_FALSE(t.getAuthor().isNull());
    EXPECT_TRUE(t.getAuthor().isEmpty());
    ASSERT_EQ(t.getNumParameters(), 2);
    EXPECT_EQ(t.getParameter(0).name.toStdString(), "Parameter 0");
    EXPECT_EQ(t.getParameter(1).name.toStdString(), "Parameter 1");
}

TEST_F(ProgramBankTest, WritesTheBankObjectInItsLayout)
{
    ProgramBank bank("Live", defaults, &application);
    bank.getMetadata().set("Tempo", Variant(120));
    bank.setReadOnly(true);
    // Compared as one string, so member order and spacing count too. Floats print with six
    // decimals, as in 0.250000, while the integer Tempo prints as 120. The program's own Read Only
    // stays false although the bank is read-only: that flag is not passed down, unlike the bank
    // name and version.
    EXPECT_EQ(bankText(bank),
              R"({ "Name" : "Live", "Application" : { "Name" : "Tone", "Vendor" : "Maker", "Version" : "1.0.4" }, )"
              R"("Attributes" : { "Read Only" : true, "Version" : 1040 }, "Metadata" : { "Tempo" : 120 }, )"
              R"("Programs" : [ { "Model" : "Tone", "Name" : "Default", "Author" : null, "Attributes" : { )"
              R"("Read Only" : false, "Copyable" : true, "Bank" : "Live", "Version" : 1040 }, "Parameters" : [ )"
              R"({ "Gain" : 0.250000 }, { "Level" : 0.750000 } ], "Metadata" : { "Routing" : "Mono" } } ], )"
              R"("Default Program" : 0 })");
}

TEST_F(ProgramBankTest, RoundTripKeepsEveryField)
{
    ProgramBank original("Every Field", defaults, &application);
    original.addProgram(toneProgram("Clean", 0.125f), false);
    Program lead = toneProgram("Lead", 0.875f);
    lead.setMetadataValue("Routing", Variant("Stereo"));
    // The true makes Lead current, so the stored index is 2, after Default at 0 and Clean at 1.
    original.addProgram(lead, true);
    original.getMetadata().set("Count", Variant(3));
    original.getMetadata().set("Note", Variant("for gigs"));
    original.getMetadata().set("Nested", parseJSON(R"({ "a" : [ 1, 2.5 ] })"));
    // Stamped on the programs as well, which is why Clean reads back with 1030. It has to precede
    // setReadOnly, since a read-only bank ignores setVersion.
    original.setVersion(1030);
    original.setReadOnly(true);

    const std::string text = bankText(original);
    ProgramBank copy("Default", defaults, &application);
    ASSERT_TRUE(read(copy, text).wasOk());
    // Equal text after a second write covers the fields that have no check of their own below,
    // such as Note and Nested. The gains 0.125 and 0.875 survive because six decimals hold them
    // exactly.
    EXPECT_EQ(bankText(copy), text);
    EXPECT_EQ(copy.getName().toStdString(), "Every Field");
    EXPECT_EQ(copy.getVersion(), 1030);
    EXPECT_TRUE(copy.isReadOnly());
    EXPECT_EQ(copy.getCurrentProgramIndex(), 2);
    EXPECT_EQ(programNames(copy), (Names{"Default", "Clean", "Lead"}));
    EXPECT_FLOAT_EQ(copy.getProgram(2)->getParameterValue("Gain"), 0.875f);
    EXPECT_EQ(copy.getProgram(2)->getMetadataValue("Routing").getString().toStdString(), "Stereo");
    EXPECT_EQ(copy.getProgram(1)->getBank().toStdString(), "Every Field");
    EXPECT_EQ(copy.getProgram(1)->getVersion(), 1030);
    EXPECT_EQ(copy.getMetadata().count(), 3);
    EXPECT_EQ(copy.getMetadata().get(String("Count")).getInt(), 3);
}

TEST_F(ProgramBankTest, ReaderFailuresGiveTheirMessagesAndKeepNameAndPrograms)
{
    // The application name is compared with case, so tone fails against Tone, unlike program
    // names, which match in any case. The Metadata and Programs cases carry a valid name, B, yet
    // the bank must still be called Bank afterwards: the name is taken over only once the programs
    // have been read.
    const struct
    {
        const char* text;
        const char* message;
    } cases[] = {
        {R"([ 1 ])", "JSON root is not an Object."},
        {R"({ "Application" : { "Name" : "Tone" } })", "Program Bank Name not valid."},
        {R"({ "Name" : 5, "Application" : { "Name" : "Tone" } })", "Program Bank Name not valid."},
        {R"({ "Name" : null, "Application" : { "Name" : "Tone" } })", "Program Bank Name not valid."},
        {R"({ "Name" : "B" })", "Application object not present."},
        {R"({ "Name" : "B", "Application" : "Tone" })", "Application object not present."},
        {R"({ "Name" : "B", "Application" : { "Vendor" : "Maker" } })", "Application name not valid."},
        {R"({ "Name" : "B", "Application" : { "Name" : 1 } })", "Application name not valid."},
        {R"({ "Name" : "B", "Application" : { "Name" : "tone" } })", "Application name doesn't match."},
        {R"({ "Name" : "B", "Application" : { "Name" : "Other" } })", "Application name doesn't match."},
        {R"({ "Name" : "B", "Application" : { "Name" : "Tone" }, "Metadata" : 5 })", "Metadata object not valid."},
        {R"({ "Name" : "B", "Application" : { "Name" : "Tone" }, "Programs" : { } })", "Error parsing programs array."},
    };
    for (const auto& c : cases) {
        // Built again for each case, so nothing that a failed read applied can leak into the next
        // one.
        ProgramBank bank = bankOf({"Kept"}, 0);
        const Result result = read(bank, c.text);
        EXPECT_TRUE(result.failed()) << c.text;
        EXPECT_EQ(result.getMessage().toStdString(), c.message) << c.text;
        EXPECT_EQ(bank.getName().toStdString(), "Bank") << c.text;
        EXPECT_EQ(bank.getVersion(), 1040) << c.text;
        EXPECT_EQ(programNames(bank), Names{"Kept"}) << c.text;
    }
}

TEST_F(ProgramBankTest, FailureAfterAttributesKeepsReadOnlyAndMetadataReadSoFar)
{
    ProgramBank bank = bankOf({"Kept"}, 0);
    // Programs is a number, so the read fails at that step, after Read Only and Metadata were
    // applied. Nothing is rolled back; a caller that needs the old state after a failure has to
    // read into a separate bank.
    EXPECT_TRUE(read(bank, R"({ "Name" : "B", "Application" : { "Name" : "Tone" }, "Attributes" : { )"
                           R"("Read Only" : true }, "Metadata" : { "k" : 1 }, "Programs" : 3 })")
                    .failed());
    EXPECT_TRUE(bank.isReadOnly());
    EXPECT_TRUE(bank.getMetadata().containsKey(String("k")));
    EXPECT_EQ(bank.getName().toStdString(), "Bank");
}

TEST_F(ProgramBankTest, RecordedApplicationNameIsTheDescriptorsApplicationName)
{
    // Writer and reader share this descriptor, so both use Tone Banks and the bank's own text is
    // accepted. Text from bankObject, recorded under another application name, is refused by the
    // same reader.
    application.setApplicationName("Tone Banks");
    ProgramBank bank("Mine", defaults, &application);
    EXPECT_NE(bankText(bank).find(R"("Application" : { "Name" : "Tone Banks")"), std::string::npos);
    ProgramBank reader("Default", defaults, &application);
    EXPECT_TRUE(read(reader, bankText(bank)).wasOk());
    EXPECT_EQ(read(reader, bankObject("[ ]")).getMessage().toStdString(), "Application name doesn't match.");
}

// Every bank keeps a current program: indexes from a file are clamped and a bank read without programs holds a copy
// of the template.
TEST_F(ProgramBankTest, ReadClampsTheCurrentIndexAndNeverLeavesTheBankEmpty)
{
    // An entry needs only a string name and a Parameters array to be accepted.
    const std::string two = R"([ { "Name" : "A", "Parameters" : [ ] }, { "Name" : "B", "Parameters" : [ ] } ])";
    // The index is clamped against the programs kept, not the entries in the file: with two
    // programs 5 becomes 1 and -3 becomes 0. Only an integer counts, so 1.0 and the string 1 give
    // 0, like a missing member. Entries without a string name or a parameter array are skipped, so
    // the last case keeps A and B out of four entries and its 3 becomes 1.
    const struct
    {
        std::string text;
        Names names;
        int current;
    } cases[] = {
        {bankObject(two, R"(, "Default Program" : 1)"), {"A", "B"}, 1},
        {bankObject(two, R"(, "Default Program" : 5)"), {"A", "B"}, 1},
        {bankObject(two, R"(, "Default Program" : -3)"), {"A", "B"}, 0},
        {bankObject(two, R"(, "Default Program" : 1.0)"), {"A", "B"}, 0},
        {bankObject(two, R"(, "Default Program" : "1")"), {"A", "B"}, 0},
        {bankObject(two), {"A", "B"}, 0},
        {bankObject("[ ]", R"(, "Default Program" : 4)"), {"Default"}, 0},
        {R"({ "Name" : "Stored", "Application" : { "Name" : "Tone" } })", {"Default"}, 0},
        {bankObject(R"([ { "Name" : 1 }, { "Name" : "X", "Parameters" : 2 } ])", R"(, "Default Program" : 1)"),
         {"Default"},
         0},
        {bankObject(
             R"([ 1, { "Model" : "Tone" }, { "Name" : "A", "Parameters" : [ ] }, { "Name" : "B", "Parameters" : [ ] } ])",
             R"(, "Default Program" : 3)"),
         {"A", "B"},
         1},
    };
    for (const auto& c : cases) {
        // Starting with three programs and index 2 shows that a read replaces the whole list and
        // does not fall back on the old index: text without Default Program gives 0.
        ProgramBank bank = bankOf({"Old 1", "Old 2", "Old 3"}, 2);
        ASSERT_TRUE(read(bank, c.text).wasOk()) << c.text;
        EXPECT_EQ(programNames(bank), c.names) << c.text;
        EXPECT_EQ(bank.getCurrentProgramIndex(), c.current) << c.text;
        // Holds for the fallback copy of the template too, so the new bank name is stamped even
        // when no entry was usable.
        EXPECT_EQ(bank.getProgram(0)->getBank().toStdString(), "Stored") << c.text;
    }
}

TEST_F(ProgramBankTest, VersionIsReadOnlyFromAnIntegerAndReadOnlyOnlyFromABool)
{
    // The bank starts at 1040, so the zeros show that a missing or mistyped Version resets the
    // number and does not keep the old one. 1040.0 is a floating-point value and is not accepted.
    // The first case sets Read Only and still delivers 1030, so the reader must get its version
    // past the guard that makes setVersion do nothing on a read-only bank.
    const struct
    {
        const char* attributes;
        int32_t version;
        bool readOnly;
    } cases[] = {
        {R"(, "Attributes" : { "Read Only" : true, "Version" : 1030 })", 1030, true},
        {R"(, "Attributes" : { "Version" : 1040.0 })", 0, false},
        {R"(, "Attributes" : { "Read Only" : "yes", "Version" : "1040" })", 0, false},
        {R"(, "Attributes" : 3)", 0, false},
        {"", 0, false},
    };
    for (const auto& c : cases) {
        ProgramBank bank = bankOf({"A"}, 0);
        ASSERT_TRUE(read(bank, bankObject(R"([ { "Name" : "A", "Parameters" : [ ] } ])", c.attributes)).wasOk())
            << c.attributes;
        EXPECT_EQ(bank.getVersion(), c.version) << c.attributes;
        // The entry has no attributes of its own, so its version can only come from the bank.
        EXPECT_EQ(bank.getProgram(0)->getVersion(), c.version) << c.attributes;
        EXPECT_EQ(bank.isReadOnly(), c.readOnly) << c.attributes;
    }
}

TEST_F(ProgramBankTest, ReadProgramsStartFromTheTemplateAndKeepEqualNames)
{
    ProgramBank bank("Default", defaults, &application);
    // Each entry is read on top of a copy of the template. Twin overrides Gain but keeps Level at
    // 0.75, and twin, with an empty array, keeps Gain at 0.25 and the Routing metadata.
    ASSERT_TRUE(read(bank, bankObject(R"([ { "Name" : "Twin", "Parameters" : [ { "Gain" : 0.5 }, { "Other" : 1 } ] }, )"
                                      R"({ "Name" : "twin", "Parameters" : [ ] } ])"))
                    .wasOk());
    // The reader appends entries as they come, so names that differ only in case can sit side by
    // side, which addProgram alone would not produce.
    ASSERT_EQ(programNames(bank), (Names{"Twin", "twin"}));
    EXPECT_FLOAT_EQ(bank.getProgram(0)->getParameterValue("Gain"), 0.5f);
    EXPECT_FLOAT_EQ(bank.getProgram(0)->getParameterValue("Level"), 0.75f);
    EXPECT_FLOAT_EQ(bank.getProgram(1)->getParameterValue("Gain"), 0.25f);
    EXPECT_EQ(bank.getProgram(1)->getMetadataValue("Routing").getString().toStdString(), "Mono");
    // Lookup returns the first match. addProgram picks the same one, so TWIN replaces index 0 and
    // twin stays at index 1.
    EXPECT_EQ(bank.indexOfProgram("TWIN"), 0);
    bank.addProgram(toneProgram("TWIN", 0.9f), false);
    EXPECT_EQ(programNames(bank), (Names{"TWIN", "twin"}));
    EXPECT_FLOAT_EQ(bank.getProgram(0)->getParameterValue("Gain"), 0.9f);
}

TEST_F(ProgramBankTest, AddProgramReplacesIgnoringCaseInPlaceOrAppends)
{
    ProgramBank bank = bankOf({"Clean", "Crunch", "Lead"}, 2);
    // A match in any case swaps the program at its index and takes over the new spelling. With
    // false the current index stays at 2.
    bank.addProgram(toneProgram("cRUNCH", 0.1f), false);
    EXPECT_EQ(programNames(bank), (Names{"Clean", "cRUNCH", "Lead"}));
    EXPECT_EQ(bank.getCurrentProgramIndex(), 2);
    EXPECT_FLOAT_EQ(bank.getProgram(1)->getParameterValue("Gain"), 0.1f);
    EXPECT_EQ(bank.getProgram(1)->getBank().toStdString(), "Bank");

    // With true the current index moves to the affected program: 0 for this replacement, 3 for the
    // appended Ambient.
    bank.addProgram(toneProgram("CLEAN"), true);
    EXPECT_EQ(bank.getCurrentProgramIndex(), 0);
    EXPECT_EQ(bank.getNumPrograms(), 3);

    bank.addProgram(toneProgram("Ambient"), true);
    EXPECT_EQ(programNames(bank), (Names{"CLEAN", "cRUNCH", "Lead", "Ambient"}));
    EXPECT_EQ(bank.getCurrentProgramIndex(), 3);

    // A null name matches nothing, and a match needs the whole name, so Lea does not find Lead.
    EXPECT_EQ(bank.indexOfProgram(String()), -1);
    EXPECT_FALSE(bank.containsProgram(String()));
    EXPECT_TRUE(bank.containsProgram("lead"));
    EXPECT_FALSE(bank.containsProgram("Lea"));
}

TEST_F(ProgramBankTest, ReadOnlyGuardsOnlyNameAndVersion)
{
    ProgramBank bank = bankOf({"A"}, 0);
    bank.setReadOnly(true);
    // On a read-only bank both setters have no effect and report nothing, while the program list
    // can still grow.
    bank.setName("Renamed");
    bank.setVersion(7);
    EXPECT_EQ(bank.getName().toStdString(), "Bank");
    EXPECT_EQ(bank.getVersion(), 1040);
    bank.addProgram(toneProgram("B"), false);
    EXPECT_EQ(bank.getNumPrograms(), 2);

    bank.setReadOnly(false);
    bank.setName("Renamed");
    bank.setVersion(7);
    // The loop includes B, added while the bank was read-only, so a new name and version have to
    // reach each program held at that moment.
    for (int i = 0; i < bank.getNumPrograms(); ++i) {
        EXPECT_EQ(bank.getProgram(i)->getBank().toStdString(), "Renamed");
        EXPECT_EQ(bank.getProgram(i)->getVersion(), 7);
    }
}

TEST_F(ProgramBankTest, RemovingProgramsMovesTheCurrentIndexAndKeepsOneProgram)
{
    // Removing a valid index at or below the current one lowers the current index by one, but not
    // below 0. From A, B, C with 2 current, removing 0 gives 1, which is still C; with 1 current,
    // removing 1 gives 0, so A becomes current and not C. Indexes 5 and -1 change nothing.
    const struct
    {
        Names before;
        int current;
        int removed;
        Names after;
        int newCurrent;
    } cases[] = {
        {{"A", "B", "C"}, 1, 1, {"A", "C"}, 0},       {{"A", "B", "C"}, 0, 0, {"B", "C"}, 0},
        {{"A", "B", "C"}, 2, 0, {"B", "C"}, 1},       {{"A", "B", "C"}, 0, 2, {"A", "B"}, 0},
        {{"A", "B", "C"}, 2, 2, {"A", "B"}, 1},       {{"A", "B", "C"}, 1, 5, {"A", "B", "C"}, 1},
        {{"A", "B", "C"}, 1, -1, {"A", "B", "C"}, 1}, {{"A"}, 0, 0, {"Default"}, 0},
    };
    for (const auto& c : cases) {
        ProgramBank bank = bankOf(c.before, c.current);
        // The return value is the current index after the removal, not the removed one.
        EXPECT_EQ(bank.removeProgram(c.removed), c.newCurrent) << c.removed;
        EXPECT_EQ(programNames(bank), c.after) << c.removed;
        EXPECT_EQ(bank.getCurrentProgramIndex(), c.newCurrent) << c.removed;
    }

    ProgramBank single = bankOf({"Only"}, 0);
    // Emptying the bank puts in a new copy of the template, stamped with the bank name, so there
    // is still a current program to return.
    single.removeCurrentProgram();
    ASSERT_EQ(single.getNumPrograms(), 1);
    EXPECT_EQ(single.getCurrentProgram()->getName().toStdString(), "Default");
    EXPECT_EQ(single.getCurrentProgram()->getBank().toStdString(), "Bank");
}

TEST_F(ProgramBankTest, SetCurrentProgramIndexClamps)
{
    ProgramBank bank = bankOf({"A", "B"}, 0);
    // Pairs of requested and resulting index. A bank of two has the valid indexes 0 and 1, so 99
    // gives 1 and -1 gives 0.
    const int cases[][2] = {{1, 1}, {2, 1}, {-1, 0}, {99, 1}, {0, 0}};
    for (const auto& c : cases) {
        bank.setCurrentProgramIndex(c[0]);
        EXPECT_EQ(bank.getCurrentProgramIndex(), c[1]) << c[0];
        EXPECT_NE(bank.getCurrentProgram(), nullptr);
    }
}

TEST_F(ProgramBankTest, SortIgnoresCaseAndKeepsTheCurrentProgram)
{
    ProgramBank bank = bankOf({"cherry", "Banana", "apple", "Date"}, 1);
    // The address has to be the same after the sort, so sorting may reorder the pointers but must
    // not copy contents between Program objects.
    Program* const current = bank.getCurrentProgram();
    bank.sortPrograms();
    EXPECT_EQ(programNames(bank), (Names{"apple", "Banana", "cherry", "Date"}));
    EXPECT_EQ(bank.getCurrentProgram(), current);
    EXPECT_EQ(bank.getCurrentProgramIndex(), 1);

    // Banana sits at 1 before and after the first sort, which an untouched index would pass as
    // well. Here b moves from 0 to 1, so the index has to follow its program.
    ProgramBank other = bankOf({"b", "a"}, 0);
    other.sortPrograms();
    EXPECT_EQ(programNames(other), (Names{"a", "b"}));
    EXPECT_EQ(other.getCurrentProgramIndex(), 1);
}

TEST_F(ProgramBankTest, ComparatorOrdersAndMatchesNamesIgnoringCase)
{
    Program a = toneProgram("alpha");
    Program b = toneProgram("ALPHA");
    Program c = toneProgram("Beta");
    Program unnamed("x", 0, String(), String());
    unnamed.setName(String());
    const auto& comparator = ProgramBank::ProgramComparator::getInstance();
    Program* pa = &a;
    Program* pb = &b;
    Program* pc = &c;
    Program* pn = &unnamed;
    EXPECT_EQ(comparator.compare(pa, pb), 0);
    EXPECT_EQ(comparator.compare(pa, pc), -1);
    EXPECT_EQ(comparator.compare(pc, pb), 1);
    EXPECT_TRUE(comparator.equals(pa, pb));
    EXPECT_FALSE(comparator.equals(pa, pc));
    // A null name equals nothing, itself included, which agrees with indexOfProgram giving -1 for
    // a null string.
    EXPECT_FALSE(comparator.equals(pn, pn));
}

TEST_F(ProgramBankTest, CopiesAndAssignmentsStampTheirOwnPrograms)
{
    ProgramBank source = bankOf({"A", "B"}, 1);
    source.getMetadata().set("k", Variant(1));
    ProgramBank copy(source);
    EXPECT_EQ(programNames(copy), (Names{"A", "B"}));
    // The copy holds Program objects of its own, so editing a program in one bank leaves the other
    // bank alone.
    EXPECT_NE(copy.getProgram(0), source.getProgram(0));
    EXPECT_EQ(copy.getCurrentProgramIndex(), 1);

    ProgramBank target("Target", defaults, &application);
    target.getMetadata().set("gone", Variant(2));
    source.setName("Source");
    // Assignment replaces the metadata and does not merge it, so gone disappears, and the programs
    // carry the new name Source.
    target = source;
    EXPECT_EQ(target.getName().toStdString(), "Source");
    EXPECT_EQ(programNames(target), (Names{"A", "B"}));
    EXPECT_EQ(target.getProgram(1)->getBank().toStdString(), "Source");
    EXPECT_FALSE(target.getMetadata().containsKey(String("gone")));
    EXPECT_TRUE(target.getMetadata().containsKey(String("k")));
    // The bank on the right holds one Default program and no metadata, so equality takes neither
    // into account; the names match without regard to case.
    EXPECT_TRUE(target == ProgramBank("SOURCE", defaults, &application));

    // The alias makes this a self-assignment. An assignment that cleared its own list before
    // copying would lose A and B here.
    ProgramBank& self = target;
    target = self;
    EXPECT_EQ(programNames(target), (Names{"A", "B"}));
}

TEST_F(ProgramBankTest, NullNameIsWrittenAsNullAndCannotBeReadBack)
{
    ProgramBank bank(String(), defaults, &application);
    const std::string text = bankText(bank);
    // With 0 as the position, rfind can match only at the start of the text, so this is a prefix
    // test that gives 0 or npos.
    EXPECT_EQ(text.rfind(R"({ "Name" : null, )", 0), 0u);
    ProgramBank reader("Default", defaults, &application);
    EXPECT_EQ(read(reader, text).getMessage().toStdString(), "Program Bank Name not valid.");
}

} // namespace
