#pragma once

#include "dsp/ProgrammableSpecializedAudioProcessor.h"

#include <cstdint>

namespace Vantor {

/** Placeholder for the "Amp 2" amplifier processor until its circuit model is built: the real class replaces this
    one. It has the real processor's parameter list as far as the module factories and stored programs rely on it
    (19 parameters, "Circuit Mode" at index 18; the other parameters keep their generic names) and passes audio through
   unchanged; no parameter changes the sound. Like the real processor it is 32-byte aligned, one input and one output.
*/
class alignas(32) Amp2 : public ProgrammableSpecializedAudioProcessor<double>
{
public:
    /** The number of parameters. */
    static constexpr int32_t numParameters = 19;
    /** Index of "Circuit Mode" (normalised; default 0). */
    static constexpr int32_t circuitModeIndex = 18;

    /** One input and one output at sampleRate (Hz), parameters declared and applied. Message thread; allocates. */
    Amp2(const String& name, float sampleRate);

protected:
    /** Copies the input to the output. Audio thread; allocates nothing. */
    void processMono(const double* input, double* output, int32_t numSamples) noexcept override;
    using ProgrammableSpecializedAudioProcessor<double>::processMono;
};

} // namespace Vantor
