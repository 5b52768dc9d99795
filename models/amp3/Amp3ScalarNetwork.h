#pragma once

#include "dsp/NodalNewtonSolver.h"

#include <array>
#include <bit>

namespace Vantor {

/** One of channel 1's two triode networks, solved on one lane with the shared nodal Newton scheme.

    Circuit is the netlist (see NodalNewtonSolver) with its outputNode, and Components its record of componentCount
    doubles in netlist order (SI units, resistances in ohms). Both triodes use the Amp 3 single-lane tube set.

    A sample that does not converge fails: the network returns to its operating point (node histories there, input
    history and capacitor currents 0), the sample's result is the output node's operating-point voltage, so what
    follows sees the network resting rather than a step to 0 V, and the solver counts the failure. The next sample
    starts from the operating point.

    Threads: setComponent may be called from any thread at any time (a relaxed atomic taken up at the next sample);
    the other setters while the audio thread does not process. processSample never allocates, locks or throws.
*/
template <typename Circuit, typename Components>
class Amp3ScalarNetwork
{
public:
    using Solver = NodalNewtonSolver<Circuit, 1>;
    using OperatingPoint = std::array<double, Circuit::nodeCount>;
    static constexpr int nodeCount = Circuit::nodeCount;
    static constexpr int componentCount = Circuit::componentCount;
    static constexpr int outputNode = Circuit::outputNode;
    static_assert(sizeof(Components) == componentCount * sizeof(double), "one double per component, netlist order");

    Amp3ScalarNetwork(const Amp3ScalarNetwork&) = delete;
    Amp3ScalarNetwork& operator=(const Amp3ScalarNetwork&) = delete;

    /** One solved sample with x (volts) driving the first triode's grid: the output node's voltage, or its
        operating-point voltage when the sample failed. Audio thread. */
    double processSample(double x) noexcept
    {
        solver.solve(&x);
        return solver.getOutput(outputNode, 0);
    }

    /** Back to the operating point: node histories there, input history and capacitor currents 0, output row at the
        operating point. Components and settings are kept. */
    void reset() noexcept { solver.reset(); }

    /** Loads every component from a record: voltages and capacitances as given, each resistance R as 1/R, or 0 when
        R > 1e8 ohm. The state is kept. */
    void setComponents(const Components& components) noexcept
    {
        const auto raw = std::bit_cast<std::array<double, componentCount>>(components);
        for (int c = 0; c < componentCount; ++c)
            solver.setComponent(c, 0, raw[static_cast<std::size_t>(c)]);
    }

    /** Writes one component in SI units (a parameter change). Any thread. */
    void setComponent(int component, double value) noexcept { solver.setComponent(component, 0, value); }

    /** Held value of one component (siemens for resistors, volts, farads). */
    double getComponent(int component) const noexcept { return solver.getComponent(component, 0); }

    /** Stores the operating point; with resetNow the network then returns to it. */
    void setOperatingPoint(const OperatingPoint& voltages, bool resetNow) noexcept
    {
        solver.setRestVoltages(0, voltages.data(), resetNow);
    }

    /** Voltage of a node after the last sample (the operating point after a reset or a failure). */
    double getNodeVoltage(int node) const noexcept { return solver.getOutput(node, 0); }

    /** Sample rate (Hz) of the capacitor companions, held as a float, taken up at the next sample; the state is
        kept. */
    void setSampleRate(float rateHz) noexcept { solver.setSampleRate(rateHz); }
    float getSampleRate() const noexcept { return solver.getSampleRate(); }

    /** The shared solver with its iteration and failure counters. */
    const Solver& getSolver() const noexcept { return solver; }

protected:
    /** Both triodes on the set, 44100 Hz, damping 0.72, limit 9, tolerance 0.001 V, the components and the
        operating point loaded, at rest. */
    Amp3ScalarNetwork(const TriodeModelSet& tubeA, const TriodeModelSet& tubeB, const Components& components,
                      const OperatingPoint& operatingPoint) noexcept
    {
        solver.setModelSet(0, &tubeA);
        solver.setModelSet(1, &tubeB);
        solver.setSampleRate(44100.0f);
        solver.setStepMultiplier(0, 0.72);
        solver.setIterationLimit(9);
        solver.setTolerance(0.001f);
        setComponents(components);
        setOperatingPoint(operatingPoint, true);
    }

    ~Amp3ScalarNetwork() = default;

private:
    Solver solver;
};

} // namespace Vantor
