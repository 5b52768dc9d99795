#pragma once

#include "dsp/DelayLine.h"
#include "dsp/ProgrammableSpecializedAudioProcessor.h"

#include <cstdint>

namespace Vantor {

/** The filtered ping-pong delay, over the sample type and the delay-line type. */
template <typename T, template <typename> class Line>
class FilteredPingPongDelayEffect;

/** Placeholder for the filtered ping-pong delay until its processing is built: the real class replaces this one. It
    declares the parameters that the module factories and stored programs rely on (14 in all: 8 "HPF Frequency",
    9 "LPF Frequency", 13 "Modulation Type"; the others keep generic names) and passes audio through unchanged; no
    parameter changes the sound, the defaults are placeholders, and the delay-time bounds are only kept.
*/
template <>
class FilteredPingPongDelayEffect<double, DelayLine> : public ProgrammableSpecializedAudioProcessor<double>
{
public:
    /** The number of parameters. */
    static constexpr int32_t numParameters = 14;
    static constexpr int32_t hpfFrequencyIndex = 8;
    static constexpr int32_t lpfFrequencyIndex = 9;
    static constexpr int32_t modulationTypeIndex = 13;

    /** Two inputs and two outputs at sampleRate (Hz); the delay time spans minimumDelayMs to maximumDelayMs.
        Parameters declared and applied. Message thread; allocates. */
    FilteredPingPongDelayEffect(const String& name, double minimumDelayMs, double maximumDelayMs, float sampleRate);

    double getMinimumDelayMs() const noexcept { return minimumDelayMs; }
    double getMaximumDelayMs() const noexcept { return maximumDelayMs; }

protected:
    /** Copies the input to the output. Audio thread; allocates nothing. */
    void processMono(const double* input, double* output, int32_t numSamples) noexcept override;
    /** Copies both inputs to the matching outputs. Audio thread; allocates nothing. */
    void processStereo(const double* inputL, const double* inputR, double* outputL, double* outputR,
                       int32_t numSamples) noexcept override;
    using ProgrammableSpecializedAudioProcessor<double>::processMono;
    using ProgrammableSpecializedAudioProcessor<double>::processStereo;

private:
    double minimumDelayMs;
    double maximumDelayMs;
};

} // namespace Vantor
