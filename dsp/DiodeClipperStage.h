#pragma once

#include "dsp/DiodeClipperSolutionTable.h"
#include "dsp/DiodeCurrentModel.h"
#include "dsp/NewtonStatistics.h"

#include <atomic>
#include <cmath>
#include <cstdint>

namespace Vantor {

/** The op-amp diode clipping stage: the inverting input follows the input x; between it and the output v lie R1, C2
    and a symmetric antiparallel diode pair in parallel; between it and ground lie R2 and C1 in series. Both capacitors
    are trapezoidal companions; the output is solved by Newton's method every sample.

    init runs when the pedal is built; the other operations run on the audio thread and never allocate or throw.
*/
class DiodeClipperStage
{
public:
    DiodeClipperStage() = default;
    DiodeClipperStage(const DiodeClipperStage&) = delete;
    DiodeClipperStage& operator=(const DiodeClipperStage&) = delete;

    /** Stores the borrowed diode model and the components (ohm, farad, hertz), clears the state. */
    void init(const AntiparallelDiodesCurrentModel* diodeModel, double r1, double r2, double c1, double c2,
              double sampleRate) noexcept;

    /** One sample: the voltage at the amplifier's non-inverting input in, the output voltage out.

        A non-finite input clears the state and yields 0. When the full-step solve does not converge within 100 steps
        or ends non-finite (large input steps overflow the diode exponential), it is repeated with the diode drop's
        steps compressed logarithmically above the diode's critical voltage; if that fails too the solve counts as
        failed, the previous output is repeated and the state kept, so the output never jumps to 0 from a signal
        level. */
    double processSample(double x) noexcept;

    /** output[i] = processSample(source(input[i])) for i from 0 to count - 1, in order; input and output may be the
        same array, source is a per-sample stage before the clipper (an inlined filter, say). While a table answers,
        the samples it answers run in one loop with the state in locals and their statistics are recorded once for
        the block; the source's recursion then overlaps the clipper's instead of running before it. That loop forms
        the table's balance in a shorter order, so its outputs differ from processSample's in the last bits only. */
    template <typename Source>
    void processBlock(const double* input, double* output, int count, Source&& source) noexcept;

    /** New feedback resistance R1 (the drive control); the state is kept. */
    void setResistance(double r1) noexcept;

    /** New rate; companion conductances recomputed, state kept. */
    void setSampleRate(double sampleRate) noexcept;

    /** Solves through table (borrowed; nullptr for none) instead of Newton's method while the table was built for
        the stage's present feedback resistance and rate; otherwise, and for a balance beyond the table, the Newton
        solve runs as without one. A table lookup counts as a solve of 0 steps. Audio thread; no allocation. */
    void setSolutionTable(const DiodeClipperSolutionTable* table) noexcept;

    /** Builds into table the solve for feedbackResistance at sampleRate with this stage's diodes and feedback
        capacitance; only for the Shockley pair (otherwise the table stays unbuilt). Any thread after init; no
        allocation. */
    void buildSolutionTable(DiodeClipperSolutionTable& table, double feedbackResistance,
                            double sampleRate) const noexcept;

    /** True while a table answers the solves. */
    bool isSolvingByTable() const noexcept { return activeTable != nullptr; }

    /** Rest state: all six state values 0. */
    void reset() noexcept;

    /** Newton solve of the current balance at the inverting input for the output; v is the start value on entry and
        the last iterate on return. Returns true when a step of at most 1e-6 V was reached within 100 steps. */
    bool solveOutput(double vc, double x, double& v) const noexcept;

    /** Number of failed solves since init; safe to read from any thread. */
    std::uint32_t getFailedSolveCount() const noexcept { return failedSolves.load(std::memory_order_relaxed); }

    /** Newton steps per sample (both passes together), and as failures the samples whose solve failed. Cleared by
        init; any thread reads. */
    const NewtonStatistics& getStatistics() const noexcept { return statistics; }
    NewtonStatistics& getStatistics() noexcept { return statistics; }

    /** Test hook: every Newton step of the next sample is made NaN, so that its solve fails as an overflowing
        exponential would make it fail. Any thread. */
    void injectNonFiniteStep() noexcept { faultPending.store(true, std::memory_order_relaxed); }

private:
    void updateConductances() noexcept;
    void updateActiveTable() noexcept;
    bool solveOutputCounted(double vc, double x, double& v, std::uint32_t& steps, bool poisoned) const noexcept;
    bool solveOutputLimited(double vc, double x, double& v, std::uint32_t& steps, bool poisoned) const noexcept;
    template <bool inlinePair>
    [[gnu::always_inline]] inline bool solveFullSteps(double vc, double x, double& v, std::uint32_t& steps,
                                                      bool poisoned) const noexcept;
    template <bool inlinePair>
    bool solveLimitedSteps(double vc, double x, double& v, std::uint32_t& steps, bool poisoned) const noexcept;
    [[gnu::always_inline]] inline void diodeCurrent(double x, double v, double& current,
                                                    double& derivativeVb) const noexcept;
    // Advances the capacitors' companion currents and the history past the solved output v; returns v.
    [[gnu::always_inline]] inline double acceptSample(double vc, double x, double v) noexcept
    {
        iC2 = k2 * ((v - x) - (vPrev - xPrev)) - iC2;
        iC1 = k1 * (vc - vcPrev) - iC1;
        vPrev2 = vPrev;
        vcPrev = vc;
        xPrev = x;
        vPrev = v;
        return v;
    }

    const AntiparallelDiodesCurrentModel* diodes = nullptr;
    // The product's clippers use the Shockley pair; for it the Newton loop evaluates the diodes inline (the same
    // arithmetic as the model's own call) instead of through two virtual calls per step. Other models keep the call.
    bool shockleyPair = false;
    ShockleyDiodeParameters pairParameters{};
    double r1 = 1.0, inverseR1 = 1.0;
    double r2 = 1.0, inverseR2 = 1.0;
    double c1 = 0.0, c2 = 0.0;
    double fs = 0.0;
    double vcPrev = 0.0;
    double xPrev = 0.0;
    double vPrev = 0.0;
    double iC2 = 0.0;
    double iC1 = 0.0;
    double vPrev2 = 0.0;
    double k1 = 0.0, k2 = 0.0, g1 = 0.0;
    const DiodeClipperSolutionTable* solutionTable = nullptr;
    const DiodeClipperSolutionTable* activeTable = nullptr;
    std::atomic<std::uint32_t> failedSolves{0};
    NewtonStatistics statistics;
    std::atomic<bool> faultPending{false};
};

template <typename Source>
void DiodeClipperStage::processBlock(const double* input, double* output, int count, Source&& source) noexcept
{
    if (activeTable == nullptr || faultPending.load(std::memory_order_relaxed)) {
        for (int i = 0; i < count; ++i)
            output[i] = processSample(source(input[i]));
        return;
    }
    // processSample's table path with the state in locals: the stores to output could alias the members, which
    // would otherwise make every sample reload and store all six state values and the statistics.
    //
    // The loop's critical path runs from one sample's drop d to the next sample's balance. processSample forms the
    // balance y = k2 e + iC2 - (vc - x) / R2 from the new companion current iC2 = k2 (e - e') - iC2' (e = v - x,
    // primes one sample earlier), five dependent operations after d. Substituted, y = 2 k2 e - (k2 e' + iC2') -
    // (vc - x) / R2, where everything but 2 k2 e is known before d, and e = (x + d) - x is d to one rounding of x:
    // the path becomes one multiplication and one subtraction. The companion current itself is still advanced as
    // processSample advances it, so the state is processSample's; y differs from its y in the last bits only.
    const DiodeClipperSolutionTable& table = *activeTable;
    const double a1 = k1, a2 = k2, twoA2 = 2.0 * k2, gain = g1, inverseGroundR = inverseR2;
    double capacitorVoltage = vcPrev, previousInput = xPrev, previousOutput = vPrev, previousOutput2 = vPrev2;
    double current2 = iC2, current1 = iC1;
    // previousDrop: d of the previous sample; carry: k2 e'' + iC2'' as seen from the next sample, so that
    // 2 k2 previousDrop - carry = k2 e' + iC2'.
    double previousDrop = previousOutput - previousInput;
    double carry = a2 * previousDrop - current2;
    std::uint64_t answered = 0;
    for (int i = 0; i < count; ++i) {
        const double x = source(input[i]);
        double drop = 0.0;
        bool byTable = std::isfinite(x);
        double vc = 0.0;
        if (byTable) {
            vc = (x * inverseGroundR + a1 * capacitorVoltage + current1) * gain;
            const double known = carry + (vc - x) * inverseGroundR;
            byTable = table.lookup(twoA2 * previousDrop - known, drop);
        }
        if (!byTable) [[unlikely]] {
            // A non-finite input or a balance beyond the table: the full per-sample path, with the state handed
            // over and taken back.
            vcPrev = capacitorVoltage, xPrev = previousInput, vPrev = previousOutput, vPrev2 = previousOutput2;
            iC2 = current2, iC1 = current1;
            output[i] = processSample(x);
            capacitorVoltage = vcPrev, previousInput = xPrev, previousOutput = vPrev, previousOutput2 = vPrev2;
            current2 = iC2, current1 = iC1;
            previousDrop = previousOutput - previousInput;
            carry = a2 * previousDrop - current2;
            continue;
        }
        ++answered;
        const double v = x + drop;
        const double previousE = previousOutput - previousInput;
        carry = a2 * previousE + current2;
        current2 = a2 * ((v - x) - previousE) - current2;
        current1 = a1 * (vc - capacitorVoltage) - current1;
        previousDrop = drop;
        previousOutput2 = previousOutput;
        capacitorVoltage = vc;
        previousInput = x;
        previousOutput = v;
        output[i] = v;
    }
    vcPrev = capacitorVoltage, xPrev = previousInput, vPrev = previousOutput, vPrev2 = previousOutput2;
    iC2 = current2, iC1 = current1;
    statistics.recordSolvesWithoutSteps(answered);
}

} // namespace Vantor
