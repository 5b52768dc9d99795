#pragma once

#include "dsp/ProgrammableSpecializedAudioProcessor.h"

#include <cstdint>

namespace Vantor {

/** Placeholder for the parametric equaliser processor until its processing is built: the real class replaces this one.
   It declares the parameters that the module factories and stored programs rely on (17 in all; only the first,
   "Status", and the last, "Level", carry their real names) and passes audio through unchanged; no parameter changes the
   sound, and the defaults are placeholders.
*/
class ParametricEqV2 : public ProgrammableSpecializedAudioProcessor<double>
{
public:
    /** The number of parameters. */
    static constexpr int32_t numParameters = 17;

    /** 1 input(s) and 1 output(s) at sampleRate (Hz), parameters declared and applied. Message thread; allocates. */
    ParametricEqV2(const String& name, float sampleRate);

protected:
    /** Copies the input to the output. Audio thread; allocates nothing. */
    void processMono(const double* input, double* output, int32_t numSamples) noexcept override;
    using ProgrammableSpecializedAudioProcessor<double>::processMono;
    using ProgrammableSpecializedAudioProcessor<double>::processStereo;
};

} // namespace Vantor
