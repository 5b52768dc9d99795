#pragma once

#include "dsp/NodalCircuitStage.h"

#include <array>
#include <cstdint>

namespace Vantor {

/** The four pipelined triode stages of one Amp 1 channel as one four-lane nodal circuit: lane k is stage k's triode,
    the network after it and a replica of the next stage's triode, so each lane sees its real load. A lane's output is
    the replica's grid voltage, which the sample path feeds to the next lane one sample later.

    Circuit is the lane netlist (see NodalNewtonSolver), Values the per-lane component record (componentCount doubles
    in the netlist's component order, SI units, resistances in ohms). The solver's rules hold: 9.99e8 ohm (above
    1e8) is an open circuit, a capacitance of 0 adds no current, a failed sample returns every lane to rest.

    Threads and the rest of its interface: see NodalCircuitStage.
*/
template <typename Circuit, typename Values>
class Amp1ChannelStages : public NodalCircuitStage<Amp1ChannelStages<Circuit, Values>, Circuit, 4>
{
    using Stage = NodalCircuitStage<Amp1ChannelStages<Circuit, Values>, Circuit, 4>;

public:
    static_assert(sizeof(Values) == Stage::componentCount * sizeof(double), "one double per component");

    Amp1ChannelStages() noexcept = default;

    /** Writes one lane of every component from its record, converting resistances to conductances. */
    void setLaneValues(int lane, const Values& values) noexcept { this->setLaneComponents(lane, values); }

    /** Stores a lane's rest voltages (nodeCount values, output-table order); with resetNow every lane returns to
        rest, with input history, capacitor states and output table cleared to the rest state. */
    void setLaneRestVoltages(int lane, const double* voltages, bool resetNow) noexcept
    {
        this->setLaneOperatingPoint(lane, voltages, resetNow);
    }

    /** Solves one sample of all four lanes for the lane inputs (volts at each lane's first grid); false when the
        sample failed and the stages returned to rest. Audio thread. */
    bool processSample(const double* laneInputs) noexcept { return this->solver.solve(laneInputs); }

    /** Lane output: the voltage at the grid of the lane's second triode (output node). */
    double getOutput(int lane) const noexcept { return this->solver.getOutput(Circuit::outputNode, lane); }
};

} // namespace Vantor
