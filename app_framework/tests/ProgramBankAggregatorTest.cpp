/*
 * Checks a list of program banks together with the index of the current one, which is -1 exactly
 * when the list is empty in these tests. Adding, removing, clearing and reading from JSON all have
 * to keep that index on an existing bank. Bank names identify banks regardless of case, so adding
 * an equal name replaces content instead of lengthening the list. The JSON tests write a list,
 * read it into a second aggregator, and then feed damaged lists to a filled one.
 */
#include "app_framework/ProgramBankAggregator.h"

#include "BankTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace Vantor;
using namespace Vantor::banktest;
using Names = std::vector<std::string>;

class ProgramBankAggregatorTest : public ::testing::Test
{
protected:
    // Declared before the aggregator, which is given its address; members are built in this order
    // and destroyed in reverse.
    ApplicationDescriptor application = toneApplication();
    Program defaults = toneTemplate();
    ProgramBankAggregator aggregator{&application};

    // A new bank already holds one program made from the template, so adding one to it gives two.
    ProgramBank bank(const char* name) { return ProgramBank(name, defaults, &application); }

    Names bankNames() const
    {
        Names names;
        for (int i = 0; i < aggregator.getNumProgramBanks(); ++i)
            names.push_back(aggregator.getProgramBank(i)->getName().toStdString());
        return names;
    }

    // Adds without selecting and sets the index last, because the first bank added to an empty
    // list becomes current by itself. The names must differ by more than case, or they would
    // replace each other.
    void fill(const Names& names, int current)
    {
        for (const std::string& name : names)
            aggregator.addProgramBank(bank(name.c_str()), false);
        aggregator.setCurrentProgramBankIndex(current);
    }
};

TEST_F(ProgramBankAggregatorTest, StartsEmptyWithoutCurrentBank)
{
    EXPECT_EQ(aggregator.getNumProgramBanks(), 0);
    EXPECT_EQ(aggregator.getCurrentProgramBankIndex(), -1);
    EXPECT_EQ(aggregator.getCurrentProgramBank(), nullptr);
    // An index without a bank behind it is ignored.
    aggregator.setCurrentProgramBankIndex(3);
    EXPECT_EQ(aggregator.getCurrentProgramBankIndex(), -1);
}

TEST_F(ProgramBankAggregatorTest, FirstBankBecomesCurrentAndEqualNamesReplaceContent)
{
    aggregator.addProgramBank(bank("My Bank"), false);
    EXPECT_EQ(aggregator.getCurrentProgramBankIndex(), 0);
    aggregator.addProgramBank(bank("Other"), false);
    EXPECT_EQ(aggregator.getCurrentProgramBankIndex(), 0);

    ProgramBank replacement = bank("my bank");
    replacement.addProgram(toneProgram("Added"), true);
    aggregator.addProgramBank(replacement, true);
    // The replacement takes over slot 0 along with its own spelling of the name, and "Other" keeps
    // its place.
    EXPECT_EQ(bankNames(), (Names{"my bank", "Other"}));
    EXPECT_EQ(aggregator.getProgramBank(0)->getNumPrograms(), 2);
    // The added program reports the name of the bank that holds it.
    EXPECT_EQ(aggregator.getProgramBank(0)->getProgram(1)->getBank().toStdString(), "my bank");

    aggregator.addProgramBank(bank("Third"), true);
    EXPECT_EQ(aggregator.getCurrentProgramBankIndex(), 2);
    EXPECT_EQ(aggregator.indexOfProgramBank("OTHER"), 1);
    // A null name matches no bank.
    EXPECT_EQ(aggregator.indexOfProgramBank(String()), -1);
    EXPECT_FALSE(aggregator.containsProgramBank("Fourth"));
}

TEST_F(ProgramBankAggregatorTest, RemovingBanksKeepsTheCurrentIndexOnABank)
{
    // With C current at 2, removing A shifts C to 1. Removing the current B at 1 keeps the index,
    // which now means C. Removing the current C at 2 leaves no bank there, so the index drops to
    // 1. Positions 7 and -1 remove nothing.
    const struct
    {
        int current;
        int removed;
        Names after;
        int newCurrent;
    } cases[] = {
        {2, 0, {"B", "C"}, 1}, {0, 2, {"A", "B"}, 0},      {1, 1, {"A", "C"}, 1},
        {2, 2, {"A", "B"}, 1}, {1, 7, {"A", "B", "C"}, 1}, {1, -1, {"A", "B", "C"}, 1},
    };
    for (const auto& c : cases) {
        // fill appends, so the banks of the previous case have to go first.
        aggregator.clear();
        fill({"A", "B", "C"}, c.current);
        aggregator.removeProgramBank(c.removed);
        EXPECT_EQ(bankNames(), c.after) << c.removed;
        EXPECT_EQ(aggregator.getCurrentProgramBankIndex(), c.newCurrent) << c.removed;
    }
    aggregator.clear();
    fill({"Only"}, 0);
    aggregator.removeProgramBank(0);
    EXPECT_EQ(aggregator.getCurrentProgramBankIndex(), -1);
    EXPECT_EQ(aggregator.getCurrentProgramBank(), nullptr);
}

TEST_F(ProgramBankAggregatorTest, ClearLeavesNoCurrentBankSoTheNextBankBecomesCurrent)
{
    fill({"A", "B", "C"}, 2);
    aggregator.clear();
    EXPECT_EQ(aggregator.getCurrentProgramBankIndex(), -1);
    // Passing false means that only the empty list can make this bank current. An index of 2
    // surviving the clear would point past it.
    aggregator.addProgramBank(bank("New"), false);
    EXPECT_EQ(aggregator.getCurrentProgramBank()->getName().toStdString(), "New");
}

TEST_F(ProgramBankAggregatorTest, BankListRoundTrip)
{
    fill({"A", "B"}, 1);
    const Variant written = aggregator.toJSON();
    const std::string text = JSON::toString(written).toStdString();
    // Searching backwards from position 0 can match only at the start, so this tests the beginning
    // of the text.
    EXPECT_EQ(text.rfind(R"({ "Program Banks" : [ { "Name" : "A", )", 0), 0u);
    EXPECT_NE(text.find(R"( ], "Default Program Bank" : 1 })"), std::string::npos);

    ProgramBankAggregator reader(&application);
    // Reads the text again instead of the Variant in memory, so that writing and parsing are both
    // covered.
    ASSERT_TRUE(reader.fromJSON(parseJSON(text)).wasOk());
    ASSERT_EQ(reader.getNumProgramBanks(), 2);
    EXPECT_EQ(reader.getCurrentProgramBankIndex(), 1);
    // Banks of a bank list start from the descriptor's generic template, so the named parameters are not matched.
    const Program& read = *reader.getProgramBank(1)->getProgram(0);
    EXPECT_EQ(read.getParameter(0).name.toStdString(), "Parameter 0");
    EXPECT_FLOAT_EQ(read.getParameterValue(0), 0.5f);
}

TEST_F(ProgramBankAggregatorTest, BankListReaderFailuresAndSkippedElements)
{
    fill({"Kept"}, 0);
    // Both failures must come before the old list is dropped, as "Kept" has to survive them. An
    // object in place of the array counts as not found.
    EXPECT_EQ(aggregator.fromJSON(parseJSON("[ ]")).getMessage().toStdString(), "JSON root is not an Object.");
    EXPECT_EQ(aggregator.fromJSON(parseJSON(R"({ "Program Banks" : { } })")).getMessage().toStdString(),
              "Program Banks not found.");
    EXPECT_EQ(bankNames(), Names{"Kept"});

    const std::string good = R"({ "Name" : "Twin", "Application" : { "Name" : "Tone" }, "Programs" : [ ] })";
    // Equal to the first name except for case. When a list is read the earlier bank stays, whereas
    // addProgramBank lets the later one replace it.
    const std::string twin = R"({ "Name" : "TWIN", "Application" : { "Name" : "Tone" }, "Programs" : [ ] })";
    const std::string foreign = R"({ "Name" : "Foreign", "Application" : { "Name" : "Other" } })";
    // Each case runs on the banks left by the one before, so a successful read has to replace the
    // list. An empty list gives -1 even with a default of 3. A number, an object without a name
    // and a bank of another application are skipped without failing the read, and the default of 9
    // falls back to 0.
    const struct
    {
        std::string text;
        Names names;
        int current;
    } cases[] = {
        {R"({ "Program Banks" : [ ] })", {}, -1},
        {R"({ "Program Banks" : [ ], "Default Program Bank" : 3 })", {}, -1},
        {R"({ "Program Banks" : [ )" + good + ", " + twin + " ] }", {"Twin"}, 0},
        {R"({ "Program Banks" : [ 1, { "Programs" : [ ] }, )" + foreign + ", " + good +
             R"( ], "Default Program Bank" : 9 })",
         {"Twin"},
         0},
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(aggregator.fromJSON(parseJSON(c.text)).wasOk()) << c.text;
        EXPECT_EQ(bankNames(), c.names) << c.text;
        EXPECT_EQ(aggregator.getCurrentProgramBankIndex(), c.current) << c.text;
    }
}

} // namespace
