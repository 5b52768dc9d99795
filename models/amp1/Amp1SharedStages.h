#pragma once

#include "dsp/NodalNewtonSolver.h"

#include <array>

namespace Vantor {

/** Netlist of the two triode stages after either channel: triode A (grid at the input GA, KA, PA) coupled through
    CCA and RXA to triode B (GB, KB, PB), whose coupled output XB feeds back to GB through RF. */
struct Amp1SharedCircuit
{
    enum Node : int
    {
        pa,
        ka,
        xa,
        gb,
        pb,
        kb,
        xb
    };
    enum Component : int
    {
        vba,
        vbb,
        rpa,
        cpa,
        cgpa,
        cca,
        rka,
        rxa,
        rf,
        rgb,
        cgpb,
        rpb,
        cpb,
        ccb,
        rkb,
        rxb
    };

    static constexpr int nodeCount = 7;
    static constexpr int componentCount = 16;
    static constexpr int outputNode = pb;

    using T = NodalTerminal;
    using K = NodalComponentKind;
    static constexpr std::array<K, componentCount> componentKinds{
        K::voltage,     K::voltage,     K::resistance, K::capacitance, K::capacitance, K::capacitance,
        K::resistance,  K::resistance,  K::resistance, K::resistance,  K::capacitance, K::resistance,
        K::capacitance, K::capacitance, K::resistance, K::resistance};
    static constexpr std::array<NodalBranch, 8> resistors{{
        {T::supply(vba), T::node(pa), rpa},
        {T::node(ka), T::ground(), rka},
        {T::node(xa), T::node(gb), rxa},
        {T::node(gb), T::node(xb), rf},
        {T::node(gb), T::ground(), rgb},
        {T::supply(vbb), T::node(pb), rpb},
        {T::node(kb), T::ground(), rkb},
        {T::node(xb), T::ground(), rxb},
    }};
    static constexpr std::array<NodalBranch, 6> capacitors{{
        {T::node(pa), T::ground(), cpa},
        {T::input(), T::node(pa), cgpa},
        {T::node(pa), T::node(xa), cca},
        {T::node(gb), T::node(pb), cgpb},
        {T::node(pb), T::ground(), cpb},
        {T::node(pb), T::node(xb), ccb},
    }};
    static constexpr std::array<NodalTriode, 2> triodes{{
        {T::input(), T::node(ka), T::node(pa)},
        {T::node(gb), T::node(kb), T::node(pb)},
    }};
    static constexpr std::array<int, 5> newtonNodes{pa, ka, gb, pb, kb};
};

/** The two triode stages common to both Amp 1 channels, solved on one lane. Built with the stored component values
    and rest voltages, at rest, with the shared model set for both triodes, at 44100 Hz until told otherwise.

    Threads: setComponent from any thread (relaxed atomics, taken up at the next sample); the other setters while the
    audio thread does not process. processSample never allocates, locks or throws.
*/
class Amp1SharedStages
{
public:
    using Circuit = Amp1SharedCircuit;
    using Solver = NodalNewtonSolver<Circuit, 1>;
    using Node = Circuit::Node;
    using Component = Circuit::Component;
    static constexpr int nodeCount = Circuit::nodeCount;

    Amp1SharedStages() noexcept;
    Amp1SharedStages(const Amp1SharedStages&) = delete;
    Amp1SharedStages& operator=(const Amp1SharedStages&) = delete;

    /** Solves one sample for the voltage at GA and returns PB; after a failed sample the stages are at rest and the
        result is PB's rest voltage (233.03 V), so the coupling high-pass after them sees no step. Audio thread. */
    double processSample(double x) noexcept
    {
        solver.solve(&x);
        return solver.getOutput(Circuit::outputNode, 0);
    }

    /** Writes one component in SI units (resistances in ohms); any thread. */
    void setComponent(int component, double value) noexcept { solver.setComponent(component, 0, value); }

    /** Held value of one component (siemens for resistors). */
    double getComponent(int component) const noexcept { return solver.getComponent(component, 0); }

    /** Back to the rest voltages, capacitor states and input history 0. */
    void reset() noexcept { solver.reset(); }

    /** Sample rate (Hz) of the capacitor companions, held as a float. */
    void setSampleRate(float rateHz) noexcept { solver.setSampleRate(rateHz); }

    /** Last accepted voltage of a node. */
    double getNodeVoltage(int node) const noexcept { return solver.getOutput(node, 0); }

    /** The stored component values (volts, ohms, farads) in component order. */
    static const std::array<double, Circuit::componentCount>& storedValues() noexcept;

    /** The resting node voltages in node order. */
    static const std::array<double, Circuit::nodeCount>& storedRestVoltages() noexcept;

    /** The shared solver with its iteration and failure counters. */
    const Solver& getSolver() const noexcept { return solver; }
    Solver& getSolver() noexcept { return solver; }

private:
    Solver solver;
};

} // namespace Vantor
