#pragma once

#include "dsp/TriodeGridCurrentModel.h"
#include "dsp/TriodePlateCurrentModel.h"

#include <atomic>
#include <cmath>
#include <cstdint>

namespace Vantor {

/** One common-cathode triode gain stage solved sample by sample.

    The input drives the grid through Rg; the plate hangs on B+ through Rp; the cathode has Rk with a bypass capacitor
    Ck to ground; the grid-plate capacitance couples grid and plate; a coupling capacitor Cout passes the plate signal
   to Rload, across which the output is taken. The four node voltages are found by Newton's method on the node currents
    with the capacitors discretised by the trapezoidal rule.

    Used by one processing thread. init, setInitialVoltages and setLoadCompensation are called by the owner outside
    processing; processSample and processBlock never allocate, lock or throw.
*/
class TriodeStage
{
public:
    /** The tube the stage models; the stage points to it and does not own it, and several stages may share one. */
    struct Tube
    {
        const TriodeGridCurrentModel* gridCurrentModel = nullptr;
        const TriodePlateCurrentModel* plateCurrentModel = nullptr;
        double plateResistance = 0.0;        ///< internal plate resistance rp (ohm), used by the load compensation
        double gridCathodeCapacitance = 0.0; ///< F, not used by this stage
        double gridPlateCapacitance = 0.0;   ///< F
        double thirdCapacitance = 0.0;       ///< F, not used by this stage
    };

    /** Component values read at init; the unused entries keep the record's layout. */
    struct Components
    {
        double supplyVoltage = 0.0;   ///< B+ (V)
        double gridResistor = 0.0;    ///< Rg (ohm)
        double plateResistor = 0.0;   ///< Rp (ohm)
        double cathodeResistor = 0.0; ///< Rk (ohm)
        double loadResistor = 0.0;    ///< Rload, output node to ground (ohm)
        double unused5 = 0.0;
        double unused6 = 0.0;
        double couplingCapacitor = 0.0; ///< Cout, plate to output node (F)
        double unused8 = 0.0;
        double cathodeBypassCapacitor = 0.0; ///< Ck (F)
    };

    /** Node voltages in the order the stage keeps them. */
    struct Voltages
    {
        double grid = 0.0;
        double plate = 0.0;
        double cathode = 0.0;
        double output = 0.0;
    };

    TriodeStage() = default;
    TriodeStage(const TriodeStage&) = delete;
    TriodeStage& operator=(const TriodeStage&) = delete;

    /** Stores the tube and the components; initial voltages (0, 300, 2, 0) V, both past solutions set to them,
       capacitor currents 0, output gain 1, failure count 0. Does not allocate. */
    void init(const Tube& tube, const Components& components, double sampleRate) noexcept;

    /** Changes the companion conductances from the next sample on; voltages and capacitor currents are kept. */
    void setSampleRate(double sampleRate) noexcept;

    /** Both past solutions become the initial voltages; capacitor currents 0. */
    void reset() noexcept;

    /** Stores the operating point a reset returns to; with resetNow also resets. */
    void setInitialVoltages(const Voltages& voltages, bool resetNow) noexcept;

    /** Output gain (Rpar + Rload)/Rload with Rpar = Rp || rp when on, 1 when off. */
    void setLoadCompensation(bool on) noexcept;

    /** One sample: input voltage in, output gain times the output node voltage out.

        A non-finite input resets the stage and yields the rest output. A solve that does not reach every step at most
        1e-6 V within 100 Newton steps, or that leaves a non-finite voltage, is counted as failed and the previous
        solution is held: the output repeats and the state is kept, so the circuit never jumps off its operating point.
    */
    double processSample(double input) noexcept;

    /** processSample over n samples; in and out may be the same buffer; n <= 0 does nothing. With the in-house plate
        law and the quadratic-to-linear grid law (the tube's models report them) the laws are evaluated inline; any
        other model is called through its interface, with the same arithmetic. */
    void processBlock(const double* in, double* out, int n) noexcept;

    /** Where a sample solved in steps stands: its input, the Newton iterate (grid, plate, cathode, output), the steps
        so far, and once finished the sample's output. */
    struct SampleProgress
    {
        double input = 0.0;
        double x[4] = {};
        int steps = 0;
        bool converged = false;
        bool finished = false;
        double output = 0.0;
    };

    /** True when the tube's laws are the ones the stage evaluates inline (the in-house plate law and the
        quadratic-to-linear grid law). */
    bool hasInlineLaws() const noexcept;

    /** A sample in steps with the inline laws (hasInlineLaws() must hold), so a caller can interleave it with other
        work: beginInlineSample takes the input, each advanceInlineSample makes one Newton step and returns true once
        the sample is finished; progress.output is then what processSample would have returned, with the same
        arithmetic. Forced inline, so they run in the caller's build. Audio thread; no allocation. */
    [[gnu::always_inline]] inline void beginInlineSample(double input, SampleProgress& progress) noexcept
    {
        beginSample(input, state, progress);
    }
    [[gnu::always_inline]] inline bool advanceInlineSample(SampleProgress& progress) noexcept
    {
        return advanceSample(inlineLaws(), state, progress);
    }

    /** Number of failed solves since init; safe to read from any thread. */
    std::uint32_t getFailedSolveCount() const noexcept { return failedSolves.load(std::memory_order_relaxed); }

    /** Node voltages of the last solved sample. */
    Voltages getVoltages() const noexcept { return {state.x1[0], state.x1[1], state.x1[2], state.x1[3]}; }

    /** Output gain applied to the output node voltage. */
    double getOutputGain() const noexcept { return outputGain; }

private:
    // The circuit's memory: the last two solutions and the three capacitor history currents.
    struct State
    {
        double x1[4] = {};
        double x2[4] = {};
        double historyGridPlate = 0.0;
        double historyCathode = 0.0;
        double historyOutput = 0.0;
    };

    static constexpr int maxNewtonSteps = 100;
    static constexpr double stepTolerance = 1e-6;

    // The two laws called through their interfaces.
    struct VirtualLaws
    {
        const TriodeGridCurrentModel& grid;
        const TriodePlateCurrentModel& plate;

        void gridCurrent(double vg, double vk, double vp, double& i, double& dg, double& dk, double& dp) const noexcept
        {
            grid.getCurrentAndDerivatives(vg, vk, vp, i, dg, dk, dp);
        }
        void plateCurrent(double vg, double vk, double vp, double& i, double& dg, double& dk, double& dp) const noexcept
        {
            plate.getCurrentAndDerivatives(vg, vk, vp, i, dg, dk, dp);
        }
    };

    // The two laws the solvers know, evaluated inline: the same functions the interfaces reach.
    struct InlineLaws
    {
        const QuadraticToLinearTriodeGridCurrentModel& grid;
        const VantorTriodePlateCurrentModelV2& plate;

        void gridCurrent(double vg, double vk, double vp, double& i, double& dg, double& dk, double& dp) const noexcept
        {
            grid.evaluate(vg, vk, vp, i, dg, dk, dp);
        }
        void plateCurrent(double vg, double vk, double vp, double& i, double& dg, double& dk, double& dp) const noexcept
        {
            plate.evaluate(vg, vk, vp, i, dg, dk, dp);
        }
    };

    InlineLaws inlineLaws() const noexcept
    {
        return {*static_cast<const QuadraticToLinearTriodeGridCurrentModel*>(tube->gridCurrentModel),
                *static_cast<const VantorTriodePlateCurrentModelV2*>(tube->plateCurrentModel)};
    }

    // One sample on a copy of the state, so that a block can keep it in registers: the output stores could
    // otherwise alias the members and force them back to memory every sample.
    template <typename Laws>
    [[gnu::always_inline]] inline double solveSample(double input, const Laws& laws, State& s) noexcept
    {
        SampleProgress progress;
        beginSample(input, s, progress);
        while (!advanceSample(laws, s, progress)) {
        }
        return progress.output;
    }
    [[gnu::always_inline]] inline void beginSample(double input, State& s, SampleProgress& progress) noexcept;
    template <typename Laws>
    [[gnu::always_inline]] inline bool advanceSample(const Laws& laws, State& s, SampleProgress& progress) noexcept;
    // The block loop over inline laws, in the baseline build and in an AVX2 build (three-operand forms, fewer
    // register copies); both give the same numbers.
    void runInlineBlock(const double* in, double* out, int n) noexcept;
    void processInlineBlock(const double* in, double* out, int n) noexcept;
    [[gnu::target("avx2")]] void processInlineBlockAvx2(const double* in, double* out, int n) noexcept;
    void updateCompanionConductances() noexcept;

    const Tube* tube = nullptr;
    double fs = 0.0;
    double inverseFs = 0.0;
    double supplyVoltage = 0.0;
    double rg = 0.0, inverseRg = 0.0;
    double rp = 0.0, inverseRp = 0.0;
    double rk = 0.0, inverseRk = 0.0;
    double rload = 0.0, inverseRload = 0.0;
    double ck = 0.0, cout = 0.0, cgp = 0.0;
    double rpar = 0.0;
    double outputGain = 1.0;
    // Companion conductances of the three capacitors at the current rate, and the output node's terms that fold it
    // into the plate row: go + 1/Rload inverted, go over it, and go in series with Rload.
    double ggp = 0.0, gk = 0.0, go = 0.0;
    double inverseOutputConductance = 0.0, outputShare = 0.0, outputSeriesConductance = 0.0;
    // The constant parts of the Newton matrix's diagonal, so each entry is one difference after the tube's slopes.
    double gridDiagonal = 0.0, plateDiagonal = 0.0, cathodeDiagonal = 0.0;
    State state;
    double initialVoltages[4] = {0.0, 300.0, 2.0, 0.0};
    std::atomic<std::uint32_t> failedSolves{0};
};

// A non-finite input takes the stage back to its initial voltages at once: the sample is finished before any step.
// Otherwise the iterate starts from the linear extrapolation of the last two solutions.
inline void TriodeStage::beginSample(double input, State& s, SampleProgress& progress) noexcept
{
    progress.input = input;
    progress.steps = 0;
    progress.converged = false;
    progress.finished = false;
    if (!std::isfinite(input)) {
        for (int i = 0; i < 4; ++i)
            s.x1[i] = s.x2[i] = initialVoltages[i];
        s.historyGridPlate = s.historyCathode = s.historyOutput = 0.0;
        progress.finished = true;
        progress.output = outputGain * initialVoltages[3];
        return;
    }
    for (int i = 0; i < 4; ++i)
        progress.x[i] = 2.0 * s.x1[i] - s.x2[i];
}

template <typename Laws>
inline bool TriodeStage::advanceSample(const Laws& laws, State& s, SampleProgress& progress) noexcept
{
    if (progress.finished)
        return true;
    constexpr int grid = 0, plate = 1, cathode = 2, output = 3;
    double* x = progress.x;
    const double input = progress.input;
    double ig, igG, igK, igP;
    double ip, ipG, ipK, ipP;
    laws.gridCurrent(x[grid], x[cathode], x[plate], ig, igG, igK, igP);
    laws.plateCurrent(x[grid], x[cathode], x[plate], ip, ipG, ipK, ipP);

    const double dvg = x[grid] - s.x1[grid];
    const double dvp = x[plate] - s.x1[plate];
    const double dvk = x[cathode] - s.x1[cathode];
    const double dvo = x[output] - s.x1[output];
    const double igp = ggp * (dvg - dvp) - s.historyGridPlate;
    const double ik = gk * dvk - s.historyCathode;
    const double io = go * (dvp - dvo) - s.historyOutput;

    // Node residuals in the order grid, plate, cathode, output.
    const double f0 = (input - x[grid]) * inverseRg - ig - igp;
    const double f1 = (supplyVoltage - x[plate]) * inverseRp - ip + igp - io;
    const double f2 = x[cathode] * inverseRk + ik - ip - ig;
    const double f3 = io - x[output] * inverseRload;

    // The output node touches only the plate (through Cout) and ground, so its row is solved for the output step
    // and folded into the plate row; the remaining 3x3 system is solved by cofactors with a single division,
    // which keeps the dependency chain of a Newton step short. The folded plate diagonal is written with go in
    // series with 1/Rload rather than as a difference, which would cancel most of its digits.
    const double a00 = gridDiagonal - igG, a01 = ggp - igP, a02 = -igK;
    const double a10 = ggp - ipG, a11 = plateDiagonal - ipP, a12 = -ipK;
    const double a20 = -ipG - igG, a21 = -ipP - igP, a22 = (cathodeDiagonal - igK) - ipK;
    const double r0 = f0, r1 = f1 + outputShare * f3, r2 = f2;
    const double c00 = a11 * a22 - a12 * a21;
    const double c01 = a12 * a20 - a10 * a22;
    const double c02 = a10 * a21 - a11 * a20;
    const double inverseDeterminant = 1.0 / (a00 * c00 + a01 * c01 + a02 * c02);
    const double d0 = (r0 * c00 + r1 * (a02 * a21 - a01 * a22) + r2 * (a01 * a12 - a02 * a11)) * inverseDeterminant;
    const double d1 = (r0 * c01 + r1 * (a00 * a22 - a02 * a20) + r2 * (a02 * a10 - a00 * a12)) * inverseDeterminant;
    const double d2 = (r0 * c02 + r1 * (a01 * a20 - a00 * a21) + r2 * (a00 * a11 - a01 * a10)) * inverseDeterminant;
    const double d3 = outputShare * d1 - f3 * inverseOutputConductance;

    x[grid] -= d0;
    x[plate] -= d1;
    x[cathode] -= d2;
    x[output] -= d3;
    ++progress.steps;
    // A non-finite step compares false here and is caught by the finiteness test below.
    progress.converged = !(std::fabs(d0) > stepTolerance || std::fabs(d1) > stepTolerance ||
                           std::fabs(d2) > stepTolerance || std::fabs(d3) > stepTolerance);
    if (!progress.converged && progress.steps < maxNewtonSteps)
        return false;

    progress.finished = true;
    const bool finite = std::isfinite(x[0]) && std::isfinite(x[1]) && std::isfinite(x[2]) && std::isfinite(x[3]);
    if (!progress.converged || !finite) {
        progress.converged = false;
        failedSolves.store(failedSolves.load(std::memory_order_relaxed) + 1, std::memory_order_relaxed);
        progress.output = outputGain * s.x1[output];
        return true;
    }

    s.historyGridPlate = ggp * ((x[grid] - s.x1[grid]) - (x[plate] - s.x1[plate])) - s.historyGridPlate;
    s.historyCathode = gk * (x[cathode] - s.x1[cathode]) - s.historyCathode;
    s.historyOutput = go * ((x[plate] - s.x1[plate]) - (x[output] - s.x1[output])) - s.historyOutput;
    for (int i = 0; i < 4; ++i) {
        s.x2[i] = s.x1[i];
        s.x1[i] = x[i];
    }
    progress.output = outputGain * x[output];
    return true;
}

} // namespace Vantor
