#pragma once

#include "dsp/ProgrammableSpecializedAudioProcessor.h"

#include <cstdint>

namespace Vantor {

/** Placeholder for the noise gate until its envelope and gain computer are built: the real class replaces this one.
    It declares the four parameters that the product processor sets and stores (0 "Status" 1.0, 1 "Threshold" 0.4,
    2 "Attack" 0.1, 3 "Decay" 0.25, normalised defaults, ranges 0 to 1 until the owner sets its own) and passes its
    one channel through unchanged; no parameter changes the sound yet.
*/
class NoiseGate : public ProgrammableSpecializedAudioProcessor<double>
{
public:
    /** The number of parameters. */
    static constexpr int32_t numParameters = 4;

    /** 1 input and 1 output at sampleRate (Hz), parameters declared and applied. Message thread; allocates. */
    NoiseGate(const String& name, float sampleRate);

protected:
    /** Copies the input to the output. Audio thread; allocates nothing. */
    void processMono(const double* input, double* output, int32_t numSamples) noexcept override;
    using ProgrammableSpecializedAudioProcessor<double>::processMono;
    using ProgrammableSpecializedAudioProcessor<double>::processStereo;
};

} // namespace Vantor
