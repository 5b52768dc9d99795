/*
 * Drives the network of four triode-stage lanes directly, without the preamp around it. A sample
 * is solved by processSample, and handOverLaneOutputs then passes every lane's output to the next
 * lane and returns that of lane 3, so the two calls belong together and in that order. The tests
 * cover rest, delay, rounding at the hand-over, component conversion, and recovery after a failed
 * solve or a reset. Rest voltages come from constructionOperatingPoint, and two networks fed the
 * same samples serve for exact comparisons.
 */
#include "models/amp3/Amp3QuadTriodeStageNetwork.h"

#include "models/amp3/Amp3TubeModels.h"
#include "testing/AllocationCounter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>

namespace {

using namespace Vantor;
using Network = QuadTriodeStageNetwork;
using C = QuadTriodeStageCircuit;

std::unique_ptr<Network> makeNetwork()
{
    return std::make_unique<Network>(Amp3TubeModels::channel2TubeA, Amp3TubeModels::channel2TubeB);
}

// Depends on n alone, so two networks can be fed identical samples. The partials at 110 and 330 Hz
// keep the value within 1.4 times peak.
double pluck(int n, double peak)
{
    const double t = n / 44100.0;
    return peak * std::exp(-6.0 * t) * (std::sin(2.0 * M_PI * 110.0 * t) + 0.4 * std::sin(2.0 * M_PI * 330.0 * t));
}

// Without the hand-over, lanes 1 to 3 would go on seeing the inputs of the sample before.
double step(Network& network, double x)
{
    network.processSample(x);
    return network.handOverLaneOutputs();
}

TEST(QuadTriodeStageNetworkTest, SilenceHoldsEveryOperatingPointWithoutAllocating)
{
    auto network = makeNetwork();
    Vantor::testing::ScopedAllocationCounter allocations;
    for (int n = 0; n < 4000; ++n)
        step(*network, 0.0);
    EXPECT_EQ(allocations.count(), 0u);
    for (int lane = 0; lane < 4; ++lane)
        for (int node = 0; node < Network::nodeCount; ++node)
            EXPECT_NEAR(network->getNodeVoltage(node, lane), Network::constructionOperatingPoint(lane)[node], 1e-6)
                << "lane " << lane << " node " << node;
    // A single iteration means that the solver already starts at the solution while the input is
    // silent.
    EXPECT_EQ(network->getSolver().getLastIterations(), 1);
    EXPECT_EQ(network->getSolver().getFailureCount(), 0u);
}

TEST(QuadTriodeStageNetworkTest, AnImpulseReachesTheOutputThreeSamplesLater)
{
    auto network = makeNetwork();
    // The output is lane 3's cathodeB voltage, which rests far from zero, so the impulse shows
    // only as a deviation from this value.
    const double rest = Network::constructionOperatingPoint(3)[C::cathodeB];
    double deviation[5];
    for (int n = 0; n < 5; ++n)
        deviation[n] = std::abs(step(*network, n == 0 ? 1.0 : 0.0) - rest);
    for (int n = 0; n < 3; ++n)
        EXPECT_LT(deviation[n], 1e-7) << "sample " << n;
    EXPECT_GT(deviation[3], 1e-3);
}

TEST(QuadTriodeStageNetworkTest, LaneHandOverIsRoundedToFloatAndTheOutputIsNot)
{
    auto network = makeNetwork();
    int unroundedOutputs = 0;
    for (int n = 0; n < 2000; ++n) {
        network->processSample(pluck(n, 0.5));
        const double out = network->handOverLaneOutputs();
        // Lane inputs are held as float and lane outputs as double, so the comparison needs the
        // cast. Lane 3 has no next lane and its output keeps full precision.
        for (int lane = 0; lane < 3; ++lane)
            ASSERT_EQ(network->getLaneInput(lane + 1), static_cast<float>(network->getLaneOutput(lane)));
        ASSERT_EQ(out, network->getLaneOutput(3));
        unroundedOutputs += static_cast<double>(static_cast<float>(out)) != out;
    }
    // Some doubles happen to be exact floats; up to 99 of the 2000 outputs may be.
    EXPECT_GT(unroundedOutputs, 1900);
}

TEST(QuadTriodeStageNetworkTest, ResistancesBecomeConductancesWithOpenAboveOneHundredMegohms)
{
    struct Row
    {
        double ohms, siemens;
    };
    // 1e8 ohms is still a conductance of 1e-8, while the next larger double already counts as open
    // and becomes 0.0.
    const Row rows[] = {{1e8, 1e-8}, {std::nextafter(1e8, 2e8), 0.0}, {9.99e8, 0.0}, {1.0, 1.0}, {2.2e6, 1.0 / 2.2e6}};
    auto network = makeNetwork();
    for (const Row& row : rows) {
        TriodeStageLaneComponents lane = Network::constructionComponents(1);
        lane.nodeShuntResistance = row.ohms;
        lane.supplyVoltage = 123.0;
        lane.loadCathodeCapacitance = 4.7e-7;
        network->setLaneComponents(2, lane);
        // Only the resistance is inverted; the voltage and the capacitance must arrive unchanged.
        // Lane 1 keeps its 1e-6, which is 1 megohm, showing that writing lane 2 leaves its
        // neighbour alone.
        EXPECT_EQ(network->getComponent(C::nodeShuntResistance, 2), row.siemens) << row.ohms;
        EXPECT_EQ(network->getComponent(C::supplyVoltage, 2), 123.0);
        EXPECT_EQ(network->getComponent(C::loadCathodeCapacitance, 2), 4.7e-7);
        EXPECT_EQ(network->getComponent(C::nodeShuntResistance, 1), 1e-6);
    }
    // The construction tables: lane 3's coupling and load plate are the 1 ohm near shorts of the cathode follower.
    EXPECT_EQ(network->getComponent(C::couplingBypassResistance, 3), 1.0);
    EXPECT_EQ(network->getComponent(C::loadPlateResistance, 3), 1.0);
    EXPECT_EQ(network->getComponent(C::couplingBypassResistance, 0), 0.0);
    EXPECT_EQ(network->getOutputNode(0), C::gridB);
    EXPECT_EQ(network->getOutputNode(3), C::cathodeB);
}

TEST(QuadTriodeStageNetworkTest, OneOhmNearShortTiesItsNodesTogether)
{
    auto network = makeNetwork();
    for (int n = 0; n < 3000; ++n)
        step(*network, pluck(n, 1.0));
    // Lane 2's L3-L4-L5 chain is joined by 1 ohm twice; lane 3 joins L1 to L6 through four 1 ohm branches.
    EXPECT_NEAR(network->getNodeVoltage(C::coupling, 2), network->getNodeVoltage(C::network2, 2), 1e-2);
    // By Ohm's law, a 1 ohm branch drops 1 mV at 1 mA, so these limits also bound the current
    // through the joined nodes.
    EXPECT_NEAR(network->getNodeVoltage(C::plateA, 3), network->getNodeVoltage(C::gridB, 3), 1e-3);
}

TEST(QuadTriodeStageNetworkTest, AFailedSampleRestsAtTheOperatingPointAndRestartsFromIt)
{
    auto failing = makeNetwork();
    const double rest = Network::constructionOperatingPoint(3)[C::cathodeB];
    double largestDeviation = 0.0, previous = rest;
    for (int n = 0; n < 3000; ++n) {
        const double y = step(*failing, pluck(n, 0.05));
        largestDeviation = std::max(largestDeviation, std::abs(y - rest));
        previous = y;
    }
    // The NaN makes this one solve fail. The network must then return the rest voltage instead of
    // NaN and count one failure.
    const double out = step(*failing, std::numeric_limits<double>::quiet_NaN());
    EXPECT_EQ(out, rest);
    EXPECT_EQ(failing->getSolver().getFailureCount(), 1u);
    // With out equal to rest, this jump is the last deviation from rest, which largestDeviation
    // already includes.
    EXPECT_LE(std::abs(out - previous), largestDeviation) << "a step to 0 V would be 204 V";
    for (int lane = 1; lane < 4; ++lane)
        EXPECT_EQ(failing->getLaneInput(lane),
                  static_cast<float>(Network::constructionOperatingPoint(lane - 1)[C::gridB]));
    // From here the failed network must behave exactly as one freshly reset with the same lane inputs.
    auto fresh = makeNetwork();
    for (int n = 0; n < 200; ++n) {
        const double x = pluck(n, 0.05);
        ASSERT_EQ(step(*failing, x), step(*fresh, x)) << "sample " << n;
    }
    EXPECT_LT(largestDeviation, rest) << "the old 0 V result would step further than the signal ever moved";
}

// Exact equality is required, both for the node voltages and for the 100 samples after the reset,
// so any state that survives the reset would show. Lane 0 has no lane before it, so its input is
// left out.
TEST(QuadTriodeStageNetworkTest, ResetReturnsToTheOperatingPointWithZeroLaneInputs)
{
    auto network = makeNetwork();
    for (int n = 0; n < 500; ++n)
        step(*network, pluck(n, 1.0));
    network->reset();
    for (int lane = 0; lane < 4; ++lane) {
        for (int node = 0; node < Network::nodeCount; ++node)
            EXPECT_EQ(network->getNodeVoltage(node, lane), Network::constructionOperatingPoint(lane)[node]);
        if (lane > 0) {
            EXPECT_EQ(network->getLaneInput(lane), 0.0f);
        }
    }
    auto fresh = makeNetwork();
    for (int n = 0; n < 100; ++n)
        ASSERT_EQ(step(*network, pluck(n, 1.0)), step(*fresh, pluck(n, 1.0)));
}

} // namespace
