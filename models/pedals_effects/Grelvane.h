#pragma once

#include "dsp/FilterFactorizerWrapper.h"
#include "dsp/MatchedBiquadCoefficients.h"
#include "dsp/OnePoleHighPassFilter.h"
#include "dsp/ProgrammableSpecializedAudioProcessor.h"
#include "models/pedals_effects/GrelvaneClipper.h"
#include "models/pedals_effects/GrelvaneInputBuffer.h"
#include "models/pedals_effects/GrelvaneLPFToneLevelFilter.h"
#include "models/pedals_effects/GrelvaneOutputBuffer.h"

#include <atomic>
#include <cstdint>
#include <memory>

namespace Vantor {

/** The boutique overdrive pedal: a circuit-level model computed per sample in double precision. The input, times an
    input gain, passes a transistor input buffer, a DC blocker, the op-amp diode clipper, the order-5 tone and level
    network (run as a factorized cascade with a 10 ms crossfade on changes), a transistor output buffer and a fixed
    +1.5 dB bell at 800 Hz. It is meant to run at the chain's oversampled rate (176.4 or 192 kHz); every
    time-dependent constant follows the rate it is prepared with. No latency.

    Parameters, normalised 0..1 with a linear range (index, name, default): 0 "Status" 1 (0.5 and above processes,
    below bypasses), 1 "Drive" 0, 2 "Tone" 0.5 (part of no circuit: it changes nothing), 3 "Level" 0.5, 4 "HPF" 0.5,
    5 "LPF" 0.5. "Drive" and "HPF" set the clipper's conductances, feedback capacitance and the input gain; "Level"
    and "LPF" the tone network.

    Threads. Parameter hooks may run on any thread while blocks run: the clipper's gD, gH and CF and the input gain
    are relaxed atomics read at the next sample, and the tone network's controls are handed to the audio thread by
    its factorizer. Construction, prepareSampleRate and resetState run while no block is processed. Nothing
    allocates after construction. The diode pair's model is one process-wide read-only constant.
*/
class Grelvane : public ProgrammableSpecializedAudioProcessor<double>
{
public:
    /** The number of parameters. */
    static constexpr int32_t numParameters = 6;
    /** Parameter indices. */
    enum Parameter : int32_t
    {
        status,
        drive,
        tone,
        level,
        highPass,
        lowPass
    };
    /** The bias supply (V) that the tone network's output rides on into the output buffer. */
    static constexpr double biasVoltage = 4.5;

    using ToneFilter = FilterFactorizerWrapper<double, ParametricIIRFilter<double, 5, 3, TDFII, 0>, 5>;

    /** 1 input and 1 output at sampleRate (Hz), every stage at rest and the defaults applied. Message thread;
        allocates. */
    Grelvane(const String& name, float sampleRate);
    ~Grelvane() override;

    /** "Drive" and "Level" taper: 0.2 x up to mid travel, then 0.1 + 1.8 (x - 0.5); single precision. */
    static float driveTaper(float x) noexcept;
    /** "HPF" taper: 1.8 x up to mid travel, then 0.9 + 0.20000005 (x - 0.5); single precision. */
    static float highPassTaper(float x) noexcept;

    /** The input gain gIn in use. Any thread. */
    double getInputGain() const noexcept { return inputGain.load(std::memory_order_relaxed); }

    /** Inspection for tests and the benchmark (Newton statistics, the injection hooks); change nothing else
        through them while blocks run. */
    GrelvaneInputBuffer& getInputBuffer() noexcept { return inputBuffer; }
    GrelvaneClipper& getClipper() noexcept { return clipper; }
    const GrelvaneClipper& getClipper() const noexcept { return clipper; }
    GrelvaneOutputBuffer& getOutputBuffer() noexcept { return outputBuffer; }
    const ToneFilter& getToneFilter() const noexcept { return *toneFilter; }

protected:
    void prepareSampleRate(float rate) override;
    /** Input buffer, clipper, tone sections, DC blocker and bell back to rest; the output buffer keeps its state. */
    void resetState() noexcept override;
    void processMono(const double* input, double* output, int32_t numSamples) noexcept override;
    using ProgrammableSpecializedAudioProcessor<double>::processMono;
    using ProgrammableSpecializedAudioProcessor<double>::processStereo;
    void applyParameterValue(int index, float value) noexcept override;

private:
    void resetDcBlocker() noexcept;
    void updateDriveAndHighPassCoupling() noexcept;

    GrelvaneInputBuffer inputBuffer;
    GrelvaneClipper clipper;
    std::unique_ptr<ToneFilter> toneFilter;
    GrelvaneOutputBuffer outputBuffer;
    MatchedBiquadCoefficients bell;
    OnePoleHighPassFilter dcBlocker;
    std::atomic<double> inputGain{1.0};
};

} // namespace Vantor
