/*
 * Holds the fixed layout of the host parameters and translates between a flat host index and a
 * slot with its own parameter number. Two constant tables drive everything: one gives each slot's
 * index range, the other names the parameters outside those ranges. Names and defaults are
 * expanded from them once, on first use, while the index conversions read the constant tables
 * directly.
 */
#include "product/ZelvikHostParameters.h"

#include "app_framework/Program.h"

#include <array>

namespace {

using Zelvik::Slot;

struct SlotRange
{
    // Host index of the slot's first parameter. The filled ranges follow one another without gaps:
    // 5 + 12 = 17 starts the next one, and the last ends at 155 + 18 - 1 = 172.
    int32_t base;
    int32_t size;
    // Start of the generated names; it may be null only where the size is 0, because the naming
    // loop then never reads it.
    const char* prefix;
};

// Indexed by slot number; the cabinet slot has no range.
constexpr SlotRange slotRanges[Slot::count] = {
    {5, 12, "SBX1 P"}, {17, 12, "SBX2 P"},  {29, 12, "SBX3 P"},  {41, 12, "SBX4 P"},  {53, 48, "AMP P"},
    {-1, 0, nullptr},  {101, 18, "EFX1 P"}, {119, 18, "EFX2 P"}, {137, 18, "EFX3 P"}, {155, 18, "EFX4 P"},
};

struct NamedParameter
{
    int32_t index;
    const char* name;
    float defaultValue;
};

// Each index must be below the parameter count, since the table constructor stores by it
// unchecked, and must stay outside the slot ranges, whose names are written afterwards and would
// replace it.
constexpr NamedParameter applicationParameters[] = {
    {0, "Noise Gate Threshold", 0.0f},
    {1, "Stomps Status", 1.0f},
    {2, "Amplifier Status", 1.0f},
    {3, "Cabinet Status", 1.0f},
    {4, "Effects Status", 1.0f},
    {173, "Cab1 Mic X Position", 0.5f},
    {174, "Cab1 Mic Y Position", 0.5f},
    {175, "Cab1 Mic Z Position", 0.0f},
    {176, "Cab1 Mic Angle", 0.0f},
    {177, "Cab1 Resonance", 0.0f},
    {178, "Cab1 HPF", 0.0f},
    {179, "Cab1 LPF", 1.0f},
    {180, "Cab1 Phase", 0.0f},
    {181, "Cab1 Level", 0.5f},
    {182, "Cab2 Mic X Position", 0.5f},
    {183, "Cab2 Mic Y Position", 0.5f},
    {184, "Cab2 Mic Z Position", 0.0f},
    {185, "Cab2 Mic Angle", 0.0f},
    {186, "Cab2 Resonance", 0.0f},
    {187, "Cab2 HPF", 0.0f},
    {188, "Cab2 LPF", 1.0f},
    {189, "Cab2 Phase", 0.0f},
    {190, "Cab2 Level", 0.5f},
    {191, "Cabs Balance", 0.0f},
    {192, "Output Level", 0.5f},
};

struct Table
{
    std::array<Vantor::String, ZelvikHostParameters::count> names;
    // Zero-initialised, which is what gives the slot parameters their default of 0.
    std::array<float, ZelvikHostParameters::count> defaults{};

    Table()
    {
        for (const NamedParameter& parameter : applicationParameters) {
            names[static_cast<size_t>(parameter.index)] = Vantor::String(parameter.name);
            defaults[static_cast<size_t>(parameter.index)] = parameter.defaultValue;
        }
        // Names count from 1 while offsets count from 0: host index 17 becomes "SBX2 P1" and index
        // 100 becomes "AMP P48".
        for (const SlotRange& range : slotRanges)
            for (int32_t i = 0; i < range.size; ++i)
                names[static_cast<size_t>(range.base + i)] = Vantor::String(range.prefix) + Vantor::String(i + 1, "%i");
    }
};

const Table& table()
{
    // Built by the first caller, with initialisation guarded by the language, and kept until the
    // program exits, so references handed out by getName stay valid.
    static const Table instance;
    return instance;
}

bool isHostIndex(int32_t index) noexcept
{
    return index >= 0 && index < ZelvikHostParameters::count;
}

bool isSlot(Slot::Value slot) noexcept
{
    return slot >= 0 && slot < Slot::count;
}

} // namespace

const Vantor::String& ZelvikHostParameters::getName(int32_t index)
{
    return isHostIndex(index) ? table().names[static_cast<size_t>(index)] : Vantor::String::null;
}

float ZelvikHostParameters::getDefaultValue(int32_t index) noexcept
{
    // Only the application's parameters have defaults other than 0; the table is not needed for them.
    for (const NamedParameter& parameter : applicationParameters)
        if (parameter.index == index)
            return parameter.defaultValue;
    return 0.0f;
}

int32_t ZelvikHostParameters::getSlotBase(Zelvik::Slot::Value slot) noexcept
{
    // The cabinet slot also yields -1, so this result alone does not mean the slot number was
    // invalid.
    return isSlot(slot) ? slotRanges[slot].base : -1;
}

int32_t ZelvikHostParameters::getSlotRangeSize(Zelvik::Slot::Value slot) noexcept
{
    return isSlot(slot) ? slotRanges[slot].size : 0;
}

std::optional<ZelvikHostParameters::SlotParameter> ZelvikHostParameters::toSlotParameter(int32_t index) noexcept
{
    for (int32_t slot = 0; slot < Slot::count; ++slot) {
        const SlotRange& range = slotRanges[slot];
        // For example, index 60 falls in 53..100, so it gives slot 4, parameter 7; toHostIndex
        // turns that pair back into 53 + 7 = 60.
        if (range.size > 0 && index >= range.base && index < range.base + range.size)
            return SlotParameter{static_cast<Slot::Value>(slot), index - range.base};
    }
    return std::nullopt;
}

int32_t ZelvikHostParameters::toHostIndex(Zelvik::Slot::Value slot, int32_t parameter) noexcept
{
    // With a size of 0, the cabinet slot rejects every parameter here, so its base of -1 never
    // enters the sum.
    if (!isSlot(slot) || parameter < 0 || parameter >= slotRanges[slot].size)
        return -1;
    return slotRanges[slot].base + parameter;
}

int32_t ZelvikHostParameters::getChainParameter(int32_t index) noexcept
{
    if (index >= 1 && index <= 4)
        return index - 1;
    // The cabinet block continues straight after the four status switches: index 4 gives 3, and
    // the first cabinet parameter gives 4.
    if (index >= firstCabinetParameter && index <= cabsBalance)
        return index - firstCabinetParameter + 4;
    return -1;
}

void ZelvikHostParameters::addTo(Vantor::Program& program)
{
    const Table& parameters = table();
    for (int32_t index = 0; index < count; ++index)
        program.addParameter(index, parameters.names[static_cast<size_t>(index)],
                             parameters.defaults[static_cast<size_t>(index)], Vantor::ParameterRange<float>());
}
