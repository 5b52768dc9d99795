#pragma once

#include "dsp/NewtonStatistics.h"

#include <atomic>

namespace Vantor {

/** The boutique overdrive's output buffer: an emitter follower whose base is driven by the tone network's output
    riding on the 4.5 V bias. RE loads the emitter, RS leads from the emitter to node p, and C couples node p to the
    output node that RL ties to ground, so the output rests at 0 V. The capacitor is a trapezoidal companion; the
    emitter voltage is solved by Newton's method every sample, started from a cubic fit against the base voltage.

    Volts, ohms, farads, hertz. setSampleRate and reset run while no sample is processed; processSample on the audio
    thread. Nothing allocates or throws.
*/
class GrelvaneOutputBuffer
{
public:
    /** Rest voltage of node p: one junction drop below the 4.5 V bias. */
    static constexpr double restNodeVoltage = 3.86075;
    /** Newton limits: a step of at most stepTolerance volts ends the solve; after maxSteps the last iterate is used. */
    static constexpr int maxSteps = 100;
    static constexpr double stepTolerance = 1e-6;

    /** At rest, with the coefficients for 44100 Hz. */
    GrelvaneOutputBuffer() noexcept;
    GrelvaneOutputBuffer(const GrelvaneOutputBuffer&) = delete;
    GrelvaneOutputBuffer& operator=(const GrelvaneOutputBuffer&) = delete;

    /** Recomputes the companion coefficients for the rate (Hz); the state is kept. */
    void setSampleRate(double sampleRateHz) noexcept;

    /** Returns the three states to rest. */
    void reset() noexcept;

    /** One sample: the base voltage in, the output voltage out. When the solve ends with a non-finite step the
        stage returns to rest and yields 0. */
    double processSample(double y) noexcept;

    /** Test hook: the first Newton step of the next sample is made NaN. Any thread. */
    void injectNonFiniteStep() noexcept { faultPending.store(true, std::memory_order_relaxed); }

    /** Step counts, non-convergences and failures of the emitter solve. Any thread reads. */
    const NewtonStatistics& getStatistics() const noexcept { return statistics; }
    NewtonStatistics& getStatistics() noexcept { return statistics; }

private:
    double fs = 44100.0;
    double gc = 0.0;
    double den = 0.0;
    double emitterLoad = 0.0;
    double junctionScale = 0.0;
    double outputScale = 0.0;
    double p = restNodeVoltage;
    double o1 = 0.0;
    double ic = 0.0;
    NewtonStatistics statistics;
    std::atomic<bool> faultPending{false};
};

} // namespace Vantor
