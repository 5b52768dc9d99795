#pragma once

#include "dsp/NewtonStatistics.h"

#include <atomic>

namespace Vantor {

/** The boutique overdrive's input buffer: an emitter follower biased from the 4.5 V supply. The input couples
    through Ca into node 1, which feeds the base through R1; R2 ties the base to the bias supply (base current
    neglected), R3 loads the emitter, and Cb couples the emitter to the output node that R4 ties to the supply.
    Capacitors are trapezoidal companions; the emitter voltage is solved by Newton's method every sample, started
    from a cubic fit of the emitter voltage against the base voltage.

    Volts, ohms, farads, hertz. setSampleRate and reset run while no sample is processed; processSample on the audio
    thread. Nothing allocates or throws.
*/
class GrelvaneInputBuffer
{
public:
    /** Rest voltages: node 1 and the output node sit at the bias supply, the emitter one junction drop below. */
    static constexpr double restNodeVoltage = 4.5;
    static constexpr double restEmitterVoltage = 3.86075;
    static constexpr double restOutputVoltage = 4.5;
    /** Newton limits: a step of at most stepTolerance volts ends the solve; after maxSteps the last iterate is used. */
    static constexpr int maxSteps = 100;
    static constexpr double stepTolerance = 1e-6;

    /** At rest, with the coefficients for 44100 Hz. */
    GrelvaneInputBuffer() noexcept;
    GrelvaneInputBuffer(const GrelvaneInputBuffer&) = delete;
    GrelvaneInputBuffer& operator=(const GrelvaneInputBuffer&) = delete;

    /** Recomputes the companion coefficients for the rate (Hz); the state is kept. */
    void setSampleRate(double sampleRateHz) noexcept;

    /** Returns every state to its rest value. */
    void reset() noexcept;

    /** One sample: the input voltage in, the output-node voltage (resting at 4.5 V) out. When the solve ends with a
        non-finite step the stage returns to rest and yields the output node's rest voltage, so the next stage sees
        no step from its own rest level. */
    double processSample(double u) noexcept;

    /** Test hook: the first Newton step of the next sample is made NaN, as an overflowing exponential would make it.
        Any thread. */
    void injectNonFiniteStep() noexcept { faultPending.store(true, std::memory_order_relaxed); }

    /** Step counts, non-convergences and failures of the emitter solve. Any thread reads. */
    const NewtonStatistics& getStatistics() const noexcept { return statistics; }
    NewtonStatistics& getStatistics() noexcept { return statistics; }

    /** The output-node voltage of the last sample (V). */
    double getOutputVoltage() const noexcept { return o; }
    /** The emitter voltage of the last sample (V). */
    double getEmitterVoltage() const noexcept { return e; }

private:
    double fs = 44100.0;
    // Coefficients of the base-voltage divider and the emitter equation at fs.
    double ga = 0.0, gb = 0.0;
    double baseScale = 0.0, baseBias = 0.0;
    double emitterLoad = 0.0, junctionScale = 0.0;
    double outputScale = 0.0;
    // State.
    double vN = restNodeVoltage;
    double e = restEmitterVoltage;
    double u1 = 0.0;
    double o = restOutputVoltage;
    double qa = 0.0;
    double qb = 0.0;
    NewtonStatistics statistics;
    std::atomic<bool> faultPending{false};
};

} // namespace Vantor
