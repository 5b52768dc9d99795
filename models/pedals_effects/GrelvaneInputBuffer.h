#pragma once

#include "dsp/NewtonStatistics.h"

#include <atomic>
#include <cmath>
#include <cstdint>
#include <limits>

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

    /** processSample split, so that an owner can step this solve in lockstep with an independent one (the
        clipper's, on the previous sample) and each waits on its exponentials and divisions while the other
        computes: beginSolve, then stepSolve while it returns true, then finishSolve, which yields what processSample
        would, bit for bit. */
    struct Solve
    {
        double u;
        double d;
        double constantPart;
        double emitter;
        std::uint32_t steps;
        bool inject;
        bool converged;
        bool failed;
    };

    Solve beginSolve(double u) noexcept
    {
        const double d = (g1 * ga * (u - u1 + vN) + g1 * qa + baseBias) * baseScale;
        const bool inject = faultPending.load(std::memory_order_relaxed) && faultPending.exchange(false);
        return {u,
                d,
                gb * g4 * (e - o + biasVoltage) - g4 * qb - junctionScale,
                ((-0.001072 * d + 0.01882) * d + 0.8821) * d - 0.3925,
                0,
                inject,
                false,
                false};
    }

    /** One Newton step; false once the solve has ended (converged, failed, or at its step limit). */
    bool stepSolve(Solve& s) const noexcept
    {
        const double junction = junctionScale * std::exp(exponentFactor * (s.d - s.emitter));
        const double f = s.constantPart - emitterLoad * s.emitter + junction;
        const double slope = -emitterLoad - exponentFactor * junction;
        const double step = (s.inject && s.steps == 0) ? std::numeric_limits<double>::quiet_NaN() : f / slope;
        ++s.steps;
        if (!std::isfinite(step)) {
            s.failed = true;
            return false;
        }
        s.emitter -= step;
        if (std::fabs(step) <= stepTolerance) {
            s.converged = true;
            return false;
        }
        return s.steps < static_cast<std::uint32_t>(maxSteps);
    }

    double finishSolve(const Solve& s) noexcept
    {
        statistics.record(s.steps, s.converged, s.failed);
        if (s.failed) {
            reset();
            return restOutputVoltage;
        }
        const double oNew = (gb * (o - e + s.emitter) + qb + biasVoltage * g4) * outputScale;
        const double vNNew = r1 * ((g1 + g2) * s.d - g2 * biasVoltage);
        qa = ga * ((vNNew - s.u) - (vN - u1)) - qa;
        qb = gb * ((oNew - s.emitter) - (o - e)) - qb;
        u1 = s.u;
        e = s.emitter;
        vN = vNNew;
        o = oNew;
        return oNew;
    }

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
    static constexpr double saturationCurrent = 6.7e-15;
    static constexpr double exponentFactor = 38.7596899;
    static constexpr double biasVoltage = 4.5;
    static constexpr double inputCapacitance = 2.2e-8;
    static constexpr double g1 = 1.0 / 1000.0;
    static constexpr double g2 = 1.0 / 470000.0;
    static constexpr double g3 = 1.0 / 10000.0;
    static constexpr double outputCapacitance = 1e-6;
    static constexpr double g4 = 1.0 / 10000.0;
    static constexpr double r1 = 1000.0;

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
