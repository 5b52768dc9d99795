#pragma once

#include "dsp/NodalNewtonSolver.h"

#include <array>

namespace Vantor {

/** One of the clean channel's two triode circuits, solved on one lane with the shared nodal Newton scheme.

    Circuit is the netlist (see NodalNewtonSolver) with its outputNode. Both triodes use the single-lane Amp 2 tube
    models. A sample that does not converge within the three attempts returns the output node's rest voltage and the
    circuit returns to rest: node histories at the operating point, input history and capacitor memories 0, so the
    next sample starts from rest. Handing on the rest voltage rather than 0 V keeps a failed sample from stepping
    into the next coupling filter.

    Threads: setComponent may be called from any thread at any time (a relaxed atomic taken up at the next sample);
    the other setters while the audio thread does not process. processSample never allocates, locks or throws.
*/
template <typename Circuit>
class Amp2CleanCircuit
{
public:
    using Solver = NodalNewtonSolver<Circuit, 1>;
    using NodeVoltages = std::array<double, Circuit::nodeCount>;
    static constexpr int nodeCount = Circuit::nodeCount;
    static constexpr int outputNode = Circuit::outputNode;

    Amp2CleanCircuit(const Amp2CleanCircuit&) = delete;
    Amp2CleanCircuit& operator=(const Amp2CleanCircuit&) = delete;

    /** One Newton solve with input u (volts at the first triode's grid): the committed voltage of the output node,
        or its rest voltage when the sample failed (the solver then holds the rest voltages). Audio thread. */
    double processSample(double u) noexcept
    {
        solver.solve(&u);
        return solver.getOutput(outputNode, 0);
    }

    /** Back to rest: node histories at the operating point, input history and capacitor memories 0. Components
        and settings are kept. Not while processing. */
    void reset() noexcept { solver.reset(); }

    /** Writes one component in SI units: volts, farads, or a resistance in ohms held as 1/R (0 above 1e8 ohm).
        Any thread. */
    void setComponent(int component, double value) noexcept { solver.setComponent(component, 0, value); }

    /** Held value of one component (siemens for resistors, volts, farads). */
    double getComponent(int component) const noexcept { return solver.getComponent(component, 0); }

    /** Sample rate (Hz) of the capacitor companions, held as a float and taken up at the next sample; the node
        states and capacitor memories are kept. Not while processing. */
    void setSampleRate(float rateHz) noexcept { solver.setSampleRate(rateHz); }
    float getSampleRate() const noexcept { return solver.getSampleRate(); }

    /** Committed voltage of a node; the operating point after a reset or a failed sample. */
    double getNodeVoltage(int node) const noexcept { return solver.getOutput(node, 0); }

    /** The model sets of the first and the second triode (static objects, not owned). */
    const TriodeModelSet* getFirstTriodeModels() const noexcept { return firstTriode; }
    const TriodeModelSet* getSecondTriodeModels() const noexcept { return secondTriode; }

    /** The shared solver with its iteration and failure counters. */
    const Solver& getSolver() const noexcept { return solver; }

protected:
    /** Both triodes on the given set, 44100 Hz, damping 0.72, first-attempt limit 9, tolerance 0.001 V, the
        operating point stored and the circuit at rest; the derived circuit loads its components. */
    Amp2CleanCircuit(const TriodeModelSet& models, const NodeVoltages& operatingPoint) noexcept
        : firstTriode(&models), secondTriode(&models)
    {
        solver.setModelSet(0, firstTriode);
        solver.setModelSet(1, secondTriode);
        solver.setSampleRate(44100.0f);
        solver.setStepMultiplier(0, 0.72);
        solver.setIterationLimit(9);
        solver.setTolerance(0.001f);
        solver.setRestVoltages(0, operatingPoint.data(), true);
    }

    ~Amp2CleanCircuit() = default;

    const TriodeModelSet* firstTriode;
    const TriodeModelSet* secondTriode;
    Solver solver;
};

} // namespace Vantor
