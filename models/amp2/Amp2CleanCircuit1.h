#pragma once

#include "models/amp2/Amp2CleanCircuit.h"

namespace Vantor {

/** Netlist of the clean channel's first circuit: the first triode (grid at the input, cathode node 1, plate node 0),
    the tone stack (nodes 2 to 7), the volume pot and bright network (nodes 8 and 9), and the second triode (grid
    node 10, plate node 11, cathode node 12) with its coupling capacitor into a fixed 170 kOhm load (node 13). */
struct Amp2CleanCircuit1Netlist
{
    enum Node : int
    {
        plate1,
        cathode1,
        toneFeed,
        trebleTop,
        trebleWiper,
        trebleBottom,
        slope,
        mid,
        volumeWiper,
        bright,
        grid2,
        plate2,
        cathode2,
        output2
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
        slopeResistor,
        feedLeak,
        trebleCapacitor,
        trebleUpper,
        volumeUpper,
        trebleLower,
        brightResistor,
        bassCapacitor,
        bassPot,
        midCapacitor,
        midPot,
        midShuntCapacitor,
        brightCapacitor,
        volumeLower,
        couplingCapacitor2,
        gridLeak2,
        gridPlateCapacitance2,
        plateLoad2,
        plateCapacitance2,
        couplingCapacitor3,
        cathodeResistor2,
        cathodeBypass2,
        load2
    };

    static constexpr int nodeCount = 14;
    static constexpr int componentCount = 31;
    static constexpr int outputNode = grid2;

    using T = NodalTerminal;
    using K = NodalComponentKind;
    static constexpr std::array<K, componentCount> componentKinds{
        K::voltage,     K::voltage,     K::resistance, K::capacitance, K::capacitance, K::capacitance, K::resistance,
        K::capacitance, K::resistance,  K::resistance, K::capacitance, K::resistance,  K::resistance,  K::resistance,
        K::resistance,  K::capacitance, K::resistance, K::capacitance, K::resistance,  K::capacitance, K::capacitance,
        K::resistance,  K::capacitance, K::resistance, K::capacitance, K::resistance,  K::capacitance, K::capacitance,
        K::resistance,  K::capacitance, K::resistance};
    static constexpr std::array<NodalBranch, 15> resistors{{
        {T::node(plate1), T::supply(supply1), plateLoad1},
        {T::node(cathode1), T::ground(), cathodeResistor1},
        {T::node(toneFeed), T::node(slope), slopeResistor},
        {T::node(toneFeed), T::ground(), feedLeak},
        {T::node(trebleTop), T::node(trebleWiper), trebleUpper},
        {T::node(trebleWiper), T::node(volumeWiper), volumeUpper},
        {T::node(trebleWiper), T::node(trebleBottom), trebleLower},
        {T::node(trebleWiper), T::node(bright), brightResistor},
        {T::node(trebleBottom), T::ground(), bassPot},
        {T::node(mid), T::ground(), midPot},
        {T::node(volumeWiper), T::ground(), volumeLower},
        {T::node(grid2), T::ground(), gridLeak2},
        {T::node(plate2), T::supply(supply2), plateLoad2},
        {T::node(cathode2), T::ground(), cathodeResistor2},
        {T::node(output2), T::ground(), load2},
    }};
    static constexpr std::array<NodalBranch, 14> capacitors{{
        {T::node(plate1), T::ground(), plateCapacitance1},
        {T::input(), T::node(plate1), gridPlateCapacitance1},
        {T::node(plate1), T::node(toneFeed), couplingCapacitor1},
        {T::node(cathode1), T::ground(), cathodeBypass1},
        {T::node(toneFeed), T::node(trebleTop), trebleCapacitor},
        {T::node(trebleBottom), T::node(slope), bassCapacitor},
        {T::node(slope), T::node(mid), midCapacitor},
        {T::node(mid), T::ground(), midShuntCapacitor},
        {T::node(volumeWiper), T::node(bright), brightCapacitor},
        {T::node(volumeWiper), T::node(grid2), couplingCapacitor2},
        {T::node(grid2), T::node(plate2), gridPlateCapacitance2},
        {T::node(plate2), T::ground(), plateCapacitance2},
        {T::node(plate2), T::node(output2), couplingCapacitor3},
        {T::node(cathode2), T::ground(), cathodeBypass2},
    }};
    static constexpr std::array<NodalTriode, 2> triodes{{
        {T::input(), T::node(cathode1), T::node(plate1)},
        {T::node(grid2), T::node(cathode2), T::node(plate2)},
    }};
    // Nodes 3, 5, 7, 9 and 13 neighbour only Newton nodes, so they are eliminated in closed form.
    static constexpr std::array<int, 9> newtonNodes{plate1,      cathode1, toneFeed, trebleWiper, slope,
                                                    volumeWiper, grid2,    plate2,   cathode2};
};

/** The clean channel's first circuit: first triode, tone stack, volume, bright network and the second triode,
    whose grid voltage is the output. Built as its processor builds it: the Amp 2 triode models for both triodes,
    44100 Hz, the stored component table (the six pot values stand until the owner writes the pot controls), at
    rest at its operating point. No allocation. */
class Amp2CleanCircuit1 final : public Amp2CleanCircuit<Amp2CleanCircuit1Netlist>
{
public:
    using Netlist = Amp2CleanCircuit1Netlist;
    using Node = Netlist::Node;
    using Component = Netlist::Component;

    /** The component table in its own order (volts, ohms, farads); setComponents places each entry. */
    struct Components
    {
        double supply1Volts;
        double plateLoad1Ohms;
        double cathodeResistor1Ohms;
        double plateCapacitance1Farads;
        double gridPlateCapacitance1Farads;
        double cathodeBypass1Farads;
        double couplingCapacitor1Farads;
        double feedLeakOhms;
        double slopeResistorOhms;
        double trebleUpperOhms;
        double trebleLowerOhms;
        double bassPotOhms;
        double midPotOhms;
        double volumeUpperOhms;
        double volumeLowerOhms;
        double brightResistorOhms;
        double gridLeak2Ohms;
        double trebleCapacitorFarads;
        double bassCapacitorFarads;
        double midCapacitorFarads;
        double midShuntCapacitorFarads;
        double brightCapacitorFarads;
        double couplingCapacitor2Farads;
        double supply2Volts;
        double plateLoad2Ohms;
        double cathodeResistor2Ohms;
        double plateCapacitance2Farads;
        double gridPlateCapacitance2Farads;
        double cathodeBypass2Farads;
        double couplingCapacitor3Farads;
        double load2Ohms;
    };
    static_assert(sizeof(Components) == Netlist::componentCount * sizeof(double), "one double per component");

    Amp2CleanCircuit1() noexcept;

    /** Fills every component from the table: voltages and capacitances as given, resistances as 1/R, or 0 above
        1e8 ohm. Not while processing. */
    void setComponents(const Components& table) noexcept;

    /** The construction table. */
    static const Components& storedComponents() noexcept;

    /** The DC solution at a 0 V input, nodes 0 to 13. */
    static const NodeVoltages& storedOperatingPoint() noexcept;
};

} // namespace Vantor
