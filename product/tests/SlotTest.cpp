/*
 * Checks the slot table: the name and kind of each slot, the answers for numbers outside it, and
 * which models fit which slot. The last is decided by a bitwise AND of a descriptor's slotKinds
 * with the slot's kind, the rule that ties this table to the model table.
 */
#include "product/Slot.h"
#include "product/Model.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using Zelvik::Model;
using Zelvik::Slot;
using Zelvik::SlotKind;

// The slot is a plain int32_t so that rows can hold numbers that name no slot.
struct SlotCase
{
    int32_t slot;
    const char* name; // null: no name
    uint64_t kind;
};

TEST(SlotTest, NamesAndKindsFollowTheSlotTableWithStompboxKindOutsideIt)
{
    const SlotCase cases[] = {
        {-1, nullptr, SlotKind::Stompbox},        {0, "Stompbox 1", SlotKind::Stompbox},
        {1, "Stompbox 2", SlotKind::Stompbox},    {2, "Stompbox 3", SlotKind::Stompbox},
        {3, "Stompbox 4", SlotKind::Stompbox},    {4, "Amplifier", SlotKind::Amplifier},
        {5, "Cabinet", SlotKind::Cabinet},        {6, "Effect 1", SlotKind::Effect},
        {7, "Effect 2", SlotKind::Effect},        {8, "Effect 3", SlotKind::Effect},
        {9, "Effect 4", SlotKind::Effect},        {10, nullptr, SlotKind::Stompbox},
        {INT32_MIN, nullptr, SlotKind::Stompbox}, {INT32_MAX, nullptr, SlotKind::Stompbox},
    };
    for (const auto& c : cases) {
        const auto slot = static_cast<Slot::Value>(c.slot);
        const char* name = Slot::getName(slot);
        // A null name is checked as a pointer, since building a std::string from null is
        // undefined; the "(null)" text below keeps an unexpected null from crashing the test.
        if (c.name == nullptr)
            EXPECT_EQ(name, nullptr) << c.slot;
        else
            EXPECT_EQ(std::string(name ? name : "(null)"), c.name) << c.slot;
        // Numbers outside the table answer Stompbox and not zero, so a kind alone does not show
        // that a slot is valid.
        EXPECT_EQ(Slot::getKind(slot), c.kind) << c.slot;
    }
}

TEST(SlotTest, KindEightBelongsToNoSlot)
{
    // Masks the bit instead of comparing values, so a kind that combined 8 with other bits would
    // fail too.
    for (int32_t slot = -1; slot <= Slot::count; ++slot)
        EXPECT_EQ(Slot::getKind(static_cast<Slot::Value>(slot)) & 8u, 0u) << slot;
}

// Which models may go where: nothing fits the cabinet slot, exactly the amplifiers fit the amplifier slot.
TEST(SlotTest, ModelsFitTheirSlotKindsOnly)
{
    struct FitCase
    {
        Slot::Value slot;
        std::vector<int32_t> fitting;
    };
    // The lists are in ascending order because the loop below collects them that way and vectors
    // compare in order.
    const FitCase cases[] = {
        {Slot::Stompbox1, {0, 1, 2, 3}}, {Slot::Stompbox4, {0, 1, 2, 3}},
        {Slot::Amplifier, {4, 5, 6}},    {Slot::Cabinet, {}},
        {Slot::Effect1, {7, 8, 9, 10}},  {Slot::Effect4, {7, 8, 9, 10}},
    };
    for (const auto& c : cases) {
        std::vector<int32_t> fitting;
        // Relies on every value below Model::count having a descriptor, as the result is
        // dereferenced unchecked. For the amplifier slot the AND is nonzero for 4, 5 and 6 only.
        for (int32_t value = 0; value < Model::count; ++value)
            if ((Model::getDescriptor(static_cast<Model::Value>(value))->slotKinds & Slot::getKind(c.slot)) != 0)
                fitting.push_back(value);
        EXPECT_EQ(fitting, c.fitting) << Slot::getName(c.slot);
    }
}

} // namespace
