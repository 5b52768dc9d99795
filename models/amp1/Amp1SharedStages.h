#pragma once

#include "dsp/NodalCircuitStage.h"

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

    Threads and the rest of its interface: see NodalCircuitStage.
*/
class Amp1SharedStages : public NodalCircuitStage<Amp1SharedStages, Amp1SharedCircuit, 1>
{
public:
    using Circuit = Amp1SharedCircuit;
    using Node = Circuit::Node;
    using Component = Circuit::Component;

    Amp1SharedStages() noexcept;

    /** Solves one sample for the voltage at GA and returns PB; after a failed sample the stages are at rest and the
        result is PB's rest voltage (233.03 V), so the coupling high-pass after them sees no step. Audio thread. */
    double processSample(double x) noexcept { return solveForNode(x, Circuit::outputNode); }

    /** The stored component values (volts, ohms, farads) in component order. */
    static const std::array<double, Circuit::componentCount>& storedValues() noexcept;

    /** The resting node voltages in node order. */
    static const std::array<double, Circuit::nodeCount>& storedRestVoltages() noexcept;
};

} // namespace Vantor
