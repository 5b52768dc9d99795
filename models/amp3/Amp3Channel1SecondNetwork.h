#pragma once

#include "models/amp3/Amp3ScalarNetwork.h"

namespace Vantor {

/** Netlist of channel 1's second network: T2 (grid at the input, plate N0, cathode N1), its coupling (N2) into T3's
    grid (N3), T3 (plate N4, cathode N5) and T3's coupling node N6. N2 and N6 touch only linear elements and are
    eliminated in closed form. Component order is the order of Channel1SecondComponents. */
struct Channel1SecondCircuit
{
    enum Component : int
    {
        supplyVoltageA,
        supplyVoltageB,
        plateResistanceA,
        plateCapacitanceA,
        gridPlateCapacitanceA,
        couplingCapacitanceA,
        cathodeResistanceA,
        cathodeCapacitanceA,
        seriesResistance,
        seriesCapacitance,
        gridShuntResistanceB,
        gridPlateCapacitanceB,
        gridCapacitanceB,
        plateResistanceB,
        plateCapacitanceB,
        couplingCapacitanceB,
        cathodeResistanceB,
        cathodeCapacitanceB,
        couplingShuntResistanceB
    };

    static constexpr int nodeCount = 7;
    static constexpr int componentCount = 19;
    static constexpr int outputNode = 4;

    using T = NodalTerminal;
    using K = NodalComponentKind;
    static constexpr std::array<K, componentCount> componentKinds{
        K::voltage,     K::voltage,     K::resistance,  K::capacitance, K::capacitance, K::capacitance, K::resistance,
        K::capacitance, K::resistance,  K::capacitance, K::resistance,  K::capacitance, K::capacitance, K::resistance,
        K::capacitance, K::capacitance, K::resistance,  K::capacitance, K::resistance};
    static constexpr std::array<NodalBranch, 7> resistors{{
        {T::node(0), T::supply(supplyVoltageA), plateResistanceA},
        {T::node(1), T::ground(), cathodeResistanceA},
        {T::node(2), T::node(3), seriesResistance},
        {T::node(3), T::ground(), gridShuntResistanceB},
        {T::node(4), T::supply(supplyVoltageB), plateResistanceB},
        {T::node(5), T::ground(), cathodeResistanceB},
        {T::node(6), T::ground(), couplingShuntResistanceB},
    }};
    static constexpr std::array<NodalBranch, 10> capacitors{{
        {T::node(0), T::ground(), plateCapacitanceA},
        {T::input(), T::node(0), gridPlateCapacitanceA},
        {T::node(0), T::node(2), couplingCapacitanceA},
        {T::node(1), T::ground(), cathodeCapacitanceA},
        {T::node(2), T::node(3), seriesCapacitance},
        {T::node(3), T::node(4), gridPlateCapacitanceB},
        {T::node(3), T::ground(), gridCapacitanceB},
        {T::node(4), T::ground(), plateCapacitanceB},
        {T::node(4), T::node(6), couplingCapacitanceB},
        {T::node(5), T::ground(), cathodeCapacitanceB},
    }};
    static constexpr std::array<NodalTriode, 2> triodes{{
        {T::input(), T::node(1), T::node(0)},
        {T::node(3), T::node(5), T::node(4)},
    }};
    static constexpr std::array<int, 5> newtonNodes{0, 1, 3, 4, 5};
};

/** Component values of Channel1SecondNetwork in SI units, in netlist order. */
struct Channel1SecondComponents
{
    double supplyVoltageA;
    double supplyVoltageB;
    double plateResistanceA;
    double plateCapacitanceA;
    double gridPlateCapacitanceA;
    double couplingCapacitanceA;
    double cathodeResistanceA;
    double cathodeCapacitanceA;
    double seriesResistance;
    double seriesCapacitance;
    double gridShuntResistanceB;
    double gridPlateCapacitanceB;
    double gridCapacitanceB;
    double plateResistanceB;
    double plateCapacitanceB;
    double couplingCapacitanceB;
    double cathodeResistanceB;
    double cathodeCapacitanceB;
    double couplingShuntResistanceB;
};

/** Channel 1's second network: T2 amplifying, T3 with its plate load. The output is T3's plate (N4, DC included,
    resting at 281.98 V). T2's cathode resistor is 1.8 ohm, not the 1.8 kOhm of the first network's T2: the
    operating point was solved with it, so it stays. See Amp3ScalarNetwork for failure handling and threads. */
class Channel1SecondNetwork : public Amp3ScalarNetwork<Channel1SecondCircuit, Channel1SecondComponents>
{
public:
    using Circuit = Channel1SecondCircuit;
    using Component = Circuit::Component;

    /** The construction values (supplies 394 V), its operating point, the Amp 3 tube set for both triodes, at rest.
        No allocation. */
    Channel1SecondNetwork() noexcept;

    /** The construction component record and operating point. */
    static const Channel1SecondComponents& constructionComponents() noexcept;
    static const OperatingPoint& constructionOperatingPoint() noexcept;
};

} // namespace Vantor
