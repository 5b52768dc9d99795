/*
 * Translates special targets to names and back through one table, where a name's position is its
 * target minus firstSpecialTarget.
 */
#include "app_framework/MidiBinding.h"

namespace Vantor {

namespace {

constexpr int numSpecialTargets = MidiBinding::lastSpecialTarget - MidiBinding::firstSpecialTarget + 1;

// Built on first use so that no lookup, on any thread, ever makes a String.
const String* specialTargetNames() noexcept
{
    // The order must follow the target constants: tunerShowHide is 0x10003, so its name sits at
    // index 3.
    static const String names[numSpecialTargets] = {
        String("Preset - Next"),     String("Preset - Previous"),  String("Preset - User selected"),
        String("Tuner - Show/Hide"), String("Metronome - On/Off"), String("Tap Tempo"),
    };
    return names;
}

} // namespace

const String& MidiBinding::getSpecialTargetName(int32_t target) noexcept
{
    // A static object is needed because the function returns a reference that outlives the call.
    static const String none;
    if (!isSpecialTarget(target))
        return none;
    return specialTargetNames()[target - firstSpecialTarget];
}

int32_t MidiBinding::specialTargetFromName(const String& name) noexcept
{
    const String* names = specialTargetNames();
    for (int i = 0; i < numSpecialTargets; ++i)
        if (names[i] == name)
            return firstSpecialTarget + i;
    return -1;
}

} // namespace Vantor
