/*
 * Checks the default program from its embedded JSON text to the values the host parameters start
 * with. The text must equal the checked-in resource byte for byte, and building from it must give
 * the expected name, parameters and metadata. Text that can't be used must fall back to the
 * tables' defaults. The last test ties the program to the modules: it loads each slot entry into a
 * fresh module and compares the result with the host parameters stored for that slot. A changed
 * value in the resource therefore often has to change in two places, the slot entry and the
 * parameter list.
 */
#include "product/ZelvikDefaultProgram.h"

#include "product/ZelvikHostParameters.h"
#include "product/ZelvikMetadataKeys.h"
#include "product/ZelvikModule.h"
#include "product/tests/ZelvikModuleTestSupport.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

namespace {

using Vantor::String;
using Vantor::Variant;

std::string checkedInText()
{
    // Binary mode keeps the carriage returns on every platform. A file that can't be opened gives
    // an empty string, which the caller's first assertion catches.
    std::ifstream file(std::string(VANTOR_SOURCE_DIR) + "/resources/DefaultProgram.json", std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

const Variant& metadata(const Vantor::Program& program, const char* key)
{
    return program.getMetadataValue(String(key));
}

TEST(ZelvikDefaultProgramTest, EmbedsExactlyTheCheckedInTextWithCarriageReturnLineFeeds)
{
    const std::string file = checkedInText();
    ASSERT_FALSE(file.empty());
    EXPECT_EQ(std::string(ZelvikDefaultProgram::getText()), file);
    // A zero byte would end the text early wherever it is read as a C string.
    EXPECT_EQ(file.find('\0'), std::string::npos);
    EXPECT_EQ(file.substr(0, 4), "{\r\n\t");
    EXPECT_EQ(file.substr(file.size() - 3), "}\r\n");
    // Visits every line feed and looks at the byte before it. The text starts with a brace, a
    // carriage return and a line feed, so the first hit is byte 2 and the byte checked is 1.
    for (size_t i = file.find('\n'); i != std::string::npos; i = file.find('\n', i + 1))
        ASSERT_EQ(file[i - 1], '\r') << "line feed at byte " << i;
}

TEST(ZelvikDefaultProgramTest, BuildsTheStartingProgramFromTheText)
{
    const Vantor::Program program = ZelvikDefaultProgram::build();
    EXPECT_EQ(program.getName().toStdString(), "Amp 1 Rhythm 01");
    EXPECT_EQ(program.getBank().toStdString(), "Oskevar");
    EXPECT_EQ(program.getVersion(), 1000);
    EXPECT_TRUE(program.getModel().isEmpty());
    EXPECT_FALSE(program.isReadOnly());
    // Fatal on purpose, since the loops below index all 193 parameters.
    ASSERT_EQ(program.getNumParameters(), 193);
    // Spot checks spread over the range, among them the first and last index, 0 and 192.
    const std::pair<int32_t, float> values[] = {{0, 0.144281f}, {1, 1.0f},        {6, 0.413492f},   {57, 0.0f},
                                                {67, 0.0f},     {66, 0.623f},     {173, 0.329167f}, {179, 0.44675f},
                                                {190, 0.45f},   {191, 0.266656f}, {192, 0.5f},      {172, 0.0f}};
    for (const auto& [index, value] : values)
        EXPECT_FLOAT_EQ(program.getParameterValue(index), value) << index;
    for (int32_t index = 0; index < 193; ++index)
        EXPECT_EQ(program.getParameter(index).name, ZelvikHostParameters::getName(index)) << index;

    EXPECT_EQ(metadata(program, ZelvikMetadataKeys::cab2Type).getString().toStdString(), "Cab1TypeInternal");
    EXPECT_EQ(metadata(program, ZelvikMetadataKeys::cab1Type).getString().toStdString(), "Cab1TypeInternal");
    EXPECT_EQ(metadata(program, ZelvikMetadataKeys::routing).getString().toStdString(), "Mono");
    EXPECT_EQ(metadata(program, ZelvikMetadataKeys::cab1Model).getString().toStdString(),
              "4x12 Cali OS 2000 V30 TR - Dyn 57");
    EXPECT_EQ(metadata(program, ZelvikMetadataKeys::cab2Model).getString().toStdString(),
              "4x12 Cali OS 2000 V30 TR - Dyn 421 II");
    EXPECT_TRUE(metadata(program, ZelvikMetadataKeys::cabsLinkHPF).getBool());
    EXPECT_TRUE(metadata(program, ZelvikMetadataKeys::cab1IRPath).isVoid());
    EXPECT_TRUE(metadata(program, ZelvikMetadataKeys::midiBindings).isVoid());
    // The type is checked before the value, so a tempo that was parsed as an integer fails here
    // even though it would also read as 120.
    ASSERT_EQ(metadata(program, ZelvikMetadataKeys::presetBpm).getType(), Variant::Type::Double);
    EXPECT_EQ(metadata(program, ZelvikMetadataKeys::presetBpm).getDouble(), 120.0);
    EXPECT_TRUE(metadata(program, ZelvikMetadataKeys::cabinet).isVoid());
    EXPECT_TRUE(metadata(program, ZelvikMetadataKeys::effect4).isVoid());
    const Variant& amplifier = metadata(program, ZelvikMetadataKeys::amplifier);
    // Must hold before asObject is used; a void entry has no properties to read.
    ASSERT_TRUE(amplifier.isObject());
    EXPECT_EQ(amplifier.asObject().getProperty(String("Model")).getString().toStdString(), "Amp 1");
    EXPECT_EQ(amplifier.asObject().getProperty(String("Name")).getString().toStdString(), "Default");
}

TEST(ZelvikDefaultProgramTest, ADamagedTextLeavesTheTableDefaultsTheMetadataDefaultsAndTheNameAndBank)
{
    const std::string whole(ZelvikDefaultProgram::getText());
    // Unusable in different ways: empty, not JSON, an array at the top, a name of the wrong type,
    // a parameter list of the wrong type, and the real text cut after 40 bytes. The fifth has a
    // valid name, "X", but the program must still be called "Amp 1 Rhythm 01": one bad member
    // rejects the whole text and nothing is taken over in part.
    const std::string damaged[] = {"",
                                   "garbage",
                                   "[ 1, 2 ]",
                                   "{ \"Name\": 5, \"Parameters\": [] }",
                                   "{ \"Name\": \"X\", \"Parameters\": 3 }",
                                   whole.substr(0, 40)};
    for (const std::string& text : damaged) {
        SCOPED_TRACE(text);
        const Vantor::Program program = ZelvikDefaultProgram::build(text);
        ASSERT_EQ(program.getNumParameters(), 193);
        // Compared exactly and not within a tolerance, because the values should be the table's
        // defaults themselves.
        for (int32_t index = 0; index < 193; ++index)
            EXPECT_EQ(program.getParameterValue(index), ZelvikHostParameters::getDefaultValue(index)) << index;
        EXPECT_EQ(metadata(program, ZelvikMetadataKeys::routing).getString().toStdString(), "Mono");
        EXPECT_EQ(metadata(program, ZelvikMetadataKeys::cab2Type).getString().toStdString(), "Cab1TypeInternal");
        EXPECT_FALSE(metadata(program, ZelvikMetadataKeys::cabsLinkDistance).getBool());
        EXPECT_EQ(metadata(program, ZelvikMetadataKeys::presetBpm).getDouble(), 120.0);
        // The intact text puts Amp 1 here. A void entry shows that slot contents come only from
        // the text and have no built-in default.
        EXPECT_TRUE(metadata(program, ZelvikMetadataKeys::amplifier).isVoid());
        EXPECT_EQ(program.getName().toStdString(), "Amp 1 Rhythm 01");
        EXPECT_EQ(program.getBank().toStdString(), "Oskevar");
        EXPECT_EQ(program.getVersion(), 1000);
    }
}

TEST(ZelvikDefaultProgramTest, DeclaresTheProgramMetadataKeysInOrderWithTheirDefaults)
{
    Vantor::Program program(String("Test"), 1, String::empty, String::empty);
    ZelvikMetadataKeys::addProgramDefaults(program);
    // The keys are spelled out instead of taken from ZelvikMetadataKeys, so renaming a constant's
    // text, which would cut off programs saved under the old key, fails here.
    const char* const voidKeys[] = {"Stompbox 1", "Stompbox 2", "Stompbox 3", "Stompbox 4", "Amplifier",
                                    "Cabinet",    "Effect 1",   "Effect 2",   "Effect 3",   "Effect 4",
                                    "Cab1Model",  "Cab2Model",  "Cab1IRPath", "Cab2IRPath", "MIDI Bindings"};
    for (const char* key : voidKeys) {
        // Presence is asserted separately, because the point is a key that is declared and whose
        // value is void.
        ASSERT_TRUE(program.getMetadataMap().containsKey(String(key))) << key;
        EXPECT_TRUE(metadata(program, key).isVoid()) << key;
    }
    for (const char* key : {"CabsLinkDistance", "CabsLinkHPF", "CabsLinkLPF"}) {
        ASSERT_TRUE(metadata(program, key).isBool()) << key;
        EXPECT_FALSE(metadata(program, key).getBool()) << key;
    }
    // The 15 void keys and 3 switches above make 18; the other four are covered only by this
    // count. Declaring another key means raising it.
    EXPECT_EQ(program.getMetadataMap().count(), 22);
}

// The host parameters of a filled slot must show what the slot's module holds once the default program has put it
// there, or the first binding would move them. Compared for every parameter the module declares by name (the
// placeholders of unfinished models still carry generic ones).
TEST(ZelvikDefaultProgramTest, HostParametersOfEachFilledSlotEqualItsModuleLoadedFromTheSlotProgram)
{
    const Vantor::Program program = ZelvikDefaultProgram::build();
    int compared = 0;
    for (int32_t s = 0; s < Zelvik::Slot::count; ++s) {
        const auto slot = static_cast<Zelvik::Slot::Value>(s);
        const Variant& entry = metadata(program, Zelvik::Slot::getName(slot));
        const int32_t base = ZelvikHostParameters::getSlotBase(slot);
        const int32_t size = ZelvikHostParameters::getSlotRangeSize(slot);
        // An empty slot has no module to compare with, so its whole host range must rest at 0.
        if (entry.isVoid()) {
            for (int32_t i = 0; i < size; ++i)
                EXPECT_EQ(program.getParameterValue(base + i), 0.0f) << base + i;
            continue;
        }
        const std::string model = entry.asObject().getProperty(String("Model")).getString().toStdString();
        SCOPED_TRACE(model);
        const ZelvikModuleTesting::ModuleRow* row = nullptr;
        for (const auto& candidate : ZelvikModuleTesting::moduleRows)
            if (model == candidate.name)
                row = &candidate;
        // A model that the program names but the test's module table lacks stops the test here,
        // before the null row is used.
        ASSERT_NE(row, nullptr);
        const auto instance = row->factory(String(row->name));
        ZelvikModule::Processor* processor = instance->getProcessor(0);
        processor->loadProgram(Vantor::Program::fromVariant(entry), false);
        // Host parameters exist only up to the end of the slot's range, and the module may declare
        // more or fewer than that.
        const int32_t bound = std::min(size, processor->getNumParameters());
        for (int32_t i = 0; i < bound; ++i) {
            // Searching backwards from position 0 can match only at the very start, so this is a
            // prefix test. It skips the generic names of placeholders.
            if (processor->getParameter(i).name.toStdString().rfind("Parameter ", 0) == 0)
                continue;
            EXPECT_FLOAT_EQ(program.getParameterValue(base + i), processor->getParameterValue(i))
                << processor->getParameter(i).name.toStdString();
            ++compared;
        }
        // The rest of the range has no module parameter behind it and must be 0. For Amp 1, with
        // base 53 and 16 parameters, that rest begins at index 69.
        for (int32_t i = bound; i < size; ++i)
            EXPECT_EQ(program.getParameterValue(base + i), 0.0f) << base + i;
    }
    // The compressor, octaver, both overdrives and Amp 1 declare their whole lists.
    EXPECT_GE(compared, 6 + 4 + 6 + 4 + 16);
}

} // namespace
