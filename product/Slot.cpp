/*
 * Maps slot numbers to fixed names and kind masks, with a defined answer for numbers out of range.
 */
#include "product/Slot.h"

namespace Zelvik {

const char* Slot::getName(Value slot) noexcept
{
    // The order must follow the enum, since the slot number is the index: 6 gives "Effect 1".
    static constexpr const char* names[count] = {"Stompbox 1", "Stompbox 2", "Stompbox 3", "Stompbox 4", "Amplifier",
                                                 "Cabinet",    "Effect 1",   "Effect 2",   "Effect 3",   "Effect 4"};
    if (slot < 0 || slot >= count)
        return nullptr;
    return names[slot];
}

uint64_t Slot::getKind(Value slot) noexcept
{
    switch (slot) {
    case Amplifier:
        return SlotKind::Amplifier;
    case Cabinet:
        return SlotKind::Cabinet;
    case Effect1:
    case Effect2:
    case Effect3:
    case Effect4:
        return SlotKind::Effect;
    // Slots 0 to 3 have no case of their own and land here.
    default:
        return SlotKind::Stompbox;
    }
}

} // namespace Zelvik
