#pragma once

#include "dsp/ProgrammableSpecializedAudioProcessor.h"

#include <cstdint>

namespace Vantor {

/** Placeholder for the octaver pedal processor until its processing is built: the real class replaces this one. It
    declares the parameters that the module factories and stored programs rely on (4 in all) and passes
    audio through unchanged; no parameter changes the sound, and the defaults are placeholders.
*/
class Bioctaver : public ProgrammableSpecializedAudioProcessor<double>
{
public:
    /** The number of parameters. */
    static constexpr int32_t numParameters = 4;

    /** 1 input(s) and 1 output(s) at sampleRate (Hz), parameters declared and applied. Message thread; allocates. */
    Bioctaver(const String& name, float sampleRate);

protected:
    /** Copies the input to the output. Audio thread; allocates nothing. */
    void processMono(const double* input, double* output, int32_t numSamples) noexcept override;
    using ProgrammableSpecializedAudioProcessor<double>::processMono;
    using ProgrammableSpecializedAudioProcessor<double>::processStereo;
};

} // namespace Vantor
