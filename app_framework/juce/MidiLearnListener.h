#pragma once

#include "core/Variant.h"

#include <cstdint>

namespace Vantor::juce_ext {

/** What a MIDI-aware control asks to be learnt: the host parameter it drives, the range a controller sweeps and the
    payload the binding carries. */
struct MidiLearnRequest
{
    /** Host parameter index, or a special target of the MIDI bindings. */
    int32_t parameterIndex = -1;
    float min = 0.0f;
    float max = 1.0f;
    Variant data;
    /** The binding is a tap-tempo input (min and max in milliseconds). */
    bool tap = false;
};

/** Hears a control's request to learn a MIDI binding. Message thread. */
class MidiLearnListener
{
public:
    virtual ~MidiLearnListener() = default;
    /** `scope` 0 asks for a binding of the current program, 1 for a global binding. */
    virtual void midiLearnRequested(int scope, const MidiLearnRequest& request) = 0;
};

} // namespace Vantor::juce_ext
