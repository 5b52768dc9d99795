#pragma once

#include "dsp/NodalCircuitStage.h"

#include <array>

namespace Vantor {

/** One of channel 1's two triode networks, solved on one lane with the shared nodal Newton scheme.

    Circuit is the netlist (see NodalNewtonSolver) with its outputNode, and Components its record of componentCount
    doubles in netlist order (SI units, resistances in ohms). Both triodes use the Amp 3 single-lane tube set.

    A sample that does not converge fails: the network returns to its operating point (node histories there, input
    history and capacitor currents 0), the sample's result is the output node's operating-point voltage, so what
    follows sees the network resting rather than a step to 0 V, and the solver counts the failure. The next sample
    starts from the operating point.

    Threads and the rest of its interface: see NodalCircuitStage.
*/
template <typename Circuit, typename Components>
class Amp3ScalarNetwork : public NodalCircuitStage<Amp3ScalarNetwork<Circuit, Components>, Circuit, 1>
{
    using Stage = NodalCircuitStage<Amp3ScalarNetwork<Circuit, Components>, Circuit, 1>;

public:
    using OperatingPoint = typename Stage::NodeVoltages;
    static constexpr int outputNode = Circuit::outputNode;
    static_assert(sizeof(Components) == Stage::componentCount * sizeof(double), "one double per component");

    /** One solved sample with x (volts) driving the first triode's grid: the output node's voltage, or its
        operating-point voltage when the sample failed. Audio thread. */
    double processSample(double x) noexcept { return this->solveForNode(x, outputNode); }

    /** Loads every component from a record (see setLaneComponents). The state is kept. */
    void setComponents(const Components& components) noexcept { this->setLaneComponents(0, components); }

    /** Stores the operating point; with resetNow the network then returns to it. */
    void setOperatingPoint(const OperatingPoint& voltages, bool resetNow) noexcept
    {
        this->setLaneOperatingPoint(0, voltages, resetNow);
    }

protected:
    /** Both triodes on the set, the solver's shared set-up, the components and the operating point loaded, at
        rest. */
    Amp3ScalarNetwork(const TriodeModelSet& tubeA, const TriodeModelSet& tubeB, const Components& components,
                      const OperatingPoint& operatingPoint) noexcept
    {
        this->solver.setModelSet(0, &tubeA);
        this->solver.setModelSet(1, &tubeB);
        setComponents(components);
        setOperatingPoint(operatingPoint, true);
    }

    ~Amp3ScalarNetwork() = default;
};

} // namespace Vantor
