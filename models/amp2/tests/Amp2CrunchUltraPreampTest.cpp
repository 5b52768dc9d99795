/*
 * Runs the preamp on both channels and checks its timing, its recovery from samples that cannot be
 * solved, and its stored component tables. Driven tests mostly go through step(), which solves one
 * sample, stages the grid voltages for the following lanes and reads the output, so an input
 * change needs three samples to pass lanes 0, 1 and 2. Several tests run two preamps side by side
 * and compare them bit for bit, which requires both to have seen the same staged inputs. The table
 * tests at the end are not parameterised by channel and mostly read component values without
 * processing.
 */
#include "models/amp2/Amp2CrunchUltraPreamp.h"

#include "dsp/OnePoleHighPassFilter.h"
#include "testing/AllocationCounter.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <limits>
#include <memory>

namespace {

using namespace Vantor;
using Preamp = Amp2CrunchUltraPreamp;
using Channel = Preamp::Channel;
using N = Amp2CrunchUltraCircuit::Node;
using C = Amp2CrunchUltraCircuit::Component;

constexpr double rate = 176400.0;
constexpr double restOutput = 203.7262991523232;

std::unique_ptr<Preamp> makePreamp(Channel channel)
{
    auto p = std::make_unique<Preamp>(channel);
    p->setSampleRate(static_cast<float>(rate));
    return p;
}

// One sample as the processor runs it: solve, hand the grid voltages on, read the output.
double step(Preamp& p, double x)
{
    // The hand-over follows the solve, so what lane 0 computes now becomes lane 1's input for the
    // next sample. The success flag of processSample() is dropped here; tests that need it call
    // processSample() themselves.
    p.processSample(x);
    p.handOverGridVoltages();
    return p.getOutputVoltage();
}

// A decaying 110 Hz pluck with two harmonics.
double pluck(int n, double peak)
{
    // At n = 0 the value is 0, so driving starts without a jump. One 110 Hz period lasts 176400 /
    // 110, about 1604 samples, which makes a 3000-sample drive just under two periods. With the
    // second harmonic the sum can pass peak by about 13 percent.
    const double t = n / rate;
    return peak * (std::sin(2.0 * M_PI * 110.0 * t) + 0.3 * std::sin(2.0 * M_PI * 220.0 * t)) * std::exp(-3.0 * t);
}

class Amp2CrunchUltraPreampTest : public ::testing::TestWithParam<Channel>
{};

TEST_P(Amp2CrunchUltraPreampTest, SilenceHoldsTheInitialVoltagesConvergingInOneIteration)
{
    auto p = makePreamp(GetParam());
    // Read before any sample has run, so the constructor alone must already supply the resting
    // output.
    EXPECT_EQ(p->getOutputVoltage(), restOutput);
    double worst = 0.0;
    for (int i = 0; i < 20000; ++i) {
        step(*p, 0.0);
        // A single iteration means the solver starts on the solution; stored voltages that were
        // slightly off would cost extra iterations here.
        ASSERT_EQ(p->getSolver().getLastIterations(), 1) << "sample " << i;
        // The scan includes lane 3, and worst keeps the largest drift over all 20000 samples, not
        // just the final one.
        for (int lane = 0; lane < Preamp::laneCount; ++lane)
            for (int n = 0; n < Preamp::nodeCount; ++n)
                worst = std::max(worst, std::abs(p->getNodeOutput(n, lane) -
                                                 Preamp::storedInitialVoltages(lane)[static_cast<std::size_t>(n)]));
    }
    EXPECT_LT(worst, 1e-6);
    EXPECT_NEAR(p->getOutputVoltage(), restOutput, 1e-7);
    // The hand-over must leave lane 3's staged input alone; it is still 0.0 after 20000 calls.
    EXPECT_EQ(p->getStagingInput(3), 0.0);
}

TEST_P(Amp2CrunchUltraPreampTest, AStepReachesEachLaneOneSampleAfterThePrevious)
{
    auto quiet = makePreamp(GetParam());
    auto stepped = makePreamp(GetParam());
    // Both preamps get the same silent run-up, so a later difference can come only from the step.
    for (int i = 0; i < 100; ++i) {
        step(*quiet, 0.0);
        step(*stepped, 0.0);
    }
    // Largest node difference between the two preamps in one lane. Comparing against a running
    // twin instead of stored voltages cancels any drift they share.
    const auto laneMoved = [&](int lane) {
        double most = 0.0;
        for (int n = 0; n < Preamp::nodeCount; ++n)
            most = std::max(most, std::abs(stepped->getNodeOutput(n, lane) - quiet->getNodeOutput(n, lane)));
        return most;
    };
    struct Expectation
    {
        int sample;
        bool lane0, lane1, lane2;
    };
    // One more lane moves per row: at sample 0 only lane 0 has seen the step, at sample 1 lane 1
    // receives lane 0's changed grid voltage, and at sample 2 lane 2 follows. The rows must stay
    // in this order, because the loop runs one sample per row and uses the sample field just for
    // messages.
    const Expectation expected[] = {{0, true, false, false}, {1, true, true, false}, {2, true, true, true}};
    for (const auto& e : expected) {
        const double outQuiet = step(*quiet, 0.0);
        const double outStepped = step(*stepped, 0.1);
        const bool moved[3] = {e.lane0, e.lane1, e.lane2};
        for (int lane = 0; lane < 3; ++lane) {
            if (moved[lane])
                EXPECT_GT(laneMoved(lane), 1e-3) << "sample " << e.sample << " lane " << lane;
            else
                EXPECT_LT(laneMoved(lane), 1e-9) << "sample " << e.sample << " lane " << lane;
        }
        // The output is tied to lane 2, so it stays put for two samples and changes on the third.
        if (e.lane2)
            EXPECT_GT(std::abs(outStepped - outQuiet), 1e-3) << "sample " << e.sample;
        else
            EXPECT_LT(std::abs(outStepped - outQuiet), 1e-9) << "sample " << e.sample;
        EXPECT_LT(laneMoved(3), 1e-9) << "lane 3 is idle";
    }
    // The hand-over keeps full precision: lane 1's input is exactly lane 0's grid voltage, not a float of it.
    EXPECT_EQ(stepped->getStagingInput(1), stepped->getNodeOutput(N::gridB, 0));
    // Gives the equality above its force: the value does not survive a round trip through float,
    // so a hand-over in single precision would have been noticed.
    EXPECT_NE(static_cast<double>(static_cast<float>(stepped->getStagingInput(1))), stepped->getStagingInput(1));
    EXPECT_EQ(stepped->getStagingInput(2), stepped->getNodeOutput(N::gridB, 1));
}

TEST_P(Amp2CrunchUltraPreampTest, LaneThreeTakesPartInTheConvergenceTest)
{
    auto p = makePreamp(GetParam());
    for (int i = 0; i < 50; ++i)
        step(*p, pluck(i, 0.05));
    // Lanes 0 to 2 are well-behaved; only lane 3's input cannot converge, and the whole sample fails.
    p->setStagingInput(3, std::numeric_limits<double>::quiet_NaN());
    // Called directly because step() would discard the return value.
    EXPECT_FALSE(p->processSample(pluck(50, 0.05)));
    EXPECT_EQ(p->getSolver().getFailureCount(), 1u);
}

TEST_P(Amp2CrunchUltraPreampTest, ForcedFailureHoldsTheOperatingPointWithoutAClick)
{
    // A quiet pluck keeps the output swing well below the 204 V of a drop to 0 V.
    const double peak = 0.0005;
    // The failure falls after nearly four periods of the pluck, with as many samples left to show
    // how the output carries on.
    const int failAt = 6000, length = 12000;

    auto reference = makePreamp(GetParam());
    auto failing = makePreamp(GetParam());
    OnePoleHighPassFilter referenceHighPass, failingHighPass;
    // Both filters start from the resting output. From a zero state, the standing level of about
    // 204 V would appear as a huge transient and swamp the swing being measured.
    for (OnePoleHighPassFilter* hp : {&referenceHighPass, &failingHighPass}) {
        hp->init(10.0, rate);
        hp->setState(restOutput, 0.0, true);
    }
    double lowest = 0.0, highest = 0.0, previous = 0.0, largestStep = 0.0;
    for (int n = 0; n < length; ++n) {
        const double y = referenceHighPass.process(step(*reference, pluck(n, peak)));
        lowest = std::min(lowest, y);
        highest = std::max(highest, y);
    }
    // The swing of the undisturbed run is the yardstick for a click. The lower bound proves that
    // there is a signal; the upper bound keeps the yardstick well under 204 V, so a drop to 0 V
    // could not pass as normal movement.
    const double ownSwing = highest - lowest;
    ASSERT_GT(ownSwing, 0.01);
    ASSERT_LT(ownSwing, 100.0);

    for (int n = 0; n < length; ++n) {
        const double x = n == failAt ? std::numeric_limits<double>::quiet_NaN() : pluck(n, peak);
        const double out = step(*failing, x);
        const double y = failingHighPass.process(out);
        // A NaN that got into the high pass would stay in its state, so this is checked at every
        // sample, not just the failing one.
        ASSERT_TRUE(std::isfinite(y)) << "sample " << n;
        if (n == failAt) {
            // Exact equality: the failed sample returns the stored resting output, not the last
            // good value.
            EXPECT_EQ(out, restOutput);
            // The next sample hands on the lanes' resting grid voltages.
            EXPECT_EQ(failing->getStagingInput(1), Preamp::storedInitialVoltages(0)[N::gridB]);
            EXPECT_EQ(failing->getStagingInput(2), Preamp::storedInitialVoltages(1)[N::gridB]);
        }
        if (n > 0)
            largestStep = std::max(largestStep, std::abs(y - previous));
        previous = y;
    }
    EXPECT_EQ(failing->getSolver().getFailureCount(), 1u);
    // Covers both the jump onto the resting output at sample 6000 and the return to the signal
    // after it.
    EXPECT_LE(largestStep, ownSwing);
}

TEST_P(Amp2CrunchUltraPreampTest, TheSampleAfterAFailureStartsFromTheOperatingPoint)
{
    auto failing = makePreamp(GetParam());
    for (int n = 0; n < 3000; ++n)
        step(*failing, pluck(n, 0.2));
    // Takes the place of sample 3000, which is why the pluck resumes at 3001 below. Infinity is
    // used here where the other failure tests use NaN.
    step(*failing, std::numeric_limits<double>::infinity());
    ASSERT_EQ(failing->getSolver().getFailureCount(), 1u);

    // A preamp that was never driven, given the same lane inputs, computes the same next samples.
    auto fresh = makePreamp(GetParam());
    // A new preamp has 0.0 staged, while the failed one has just staged its resting grid voltages.
    // Without these two lines lanes 1 and 2 would start from different inputs and the exact
    // comparison would break.
    fresh->setStagingInput(1, Preamp::storedInitialVoltages(0)[N::gridB]);
    fresh->setStagingInput(2, Preamp::storedInitialVoltages(1)[N::gridB]);
    for (int n = 0; n < 20; ++n) {
        const double x = pluck(3001 + n, 0.2);
        ASSERT_EQ(step(*failing, x), step(*fresh, x)) << "sample " << n;
        for (int node = 0; node < Preamp::nodeCount; ++node)
            ASSERT_EQ(failing->getNodeOutput(node, 0), fresh->getNodeOutput(node, 0)) << n << " node " << node;
    }
}

TEST_P(Amp2CrunchUltraPreampTest, ResetReturnsToTheConstructedState)
{
    auto driven = makePreamp(GetParam());
    auto fresh = makePreamp(GetParam());
    for (int n = 0; n < 3000; ++n)
        step(*driven, pluck(n, 0.5));
    driven->reset();
    // Staged inputs are state too: a value left over from the pluck would reach the next lane on
    // the first sample after the reset.
    for (int lane = 0; lane < 4; ++lane)
        EXPECT_EQ(driven->getStagingInput(lane), 0.0);
    for (int n = 0; n < 200; ++n) {
        const double x = pluck(n, 0.3);
        ASSERT_EQ(step(*driven, x), step(*fresh, x)) << "sample " << n;
    }
}

TEST_P(Amp2CrunchUltraPreampTest, OneOhmJoinsAndZeroFaradsAddsNothing)
{
    auto p = makePreamp(GetParam());
    double swing = 0.0, gridSwing = 0.0, joinedGap = 0.0, inertGap = 0.0;
    for (int n = 0; n < 4000; ++n) {
        step(*p, pluck(n, 0.5));
        swing = std::max(swing, std::abs(p->getNodeOutput(N::couplingA, 0)));
        gridSwing = std::max(gridSwing, std::abs(p->getNodeOutput(N::gridB, 2)));
        // Lane 0: C3 is 0 F behind R23 = 1 ohm, so no current flows and node 3 is node 2.
        inertGap = std::max(inertGap, std::abs(p->getNodeOutput(N::shunt, 0) - p->getNodeOutput(N::couplingA, 0)));
        // Lane 2: R56 = 1 ohm carries at most the triode's grid current: nodes 5 and 6 move together.
        joinedGap = std::max(joinedGap, std::abs(p->getNodeOutput(N::gain, 2) - p->getNodeOutput(N::gridB, 2)));
    }
    // The two swing checks keep the gap checks from passing on a dead circuit. The inert gap is
    // held to rounding level relative to the swing, while the joined gap may be real: 1e-3 V
    // across 1 ohm allows 1 mA.
    EXPECT_GT(swing, 0.1);
    EXPECT_LT(inertGap, 1e-12 * swing);
    EXPECT_GT(gridSwing, 1.0);
    EXPECT_LT(joinedGap, 1e-3);
}

INSTANTIATE_TEST_SUITE_P(BothChannels, Amp2CrunchUltraPreampTest, ::testing::Values(Channel::crunch, Channel::ultra),
                         [](const auto& info) { return info.param == Channel::crunch ? "Crunch" : "Ultra"; });

TEST(Amp2CrunchUltraPreampTablesTest, CrunchAndUltraDifferOnlyInStageOnesR24)
{
    for (int lane = 0; lane < 4; ++lane) {
        // The cast compiles only while the struct is trivially copyable and exactly 28 doubles in
        // size. Its field order must also match the Component numbering, since c is compared with
        // C::r24 below.
        const auto crunch = std::bit_cast<std::array<double, 28>>(Preamp::storedLaneComponents(Channel::crunch, lane));
        const auto ultra = std::bit_cast<std::array<double, 28>>(Preamp::storedLaneComponents(Channel::ultra, lane));
        for (int c = 0; c < 28; ++c) {
            if (lane == 0 && c == C::r24) {
                EXPECT_EQ(crunch[static_cast<std::size_t>(c)], 9.99e8);
                EXPECT_EQ(ultra[static_cast<std::size_t>(c)], 220000.0);
            } else {
                EXPECT_EQ(crunch[static_cast<std::size_t>(c)], ultra[static_cast<std::size_t>(c)])
                    << "lane " << lane << " entry " << c;
            }
        }
    }
    const auto crunch = std::make_unique<Preamp>(Channel::crunch);
    const auto ultra = std::make_unique<Preamp>(Channel::ultra);
    // Crunch stores 9.99e8 ohms, which counts as open and becomes a conductance of exactly 0;
    // ultra's 220000 ohms becomes 1 / 220000.
    EXPECT_EQ(crunch->getComponent(C::r24, 0), 0.0);
    EXPECT_EQ(ultra->getComponent(C::r24, 0), 1.0 / 220000.0);
    // Lane 3 is a copy of lane 2 in both.
    for (int c = 0; c < 28; ++c) {
        EXPECT_EQ(crunch->getComponent(c, 3), crunch->getComponent(c, 2)) << c;
        EXPECT_EQ(ultra->getComponent(c, 3), ultra->getComponent(c, 2)) << c;
    }
}

TEST(Amp2CrunchUltraPreampTablesTest, ResistancesBecomeConductancesWithOpenAboveOneHundredMegohms)
{
    auto p = std::make_unique<Preamp>(Channel::crunch);
    struct Row
    {
        double ohms, siemens;
    };
    // The rows straddle the limit: 1e8 ohms still converts to 1e-8 siemens, while 1.00000001e8
    // already counts as open and gives 0.
    const Row rows[] = {{9.99e8, 0.0}, {1.00000001e8, 0.0}, {1e8, 1e-8},
                        {1e7, 1e-7},   {1.0, 1.0},          {1500.0, 1.0 / 1500.0}};
    for (const auto& row : rows) {
        // Starts from a fresh copy of lane 2's table for each row, so r4 is the only value that
        // differs. Lane 2 itself must keep its 10 megohms, read back as 1e-7.
        Preamp::LaneComponents t = Preamp::storedLaneComponents(Channel::crunch, 2);
        t.r4Ohms = row.ohms;
        p->setLaneComponents(3, t);
        EXPECT_EQ(p->getComponent(C::r4, 3), row.siemens) << row.ohms;
        EXPECT_EQ(p->getComponent(C::r4, 2), 1e-7) << "other lanes untouched";
        p->setGainResistance(row.ohms);
        EXPECT_EQ(p->getGainConductance(), row.siemens) << row.ohms;
    }
    struct Held
    {
        int component, lane;
        double value;
    };
    const Held held[] = {{C::va, 0, 255.0},    {C::vb, 2, 312.0}, {C::c3, 0, 0.0},   {C::c24, 0, 2.2e-9},
                         {C::c45, 1, 4.7e-10}, {C::r2, 1, 0.0},   {C::r24, 1, 1.0},  {C::rl, 2, 1.0 / 97000.0},
                         {C::ckA, 1, 4.7e-5},  {C::r56, 0, 0.0},  {C::rgB, 1, 1e-7}, {C::cgpB, 3, 2.4e-12}};
    // A second preamp, because the loop above has changed lane 3 and the gain resistance of the
    // first. In the table, resistances appear as siemens, whereas supply voltages and capacitances
    // are held as they are.
    auto q = std::make_unique<Preamp>(Channel::crunch);
    for (const auto& h : held)
        EXPECT_EQ(q->getComponent(h.component, h.lane), h.value) << h.component << " lane " << h.lane;
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(q->getCouplingIndex(i), (i < 2 ? 6u : 7u));
}

TEST(Amp2CrunchUltraPreampTablesTest, ProcessingAllocatesNothing)
{
    auto p = makePreamp(Channel::ultra);
    double sum = 0.0;
    {
        // Counting starts after makePreamp(), which allocates, and covers the normal path, a
        // failed sample and reset().
        Vantor::testing::ScopedAllocationCounter counter;
        for (int n = 0; n < 2000; ++n)
            sum += step(*p, pluck(n, 1.0));
        step(*p, std::numeric_limits<double>::quiet_NaN());
        p->reset();
        EXPECT_EQ(counter.count(), 0u);
    }
    EXPECT_TRUE(std::isfinite(sum));
}

} // namespace
