#pragma once

#include "dsp/DiodeCurrentModel.h"
#include "dsp/NewtonStatistics.h"

#include <atomic>
#include <cmath>
#include <cstdint>
#include <limits>

namespace Vantor {

/** The boutique overdrive's clipping stage: an ideal op-amp whose inverting input follows the input x. From the
    output c back to the inverting input lie the feedback conductance gD, the capacitor CF and an antiparallel diode
    pair in parallel; from the inverting input gB leads to node a, which C3 ties to ground and C2 couples to node b,
    which gH ties to ground. Capacitors are trapezoidal companions; the three node voltages a, b, c are solved
    together by Newton's method with the exact Jacobian every sample, started from a linear extrapolation of the last
    two samples.

    Volts, siemens, farads, hertz. gD, gH and CF are relaxed atomics that the parameter hooks may write from any
    thread; a sample reads each once at its start. init, setSampleRate and reset run while no sample is processed;
    processSample on the audio thread. Nothing allocates or throws.
*/
class GrelvaneClipper
{
public:
    /** Newton limits: every step of at most stepTolerance volts ends the solve; maxIterations without that is a
        failed sample. */
    static constexpr int maxIterations = 999;
    static constexpr double stepTolerance = 1e-4;
    /** The fixed components. */
    static constexpr double groundLegConductance = 1.0 / 4700.0;
    static constexpr double couplingCapacitance = 1e-6;
    static constexpr double groundCapacitance = 2.8e-8;

    GrelvaneClipper() noexcept = default;
    GrelvaneClipper(const GrelvaneClipper&) = delete;
    GrelvaneClipper& operator=(const GrelvaneClipper&) = delete;

    /** Borrows the diode model (which must outlive the stage), stores the rate (Hz) and clears the state. */
    void init(const AntiparallelDiodesCurrentModel* diodeModel, double sampleRateHz) noexcept;

    /** New rate (Hz); the state is kept. */
    void setSampleRate(double sampleRateHz) noexcept;

    /** Every state to 0. */
    void reset() noexcept;

    /** One sample: the input voltage in, the op-amp output voltage out. A sample whose solve meets the tolerance
        within maxIterations yields c; one that does not, or whose steps or iterates stop being finite, clears every
        state and yields 0. */
    double processSample(double x) noexcept;

    /** processSample split as GrelvaneInputBuffer::Solve is, so that an owner can step it in lockstep with the
        input buffer's solve of the next sample: beginSolve, stepSolve while it returns true, finishSolve. */
    struct Solve
    {
        double x;
        double gFeedback;
        double gHighPass;
        double g1;
        double legA;
        double legB;
        double inverseDeterminant;
        double a;
        double b;
        double c;
        std::uint32_t iterations;
        bool inject;
        bool converged;
        bool failed;
    };

    Solve beginSolve(double x) noexcept
    {
        Solve s;
        s.x = x;
        s.gFeedback = gD.load(std::memory_order_relaxed);
        s.gHighPass = gH.load(std::memory_order_relaxed);
        s.g1 = 2.0 * static_cast<double>(cF.load(std::memory_order_relaxed)) * fs;
        // Nodes a and b form a linear two-node network; its Jacobian is the same at every iteration.
        s.legA = groundLegConductance + g2 + g3;
        s.legB = g2 + s.gHighPass;
        s.inverseDeterminant = 1.0 / (s.legA * s.legB - g2 * g2);
        s.a = 2.0 * a1 - a2;
        s.b = 2.0 * b1 - b2;
        s.c = 2.0 * c1 - c2;
        s.iterations = 0;
        s.inject = faultPending.load(std::memory_order_relaxed) && faultPending.exchange(false);
        s.converged = false;
        s.failed = false;
        return s;
    }

    /** One Newton iteration; false once the solve has ended (converged, failed, or at its iteration limit). */
    bool stepSolve(Solve& s) const noexcept
    {
        constexpr double gB = groundLegConductance;
        const double x = s.x;
        double current, derivativeX, slope;
        diodes->getSymmetricCurrentAndDerivatives(x, s.c, current, derivativeX, slope);
        const double f1 = s.g1 * ((s.c - x) - (c1 - x1)) - i1 + s.gFeedback * (s.c - x) + current - gB * (x - s.a);
        const double iC2 = g2 * ((s.a - s.b) - (a1 - b1)) - i2;
        const double f2 = gB * (x - s.a) - iC2 - (g3 * (s.a - a1) - i3);
        const double f3 = iC2 - s.gHighPass * s.b;
        const double stepA = (-s.legB * f2 - g2 * f3) * s.inverseDeterminant;
        const double stepB = (-s.legA * f3 - g2 * f2) * s.inverseDeterminant;
        const double stepC = (s.inject && s.iterations == 0) ? std::numeric_limits<double>::quiet_NaN()
                                                             : (f1 - gB * stepA) / (s.g1 + s.gFeedback + slope);
        ++s.iterations;
        // A NaN step compares false with the tolerance and would otherwise run the loop to its limit on NaN.
        if (!std::isfinite(stepA + stepB + stepC)) {
            s.failed = true;
            return false;
        }
        s.a -= stepA;
        s.b -= stepB;
        s.c -= stepC;
        if (std::fabs(stepA) <= stepTolerance && std::fabs(stepB) <= stepTolerance &&
            std::fabs(stepC) <= stepTolerance) {
            s.converged = true;
            return false;
        }
        return s.iterations < static_cast<std::uint32_t>(maxIterations);
    }

    double finishSolve(const Solve& s) noexcept
    {
        const bool failed = s.failed || !std::isfinite(s.a + s.b + s.c);
        statistics.record(s.iterations, s.converged && !failed, failed);
        if (failed || !s.converged) {
            reset();
            return 0.0;
        }
        const double x = s.x;
        i1 = s.g1 * ((s.c - x) - (c1 - x1)) - i1;
        i2 = g2 * ((s.a - s.b) - (a1 - b1)) - i2;
        i3 = g3 * (s.a - a1) - i3;
        a2 = a1;
        a1 = s.a;
        b2 = b1;
        b1 = s.b;
        c2 = c1;
        c1 = s.c;
        x1 = x;
        return s.c;
    }

    /** Feedback conductance gD (S). Any thread. */
    void setFeedbackConductance(double siemens) noexcept { gD.store(siemens, std::memory_order_relaxed); }
    double getFeedbackConductance() const noexcept { return gD.load(std::memory_order_relaxed); }
    /** High-pass leg conductance gH (S). Any thread. */
    void setHighPassConductance(double siemens) noexcept { gH.store(siemens, std::memory_order_relaxed); }
    double getHighPassConductance() const noexcept { return gH.load(std::memory_order_relaxed); }
    /** Feedback capacitance CF (F), kept in single precision. Any thread. */
    void setFeedbackCapacitance(float farads) noexcept { cF.store(farads, std::memory_order_relaxed); }
    float getFeedbackCapacitance() const noexcept { return cF.load(std::memory_order_relaxed); }

    /** Test hook: the first Newton step of the next sample is made NaN. Any thread. */
    void injectNonFiniteStep() noexcept { faultPending.store(true, std::memory_order_relaxed); }

    /** Iteration counts, non-convergences and failures of the node solve. Any thread reads. */
    const NewtonStatistics& getStatistics() const noexcept { return statistics; }
    NewtonStatistics& getStatistics() noexcept { return statistics; }

private:
    const AntiparallelDiodesCurrentModel* diodes = nullptr;
    double fs = 44100.0;
    double g2 = 0.0, g3 = 0.0;
    std::atomic<double> gD{1.0 / 47000.0};
    std::atomic<double> gH{1.0 / 45001.0};
    std::atomic<float> cF{1.8e-10f};
    double x1 = 0.0;
    double a1 = 0.0, a2 = 0.0;
    double b1 = 0.0, b2 = 0.0;
    double c1 = 0.0, c2 = 0.0;
    double i1 = 0.0, i2 = 0.0, i3 = 0.0;
    NewtonStatistics statistics;
    std::atomic<bool> faultPending{false};
};

} // namespace Vantor
