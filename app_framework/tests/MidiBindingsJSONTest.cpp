#include "MidiTestSupport.h"

#include "app_framework/MidiBindingsJSON.h"

#include <cfloat>

namespace {

using namespace Vantor;
using namespace Vantor::testing;

constexpr auto CC = MidiMessageKind::controlChange;
constexpr auto PC = MidiMessageKind::programChange;
constexpr auto program = MidiBindingScope::program;
constexpr auto global = MidiBindingScope::global;

using MidiBindingsJSONTest = MidiHandlerFixture;

std::string written(MidiLearnHandler& handler, bool programScope)
{
    Variant object(Variant::Type::Object);
    handler.writeBindingsJSON(object, programScope);
    return JSON::toString(object).toStdString();
}

TEST_F(MidiBindingsJSONTest, GlobalFileHoldsTheExactText)
{
    learnNow(handler(), makeBinding(global, MidiBinding::tunerShowHide), CC, 64);
    // The system's writer prints a double zero as 0 and every other double with six decimals.
    EXPECT_EQ(
        readText(globalFile),
        R"({ "CC" : [ { "64" : "Tuner - Show/Hide", "Min" : 0, "Max" : 1.000000, "Data" : null, "Tap" : false } ] })");
}

TEST_F(MidiBindingsJSONTest, WriterListsBothKindsInTableOrderWithDataAndTap)
{
    MidiBinding selected = makeBinding(global, MidiBinding::presetUserSelected, 0.25f, 0.5f);
    selected.data = parseJSON(R"({ "Bank" : "Factory", "Preset" : "Lead" })");
    learnNow(handler(), makeBinding(global, 3), CC, 4);
    learnNow(handler(), makeBinding(global, 9), CC, 20);
    learnNow(handler(), makeBinding(global, 1), CC, 1);
    learnNow(handler(), selected, PC, 0);
    learnNow(handler(), makeBinding(global, MidiBinding::tapTempo, 100.0f, 2000.0f), PC, 127);

    // Bucket 1 holds 1; bucket 4 holds 20 then 4 (newest first); bucket 15 of the program changes holds 127.
    EXPECT_EQ(written(handler(), false),
              R"({ "CC" : [ { "1" : "Gain 1", "Min" : 0, "Max" : 1.000000, "Data" : null, "Tap" : false }, )"
              R"({ "20" : "Gain 9", "Min" : 0, "Max" : 1.000000, "Data" : null, "Tap" : false }, )"
              R"({ "4" : "Gain 3", "Min" : 0, "Max" : 1.000000, "Data" : null, "Tap" : false } ], )"
              R"("PC" : [ { "0" : "Preset - User selected", "Min" : 0.250000, "Max" : 0.500000, )"
              R"("Data" : { "Bank" : "Factory", "Preset" : "Lead" }, "Tap" : false }, )"
              R"({ "127" : "Tap Tempo", "Min" : 100.000000, "Max" : 2000.000000, "Data" : null, "Tap" : true } ] })");
    EXPECT_EQ(written(handler(), true), "{  }");
}

TEST_F(MidiBindingsJSONTest, EmptyScopeAndEmptiedTableReadBackEmpty)
{
    learnNow(handler(), makeBinding(program, 2), CC, 7);
    handler().removeProgramBinding(2, {CC, 7});
    const std::string emptied = written(handler(), true);
    EXPECT_EQ(emptied, R"({ "CC" : [  ] })");

    learnNow(handler(), makeBinding(program, 2), CC, 8);
    ASSERT_TRUE(handler().loadProgramBindings(parseJSON(emptied)).wasOk());
    EXPECT_EQ(describe(handler().getTables()), "");

    learnNow(handler(), makeBinding(program, 2), CC, 8);
    handler().clearProgramBindings();
    const std::string empty = written(handler(), true);
    EXPECT_EQ(empty, "{  }");
    learnNow(handler(), makeBinding(program, 2), CC, 8);
    const Result result = handler().loadProgramBindings(parseJSON(empty));
    EXPECT_TRUE(result.wasOk()) << result.getMessage().toStdString();
    EXPECT_EQ(describe(handler().getTables()), "") << "the previous program's bindings must not stay active";
}

struct ElementCase
{
    const char* element;
    const char* expected; // the program tables after reading, "" when the element is dropped
    float min = 0.0f;
    float max = 1.0f;
};

class MidiBindingElementTest : public MidiHandlerFixture, public ::testing::WithParamInterface<ElementCase>
{};

TEST_P(MidiBindingElementTest, ElementReadsAsExpected)
{
    learnNow(handler(), makeBinding(program, 9), PC, 99);
    const std::string text = std::string(R"({ "CC" : [ )") + GetParam().element + " ] }";
    ASSERT_TRUE(handler().loadProgramBindings(parseJSON(text)).wasOk());
    EXPECT_EQ(describe(handler().getTables()), GetParam().expected) << text;
    const MidiBindingTable& table = handler().getTables().table(program, CC);
    for (const auto& entry : table) {
        ASSERT_EQ(entry.value.count(), 1);
        EXPECT_EQ(entry.value[0].min, GetParam().min);
        EXPECT_EQ(entry.value[0].max, GetParam().max);
    }
}

const ElementCase elementCases[] = {
    {R"({ "007" : "Gain 3", "Min" : 0, "Max" : 1 })", "P.CC7[3]"},
    {R"({ "12.9" : "Gain 3", "Min" : 0, "Max" : 1 })", "P.CC12[3]"},
    {R"({ " 12" : "Gain 3", "Min" : 0, "Max" : 1 })", "P.CC12[3]"},
    {R"({ "127" : "Tap Tempo", "Min" : 0, "Max" : 1 })", "P.CC127[tap]"},
    {R"({ "128" : "Gain 3", "Min" : 0, "Max" : 1 })", ""},
    {R"({ "-1" : "Gain 3", "Min" : 0, "Max" : 1 })", ""},
    {R"({ "12 " : "Gain 3", "Min" : 0, "Max" : 1 })", ""},
    {R"({ "12a" : "Gain 3", "Min" : 0, "Max" : 1 })", ""},
    {R"({ " " : "Gain 3", "Min" : 0, "Max" : 1 })", ""},
    {R"({ "99999999999999999999" : "Gain 3", "Min" : 0, "Max" : 1 })", ""},
    {R"({ "Min" : 0, "5" : "Gain 3", "Max" : 1 })", ""},
    {R"({ "5" : 3, "Min" : 0, "Max" : 1 })", ""},
    {R"({ "5" : "Gain 77", "Min" : 0, "Max" : 1 })", ""},
    {R"({ "5" : "gain 3", "Min" : 0, "Max" : 1 })", ""},
    {R"({ "5" : "Tuner - Show/Hide", "Min" : 0.25, "Max" : 0.5 })", "P.CC5[tuner]", 0.25f, 0.5f},
    {R"({ "5" : "Gain 3", "Min" : 0 })", ""},
    {R"({ "5" : "Gain 3", "Min" : "0", "Max" : 1 })", ""},
    {R"({ "5" : "Gain 3", "Min" : null, "Max" : 1 })", ""},
    {R"({ "5" : "Gain 3", "Min" : -3, "Max" : 7, "Tap" : false })", "P.CC5[3]", 0.0f, 1.0f},
    {R"({ "5" : "Gain 3", "Min" : -3, "Max" : 7, "Tap" : true })", "P.CC5[3]", -3.0f, 7.0f},
    {R"({ "5" : "Gain 3", "Min" : -3, "Max" : 7, "Tap" : 1 })", "P.CC5[3]", 0.0f, 1.0f},
    {R"({ "5" : "Gain 3", "Min" : -1e300, "Max" : 1e300, "Tap" : true })", "P.CC5[3]", -FLT_MAX, FLT_MAX},
    {R"({ "5" : "Gain 3", "Min" : -99999999999999999999, "Max" : 99999999999999999999 })", "P.CC5[3]", 0.0f, 1.0f},
    {R"({ "5" : "Gain 3", "Max" : 0.5, "Extra" : [ 1 ], "Min" : 0.125 })", "P.CC5[3]", 0.125f, 0.5f},
    {R"({ "5" : "Gain 3", "Min" : 0.25, "Max" : 1 }, { "5" : "Gain 3", "Min" : 0.75, "Max" : 1 })", "P.CC5[3]", 0.25f,
     1.0f},
    {R"(3, "x", [ ], {  }, null)", ""},
};

INSTANTIATE_TEST_SUITE_P(Rules, MidiBindingElementTest, ::testing::ValuesIn(elementCases));

TEST_F(MidiBindingsJSONTest, ReaderKeepsDataAndTheArrayKind)
{
    const Variant json = parseJSON(R"({ "PC" : [ { "3" : "Preset - User selected", "Min" : 0, "Max" : 1, )"
                                   R"("Data" : { "Bank" : "B", "Preset" : "P" } }, { "4" : "Gain 1", "Min" : 0, )"
                                   R"("Max" : 1, "Data" : null } ] })");
    ASSERT_TRUE(handler().readBindingsJSON(json, false).wasOk());
    EXPECT_EQ(describe(handler().getTables()), "G.PC3[user] G.PC4[1]");
    const MidiBinding* selected = handler().findBinding(global, PC, MidiBinding::presetUserSelected, 3);
    ASSERT_NE(selected, nullptr);
    EXPECT_EQ(JSON::toString(selected->data).toStdString(), R"({ "Bank" : "B", "Preset" : "P" })");
    EXPECT_TRUE(handler().findBinding(global, PC, 1, 4)->data.isVoid());
}

struct FailureCase
{
    const char* json;
    const char* message;
};

class MidiBindingsReadFailureTest : public MidiHandlerFixture, public ::testing::WithParamInterface<FailureCase>
{};

TEST_P(MidiBindingsReadFailureTest, FailsWithItsMessageAndKeepsTheTables)
{
    learnNow(handler(), makeBinding(global, 1), CC, 1);
    learnNow(handler(), makeBinding(global, 2), PC, 2);
    const Result result = handler().readBindingsJSON(parseJSON(GetParam().json), false);
    EXPECT_FALSE(result.wasOk());
    EXPECT_EQ(result.getMessage().toStdString(), GetParam().message);
    EXPECT_EQ(describe(handler().getTables()), "G.CC1[1] G.PC2[2]");
}

const FailureCase failureCases[] = {
    {R"([ { "1" : "Gain 1", "Min" : 0, "Max" : 1 } ])", "JSON root is not an Object."},
    {R"({ "Bindings" : [  ] })", "JSON does not contain any CC or PC binding"},
    {R"({ "CC" : null, "PC" : null })", "JSON does not contain any CC or PC binding"},
    {R"({ "CC" : { "1" : "Gain 1" } })", "CC array not valid."},
    {R"({ "CC" : 5, "PC" : [  ] })", "CC array not valid."},
    {R"({ "CC" : [ { "3" : "Gain 3", "Min" : 0, "Max" : 1 } ], "PC" : "x" })", "PC array not valid."},
};

INSTANTIATE_TEST_SUITE_P(Messages, MidiBindingsReadFailureTest, ::testing::ValuesIn(failureCases));

TEST(MidiBindingsTextTest, NumericTextAcceptsOneLeadingBlankRunOnly)
{
    const std::pair<const char*, bool> cases[] = {
        {"12", true},   {" 12", true},  {"12.5", true}, {"007", true},  {"-1", true}, {"1e3", true},
        {"12 ", false}, {"12a", false}, {"", false},    {"a12", false}, {" ", false}, {"1.2.3", false},
    };
    for (const auto& [text, numeric] : cases)
        EXPECT_EQ(isNumericText(text), numeric) << '"' << text << '"';
}

TEST(MidiBindingsTextTest, SpecialTargetNamesAreExactAndRoundTrip)
{
    for (int32_t target = MidiBinding::firstSpecialTarget; target <= MidiBinding::lastSpecialTarget; ++target)
        EXPECT_EQ(MidiLearnHandler::specialTargetFromName(MidiBinding::getSpecialTargetName(target)), target);
    EXPECT_EQ(MidiBinding::getSpecialTargetName(MidiBinding::metronomeOnOff).toStdString(), "Metronome - On/Off");
    EXPECT_EQ(MidiLearnHandler::specialTargetFromName("tap tempo"), -1);
    EXPECT_EQ(MidiLearnHandler::specialTargetFromName(String()), -1);
    EXPECT_TRUE(MidiBinding::getSpecialTargetName(3).isNull());
}

} // namespace
