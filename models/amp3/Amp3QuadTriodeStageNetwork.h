#pragma once

#include "dsp/NodalCircuitStage.h"

#include <array>

namespace Vantor {

/** Netlist of one lane of the channel-2/3 preamp: triode A (grid at the lane input, plate L1, cathode L2), its
    coupling into the interstage network (L3 to L6) and triode B, the next stage's triode, as the load it puts on that
    network (grid L6, plate L7, cathode L8, cathode capacitor node L9, coupling node L10). Node n is L(n + 1);
    component order is the order of TriodeStageLaneComponents. L9 and L10 touch only linear elements and are
    eliminated in closed form. */
struct QuadTriodeStageCircuit
{
    enum Node : int
    {
        plateA,
        cathodeA,
        coupling,
        network1,
        network2,
        gridB,
        plateB,
        cathodeB,
        cathodeCapacitorB,
        couplingB
    };
    enum Component : int
    {
        supplyVoltage,
        plateResistance,
        cathodeResistance,
        plateCapacitance,
        gridPlateCapacitance,
        cathodeCapacitance,
        couplingCapacitance,
        couplingBypassResistance,
        couplingShuntResistance,
        seriesResistance1,
        seriesResistance2,
        nodeShuntResistance,
        seriesCapacitance1,
        seriesCapacitance2,
        loadGridCapacitance,
        gridSeriesResistance,
        loadSupplyVoltage,
        loadPlateResistance,
        loadCathodeResistance,
        loadPlateCapacitance,
        loadGridPlateCapacitance,
        loadCathodeCapacitance,
        loadCathodeSeriesResistance,
        loadCouplingCapacitance,
        loadCouplingShuntResistance
    };

    static constexpr int nodeCount = 10;
    static constexpr int componentCount = 25;

    using T = NodalTerminal;
    using K = NodalComponentKind;
    static constexpr std::array<K, componentCount> componentKinds{
        K::voltage,     K::resistance, K::resistance,  K::capacitance, K::capacitance, K::capacitance, K::capacitance,
        K::resistance,  K::resistance, K::resistance,  K::resistance,  K::resistance,  K::capacitance, K::capacitance,
        K::capacitance, K::resistance, K::voltage,     K::resistance,  K::resistance,  K::capacitance, K::capacitance,
        K::capacitance, K::resistance, K::capacitance, K::resistance};
    static constexpr std::array<NodalBranch, 12> resistors{{
        {T::node(plateA), T::supply(supplyVoltage), plateResistance},
        {T::node(cathodeA), T::ground(), cathodeResistance},
        {T::node(plateA), T::node(coupling), couplingBypassResistance},
        {T::node(coupling), T::ground(), couplingShuntResistance},
        {T::node(coupling), T::node(network1), seriesResistance1},
        {T::node(network1), T::node(network2), seriesResistance2},
        {T::node(network2), T::ground(), nodeShuntResistance},
        {T::node(network2), T::node(gridB), gridSeriesResistance},
        {T::node(plateB), T::supply(loadSupplyVoltage), loadPlateResistance},
        {T::node(cathodeB), T::ground(), loadCathodeResistance},
        {T::node(cathodeCapacitorB), T::ground(), loadCathodeSeriesResistance},
        {T::node(couplingB), T::ground(), loadCouplingShuntResistance},
    }};
    static constexpr std::array<NodalBranch, 11> capacitors{{
        {T::node(plateA), T::ground(), plateCapacitance},
        {T::input(), T::node(plateA), gridPlateCapacitance},
        {T::node(cathodeA), T::ground(), cathodeCapacitance},
        {T::node(plateA), T::node(coupling), couplingCapacitance},
        {T::node(coupling), T::node(network1), seriesCapacitance1},
        {T::node(network1), T::node(network2), seriesCapacitance2},
        {T::node(gridB), T::ground(), loadGridCapacitance},
        {T::node(plateB), T::ground(), loadPlateCapacitance},
        {T::node(gridB), T::node(plateB), loadGridPlateCapacitance},
        {T::node(cathodeB), T::node(cathodeCapacitorB), loadCathodeCapacitance},
        {T::node(plateB), T::node(couplingB), loadCouplingCapacitance},
    }};
    static constexpr std::array<NodalTriode, 2> triodes{{
        {T::input(), T::node(cathodeA), T::node(plateA)},
        {T::node(gridB), T::node(cathodeB), T::node(plateB)},
    }};
    static constexpr std::array<int, 8> newtonNodes{plateA,   cathodeA, coupling, network1,
                                                    network2, gridB,    plateB,   cathodeB};
};

/** Component values of one lane in SI units (volts, ohms, farads), in netlist order. A resistance above 1e8 ohm is
    an open branch (9.99e8 in the tables), 1 ohm a near short, a capacitance of 0 removes the capacitor. */
struct TriodeStageLaneComponents
{
    double supplyVoltage;
    double plateResistance;
    double cathodeResistance;
    double plateCapacitance;
    double gridPlateCapacitance;
    double cathodeCapacitance;
    double couplingCapacitance;
    double couplingBypassResistance;
    double couplingShuntResistance;
    double seriesResistance1;
    double seriesResistance2;
    double nodeShuntResistance;
    double seriesCapacitance1;
    double seriesCapacitance2;
    double loadGridCapacitance;
    double gridSeriesResistance;
    double loadSupplyVoltage;
    double loadPlateResistance;
    double loadCathodeResistance;
    double loadPlateCapacitance;
    double loadGridPlateCapacitance;
    double loadCathodeCapacitance;
    double loadCathodeSeriesResistance;
    double loadCouplingCapacitance;
    double loadCouplingShuntResistance;
};
static_assert(sizeof(TriodeStageLaneComponents) == QuadTriodeStageCircuit::componentCount * sizeof(double),
              "one double per component");

/** DC voltages of one lane's nodes L1 to L10 (volts): the start and reset state. */
using TriodeStageLaneOperatingPoint = std::array<double, QuadTriodeStageCircuit::nodeCount>;

/** The five-triode preamp of channel 2 or 3: four consecutive stages as four lanes of one nodal circuit, solved
    together with the shared Newton scheme. Lane k is stage k with the next stage's triode as its load; lanes 0 to 2
    hand on their grid-B voltage (L6) to the next lane one sample later, rounded to single precision, and lane 3's
    output is the cathode follower's cathode (L8), not rounded. The channel output therefore follows its input by
    three samples.

    A sample that does not converge fails: every lane returns to its operating point and the output rows hold it, so
    the channel output rests at the cathode follower's 204.43 V instead of dropping to 0 V, lanes 1 to 3 receive
    their resting grid voltages (about 0 V) and the solver counts the failure.

    Threads: setComponent may be called from any thread at any time (a relaxed atomic taken up at the next sample);
    the other setters while the audio thread does not process. processSample and handOverLaneOutputs never allocate,
    lock or throw.
*/
class QuadTriodeStageNetwork : public NodalCircuitStage<QuadTriodeStageNetwork, QuadTriodeStageCircuit, 4>
{
public:
    using Circuit = QuadTriodeStageCircuit;
    using Node = Circuit::Node;
    using Component = Circuit::Component;

    /** Set up as the processor builds it: the two tube sets, 44100 Hz, damping 0.72, limit 9, tolerance 0.001 V,
        the construction tables in lanes 0 to 3, output nodes L6, L6, L6, L8, at rest. No allocation. */
    QuadTriodeStageNetwork(const VectorizedTriodeModelSet& tubeA, const VectorizedTriodeModelSet& tubeB) noexcept;

    /** Every lane at its operating point, input histories and capacitor currents 0, output rows at the operating
        point, stored lane inputs 0. Components and settings are kept. */
    void reset() noexcept;

    /** Solves all four lanes for one sample: x (volts) at lane 0's grid, lanes 1 to 3 at their stored inputs. False
        when the sample failed and the network returned to its operating point. Audio thread. */
    bool processSample(double x) noexcept
    {
        const double inputs[laneCount] = {x, static_cast<double>(laneInputs[0]), static_cast<double>(laneInputs[1]),
                                          static_cast<double>(laneInputs[2])};
        return solver.solve(inputs);
    }

    /** Stores lanes 0 to 2's outputs, rounded to single precision, as the inputs of lanes 1 to 3 at the next sample,
        and returns lane 3's output unrounded (volts, DC included). Audio thread. */
    double handOverLaneOutputs() noexcept
    {
        // Kept in float storage: an inline double-float-double round trip on lane pairs can be dropped by the
        // vectoriser.
        for (int lane = 0; lane < 3; ++lane)
            laneInputs[static_cast<std::size_t>(lane)] = static_cast<float>(getLaneOutput(lane));
        return getLaneOutput(3);
    }

    /** Voltage of a lane's output node after the last sample (the operating point after a reset or a failure). */
    double getLaneOutput(int lane) const noexcept
    {
        return solver.getOutput(outputNodes[static_cast<std::size_t>(lane)], lane);
    }

    /** Input of lane 1, 2 or 3 at the next sample, as stored (single precision). */
    float getLaneInput(int lane) const noexcept { return laneInputs[static_cast<std::size_t>(lane - 1)]; }

    /** Output node of a lane: L6 (index 5) for lanes 0 to 2, L8 (index 7) for lane 3. */
    int getOutputNode(int lane) const noexcept { return outputNodes[static_cast<std::size_t>(lane)]; }

    /** The construction table of a lane (0..3); both channel networks start from the same four. */
    static const TriodeStageLaneComponents& constructionComponents(int lane) noexcept;

    /** The construction operating point of a lane (0..3). */
    static const TriodeStageLaneOperatingPoint& constructionOperatingPoint(int lane) noexcept;

private:
    std::array<float, 3> laneInputs{};
    std::array<int, laneCount> outputNodes{Circuit::gridB, Circuit::gridB, Circuit::gridB, Circuit::cathodeB};
};

} // namespace Vantor
