#pragma once

#include "models/amp3/Amp3ScalarNetwork.h"

namespace Vantor {

/** Netlist of channel 1's first network: T1 (grid at the input, plate N0, cathode N1) with the tone stack (N2 to N6)
    and the gain pot into T2's grid (N7), T2 (plate N8, cathode N9 with its bypass through N10) and T2's coupling node
    N11. N2, N6 and N11 touch only linear elements and are eliminated in closed form. Component order is the order of
    Channel1FirstNetwork::Components. */
struct Channel1FirstCircuit
{
    enum Component : int
    {
        supplyVoltageA,
        supplyVoltageB,
        plateResistanceA,
        plateCapacitanceA,
        gridPlateCapacitanceA,
        slopeResistance,
        trebleCapacitance,
        cathodeResistanceA,
        cathodeCapacitanceA,
        trebleUpperResistance,
        gainUpperResistance,
        trebleLowerResistance,
        brightCapacitance,
        bassCapacitance,
        bassResistance,
        midCapacitance,
        midResistance,
        gainLowerResistance,
        gridPlateCapacitanceB,
        gridCapacitanceB,
        plateResistanceB,
        plateCapacitanceB,
        couplingCapacitanceB,
        cathodeResistanceB,
        cathodeCapacitanceB,
        cathodeSeriesResistanceB,
        couplingShuntResistanceB
    };

    static constexpr int nodeCount = 12;
    static constexpr int componentCount = 27;
    static constexpr int outputNode = 7;

    using T = NodalTerminal;
    using K = NodalComponentKind;
    static constexpr std::array<K, componentCount> componentKinds{
        K::voltage,     K::voltage,     K::resistance, K::capacitance, K::capacitance, K::resistance,  K::capacitance,
        K::resistance,  K::capacitance, K::resistance, K::resistance,  K::resistance,  K::capacitance, K::capacitance,
        K::resistance,  K::capacitance, K::resistance, K::resistance,  K::capacitance, K::capacitance, K::resistance,
        K::capacitance, K::capacitance, K::resistance, K::capacitance, K::resistance,  K::resistance};
    static constexpr std::array<NodalBranch, 13> resistors{{
        {T::node(0), T::supply(supplyVoltageA), plateResistanceA},
        {T::node(0), T::node(5), slopeResistance},
        {T::node(1), T::ground(), cathodeResistanceA},
        {T::node(2), T::node(3), trebleUpperResistance},
        {T::node(3), T::node(7), gainUpperResistance},
        {T::node(3), T::node(4), trebleLowerResistance},
        {T::node(4), T::node(6), bassResistance},
        {T::node(6), T::ground(), midResistance},
        {T::node(7), T::ground(), gainLowerResistance},
        {T::node(8), T::supply(supplyVoltageB), plateResistanceB},
        {T::node(9), T::ground(), cathodeResistanceB},
        {T::node(10), T::ground(), cathodeSeriesResistanceB},
        {T::node(11), T::ground(), couplingShuntResistanceB},
    }};
    static constexpr std::array<NodalBranch, 12> capacitors{{
        {T::node(0), T::ground(), plateCapacitanceA},
        {T::input(), T::node(0), gridPlateCapacitanceA},
        {T::node(0), T::node(2), trebleCapacitance},
        {T::node(1), T::ground(), cathodeCapacitanceA},
        {T::node(3), T::node(7), brightCapacitance},
        {T::node(5), T::node(4), bassCapacitance},
        {T::node(5), T::node(6), midCapacitance},
        {T::node(7), T::node(8), gridPlateCapacitanceB},
        {T::node(7), T::ground(), gridCapacitanceB},
        {T::node(8), T::ground(), plateCapacitanceB},
        {T::node(8), T::node(11), couplingCapacitanceB},
        {T::node(9), T::node(10), cathodeCapacitanceB},
    }};
    static constexpr std::array<NodalTriode, 2> triodes{{
        {T::input(), T::node(1), T::node(0)},
        {T::node(7), T::node(9), T::node(8)},
    }};
    static constexpr std::array<int, 9> newtonNodes{0, 1, 3, 4, 5, 7, 8, 9, 10};
};

/** Component values of Channel1FirstNetwork in SI units, in netlist order. */
struct Channel1FirstComponents
{
    double supplyVoltageA;
    double supplyVoltageB;
    double plateResistanceA;
    double plateCapacitanceA;
    double gridPlateCapacitanceA;
    double slopeResistance;
    double trebleCapacitance;
    double cathodeResistanceA;
    double cathodeCapacitanceA;
    double trebleUpperResistance;
    double gainUpperResistance;
    double trebleLowerResistance;
    double brightCapacitance;
    double bassCapacitance;
    double bassResistance;
    double midCapacitance;
    double midResistance;
    double gainLowerResistance;
    double gridPlateCapacitanceB;
    double gridCapacitanceB;
    double plateResistanceB;
    double plateCapacitanceB;
    double couplingCapacitanceB;
    double cathodeResistanceB;
    double cathodeCapacitanceB;
    double cathodeSeriesResistanceB;
    double couplingShuntResistanceB;
};

/** Channel 1's first network: T1 with the tone stack and the gain pot, T2 as its load. The output is T2's grid
    (N7), resting at 0 V. See Amp3ScalarNetwork for failure handling and threads. */
class Channel1FirstNetwork : public Amp3ScalarNetwork<Channel1FirstCircuit, Channel1FirstComponents>
{
public:
    using Circuit = Channel1FirstCircuit;
    using Component = Circuit::Component;

    /** The construction values (supplies 413 V and 394 V, pots at their construction positions), its operating
        point, the Amp 3 tube set for both triodes, at rest. No allocation. */
    Channel1FirstNetwork() noexcept;

    /** The construction component record and operating point. */
    static const Channel1FirstComponents& constructionComponents() noexcept;
    static const OperatingPoint& constructionOperatingPoint() noexcept;
};

} // namespace Vantor
