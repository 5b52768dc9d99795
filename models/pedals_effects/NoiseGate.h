#pragma once

#include "dsp/ProgrammableSpecializedAudioProcessor.h"
#include "models/pedals_effects/Gate.h"

#include <cstdint>

namespace Vantor {

/** The noise gate the application runs on each input channel ahead of the chain: one mono Gate keyed by its own
    input, exposed through four parameters (index, name, plain range, normalised default): 0 "Status" 0..1 1.0
    (from 0.5 active, below bypassed), 1 "Threshold" -90..0 dB 0.4 (-54 dB), 2 "Attack" 0.01..50 ms 0.1
    (about 5.009 ms), 3 "Decay" 1..200 ms 0.25 (50.75 ms), all linear.

    The constructor registers these but does not apply them: until a value is set the gate runs at 0 dB, 10 ms attack
    and 100 ms decay, active. The owner sets its own ranges and values afterwards; each setting takes effect at the
    next sample. A normalised value outside 0..1 (or NaN) is read as the nearest end (NaN as 0).
    Threads: parameter hooks may run on any thread while blocks run (they write relaxed atomics through the gate);
    processing, reset and rate changes belong to the audio thread. Nothing allocates after construction.
    Latency 0.
*/
class NoiseGate : public ProgrammableSpecializedAudioProcessor<double>
{
public:
    /** The number of parameters. */
    static constexpr int32_t numParameters = 4;
    /** Parameter indices. */
    enum Parameter : int32_t
    {
        status,
        threshold,
        attack,
        decay
    };

    /** 1 input and 1 output at sampleRate (Hz), the gate at its construction values and at that rate, the four
        parameters registered and not applied. Message thread; allocates. */
    NoiseGate(const String& name, float sampleRate);

    /** Takes a stored parameter value into the gate (see the class comment). Any thread; allocates nothing. */
    void applyParameterValue(int index, float value) noexcept override;

protected:
    /** Both follower rates and coefficients from the times in ms. */
    void prepareSampleRate(float rate) override;
    /** Closes the gate (gain 0). Audio thread allowed. */
    void resetState() noexcept override;
    /** output[i] = the gate's sample for input[i]; in place allowed. Audio thread; allocates nothing. */
    void processMono(const double* input, double* output, int32_t numSamples) noexcept override;
    using ProgrammableSpecializedAudioProcessor<double>::processMono;

private:
    Gate<double> gate;
};

} // namespace Vantor
