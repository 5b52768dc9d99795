#pragma once

#include "models/amp2/Amp2CleanCircuit.h"

namespace Vantor {

/** Netlist of the clean channel's second circuit: the second triode again (grid at the input, plate vp1, cathode
    vk1) with its coupling capacitor, a resistive attenuator (vo1, vn1) and the coupling into the third triode's
    grid vg2 (plate vp2, cathode vk2, coupled output vo2). The node names are those of the operating-point log. */
struct Amp2CleanCircuit2Netlist
{
    enum Node : int
    {
        vp1,
        vk1,
        vo1,
        vn1,
        vg2,
        vp2,
        vk2,
        vo2
    };
    enum Component : int
    {
        supply1,
        supply2,
        plateLoad1,
        plateCapacitance1,
        gridPlateCapacitance1,
        couplingCapacitor1,
        cathodeResistor1,
        cathodeBypass1,
        couplingLeak,
        attenuatorSeries,
        attenuatorShunt,
        gridCouplingCapacitor,
        gridLeak2,
        gridPlateCapacitance2,
        plateLoad2,
        plateCapacitance2,
        outputCouplingCapacitor,
        cathodeResistor2,
        cathodeCapacitor2,
        outputLoad
    };

    static constexpr int nodeCount = 8;
    static constexpr int componentCount = 20;
    static constexpr int outputNode = vg2;

    using T = NodalTerminal;
    using K = NodalComponentKind;
    static constexpr std::array<K, componentCount> componentKinds{
        K::voltage,     K::voltage,     K::resistance,  K::capacitance, K::capacitance, K::capacitance, K::resistance,
        K::capacitance, K::resistance,  K::resistance,  K::resistance,  K::capacitance, K::resistance,  K::capacitance,
        K::resistance,  K::capacitance, K::capacitance, K::resistance,  K::capacitance, K::resistance};
    static constexpr std::array<NodalBranch, 9> resistors{{
        {T::node(vp1), T::supply(supply1), plateLoad1},
        {T::node(vk1), T::ground(), cathodeResistor1},
        {T::node(vo1), T::ground(), couplingLeak},
        {T::node(vo1), T::node(vn1), attenuatorSeries},
        {T::node(vn1), T::ground(), attenuatorShunt},
        {T::node(vg2), T::ground(), gridLeak2},
        {T::node(vp2), T::supply(supply2), plateLoad2},
        {T::node(vk2), T::ground(), cathodeResistor2},
        {T::node(vo2), T::ground(), outputLoad},
    }};
    static constexpr std::array<NodalBranch, 9> capacitors{{
        {T::node(vp1), T::ground(), plateCapacitance1},
        {T::input(), T::node(vp1), gridPlateCapacitance1},
        {T::node(vp1), T::node(vo1), couplingCapacitor1},
        {T::node(vk1), T::ground(), cathodeBypass1},
        {T::node(vn1), T::node(vg2), gridCouplingCapacitor},
        {T::node(vg2), T::node(vp2), gridPlateCapacitance2},
        {T::node(vp2), T::ground(), plateCapacitance2},
        {T::node(vp2), T::node(vo2), outputCouplingCapacitor},
        {T::node(vk2), T::ground(), cathodeCapacitor2},
    }};
    static constexpr std::array<NodalTriode, 2> triodes{{
        {T::input(), T::node(vk1), T::node(vp1)},
        {T::node(vg2), T::node(vk2), T::node(vp2)},
    }};
    // vo1 and vo2 neighbour only Newton nodes, so they are eliminated in closed form.
    static constexpr std::array<int, 6> newtonNodes{vp1, vk1, vn1, vg2, vp2, vk2};
};

/** The clean channel's second circuit: the second triode with its real plate network, the attenuator and the third
    triode, whose grid voltage vg2 is the output. Built as its processor builds it: the Amp 2 triode models for both
    triodes, 44100 Hz, its fixed component values, at rest at its operating point. No allocation. */
class Amp2CleanCircuit2 final : public Amp2CleanCircuit<Amp2CleanCircuit2Netlist>
{
public:
    using Netlist = Amp2CleanCircuit2Netlist;
    using Node = Netlist::Node;
    using Component = Netlist::Component;

    Amp2CleanCircuit2() noexcept;

    /** The fixed component values in component order (volts, ohms, farads). */
    static const std::array<double, Netlist::componentCount>& storedComponents() noexcept;

    /** The DC solution at a 0 V input, vp1 to vo2. */
    static const NodeVoltages& storedOperatingPoint() noexcept;
};

} // namespace Vantor
