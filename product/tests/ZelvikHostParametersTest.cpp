/*
 * Checks the fixed table of host parameters: names, defaults, the index blocks given to module
 * slots, and the switches and cabinet controls that lie outside those blocks. Case tables hold the
 * expected values, and loops feed their rows to the static lookups of ZelvikHostParameters. The
 * host index is the common key: a slot and parameter turn into an index and back, and addTo must
 * fill a program whose entries agree with the same lookups. The tests share only constant tables,
 * so they can run in any order.
 */
#include "product/ZelvikHostParameters.h"

#include "app_framework/Program.h"

#include <gtest/gtest.h>

#include <regex>
#include <set>
#include <string>

namespace {

using Zelvik::Slot;

struct NameCase
{
    int32_t index;
    const char* name;
    float defaultValue;
};

// Samples, mostly from the edges of blocks, where a shift by one shows. SBX1 P12 at 16 and SBX2 P1
// at 17, for example, pin the border between two blocks of 12. Names count from P1, so they run
// one ahead of the offset in the block.
const NameCase nameCases[] = {
    {0, "Noise Gate Threshold", 0.0f},
    {1, "Stomps Status", 1.0f},
    {4, "Effects Status", 1.0f},
    {5, "SBX1 P1", 0.0f},
    {9, "SBX1 P5", 0.0f},
    {16, "SBX1 P12", 0.0f},
    {17, "SBX2 P1", 0.0f},
    {40, "SBX3 P12", 0.0f},
    {41, "SBX4 P1", 0.0f},
    {53, "AMP P1", 0.0f},
    {70, "AMP P18", 0.0f},
    {100, "AMP P48", 0.0f},
    {101, "EFX1 P1", 0.0f},
    {136, "EFX2 P18", 0.0f},
    {155, "EFX4 P1", 0.0f},
    {172, "EFX4 P18", 0.0f},
    {173, "Cab1 Mic X Position", 0.5f},
    {176, "Cab1 Mic Angle", 0.0f},
    {177, "Cab1 Resonance", 0.0f},
    {178, "Cab1 HPF", 0.0f},
    {179, "Cab1 LPF", 1.0f},
    {181, "Cab1 Level", 0.5f},
    {186, "Cab2 Resonance", 0.0f},
    {187, "Cab2 HPF", 0.0f},
    {188, "Cab2 LPF", 1.0f},
    {190, "Cab2 Level", 0.5f},
    {191, "Cabs Balance", 0.0f},
    {192, "Output Level", 0.5f},
};

TEST(ZelvikHostParametersTest, NamesAndDefaultsFollowTheTable)
{
    for (const NameCase& c : nameCases) {
        SCOPED_TRACE(c.index);
        EXPECT_EQ(ZelvikHostParameters::getName(c.index).toStdString(), c.name);
        EXPECT_EQ(ZelvikHostParameters::getDefaultValue(c.index), c.defaultValue);
    }
}

TEST(ZelvikHostParametersTest, NamesAreUniqueWithoutLeadingZerosAndNullOutsideTheTable)
{
    std::set<std::string> names;
    // Matches padded numbers such as "AMP P01" but not "AMP P10", because the zero must directly
    // follow the P.
    const std::regex leadingZero(".* P0.*");
    for (int32_t index = 0; index < ZelvikHostParameters::count; ++index) {
        const std::string name = ZelvikHostParameters::getName(index).toStdString();
        EXPECT_FALSE(name.empty()) << index;
        EXPECT_FALSE(std::regex_match(name, leadingZero)) << name;
        names.insert(name);
    }
    // The set drops duplicates, so a repeated name would leave fewer than 193 entries.
    EXPECT_EQ(names.size(), 193u);
    for (int32_t index : {-1, 193, 1000})
        EXPECT_TRUE(ZelvikHostParameters::getName(index).isNull()) << index;
}

struct SlotCase
{
    Slot::Value slot;
    int32_t base;
    int32_t size;
};

// The blocks follow each other without gaps: 4 x 12 stompbox, 48 amplifier and 4 x 18 effect
// parameters fill 5 to 172. The cabinet and the cast values 10 and -1 have no block, which reads
// as base -1 and size 0.
const SlotCase slotCases[] = {
    {Slot::Stompbox1, 5, 12},
    {Slot::Stompbox2, 17, 12},
    {Slot::Stompbox3, 29, 12},
    {Slot::Stompbox4, 41, 12},
    {Slot::Amplifier, 53, 48},
    {Slot::Cabinet, -1, 0},
    {Slot::Effect1, 101, 18},
    {Slot::Effect2, 119, 18},
    {Slot::Effect3, 137, 18},
    {Slot::Effect4, 155, 18},
    {static_cast<Slot::Value>(10), -1, 0},
    {static_cast<Slot::Value>(-1), -1, 0},
};

TEST(ZelvikHostParametersTest, SlotRangesMapBothWays)
{
    for (const SlotCase& c : slotCases) {
        SCOPED_TRACE(c.slot);
        EXPECT_EQ(ZelvikHostParameters::getSlotBase(c.slot), c.base);
        EXPECT_EQ(ZelvikHostParameters::getSlotRangeSize(c.slot), c.size);
        for (int32_t parameter = 0; parameter < c.size; ++parameter) {
            const int32_t index = ZelvikHostParameters::toHostIndex(c.slot, parameter);
            EXPECT_EQ(index, c.base + parameter);
            const auto back = ZelvikHostParameters::toSlotParameter(index);
            // Has to be an ASSERT, as the following lines dereference the optional.
            ASSERT_TRUE(back.has_value());
            EXPECT_EQ(back->slot, c.slot);
            EXPECT_EQ(back->parameter, parameter);
        }
        // One past the block must fail and not run into the next one: parameter 12 of Stompbox1
        // would otherwise give 17, the first index of Stompbox2. With a size of 0 this line also
        // shows that parameter 0 is refused.
        EXPECT_EQ(ZelvikHostParameters::toHostIndex(c.slot, c.size), -1);
        EXPECT_EQ(ZelvikHostParameters::toHostIndex(c.slot, -1), -1);
    }
}

TEST(ZelvikHostParametersTest, EveryModuleIndexBelongsToExactlyOneSlotAndNoOtherIndexToAny)
{
    int32_t mapped = 0;
    for (int32_t index = -2; index < ZelvikHostParameters::count + 2; ++index) {
        const auto slotParameter = ZelvikHostParameters::toSlotParameter(index);
        const bool isModuleIndex = index >= 5 && index <= 172;
        EXPECT_EQ(slotParameter.has_value(), isModuleIndex) << index;
        if (slotParameter) {
            ++mapped;
            EXPECT_NE(slotParameter->slot, Slot::Cabinet);
        }
    }
    EXPECT_EQ(mapped, 168);
}

TEST(ZelvikHostParametersTest, SectionSwitchesAndCabinetControlsReachChainParametersZeroToTwentyTwo)
{
    // The mapped rows fit two runs: the low switches give index - 1, and the cabinet controls give
    // index - 169, so 173 becomes 4 and 191 becomes 22. The indices just outside, such as 5, 172
    // and 192, give -1.
    const std::pair<int32_t, int32_t> cases[] = {{1, 0},    {2, 1},  {4, 3},  {173, 4},  {181, 12}, {182, 13},
                                                 {191, 22}, {0, -1}, {5, -1}, {172, -1}, {192, -1}, {-1, -1}};
    for (const auto& [index, chainParameter] : cases)
        EXPECT_EQ(ZelvikHostParameters::getChainParameter(index), chainParameter) << index;
}

TEST(ZelvikHostParametersTest, AddToDeclaresEveryParameterWithTheLinearUnitRangeAndNoFlags)
{
    Vantor::Program program(Vantor::String("Test"), ZelvikHostParameters::count, Vantor::String::empty,
                            Vantor::String::empty);
    ZelvikHostParameters::addTo(program);
    ASSERT_EQ(program.getNumParameters(), 193);
    for (int32_t index = 0; index < ZelvikHostParameters::count; ++index) {
        const auto& parameter = program.getParameter(index);
        EXPECT_EQ(parameter.name, ZelvikHostParameters::getName(index));
        EXPECT_EQ(parameter.getValue(), ZelvikHostParameters::getDefaultValue(index));
        EXPECT_EQ(parameter.defaultValue, ZelvikHostParameters::getDefaultValue(index));
        EXPECT_EQ(parameter.range, Vantor::ParameterRange<float>());
        EXPECT_EQ(parameter.flags, 0u);
        EXPECT_EQ(parameter.labels.count(), 0);
    }
}

} // namespace
