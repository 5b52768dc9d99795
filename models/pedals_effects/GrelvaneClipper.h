#pragma once

#include "dsp/DiodeCurrentModel.h"
#include "dsp/NewtonStatistics.h"

#include <atomic>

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
