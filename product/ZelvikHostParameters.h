#pragma once

#include "core/String.h"
#include "product/Slot.h"

#include <cstdint>
#include <optional>

namespace Vantor {
class Program;
}

/** The product's 193 host parameters: their names, defaults and what each one reaches, in one place.

    Every host parameter is a program parameter of range 0 to 1 (linear), without unit, choice labels or flags, so
    all of them are stored in programs. Indices 0 to 4 and 173 to 192 belong to the application (noise gate, section
    switches, cabinet controls, output level); 5 to 172 are the module parameters of the slots, in one range per
    slot (the cabinet slot has none). The slot mapping below is the only place that knows those ranges, both ways.

    The names are process-wide constants built on the first call of getName (thread-safe) and kept until process
    exit. Everything here except addTo allocates nothing once the names exist; any thread.
*/
class ZelvikHostParameters
{
public:
    /** The number of host parameters. */
    static constexpr int32_t count = 193;

    /** "Noise Gate Threshold": both noise gates. */
    static constexpr int32_t noiseGateThreshold = 0;
    /** The first and last host parameter that belongs to a slot's module. */
    static constexpr int32_t firstModuleParameter = 5;
    static constexpr int32_t lastModuleParameter = 172;
    /** "Cab1 Mic X Position", the first of the nineteen cabinet parameters bound to chain parameters 4 to 22. */
    static constexpr int32_t firstCabinetParameter = 173;
    /** "Cabs Balance". */
    static constexpr int32_t cabsBalance = 191;
    /** "Output Level": the output gain. */
    static constexpr int32_t outputLevel = 192;

    /** A module parameter of a slot. */
    struct SlotParameter
    {
        Zelvik::Slot::Value slot;
        /** The module parameter index, 0 to the slot's range size - 1. */
        int32_t parameter;
    };

    /** The name of host parameter `index` ("SBX1 P5", "Cab1 HPF" ...); a null String outside 0 to 192. */
    static const Vantor::String& getName(int32_t index);

    /** The default normalised value of host parameter `index`; 0 outside 0 to 192. */
    static float getDefaultValue(int32_t index) noexcept;

    /** The first host parameter of `slot`'s range; -1 for the cabinet slot and for values outside 0 to 9. */
    static int32_t getSlotBase(Zelvik::Slot::Value slot) noexcept;

    /** The number of host parameters of `slot`'s range: 12 per stompbox, 48 for the amplifier, 18 per effect, 0 for
        the cabinet slot and for values outside 0 to 9. */
    static int32_t getSlotRangeSize(Zelvik::Slot::Value slot) noexcept;

    /** The slot and module parameter that host parameter `index` mirrors; empty outside 5 to 172. */
    static std::optional<SlotParameter> toSlotParameter(int32_t index) noexcept;

    /** The host parameter mirroring module parameter `parameter` of `slot`; -1 when the parameter lies outside the
        slot's range (negative, or at or beyond its size) and for the cabinet slot. */
    static int32_t toHostIndex(Zelvik::Slot::Value slot, int32_t parameter) noexcept;

    /** The chain parameter that host parameter `index` is bound to (1..4 give 0..3, 173..191 give 4..22); -1 for
        every other index. */
    static int32_t getChainParameter(int32_t index) noexcept;

    /** Declares the 193 parameters on `program` at their indices, with their names, defaults and the 0 to 1 linear
        range. The program must have room for 193 parameters. Message thread; allocates. */
    static void addTo(Vantor::Program& program);

    ZelvikHostParameters() = delete;
};
