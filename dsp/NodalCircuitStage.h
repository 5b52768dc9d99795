#pragma once

#include "dsp/NodalNewtonSolver.h"

#include <array>
#include <bit>

namespace Vantor {

/** The common front of every amplifier stage that is a netlist solved with the shared nodal Newton scheme: one
    vocabulary for its components, operating point, rate and state, and one rule for a failed sample.

    Circuit is the netlist (see NodalNewtonSolver) and Lanes the number of lanes solved together. Derived is the
    stage class itself (it may add state of its own that its reset clears; setLaneOperatingPoint with resetNow calls
    that reset). The solver's own construction values are the stages' shared set-up: 44100 Hz, step multiplier
    0.72 in every lane, first-attempt limit 9 and tolerance 0.001 V, so a stage only loads its model sets,
    components and operating point.

    Failure rule: a sample that does not converge returns every lane to its operating point (node histories there,
    input history and capacitor states 0) and the node outputs read the operating-point voltages. What follows a
    stage therefore sees it resting, never a step to 0 V into its coupling filter, and the next sample starts from
    the operating point. The solver counts the failure.

    Threads: setComponent may be called from any thread at any time (a relaxed atomic taken up at the next sample);
    the other setters while the audio thread does not process. Nothing here allocates, locks or throws.
*/
template <typename Derived, typename Circuit, int Lanes>
class NodalCircuitStage
{
public:
    using Solver = NodalNewtonSolver<Circuit, Lanes>;
    using NodeVoltages = std::array<double, Circuit::nodeCount>;
    static constexpr int laneCount = Lanes;
    static constexpr int nodeCount = Circuit::nodeCount;
    static constexpr int componentCount = Circuit::componentCount;

    NodalCircuitStage(const NodalCircuitStage&) = delete;
    NodalCircuitStage& operator=(const NodalCircuitStage&) = delete;

    /** Loads one lane of every component from a record of componentCount doubles in netlist order (SI units):
        voltages and capacitances as given, each resistance R as 1/R, or 0 (open) when R > 1e8 ohm. Other lanes and
        the state are kept. */
    template <typename Record>
    void setLaneComponents(int lane, const Record& record) noexcept
    {
        static_assert(sizeof(Record) == componentCount * sizeof(double), "one double per component, netlist order");
        const auto raw = std::bit_cast<std::array<double, componentCount>>(record);
        for (int c = 0; c < componentCount; ++c)
            solver.setComponent(c, lane, raw[static_cast<std::size_t>(c)]);
    }

    /** Writes one component lane in SI units (a parameter change). Any thread. */
    void setComponent(int component, int lane, double value) noexcept { solver.setComponent(component, lane, value); }
    void setComponent(int component, double value) noexcept { solver.setComponent(component, 0, value); }

    /** Held value of one component lane (siemens for resistors, volts, farads). */
    double getComponent(int component, int lane = 0) const noexcept { return solver.getComponent(component, lane); }

    /** Stores a lane's operating point (nodeCount voltages, node order); with resetNow the stage then returns to
        it through Derived's reset. */
    void setLaneOperatingPoint(int lane, const double* voltages, bool resetNow) noexcept
    {
        solver.setRestVoltages(lane, voltages, false);
        if (resetNow)
            static_cast<Derived&>(*this).reset();
    }
    void setLaneOperatingPoint(int lane, const NodeVoltages& voltages, bool resetNow) noexcept
    {
        setLaneOperatingPoint(lane, voltages.data(), resetNow);
    }

    /** Every lane back to its operating point: node histories there, input history and capacitor states 0.
        Components and settings are kept. Not while processing. */
    void reset() noexcept { solver.reset(); }

    /** Voltage of a node after the last sample (the operating point after a reset or a failed sample). */
    double getNodeVoltage(int node, int lane = 0) const noexcept { return solver.getOutput(node, lane); }

    /** Sample rate (Hz) of the capacitor companions, held as a float and taken up at the next sample; the state is
        kept. Not while processing. */
    void setSampleRate(float rateHz) noexcept { solver.setSampleRate(rateHz); }
    float getSampleRate() const noexcept { return solver.getSampleRate(); }

    /** The shared solver with its iteration and failure counters. */
    const Solver& getSolver() const noexcept { return solver; }
    Solver& getSolver() noexcept { return solver; }

protected:
    NodalCircuitStage() noexcept = default;
    ~NodalCircuitStage() = default;

    /** One single-lane sample with input x (volts): the voltage of `node`, which after a failed sample is its
        operating-point voltage. Audio thread. */
    double solveForNode(double x, int node) noexcept
    {
        static_assert(Lanes == 1, "a single-lane stage");
        solver.solve(&x);
        return solver.getOutput(node, 0);
    }

    Solver solver;
};

} // namespace Vantor
