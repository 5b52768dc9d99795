#pragma once

#include "dsp/NodalCircuitStage.h"

#include <array>
#include <cstdint>

namespace Vantor {

/** Netlist of one lane of the drive channels' preamp: the first triode (grid at the lane input, cathode K1 at node
    1, plate at node 0), its coupling capacitor into the interstage network (nodes 2 to 5), and the second triode
    (grid node 6, plate node 7, cathode node 8) with its coupling capacitor into the load at node 9. Component order
    is the order of Amp2CrunchUltraPreamp::LaneComponents. */
struct Amp2CrunchUltraCircuit
{
    enum Node : int
    {
        plateA,
        cathodeA,
        couplingA,
        shunt,
        interstage,
        gain,
        gridB,
        plateB,
        cathodeB,
        load
    };
    enum Component : int
    {
        va,
        rpA,
        rkA,
        cpA,
        cgpA,
        ckA,
        ccA,
        r2,
        r24,
        r4,
        r45,
        r5,
        rgB,
        r23,
        c24,
        c3,
        c45,
        c5,
        c56,
        r56,
        vb,
        rpB,
        rkB,
        cpB,
        cgpB,
        ckB,
        ccB,
        rl
    };

    static constexpr int nodeCount = 10;
    static constexpr int componentCount = 28;

    using T = NodalTerminal;
    using K = NodalComponentKind;
    static constexpr std::array<K, componentCount> componentKinds{
        K::voltage,     K::resistance,  K::resistance,  K::capacitance, K::capacitance, K::capacitance, K::capacitance,
        K::resistance,  K::resistance,  K::resistance,  K::resistance,  K::resistance,  K::resistance,  K::resistance,
        K::capacitance, K::capacitance, K::capacitance, K::capacitance, K::capacitance, K::resistance,  K::voltage,
        K::resistance,  K::resistance,  K::capacitance, K::capacitance, K::capacitance, K::capacitance, K::resistance};
    static constexpr std::array<NodalBranch, 13> resistors{{
        {T::node(plateA), T::supply(va), rpA},
        {T::node(cathodeA), T::ground(), rkA},
        {T::node(couplingA), T::ground(), r2},
        {T::node(couplingA), T::node(shunt), r23},
        {T::node(couplingA), T::node(interstage), r24},
        {T::node(interstage), T::ground(), r4},
        {T::node(interstage), T::node(gain), r45},
        {T::node(gain), T::ground(), r5},
        {T::node(gain), T::node(gridB), r56},
        {T::node(gridB), T::ground(), rgB},
        {T::node(plateB), T::supply(vb), rpB},
        {T::node(cathodeB), T::ground(), rkB},
        {T::node(load), T::ground(), rl},
    }};
    static constexpr std::array<NodalBranch, 13> capacitors{{
        {T::node(plateA), T::ground(), cpA},
        {T::node(plateA), T::input(), cgpA},
        {T::node(plateA), T::node(couplingA), ccA},
        {T::node(cathodeA), T::ground(), ckA},
        {T::node(couplingA), T::node(interstage), c24},
        {T::node(shunt), T::ground(), c3},
        {T::node(interstage), T::node(gain), c45},
        {T::node(gain), T::node(gridB), c56},
        {T::node(gain), T::ground(), c5},
        {T::node(gridB), T::node(plateB), cgpB},
        {T::node(plateB), T::ground(), cpB},
        {T::node(plateB), T::node(load), ccB},
        {T::node(cathodeB), T::ground(), ckB},
    }};
    static constexpr std::array<NodalTriode, 2> triodes{{
        {T::input(), T::node(cathodeA), T::node(plateA)},
        {T::node(gridB), T::node(cathodeB), T::node(plateB)},
    }};
    // Nodes 3, 4 and 9 touch only Newton nodes and linear elements, so they are eliminated in closed form.
    static constexpr std::array<int, 7> newtonNodes{plateA, cathodeA, couplingA, gain, gridB, plateB, cathodeB};
};

/** The four-triode preamp of one drive channel (crunch or ultra), solved at circuit level one sample at a time.

    The cascade is cut into three overlapping stages, lanes 0 to 2 of one four-lane nodal circuit; lane k holds
    triodes k + 1 and k + 2, so every stage sees its real load. Lane 3 is an idle copy of lane 2 with its grid held at
    0 V; it is solved and takes part in the convergence test like the others. Lanes hand on the voltage at their
    second triode's grid one sample later (handOverGridVoltages), so the output, lane 2's second plate, follows the
    input by two samples. The hand-over keeps full double precision.

    A sample that does not converge within the three attempts of the shared scheme fails: every lane returns to its
    operating point, and the node outputs hold the operating point too (the output reads its resting 203.73 V and
    lanes 1 and 2 receive their resting grid voltages), so the 10 Hz high-pass after the preamp sees no step. The
    solver counts the failures.

    Threads: setGainResistance may be called from any thread at any time (a relaxed atomic taken up at the next
    sample); the other setters while the audio thread does not process. processSample and handOverGridVoltages never
    allocate, lock or throw.
*/
class Amp2CrunchUltraPreamp : public NodalCircuitStage<Amp2CrunchUltraPreamp, Amp2CrunchUltraCircuit, 4>
{
public:
    using Circuit = Amp2CrunchUltraCircuit;
    using Node = Circuit::Node;
    using Component = Circuit::Component;

    /** The two channels that use the preamp; they differ only in lane 0's R24. */
    enum class Channel
    {
        crunch,
        ultra
    };

    /** Component values of one lane in SI units (volts, ohms, farads). A resistance above 1e8 ohm is an open
        branch, 1 ohm joins two nodes, a capacitance of 0 removes the capacitor. */
    struct LaneComponents
    {
        double vaVolts;
        double rpAOhms;
        double rkAOhms;
        double cpAFarads;
        double cgpAFarads;
        double ckAFarads;
        double ccAFarads;
        double r2Ohms;
        double r24Ohms;
        double r4Ohms;
        double r45Ohms;
        double r5Ohms;
        double rgBOhms;
        double r23Ohms;
        double c24Farads;
        double c3Farads;
        double c45Farads;
        double c5Farads;
        double c56Farads;
        double r56Ohms;
        double vbVolts;
        double rpBOhms;
        double rkBOhms;
        double cpBFarads;
        double cgpBFarads;
        double ckBFarads;
        double ccBFarads;
        double rlOhms;
    };
    static_assert(sizeof(LaneComponents) == Circuit::componentCount * sizeof(double), "one double per component");

    /** Set up for the channel as its processor does: the channel's model sets, 44100 Hz, damping 0.72, limit 9,
        tolerance 0.001 V, the channel's lane tables (lane 3 takes lane 2's), the operating point in every lane,
        coupling indices 6, 6, 7, 7, at rest. No allocation. */
    explicit Amp2CrunchUltraPreamp(Channel channel) noexcept;

    /** Stores a lane's initial node voltages (nodes 0 to 9); with resetNow then runs reset(). Not while
        processing. */
    void setLaneInitialState(int lane, const NodeVoltages& voltages, bool resetNow) noexcept;

    /** Every lane back to its initial voltages, grid-input history and capacitor currents 0, the staging input 0 and
        the node outputs at the initial voltages. Components and settings are kept. Not while processing. */
    void reset() noexcept;

    /** Solves all four lanes for one sample: x (volts) drives lane 0's first grid, lanes 1 to 3 take the staging
        input. Returns false when the sample failed and the preamp returned to its operating point. Audio thread. */
    bool processSample(double x) noexcept
    {
        staging[0] = x;
        return solver.solve(staging.data());
    }

    /** processSample in steps (see NodalNewtonSolver::beginSample), so the owner can interleave it with another
        solve: beginSample(x), then advanceSample until it returns true; progress.converged is processSample's
        result. Forced inline, so they run in the caller's build. Audio thread. */
    using SampleProgress = Solver::SampleProgress;
    [[gnu::always_inline]] inline void beginSample(double x, SampleProgress& progress) noexcept
    {
        staging[0] = x;
        solver.beginSample(staging.data(), progress);
    }
    [[gnu::always_inline]] inline bool advanceSample(SampleProgress& progress) noexcept
    {
        return solver.advanceSample(progress);
    }

    /** Hands the grid voltages on for the next sample: staging lane 1 := lane 0's node at coupling index 0, lane 2 :=
        lane 1's node at coupling index 1. Lane 3's input stays 0 V. Audio thread. */
    void handOverGridVoltages() noexcept
    {
        staging[1] = solver.getOutput(static_cast<int>(couplingIndices[0]), 0);
        staging[2] = solver.getOutput(static_cast<int>(couplingIndices[1]), 1);
    }

    /** The channel's preamp output (volts, with its DC of about 204 V): lane 2's node at coupling index 2. */
    double getOutputVoltage() const noexcept { return solver.getOutput(static_cast<int>(couplingIndices[2]), 2); }

    /** Node output of the last sample: the solution, or the operating point after a reset or a failure. */
    double getNodeOutput(int node, int lane) const noexcept { return solver.getOutput(node, lane); }

    /** The lane inputs of the next sample (lane 0 is the last sample handed to processSample). */
    double getStagingInput(int lane) const noexcept { return staging[static_cast<std::size_t>(lane)]; }

    /** Sets the grid voltage lane 1, 2 or 3 receives at the next sample. Audio thread. */
    void setStagingInput(int lane, double volts) noexcept { staging[static_cast<std::size_t>(lane)] = volts; }

    /** Node numbers of the hand-over and the output: 6, 6, 7, 7 (the last is not read). */
    std::uint32_t getCouplingIndex(int i) const noexcept { return couplingIndices[static_cast<std::size_t>(i)]; }

    /** Lane 0's R5, the channel's gain control, in ohms (stored as its conductance). Any thread. */
    void setGainResistance(double ohms) noexcept { solver.setComponent(Circuit::r5, 0, ohms); }

    /** Lane 0's R5 conductance (siemens). */
    double getGainConductance() const noexcept { return solver.getComponent(Circuit::r5, 0); }

    /** The four-lane model sets of the first and the second triode (static objects, not owned). */
    const VectorizedTriodeModelSet* getFirstTriodeModels() const noexcept { return firstTriode; }
    const VectorizedTriodeModelSet* getSecondTriodeModels() const noexcept { return secondTriode; }

    /** The stored table of a channel's lane (0..3; lane 3 takes lane 2's). */
    static const LaneComponents& storedLaneComponents(Channel channel, int lane) noexcept;

    /** The operating point of a lane (0..3) with a 0 V grid input, the same for both channels. */
    static const NodeVoltages& storedInitialVoltages(int lane) noexcept;

private:
    const VectorizedTriodeModelSet* firstTriode = nullptr;
    const VectorizedTriodeModelSet* secondTriode = nullptr;
    alignas(32) std::array<double, laneCount> staging{};
    std::array<std::uint32_t, 4> couplingIndices{Circuit::gridB, Circuit::gridB, Circuit::plateB, Circuit::plateB};
};

} // namespace Vantor
