/*
 * Checks a single Program: its JSON form, what the reader refuses or tolerates, and the rules for
 * modified, read-only and copied programs. The helpers parse and write turn text into a Variant
 * and a Program into text, so tests can compare values or exact strings. Two ways of reading are
 * covered: fromJSON fills an existing program, matching entries by name and passing unknown ones
 * to an optional handler, while fromVariant builds a program from the text alone. A parameter has
 * a value and a default; a read sets both, while setParameterValue changes the value alone and
 * marks the program modified if it differs.
 */
#include "app_framework/Program.h"

#include "core/JSON.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace Vantor;

// EXPECT is used because ASSERT contains a plain return and would not compile in a function that
// returns a value. A text that fails to parse is reported with the parser's message, and the test
// goes on with whatever the Variant holds.
Variant parse(const char* text)
{
    Variant value;
    const Result result = JSON::parse(text, value);
    EXPECT_TRUE(result.wasOk()) << text << ": " << result.getMessage().toStdString();
    return value;
}

std::string write(const Program& program)
{
    // toJSON sets members on the Variant it is given, so that has to be an object from the start.
    Variant object(Variant::Type::Object);
    program.toJSON(object);
    return JSON::toString(object).toStdString();
}

// The null author and the bank that is not set here show up as null in the JSON. The 1 is the
// number of parameters, and addParameter fills that slot by its index, 0.
Program gateProgram()
{
    Program program("Default", 1, "Gate", String());
    program.addParameter(0, "Status", 1.0f, ParameterRange<float>());
    return program;
}

// Keeps what the reader hands over for entries the program lacks.
class RecordingHandler : public Program::UnknownEntryHandler
{
public:
    // Records an entry as name=value/default. std::to_string prints six decimals, so E with 0.25
    // becomes E=0.250000/0.250000. The value arrives already clamped, with the default range and
    // no flags.
    void onUnknownParameter(Program& program, const ParametricComponent::Parameter& parameter) override
    {
        EXPECT_NE(&program, nullptr);
        parameters.push_back(parameter.name.toStdString() + "=" + std::to_string(parameter.getValue()) + "/" +
                             std::to_string(parameter.defaultValue));
        EXPECT_EQ(parameter.range, ParameterRange<float>());
        EXPECT_EQ(parameter.flags, 0u);
    }
    // An unknown entry carries its value as its default too. The value is recorded as JSON, so the
    // key New with true becomes New=true.
    void onUnknownMetadata(Program&, const ParametricComponent::Metadata& entry) override
    {
        metadata.push_back(entry.key.toStdString() + "=" + JSON::toString(entry.value).toStdString());
        EXPECT_EQ(entry.value, entry.defaultValue);
        EXPECT_EQ(entry.flags, 0u);
    }
    std::vector<std::string> parameters;
    std::vector<std::string> metadata;
};

TEST(ProgramTest, ComponentProgramIsWrittenWithNullAuthorAndBank)
{
    // Copyable is true and Version 0 when nothing was set, and Metadata is left out because the
    // program has no entries.
    EXPECT_EQ(write(gateProgram()),
              R"({ "Model" : "Gate", "Name" : "Default", "Author" : null, "Attributes" : { "Read Only" : false, )"
              R"("Copyable" : true, "Bank" : null, "Version" : 0 }, "Parameters" : [ { "Status" : 1.000000 } ] })");
}

TEST(ProgramTest, WriterLeavesOutUnstoredEntriesAndWritesAllFlaggedMetadataAsEmptyObject)
{
    Program program("Lead", 3, "Amp 1", "Someone");
    program.addParameter(0, "Gain", 0.5f, ParameterRange<float>());
    program.addParameter(1, "Hidden", 0.25f, ParameterRange<float>());
    program.addParameter(2, "Bass", 0.0f, ParameterRange<float>());
    // Hidden keeps slot 1 in the program but gets no entry in the text, so positions in the JSON
    // array do not match parameter indexes: Bass has index 2 and comes second in the array.
    program.addParameterFlags(1, ParametricComponent::notStoredFlag);
    program.setBank("Factory", 1040);
    program.setReadOnly(true);
    program.addMetadata("Session", Variant(true));
    // The only metadata entry is not stored, which still leaves an empty object in the text. A
    // program without any metadata has no Metadata member at all.
    program.addMetadataFlags("Session", ParametricComponent::notStoredFlag | ParametricComponent::lockedFlag);
    // A float of zero is written as 0, without the six decimals that 0.500000 gets.
    EXPECT_EQ(write(program),
              R"({ "Model" : "Amp 1", "Name" : "Lead", "Author" : "Someone", "Attributes" : { "Read Only" : true, )"
              R"("Copyable" : true, "Bank" : "Factory", "Version" : 1040 }, "Parameters" : [ { "Gain" : 0.500000 }, )"
              R"({ "Bass" : 0 } ], "Metadata" : {  } })");

    Program noMetadata("Clean", 0, "Amp 2", String());
    EXPECT_EQ(write(noMetadata).find("Metadata"), std::string::npos);
}

TEST(ProgramTest, WriterReplacesMembersOfTheGivenObjectInPlace)
{
    // Name keeps its first place and gets the new value, Extra survives, and members that were
    // absent go to the end. A caller that reuses an object therefore carries its unrelated members
    // along.
    Variant object = parse(R"({ "Name" : "old", "Extra" : 1 })");
    gateProgram().toJSON(object);
    EXPECT_EQ(JSON::toString(object).toStdString(),
              R"({ "Name" : "Default", "Extra" : 1, "Model" : "Gate", "Author" : null, "Attributes" : { )"
              R"("Read Only" : false, "Copyable" : true, "Bank" : null, "Version" : 0 }, "Parameters" : [ )"
              R"({ "Status" : 1.000000 } ] })");
}

TEST(ProgramTest, RoundTripKeepsValuesAttributesAndMetadata)
{
    Program source("Crunch", 2, "Amp 3", "Me");
    source.addParameter(0, "Drive", 0.75f, ParameterRange<float>());
    source.addParameter(1, "Tone", 0.125f, ParameterRange<float>());
    source.addMetadata("Routing", Variant("Stereo"));
    source.addMetadata("Tempo", Variant(120.5));
    source.setBank("User", 1030);

    Variant object(Variant::Type::Object);
    source.toJSON(object);
    // The pointer from toRawUTF8 belongs to a temporary String that lives until the end of this
    // statement, long enough for parse to read it.
    Variant reread = parse(JSON::toString(object).toRawUTF8());

    // The target starts with other values and is marked modified, so the checks below depend on
    // the read. Success clears the modified state and makes the values read the new defaults:
    // Drive goes from 0.5 to 0.75 in both.
    Program target("Default", 2, "Amp 3", String());
    target.addParameter(0, "Drive", 0.5f, ParameterRange<float>());
    target.addParameter(1, "Tone", 0.5f, ParameterRange<float>());
    target.addMetadata("Routing", Variant("Mono"));
    target.addMetadata("Tempo", Variant(90.0));
    target.setModified();
    const Result result = target.fromJSON(reread, nullptr);
    ASSERT_TRUE(result.wasOk());
    EXPECT_EQ(result.getMessage().toStdString(), "OK");
    EXPECT_EQ(target.getName().toStdString(), "Crunch");
    EXPECT_EQ(target.getAuthor().toStdString(), "Me");
    EXPECT_EQ(target.getBank().toStdString(), "User");
    EXPECT_EQ(target.getVersion(), 1030);
    EXPECT_FALSE(target.isModified());
    // Exact comparison works because six decimals hold 0.75 and 0.125 in full and a float
    // represents both exactly.
    EXPECT_EQ(target.getParameterValue(0), 0.75f);
    EXPECT_EQ(target.getParameter(0).defaultValue, 0.75f);
    EXPECT_EQ(target.getParameterValue(1), 0.125f);
    EXPECT_EQ(target.getMetadataValue("Routing"), Variant("Stereo"));
    EXPECT_EQ(target.getMetadata("Tempo").defaultValue, Variant(120.5));
    EXPECT_EQ(write(target), write(source));
}

struct FailureCase
{
    const char* text;
    const char* message;
};

TEST(ProgramTest, ReaderFailsWithTheStepsMessage)
{
    // A string Name and a Parameters array are required. Metadata may be missing, but if present
    // it has to be an object, so even an empty array fails.
    const FailureCase cases[] = {
        {R"([ 1, 2 ])", "JSON root is not an Object."},
        {R"({ "Parameters" : [ ] })", "Program Name not valid."},
        {R"({ "Name" : null, "Parameters" : [ ] })", "Program Name not valid."},
        {R"({ "Name" : 5, "Parameters" : [ ] })", "Program Name not valid."},
        {R"({ "Name" : "N" })", "Parameters array not valid."},
        {R"({ "Name" : "N", "Parameters" : { } })", "Parameters array not valid."},
        {R"({ "Name" : "N", "Parameters" : [ ], "Metadata" : 5 })", "Metadata object not valid."},
        {R"({ "Name" : "N", "Parameters" : [ ], "Metadata" : [ ] })", "Metadata object not valid."},
    };
    for (const FailureCase& c : cases) {
        Program program("Before", 0, "M", String());
        const Result result = program.fromJSON(parse(c.text), nullptr);
        EXPECT_TRUE(result.failed()) << c.text;
        // The code is 0 in each of these cases, so a caller can tell the failures apart only by
        // their message.
        EXPECT_EQ(result.getCode(), 0);
        EXPECT_EQ(result.getMessage().toStdString(), c.message) << c.text;
    }
}

TEST(ProgramTest, FailuresKeepTheChangesOfEarlierSteps)
{
    Program program("Before", 1, "M", "A");
    program.addParameter(0, "Gain", 0.5f, ParameterRange<float>());

    // The name is valid but Parameters is missing, so the read fails after model, author and
    // attributes were taken over, and these are not rolled back.
    ASSERT_TRUE(program
                    .fromJSON(parse(R"({ "Name" : "X", "Model" : "New", "Author" : "B", )"
                                    R"("Attributes" : { "Read Only" : true, "Version" : 7 } })"),
                              nullptr)
                    .failed());
    EXPECT_EQ(program.getName().toStdString(), "Before") << "the name changes only once the parameters are valid";
    EXPECT_EQ(program.getModel().toStdString(), "New");
    EXPECT_EQ(program.getAuthor().toStdString(), "B");
    EXPECT_TRUE(program.isReadOnly());
    EXPECT_EQ(program.getVersion(), 7);

    // Set so that a read clearing the state too early would show. The next text passes the
    // parameter step and fails at Metadata: the name is already Y and Gain has gone from 0.5 to
    // 0.25, but the read does not get as far as clearing the state.
    program.setModified();
    const Result result =
        program.fromJSON(parse(R"({ "Name" : "Y", "Parameters" : [ { "Gain" : 0.25 } ], "Metadata" : 5 })"), nullptr);
    EXPECT_EQ(result.getMessage().toStdString(), "Metadata object not valid.");
    EXPECT_EQ(program.getName().toStdString(), "Y");
    EXPECT_EQ(program.getParameterValue(0), 0.25f);
    EXPECT_TRUE(program.isModified()) << "a failed read leaves the modified state as it was";
}

TEST(ProgramTest, NullNameIsWrittenAsNullAndCannotBeReadBack)
{
    Program program(String(), 0, "M", String());
    // Writing does not check the name, so a program with a null name can be saved, but the reader
    // accepts only a string and refuses the result.
    const std::string text = write(program);
    EXPECT_NE(text.find(R"("Name" : null)"), std::string::npos);
    Program reader("R", 0, "M", String());
    EXPECT_EQ(reader.fromJSON(parse(text.c_str()), nullptr).getMessage().toStdString(), "Program Name not valid.");
}

struct AttributeCase
{
    const char* attributes;
    bool readOnly;
    bool copyable;
    // The bank name expected after the read, which may be the one set before it.
    const char* bank;
    int32_t version;
};

TEST(ProgramTest, AttributesOfTheWrongTypeReadAsTheirDefaults)
{
    // Inside an Attributes object a missing or mistyped member falls back to false for Read Only,
    // true for Copyable and 0 for Version. Nothing is converted: 3.0 and 1e3 do not count as
    // versions, and 0 does not count as false. Bank is the exception, since 12 or a missing member
    // leaves Old in place.
    const AttributeCase cases[] = {
        {R"({ "Read Only" : true, "Copyable" : false, "Bank" : "B", "Version" : 3 })", true, false, "B", 3},
        {R"({ "Version" : 3.0 })", false, true, "Old", 0},
        {R"({ "Read Only" : "true" })", false, true, "Old", 0},
        {R"({ "Copyable" : 0, "Bank" : 12 })", false, true, "Old", 0},
        {R"({ "Version" : 1e3 })", false, true, "Old", 0},
    };
    for (const AttributeCase& c : cases) {
        Program program("P", 0, "M", String());
        // Version 99 and the read-only state differ from the fallbacks, so a reset can be told
        // from a value left alone.
        program.setBank("Old", 99);
        program.setReadOnly(true);
        const std::string text =
            std::string(R"({ "Name" : "P", "Parameters" : [ ], "Attributes" : )") + c.attributes + " }";
        ASSERT_TRUE(program.fromJSON(parse(text.c_str()), nullptr).wasOk()) << text;
        EXPECT_EQ(program.isReadOnly(), c.readOnly) << c.attributes;
        EXPECT_EQ(program.isCopyable(), c.copyable) << c.attributes;
        EXPECT_EQ(program.getBank().toStdString(), c.bank) << c.attributes;
        EXPECT_EQ(program.getVersion(), c.version) << c.attributes;
    }

    // Attributes that are not an object are skipped as a whole, so nothing falls back and 42
    // stays. ProgramBank differs here: it ends up with version 0 for such a member.
    Program untouched("P", 0, "M", String());
    untouched.setBank("Kept", 42);
    untouched.setReadOnly(true);
    ASSERT_TRUE(
        untouched.fromJSON(parse(R"({ "Name" : "P", "Parameters" : [ ], "Attributes" : 1 })"), nullptr).wasOk());
    EXPECT_TRUE(untouched.isReadOnly());
    EXPECT_EQ(untouched.getBank().toStdString(), "Kept");
    EXPECT_EQ(untouched.getVersion(), 42);
}

TEST(ProgramTest, ParameterEntriesThatDoNotFitAreSkippedAndValuesAreClamped)
{
    Program program("P", 4, "M", String());
    program.addParameter(0, "A", 0.5f, ParameterRange<float>());
    program.addParameter(1, "B", 0.5f, ParameterRange<float>());
    program.addParameter(2, "C", 0.5f, ParameterRange<float>());
    program.addParameter(3, "D", 0.5f, ParameterRange<float>());
    RecordingHandler handler;
    // A gets a string and keeps 0.5, the empty object and the 3 are passed over, B takes the
    // integer 1, C is cut from 7.5 to 1 and D raised from -2 to 0. E and F have no parameter in
    // this program, so they reach the handler, F as 1 although 1e300 does not even fit in a float.
    const char* text = R"({ "Name" : "P", "Parameters" : [ { "A" : "loud" }, { }, 3, { "B" : 1, "C" : 0.1 }, )"
                       R"({ "C" : 7.5 }, { "D" : -2 }, { "E" : 0.25 }, { "F" : 1e300 } ] })";
    ASSERT_TRUE(program.fromJSON(parse(text), &handler).wasOk());
    EXPECT_EQ(program.getParameterValue(0), 0.5f);
    EXPECT_EQ(program.getParameterValue(1), 1.0f);
    EXPECT_EQ(program.getParameter(1).defaultValue, 1.0f);
    EXPECT_EQ(program.getParameterValue(2), 1.0f) << "7.5 is clamped, and the second member of B's entry is ignored";
    EXPECT_EQ(program.getParameterValue(3), 0.0f);
    EXPECT_EQ(handler.parameters, (std::vector<std::string>{"E=0.250000/0.250000", "F=1.000000/1.000000"}));
}

TEST(ProgramTest, UnknownMetadataGoesToTheHandlerKnownKeysTakeAnyType)
{
    Program program("P", 0, "M", String());
    // Known starts as an integer and takes an array from the text: a metadata value is replaced
    // without regard to its type, and its default follows.
    program.addMetadata("Known", Variant(1));
    RecordingHandler handler;
    const char* text = R"({ "Name" : "P", "Parameters" : [ ], "Metadata" : { "Known" : [ 1, "x" ], "New" : true } })";
    ASSERT_TRUE(program.fromJSON(parse(text), &handler).wasOk());
    EXPECT_EQ(JSON::toString(program.getMetadataValue("Known")).toStdString(), R"([ 1, "x" ])");
    EXPECT_EQ(program.getMetadata("Known").defaultValue, program.getMetadataValue("Known"));
    EXPECT_FALSE(program.hasMetadata("New"));
    EXPECT_EQ(handler.metadata, (std::vector<std::string>{"New=true"}));

    // This program has no metadata of its own, so Known counts as unknown here too, and neither
    // entry is added.
    Program silent("P", 0, "M", String());
    ASSERT_TRUE(silent.fromJSON(parse(text), nullptr).wasOk()) << "without a handler unknown entries are dropped";
    EXPECT_EQ(silent.getMetadataMap().count(), 0);
}

TEST(ProgramTest, UnstoredParameterKeepsItsValueAcrossARoundTrip)
{
    Program program = gateProgram();
    // Fills slot 0 a second time, so Status now has 0.3 as both value and default.
    program.addParameter(0, "Status", 0.3f, ParameterRange<float>());
    // Set before the copy is made, so edited has the flag too and its 0.9 does not reach the text.
    // The reader then finds no entry for Status and leaves 0.3 in place.
    program.addParameterFlags(0, ParametricComponent::notStoredFlag);
    Program edited(program);
    edited.setParameterValue(0, 0.9f);
    Variant object(Variant::Type::Object);
    edited.toJSON(object);
    ASSERT_TRUE(program.fromJSON(parse(JSON::toString(object).toRawUTF8()), nullptr).wasOk());
    EXPECT_EQ(program.getParameterValue(0), 0.3f);
    EXPECT_EQ(program.getParameter(0).defaultValue, 0.3f);
}

TEST(ProgramTest, FromVariantBuildsFromTheTextAlone)
{
    const char* text = R"({ "Model" : "Amp 1", "Name" : "Lead", "Attributes" : { "Read Only" : true, "Bank" : "F", )"
                       R"("Version" : 1040 }, "Parameters" : [ { "Gain" : 0.7 }, 5, { "Bass" : 2 } ], )"
                       R"("Metadata" : { "Routing" : "Mono" } })";
    // The parameter count is the length of the array, 3. The 5 is not an object, so its slot stays
    // as Parameter 1 with 0.5, and Bass keeps index 2 instead of moving up, with its 2 clamped to
    // 1. Routing is added from the text, where fromJSON would treat a key the program lacks as
    // unknown.
    const Program program = Program::fromVariant(parse(text));
    EXPECT_EQ(program.getName().toStdString(), "Lead");
    EXPECT_EQ(program.getModel().toStdString(), "Amp 1");
    EXPECT_TRUE(program.getAuthor().isNull());
    EXPECT_TRUE(program.isReadOnly());
    EXPECT_EQ(program.getBank().toStdString(), "F");
    EXPECT_EQ(program.getVersion(), 1040);
    ASSERT_EQ(program.getNumParameters(), 3);
    EXPECT_EQ(program.getParameter(0).name.toStdString(), "Gain");
    EXPECT_EQ(program.getParameterValue(0), 0.7f);
    EXPECT_EQ(program.getParameter(1).name.toStdString(), "Parameter 1");
    EXPECT_EQ(program.getParameterValue(1), 0.5f);
    EXPECT_EQ(program.getParameterValue(2), 1.0f);
    EXPECT_EQ(program.getMetadataValue("Routing"), Variant("Mono"));
    EXPECT_FALSE(program.isModified());
}

TEST(ProgramTest, FromVariantDegradesToTheErrorProgram)
{
    // Failure shows as a program and not as a Result, so a caller has to look at the name Error.
    // The last text has a usable model and parameter, but its numeric name makes the result drop
    // both.
    const char* texts[] = {R"([ ])", R"({ "Parameters" : [ ] })", R"({ "Name" : "N", "Parameters" : 3 })",
                           R"({ "Name" : 1, "Model" : "M", "Parameters" : [ { "A" : 1 } ] })"};
    for (const char* text : texts) {
        const Program program = Program::fromVariant(parse(text));
        EXPECT_EQ(program.getName().toStdString(), "Error") << text;
        EXPECT_EQ(program.getNumParameters(), 0) << text;
        EXPECT_TRUE(program.getModel().isNull()) << text;
        EXPECT_TRUE(program.getAuthor().isNull()) << text;
    }
    EXPECT_EQ(Program::fromVariant(Variant()).getName().toStdString(), "Error");
}

TEST(ProgramTest, ModifiedFollowsRealChanges)
{
    Program program = gateProgram();
    program.addMetadata("Void", Variant());
    program.addMetadata("Text", Variant("a"));

    program.setParameterValue(0, 1.0f);
    EXPECT_FALSE(program.isModified()) << "the stored value again";
    program.setParameterValue("Status", 0.5f);
    EXPECT_TRUE(program.isModified());

    // The modified state has to be cleared between the steps, or a mark left by one step would
    // hide what the next one does. A reset to the defaults clears it, and so does storing the
    // current values as defaults.
    program.resetToDefaults(false);
    EXPECT_FALSE(program.isModified());
    program.setMetadataValue("Text", Variant("a"));
    EXPECT_FALSE(program.isModified());
    program.setMetadataValue("Void", Variant());
    EXPECT_TRUE(program.isModified()) << "two void values differ";

    program.storeCurrentAsDefaults();
    EXPECT_FALSE(program.isModified());
    // The program is unmodified at this point, so a mark left by just one of the following calls
    // would fail the check.
    program.setParameterPlainValue(0, 0.2f);
    ParameterRange<float> range;
    range.max = 2.0f;
    program.setParameterRange(0, range);
    program.addParameterFlags(0, 4);
    EXPECT_FALSE(program.isModified()) << "plain values, ranges and flags never mark the program";
}

TEST(ProgramTest, ReadOnlyFreezesDefaultsAndNameButNotValues)
{
    Program program = gateProgram();
    program.addMetadata("Cab", Variant("A"));
    // From here on, calls that would change the name or a default are ignored without an error, so
    // the defaults stay at 1.0 and A.
    program.setReadOnly(true);
    program.setName("Renamed");
    program.setParameterDefaultValue(0, 0.1f);
    program.setMetadataDefaultValue("Cab", Variant("B"));
    // Values stay editable. The 0.2 marks the program modified, and storeCurrentAsDefaults cannot
    // clear that mark, because it would have to overwrite the frozen default.
    program.setParameterValue(0, 0.2f);
    program.storeCurrentAsDefaults();
    EXPECT_EQ(program.getName().toStdString(), "Default");
    EXPECT_EQ(program.getParameter(0).defaultValue, 1.0f);
    EXPECT_EQ(program.getMetadata("Cab").defaultValue, Variant("A"));
    EXPECT_EQ(program.getParameterValue(0), 0.2f);
    EXPECT_TRUE(program.isModified()) << "storing defaults does nothing while read-only";
}

TEST(ProgramTest, CopiesAndUserCopies)
{
    Program source = gateProgram();
    source.addMetadata("Cab", Variant("A"));
    source.setParameterValue(0, 0.4f);
    source.setMetadataValue("Cab", Variant("B"));
    source.setReadOnly(true);
    source.setTemporary(true);
    source.setBank("Factory", 1000);
    ASSERT_TRUE(source.isModified());

    // Copy construction takes over the value, flags and bank but starts unmodified, although the
    // source is modified.
    const Program copy(source);
    EXPECT_FALSE(copy.isModified());
    EXPECT_TRUE(copy.isReadOnly());
    EXPECT_TRUE(copy.isTemporary());
    EXPECT_EQ(copy.getBank().toStdString(), "Factory");
    EXPECT_EQ(copy.getParameterValue(0), 0.4f);

    Program assigned("X", 0, String(), String());
    // Marked first to show that assignment clears the target's state; it neither keeps it nor
    // takes the one of the source.
    assigned.setModified();
    assigned = source;
    EXPECT_FALSE(assigned.isModified());
    EXPECT_EQ(assigned.getName().toStdString(), "Default");
    EXPECT_TRUE(assigned.isTemporary());

    // The source is read-only, yet the copy gets a new name and new defaults. setName and
    // storeCurrentAsDefaults do nothing on a read-only program, so createUserCopy cannot rely on
    // them while that flag is still set. The source's current values, 0.4 and B, become the
    // defaults, which is why the copy counts as unmodified.
    const Program user = Program::createUserCopy("Mine", source, "User", 1040);
    EXPECT_EQ(user.getName().toStdString(), "Mine");
    EXPECT_FALSE(user.isReadOnly());
    EXPECT_FALSE(user.isTemporary());
    EXPECT_TRUE(user.isCopyable());
    EXPECT_FALSE(user.isModified());
    EXPECT_EQ(user.getParameter(0).defaultValue, 0.4f);
    EXPECT_EQ(user.getMetadata("Cab").defaultValue, Variant("B"));
    EXPECT_EQ(user.getBank().toStdString(), "User");
    EXPECT_EQ(user.getVersion(), 1040);
}

TEST(ProgramTest, ValuesFromAnotherProgramGoByNameThroughTheSetters)
{
    Program target("T", 2, "M", String());
    target.addParameter(0, "Gain", 0.5f, ParameterRange<float>());
    target.addParameter(1, "Bass", 0.5f, ParameterRange<float>());
    target.addMetadata("Cab", Variant("A"));

    Program other("O", 2, "M", String());
    other.addParameter(0, "Bass", 0.9f, ParameterRange<float>());
    other.addParameter(1, "Treble", 0.1f, ParameterRange<float>());
    other.addMetadata("Cab", Variant("Z"));
    other.addMetadata("Other", Variant(1));

    // Bass has index 0 in the source and 1 in the target, so 0.9 landing at 1 proves the match by
    // name. Gain has no counterpart and keeps 0.5, while Treble and Other are not added. Metadata
    // is carried over as well, although the method name speaks of parameters only. The changed
    // values mark the target modified.
    target.setParameterValuesFrom(other);
    EXPECT_EQ(target.getParameterValue(0), 0.5f);
    EXPECT_EQ(target.getParameterValue(1), 0.9f);
    EXPECT_EQ(target.getMetadataValue("Cab"), Variant("Z"));
    EXPECT_FALSE(target.hasMetadata("Other"));
    EXPECT_EQ(target.getNumParameters(), 2);
    EXPECT_TRUE(target.isModified());
}

} // namespace
