#pragma once

#include "dsp/TriodeGridCurrentModel.h"
#include "dsp/TriodePlateCurrentModel.h"

#include <atomic>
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

    // One sample on a copy of the state, so that a block can keep it in registers: the output stores could
    // otherwise alias the members and force them back to memory every sample.
    template <typename Laws>
    double solveSample(double input, const Laws& laws, State& s) noexcept;
    // The block loop over inline laws, in the baseline build and in an AVX2 build (three-operand forms, fewer
    // register copies); both give the same numbers.
    void runInlineBlock(const double* in, double* out, int n) noexcept;
    void processInlineBlock(const double* in, double* out, int n) noexcept;
    [[gnu::target("avx2")]] void processInlineBlockAvx2(const double* in, double* out, int n) noexcept;
    bool hasInlineLaws() const noexcept;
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

} // namespace Vantor
