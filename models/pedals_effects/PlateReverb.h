#pragma once

#include "dsp/ProgrammableSpecializedAudioProcessor.h"

#include <cstdint>

namespace Vantor {

/** Placeholder for the plate reverb processor until its processing is built: the real class replaces this one. It
    declares the parameters that the module factories and stored programs rely on (15 in all; the indices not named here
   keep generic names) and passes audio through unchanged; no parameter changes the sound, and the defaults are
   placeholders.
*/
class PlateReverb : public ProgrammableSpecializedAudioProcessor<double>
{
public:
    /** The number of parameters. */
    static constexpr int32_t numParameters = 15;

    /** 2 input(s) and 2 output(s) at sampleRate (Hz), parameters declared and applied. Message thread; allocates. */
    PlateReverb(const String& name, float sampleRate);

protected:
    /** Copies the input to the output. Audio thread; allocates nothing. */
    void processMono(const double* input, double* output, int32_t numSamples) noexcept override;
    /** Copies both inputs to the matching outputs. Audio thread; allocates nothing. */
    void processStereo(const double* inputL, const double* inputR, double* outputL, double* outputR,
                       int32_t numSamples) noexcept override;
    using ProgrammableSpecializedAudioProcessor<double>::processMono;
    using ProgrammableSpecializedAudioProcessor<double>::processStereo;
};

} // namespace Vantor
