#pragma once

#include "dsp/LinearGainGlide.h"
#include "dsp/ProgrammableSpecializedAudioProcessor.h"
#include "models/pedals_effects/Compressor.h"

#include <atomic>
#include <cstdint>

namespace Vantor {

/** The "Basic Compressor" pedal on one channel: a Compressor keyed by its own input, then a make-up gain over the
    block. Six parameters (index, name, plain range, normalised default), all linear: 0 "Status" 0..1 1.0 (from 0.5
    active, below bypassed), 1 "Threshold" -24..6 dB 1.0, 2 "Ratio" 1..4 0.5 (slope = 1 / ratio), 3 "Attack"
    1..20 ms 1.0, 4 "Release" 50..500 ms 1.0, 5 "Makeup Gain" -18..18 dB 0.5 (0 dB).

    The constructor registers and applies them, so the core starts from these defaults. The ratio's reciprocal and
    the make-up factor are formed in single precision. A normalised value outside 0..1 (or NaN) is read as the
    nearest end (NaN as 0). Threads: parameter hooks may run on any thread while blocks run (relaxed atomics; a pair
    such as time and coefficient may be seen half-updated for one sample); processing, reset and rate changes belong
    to the audio thread. Nothing allocates after construction. Latency 0.
*/
class SimpleCompressor : public ProgrammableSpecializedAudioProcessor<double>
{
public:
    /** The number of parameters. */
    static constexpr int32_t numParameters = 6;
    /** Parameter indices. */
    enum Parameter : int32_t
    {
        status,
        threshold,
        ratio,
        attack,
        release,
        makeupGain
    };

    /** 1 input and 1 output at sampleRate (Hz), the core at its construction values and that rate, the six parameters
        registered and applied. Message thread; allocates. */
    SimpleCompressor(const String& name, float sampleRate);

    /** Takes a stored parameter value into the core or the make-up gain. Any thread; allocates nothing. */
    void applyParameterValue(int index, float value) noexcept override;

protected:
    /** Both follower rates and coefficients from the times in ms. */
    void prepareSampleRate(float rate) override;
    /** Clears the smoothed overshoot; the recorded gain becomes 1. Audio thread allowed. */
    void resetState() noexcept override;
    /** Compresses each sample keyed by itself, then multiplies the block by the make-up gain, which moves to a new
        value along a straight line over the block and at least 5 ms; in place allowed. Audio thread; allocates
        nothing. */
    void processMono(const double* input, double* output, int32_t numSamples) noexcept override;
    using ProgrammableSpecializedAudioProcessor<double>::processMono;

private:
    Compressor<double> compressor;
    std::atomic<double> makeup{1.0};
    LinearGainGlide makeupGlide; // audio thread
};

} // namespace Vantor
