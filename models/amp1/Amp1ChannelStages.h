#pragma once

#include "dsp/NodalNewtonSolver.h"

#include <array>
#include <bit>
#include <cstdint>

namespace Vantor {

/** The four pipelined triode stages of one Amp 1 channel as one four-lane nodal circuit: lane k is stage k's triode,
    the network after it and a replica of the next stage's triode, so each lane sees its real load. A lane's output is
    the replica's grid voltage, which the sample path feeds to the next lane one sample later.

    Circuit is the lane netlist (see NodalNewtonSolver), Values the per-lane component record (componentCount doubles
    in the netlist's component order, SI units, resistances in ohms). The solver's rules hold: 9.99e8 ohm (above
    1e8) is an open circuit, a capacitance of 0 adds no current, a failed sample returns every lane to rest.

    Threads: setComponent may be called from any thread at any time (relaxed atomics, taken up at the next sample);
    the other setters while the audio thread does not process. processSample never allocates, locks or throws.
*/
template <typename Circuit, typename Values>
class Amp1ChannelStages
{
public:
    using Solver = NodalNewtonSolver<Circuit, 4>;
    static constexpr int laneCount = 4;
    static constexpr int nodeCount = Circuit::nodeCount;
    static constexpr int componentCount = Circuit::componentCount;
    static_assert(sizeof(Values) == componentCount * sizeof(double), "one double per component, in netlist order");

    Amp1ChannelStages() noexcept = default;
    Amp1ChannelStages(const Amp1ChannelStages&) = delete;
    Amp1ChannelStages& operator=(const Amp1ChannelStages&) = delete;

    /** Writes one lane of every component from its record, converting resistances to conductances. */
    void setLaneValues(int lane, const Values& values) noexcept
    {
        const auto raw = std::bit_cast<std::array<double, componentCount>>(values);
        for (int c = 0; c < componentCount; ++c)
            solver.setComponent(c, lane, raw[static_cast<std::size_t>(c)]);
    }

    /** Writes one lane of one component in SI units (a parameter change); any thread. */
    void setComponent(int component, int lane, double value) noexcept { solver.setComponent(component, lane, value); }

    /** Held value of one component lane (siemens for resistors). */
    double getComponent(int component, int lane) const noexcept { return solver.getComponent(component, lane); }

    /** Stores a lane's rest voltages (nodeCount values, output-table order); with resetNow every lane returns to
        rest, with input history, capacitor states and output table cleared to the rest state. */
    void setLaneRestVoltages(int lane, const double* voltages, bool resetNow) noexcept
    {
        solver.setRestVoltages(lane, voltages, resetNow);
    }

    /** Every lane back to its rest voltages. */
    void reset() noexcept { solver.reset(); }

    /** Sample rate (Hz) of the capacitor companions, held as a float. */
    void setSampleRate(float rateHz) noexcept { solver.setSampleRate(rateHz); }

    /** Solves one sample of all four lanes for the lane inputs (volts at each lane's first grid); false when the
        sample failed and the stages returned to rest. Audio thread. */
    bool processSample(const double* laneInputs) noexcept { return solver.solve(laneInputs); }

    /** Lane output: the voltage at the grid of the lane's second triode (output node). */
    double getOutput(int lane) const noexcept { return solver.getOutput(Circuit::outputNode, lane); }

    /** Last accepted voltage of any node on a lane. */
    double getNodeVoltage(int node, int lane) const noexcept { return solver.getOutput(node, lane); }

    /** The shared solver with its iteration and failure counters. */
    const Solver& getSolver() const noexcept { return solver; }
    Solver& getSolver() noexcept { return solver; }

protected:
    Solver solver;
};

} // namespace Vantor
