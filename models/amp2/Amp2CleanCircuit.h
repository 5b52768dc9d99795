#pragma once

#include "dsp/NodalCircuitStage.h"

#include <array>

namespace Vantor {

/** One of the clean channel's two triode circuits, solved on one lane with the shared nodal Newton scheme.

    Circuit is the netlist (see NodalNewtonSolver) with its outputNode. Both triodes use the single-lane Amp 2 tube
    models. A sample that does not converge within the three attempts returns the output node's rest voltage and the
    circuit returns to rest: node histories at the operating point, input history and capacitor memories 0, so the
    next sample starts from rest. Handing on the rest voltage rather than 0 V keeps a failed sample from stepping
    into the next coupling filter.

    Threads and the rest of its interface: see NodalCircuitStage.
*/
template <typename Circuit>
class Amp2CleanCircuit : public NodalCircuitStage<Amp2CleanCircuit<Circuit>, Circuit, 1>
{
    using Stage = NodalCircuitStage<Amp2CleanCircuit<Circuit>, Circuit, 1>;

public:
    using NodeVoltages = typename Stage::NodeVoltages;
    static constexpr int outputNode = Circuit::outputNode;

    /** One Newton solve with input u (volts at the first triode's grid): the committed voltage of the output node,
        or its rest voltage when the sample failed (the solver then holds the rest voltages). Audio thread. */
    double processSample(double u) noexcept { return this->solveForNode(u, outputNode); }

    /** The model sets of the first and the second triode (static objects, not owned). */
    const TriodeModelSet* getFirstTriodeModels() const noexcept { return firstTriode; }
    const TriodeModelSet* getSecondTriodeModels() const noexcept { return secondTriode; }

protected:
    /** Both triodes on the given set, the solver's shared set-up, the operating point stored and the circuit at
        rest; the derived circuit loads its components. */
    Amp2CleanCircuit(const TriodeModelSet& models, const NodeVoltages& operatingPoint) noexcept
        : firstTriode(&models), secondTriode(&models)
    {
        this->solver.setModelSet(0, firstTriode);
        this->solver.setModelSet(1, secondTriode);
        this->setLaneOperatingPoint(0, operatingPoint, true);
    }

    ~Amp2CleanCircuit() = default;

    const TriodeModelSet* firstTriode;
    const TriodeModelSet* secondTriode;
};

} // namespace Vantor
