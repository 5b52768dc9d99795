/*
 * Runs the two channel 1 networks through one set of typed tests, so a rule written once is
 * checked on both circuits. Traits holds the numbers that differ, makeNetwork applies two supply
 * voltages as components 0 and 1, and the tests then feed samples and compare node voltages,
 * solver counters or output with the network's own operating-point table. The last test concerns
 * the second network alone.
 */
#include "models/amp3/Amp3Channel1FirstNetwork.h"
#include "models/amp3/Amp3Channel1SecondNetwork.h"

#include "dsp/OnePoleHighPassFilter.h"
#include "testing/AllocationCounter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>

namespace {

using namespace Vantor;

// Decaying two-tone note. It starts from exactly 0 at n = 0, and after 3000 samples the envelope
// is exp(-0.41), about 0.66 of the start.
double pluck(int n, double peak)
{
    const double t = n / 44100.0;
    return peak * std::exp(-6.0 * t) * (std::sin(2.0 * M_PI * 110.0 * t) + 0.4 * std::sin(2.0 * M_PI * 330.0 * t));
}

// Both networks under one interface: the supplies the processor applies, the output node and the resting output.
template <typename Network>
struct Traits;

template <>
struct Traits<Channel1FirstNetwork>
{
    static constexpr double supplyA = 402.0, supplyB = 406.0, restOutput = 0.0;
    // The operating-point table is checked against supplyA and supplyB; this pair is the changed
    // supply that moves nodes away from it.
    static constexpr double constructionA = 413.0, constructionB = 394.0;
};

template <>
struct Traits<Channel1SecondNetwork>
{
    static constexpr double supplyA = 406.0, supplyB = 406.0, restOutput = 281.980020519;
    static constexpr double constructionA = 394.0, constructionB = 394.0;
};

template <typename Network>
class Channel1NetworksTest : public ::testing::Test
{
protected:
    static std::unique_ptr<Network> makeNetwork(double supplyA = Traits<Network>::supplyA,
                                                double supplyB = Traits<Network>::supplyB)
    {
        auto network = std::make_unique<Network>();
        network->setComponent(0, supplyA);
        network->setComponent(1, supplyB);
        return network;
    }
};

using Networks = ::testing::Types<Channel1FirstNetwork, Channel1SecondNetwork>;
TYPED_TEST_SUITE(Channel1NetworksTest, Networks);

TYPED_TEST(Channel1NetworksTest, SilenceHoldsTheOperatingPointWithTheProcessorSupplies)
{
    auto network = this->makeNetwork();
    // The counter starts once the network exists, so it covers the sample loop and not the
    // construction.
    Vantor::testing::ScopedAllocationCounter allocations;
    for (int n = 0; n < 20000; ++n)
        network->processSample(0.0);
    EXPECT_EQ(allocations.count(), 0u);
    for (int node = 0; node < TypeParam::nodeCount; ++node)
        EXPECT_NEAR(network->getNodeVoltage(node), TypeParam::constructionOperatingPoint()[node], 1e-6) << node;
    // One iteration means the solver already stood on the solution; a higher count would show that
    // silence starts away from the table.
    EXPECT_EQ(network->getSolver().getLastIterations(), 1);
    EXPECT_NEAR(network->getNodeVoltage(TypeParam::outputNode), Traits<TypeParam>::restOutput, 1e-6);
}

TYPED_TEST(Channel1NetworksTest, AfterASupplyChangeSilenceSettlesToTheNewDCWhichTheHighPassRemoves)
{
    auto network = this->makeNetwork(Traits<TypeParam>::constructionA, Traits<TypeParam>::constructionB);
    OnePoleHighPassFilter highPass;
    highPass.init(10.0, 44100.0);
    // Primes the filter with the resting output, so what it has to remove is the shift caused by
    // the new supplies.
    highPass.setState(Traits<TypeParam>::restOutput, 0.0, true);
    double y = 0.0, previous = 0.0, out = 0.0;
    // Four seconds of silence. Keeping the last two outputs tells a settled network from one that
    // still drifts.
    for (int n = 0; n < 4 * 44100; ++n) {
        previous = y;
        y = network->processSample(0.0);
        out = highPass.process(y);
    }
    EXPECT_EQ(network->getSolver().getFailureCount(), 0u);
    EXPECT_LT(std::abs(y - previous), 1e-6) << "settled";
    EXPECT_LT(std::abs(out), 1e-4);
    // The first network's tone-stack plate node moves by volts with 413 V; the second network's T3 plate too.
    const int movedNode = std::is_same_v<TypeParam, Channel1FirstNetwork> ? 0 : 4;
    EXPECT_GT(std::abs(network->getNodeVoltage(movedNode) - TypeParam::constructionOperatingPoint()[movedNode]), 1.0);
}

TYPED_TEST(Channel1NetworksTest, AFailedSampleHandsOnTheRestingOutputAndRestartsFromTheOperatingPoint)
{
    auto failing = this->makeNetwork();
    double largestDeviation = 0.0, previous = Traits<TypeParam>::restOutput;
    for (int n = 0; n < 3000; ++n) {
        previous = failing->processSample(pluck(n, 0.5));
        // The last good output is part of this maximum, so falling back to rest cannot jump
        // further than the note itself did. The 1e-9 below covers the rounding of restOutput.
        largestDeviation = std::max(largestDeviation, std::abs(previous - Traits<TypeParam>::restOutput));
    }
    const double out = failing->processSample(std::numeric_limits<double>::quiet_NaN());
    EXPECT_EQ(out, TypeParam::constructionOperatingPoint()[TypeParam::outputNode]);
    EXPECT_EQ(failing->getSolver().getFailureCount(), 1u);
    EXPECT_LE(std::abs(out - previous), largestDeviation + 1e-9);
    auto fresh = this->makeNetwork();
    for (int n = 0; n < 300; ++n) {
        const double x = pluck(n, 0.5);
        // Exact equality with a new network shows that nothing from the 3000 earlier samples or
        // the NaN survives the restart.
        ASSERT_EQ(failing->processSample(x), fresh->processSample(x)) << "sample " << n;
    }
}

TYPED_TEST(Channel1NetworksTest, ResistancesAboveOneHundredMegohmsAreOpen)
{
    auto network = this->makeNetwork();
    struct Row
    {
        double ohms, siemens;
    };
    // Values go in as ohms and come back as siemens, so 1.8 reads 1/1.8. The limit is inclusive:
    // 1e8 still gives 1e-8, while the next double above it gives exactly 0.
    const Row rows[] = {{1e8, 1e-8}, {std::nextafter(1e8, 2e8), 0.0}, {1.0, 1.0}, {1.8, 1.0 / 1.8}};
    for (const Row& row : rows) {
        network->setComponent(2, row.ohms);
        EXPECT_EQ(network->getComponent(2), row.siemens) << row.ohms;
    }
}

TEST(Channel1SecondNetworkTest, CathodeResistorOfTheFirstTriodeIsOnePointEightOhms)
{
    Channel1SecondNetwork network;
    EXPECT_EQ(Channel1SecondNetwork::constructionComponents().cathodeResistanceA, 1.8);
    // The construction table is in ohms and the network holds the reciprocal, so the resistor is
    // checked in both forms.
    EXPECT_EQ(network.getComponent(Channel1SecondCircuit::cathodeResistanceA), 1.0 / 1.8);
    EXPECT_EQ(network.getComponent(Channel1SecondCircuit::cathodeCapacitanceB), 0.0);
}

} // namespace
