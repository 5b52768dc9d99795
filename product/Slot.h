#pragma once

#include <cstdint>

namespace Zelvik {

/** The kinds of chain slot, as bits of an unsigned 64-bit mask. A model fits a slot when the slot's kind and the
    model's slot-kind mask share a bit. The bit 8 belongs to no slot and no model; no model carries Cabinet, because
    the cabinet slot is served by the chain's own cabinet stage. */
struct SlotKind
{
    static constexpr uint64_t Stompbox = 1;
    static constexpr uint64_t Amplifier = 2;
    static constexpr uint64_t Cabinet = 4;
    static constexpr uint64_t Effect = 16;
};

/** The ten slots of the signal chain. The slot number indexes the controller's slots and the chain's slot table;
    the slot name is also the program-metadata key under which the slot's module program is stored. */
class Slot
{
public:
    /** Slot numbers 0 to 9; any other int32 can travel in it and is answered as the functions below say. */
    enum Value : int32_t
    {
        Stompbox1 = 0,
        Stompbox2 = 1,
        Stompbox3 = 2,
        Stompbox4 = 3,
        Amplifier = 4,
        Cabinet = 5,
        Effect1 = 6,
        Effect2 = 7,
        Effect3 = 8,
        Effect4 = 9
    };

    /** The number of slots. */
    static constexpr int32_t count = 10;

    /** "Stompbox 1" .. "Stompbox 4", "Amplifier", "Cabinet", "Effect 1" .. "Effect 4": a NUL-terminated text that
        lives as long as the process; null for a value outside 0 to 9. Any thread; allocates nothing. */
    static const char* getName(Value slot) noexcept;

    /** The slot's SlotKind mask: Amplifier for slot 4, Cabinet for slot 5, Effect for slots 6 to 9, and Stompbox for
        slots 0 to 3 and for every value outside 0 to 9. Any thread; allocates nothing. */
    static uint64_t getKind(Value slot) noexcept;

    Slot() = delete;
};

} // namespace Zelvik
