/*
 * Checks the two-channel preamp, in which a four-lane solver for the rhythm or lead stages feeds
 * the shared stages. Each lane passes its output to the next lane one sample later, and the last
 * lane drives the shared stages, so a signal needs three samples to get there. Input filter, tone
 * stack and FX loop are passed in by the caller, either as real circuits or as pass-throughs. The
 * tests cover silence, delay, block against single-sample processing, channel switching, component
 * limits, recovery from a failed solve and allocation.
 */
#include "models/amp1/Amp1Preamp.h"

#include "dsp/IIRFilter.h"
#include "models/amp1/Amp1FXLoop.h"
#include "models/amp1/Amp1InputFilter.h"
#include "models/amp1/Amp1Tonestack.h"
#include "testing/AllocationCounter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

namespace {

using namespace Vantor;

constexpr double rate = 176400.0;

struct PassThrough
{
    double processSample(double x) noexcept { return x; }
    void processBlock(const double* in, double* out, int n) noexcept { std::copy_n(in, n, out); }
};

// Holds no state, so two preamps can share one instance. The real filters below keep state, and
// each preamp then needs its own set.
struct PassThroughFilters
{
    PassThrough inputFilter, toneStack, fxLoop;
};

struct CircuitFilters
{
    Amp1InputFilter inputFilter{static_cast<float>(rate)};
    Amp1Tonestack toneStack{12000.0, static_cast<float>(rate)};
    Amp1FXLoop fxLoop{615.0533818820694, static_cast<float>(rate)};
};

std::unique_ptr<Amp1Preamp> makePreamp()
{
    auto preamp = std::make_unique<Amp1Preamp>();
    preamp->setSampleRate(rate);
    return preamp;
}

// A decaying 196 Hz tone with its third harmonic at 588 Hz, zero at n = 0. Being a pure function
// of n, it can be generated again for a second preamp or continued across blocks. Small negative
// n, as used for delayed lanes, just continue the formula backwards.
double pluck(int n)
{
    const double t = n / rate;
    return 0.3 * std::exp(-3.0 * t) * (std::sin(2.0 * M_PI * 196.0 * t) + 0.4 * std::sin(2.0 * M_PI * 588.0 * t));
}

TEST(Amp1PreampTest, SilenceGivesZeroFromTheFirstSampleOnBothChannels)
{
    for (int channel = 0; channel < 2; ++channel) {
        // A fresh preamp and fresh filters for each channel, so the second pass starts from rest
        // and not from what the first one left.
        auto preamp = makePreamp();
        CircuitFilters filters;
        preamp->setChannel(channel);
        std::vector<double> block(4096, 0.0);
        preamp->processPreamp(block.data(), block.data(), static_cast<int>(block.size()), filters);
        double worst = 0.0;
        for (double y : block)
            worst = std::max(worst, std::abs(y));
        // Small but not exactly zero: the circuit is solved iteratively, and the output may be off
        // by what the solver leaves.
        EXPECT_LT(worst, 1e-9) << "channel " << channel;
        // The shared node has to stay at its stored rest voltage. If the stored value were not a
        // true resting point, the node would drift over the 4096 samples.
        EXPECT_NEAR(preamp->getSharedStages().getNodeVoltage(Amp1SharedCircuit::pb),
                    Amp1SharedStages::storedRestVoltages()[Amp1SharedCircuit::pb], 1e-7);
    }
}

TEST(Amp1PreampTest, ImpulseReachesTheSharedStagesThreeSamplesLater)
{
    for (int channel = 0; channel < 2; ++channel) {
        auto quiet = makePreamp();
        auto struck = makePreamp();
        quiet->setChannel(channel);
        struck->setChannel(channel);
        PassThroughFilters filters;
        for (int n = 0; n < 8; ++n) {
            const double x = n == 0 ? 0.5 : 0.0;
            const double in[1] = {x}, silence[1] = {0.0};
            double a[1], b[1];
            struck->processPreamp(in, a, 1, filters);
            quiet->processPreamp(silence, b, 1, filters);
            // The impulse enters lane 0 at sample 0, lane 1 at sample 1, lane 2 at sample 2 and
            // lane 3 at sample 3. Comparing with a preamp that hears silence removes the resting
            // level, so any difference comes from the impulse.
            const double difference = std::abs(struck->getSharedStagesInput() - quiet->getSharedStagesInput());
            // Before the impulse arrives lane 3 differs only by the extra iterations the lanes share.
            if (n < Amp1Preamp::latencySamples) {
                EXPECT_LT(difference, 1e-9) << "channel " << channel << " sample " << n;
            } else if (n == Amp1Preamp::latencySamples) {
                EXPECT_GT(difference, 1e-4) << "channel " << channel;
            }
        }
    }
}

// The block path runs the filters over the whole block and only the solvers sample by sample; it must give the
// single-sample path's values bit for bit, whatever the block lengths, on both channels and with the real filters.
TEST(Amp1PreampTest, BlocksGiveTheSingleSamplePathExactly)
{
    for (int channel = 0; channel < 2; ++channel) {
        auto blockwise = makePreamp();
        auto samplewise = makePreamp();
        blockwise->setChannel(channel);
        samplewise->setChannel(channel);
        // Two sets, because the real filters remember their past and sharing one would feed it
        // both signals.
        CircuitFilters blockFilters, sampleFilters;
        // Odd, tiny and large lengths in turn, 536 samples per round and 2144 in all, so that
        // state is carried over many different block borders.
        const int lengths[] = {1, 7, 128, 333, 64, 3};
        int n = 0;
        for (int repeat = 0; repeat < 4; ++repeat) {
            for (int length : lengths) {
                std::vector<double> block(static_cast<std::size_t>(length));
                for (int i = 0; i < length; ++i)
                    block[static_cast<std::size_t>(i)] = 4.0 * pluck(n + i);
                blockwise->processPreamp(block.data(), block.data(), length, blockFilters);
                for (int i = 0; i < length; ++i, ++n) {
                    const double x = 4.0 * pluck(n);
                    const double expected = channel == 0 ? samplewise->processRhythmSample(x, sampleFilters)
                                                         : samplewise->processLeadSample(x, sampleFilters);
                    ASSERT_EQ(block[static_cast<std::size_t>(i)], expected) << "channel " << channel << " sample " << n;
                }
                // Equal outputs could hide a difference that has not arrived yet, so the values
                // waiting for the next sample are compared as well.
                ASSERT_EQ(blockwise->getSharedStagesInput(), samplewise->getSharedStagesInput());
                ASSERT_EQ(blockwise->getHandOver(channel), samplewise->getHandOver(channel));
            }
        }
    }
}

TEST(Amp1PreampTest, HandOverCarriesFloatResolutionExceptTheLastLane)
{
    auto preamp = makePreamp();
    PassThroughFilters filters;
    int lastLaneUnrounded = 0;
    for (int n = 0; n < 2000; ++n) {
        preamp->processRhythmSample(pluck(n), filters);
        const auto& stages = preamp->getRhythmStages();
        // Lanes 0 to 2 hand their output on rounded to float, while lane 3 passes its full double
        // to the shared stages. Dropping or adding a rounding step changes the signal slightly and
        // breaks this exact comparison.
        for (int lane = 0; lane < 3; ++lane)
            ASSERT_EQ(preamp->getHandOver(0)[static_cast<std::size_t>(lane)],
                      static_cast<float>(stages.getOutput(lane)));
        ASSERT_EQ(preamp->getSharedStagesInput(), stages.getOutput(3));
        // Counts the samples where rounding would have changed lane 3. Without this, the exact
        // comparison above would also pass if its values happened to fit a float.
        if (stages.getOutput(3) != static_cast<double>(static_cast<float>(stages.getOutput(3))))
            ++lastLaneUnrounded;
    }
    EXPECT_GT(lastLaneUnrounded, 1000);
}

// Flattens the whole solver state, lane by lane, into one vector, so two states can be compared
// with a single exact test.
template <typename Stages>
std::vector<double> nodeVoltages(const Stages& stages)
{
    std::vector<double> v;
    for (int lane = 0; lane < 4; ++lane)
        for (int node = 0; node < Stages::nodeCount; ++node)
            v.push_back(stages.getNodeVoltage(node, lane));
    return v;
}

TEST(Amp1PreampTest, ChannelSwitchResumesWhereTheOtherChannelStopped)
{
    // One preamp switches to lead for 300 samples in the middle, the other never hears those
    // samples. The rhythm stages of both must end up identical, which means they stand still while
    // lead runs.
    auto switching = makePreamp();
    auto rhythmOnly = makePreamp();
    PassThroughFilters filters;
    int n = 0;
    for (; n < 500; ++n) {
        switching->processRhythmSample(pluck(n), filters);
        rhythmOnly->processRhythmSample(pluck(n), filters);
    }
    const auto rhythmBefore = nodeVoltages(switching->getRhythmStages());
    const auto handOverBefore = switching->getHandOver(0);
    switching->setChannel(1);
    std::vector<double> block(300);
    for (int i = 0; i < 300; ++i)
        block[static_cast<std::size_t>(i)] = pluck(n + i);
    switching->processPreamp(block.data(), block.data(), 300, filters);
    EXPECT_EQ(nodeVoltages(switching->getRhythmStages()), rhythmBefore);
    EXPECT_EQ(switching->getHandOver(0), handOverBefore);
    const auto leadAfter = nodeVoltages(switching->getLeadStages());
    switching->setChannel(0);
    for (int i = 0; i < 500; ++i) {
        // Continues after the 300 lead samples, and both preamps get the same x, so any difference
        // in the end comes from the switch.
        const double x = pluck(n + 300 + i);
        switching->processPreamp(&x, block.data(), 1, filters);
        rhythmOnly->processRhythmSample(x, filters);
    }
    // Only the rhythm stages are compared. The shared stages have also processed the lead signal,
    // so they need not agree.
    EXPECT_EQ(nodeVoltages(switching->getRhythmStages()), nodeVoltages(rhythmOnly->getRhythmStages()));
    EXPECT_EQ(nodeVoltages(switching->getLeadStages()), leadAfter);
}

TEST(Amp1PreampTest, OpenShortAndZeroCapacitanceBehaveAsSuch)
{
    using C = Amp1RhythmCircuit;
    // Builds fresh stages, lets configure change a component, runs 3000 samples and returns the
    // largest probe value together with all 12000 lane outputs. The lanes get the signal delayed
    // by 0 to 3 samples, so they are not all in the same state.
    const auto run = [](auto configure, auto probe) {
        Amp1RhythmStages stages;
        stages.setSampleRate(static_cast<float>(rate));
        configure(stages);
        double worst = 0.0;
        std::vector<double> outputs;
        for (int n = 0; n < 3000; ++n) {
            const double lanes[4] = {pluck(n), pluck(n - 1), pluck(n - 2), pluck(n - 3)};
            stages.processSample(lanes);
            worst = std::max(worst, probe(stages));
            for (int lane = 0; lane < 4; ++lane)
                outputs.push_back(stages.getOutput(lane));
        }
        return std::make_pair(worst, outputs);
    };
    const auto none = [](Amp1RhythmStages&) {};
    const auto nothing = [](const Amp1RhythmStages&) { return 0.0; };
    const auto stored = run(none, nothing).second;

    // 999 Mohm and anything larger are the same open circuit; exactly 1e8 ohm still conducts.
    const auto open999 = run([](Amp1RhythmStages& s) { s.setComponent(C::rx1, 0, 9.99e8); }, nothing).second;
    const auto open1e12 = run([](Amp1RhythmStages& s) { s.setComponent(C::rx1, 0, 1e12); }, nothing).second;
    const auto conducting = run([](Amp1RhythmStages& s) { s.setComponent(C::rx1, 0, 1e8); }, nothing).second;
    EXPECT_EQ(open999, open1e12);
    EXPECT_NE(open999, stored);
    EXPECT_NE(conducting, open999);
    {
        Amp1RhythmStages s;
        s.setComponent(C::rx1, 0, 1e8);
        // Resistors are set in ohms but read back as conductance: 1e8 ohm gives 1e-8. By the same
        // reading the stored 0.0 in lane 1 is an open circuit and the 1.0 is 1 ohm.
        EXPECT_EQ(s.getComponent(C::rx1, 0), 1e-8);
        EXPECT_EQ(s.getComponent(C::rx1, 1), 0.0);
        EXPECT_EQ(s.getComponent(C::ra, 1), 1.0);
    }

    // Lane 1's RA and RB of 1 ohm tie X1, X2 and X3 together (within 1 ohm times the coupling current) while X3
    // swings by volts.
    const auto shorted = run(none, [](const Amp1RhythmStages& s) {
        return std::max(std::abs(s.getNodeVoltage(C::x1, 1) - s.getNodeVoltage(C::x2, 1)),
                        std::abs(s.getNodeVoltage(C::x2, 1) - s.getNodeVoltage(C::x3, 1)));
    });
    // Measures how far X3 moves. If the nodes hardly moved at all, they would also look tied
    // together and the check would prove nothing.
    const auto swing = run(none, [](const Amp1RhythmStages& s) { return std::abs(s.getNodeVoltage(C::x3, 1)); });
    EXPECT_LT(shorted.first, 1e-4);
    EXPECT_GT(swing.first, 0.1);

    // With CS at 0 F nothing flows through RS, so X4 follows X3 exactly as far as RS carries no current.
    const auto noCs = run(
        [](Amp1RhythmStages& s) { s.setComponent(C::cs, 0, 0.0); },
        [](const Amp1RhythmStages& s) { return std::abs(s.getNodeVoltage(C::x4, 0) - s.getNodeVoltage(C::x3, 0)); });
    EXPECT_LT(noCs.first, 1e-9);
    EXPECT_NE(noCs.second, stored);
}

TEST(Amp1PreampTest, FailedSolveHandsOnTheRestVoltageWithoutAStep)
{
    Amp1SharedStages shared;
    shared.setSampleRate(static_cast<float>(rate));
    double low = 1e9, high = -1e9, previous = 0.0, stepAtFailure = 0.0;
    for (int n = 0; n < 4000; ++n) {
        // One NaN at sample 2500, in the middle of a steady tone. The loop then goes on for 1499
        // samples to show that the stages recover.
        const double x = n == 2500 ? std::nan("") : 2.0 * std::sin(2.0 * M_PI * 220.0 * n / rate);
        const double y = shared.processSample(x);
        ASSERT_TRUE(std::isfinite(y));
        if (n == 2500) {
            // A failed solve gives the rest voltage of the output node, not NaN and not the
            // previous value.
            EXPECT_EQ(y, Amp1SharedStages::storedRestVoltages()[Amp1SharedCircuit::pb]);
            stepAtFailure = std::abs(y - previous);
        }
        // The first samples are left out so that the start-up does not widen the swing. The step
        // at the failure must be smaller than this normal peak-to-peak swing.
        if (n > 100) {
            low = std::min(low, y);
            high = std::max(high, y);
        }
        previous = y;
    }
    // Exactly one failure: the samples after the NaN have to solve normally again.
    EXPECT_EQ(shared.getSolver().getFailureCount(), 1u);
    EXPECT_LT(stepAtFailure, high - low);

    Amp1LeadStages lead;
    lead.setSampleRate(static_cast<float>(rate));
    // Only lane 1 gets a bad input, but the lanes are solved together, so the checks below expect
    // all four back at their own rest voltages.
    const double inputs[4] = {0.1, std::numeric_limits<double>::infinity(), 0.0, 0.0};
    EXPECT_FALSE(lead.processSample(inputs));
    EXPECT_EQ(lead.getSolver().getFailureCount(), 1u);
    for (int lane = 0; lane < 4; ++lane)
        for (int node = 0; node < Amp1LeadStages::nodeCount; ++node)
            EXPECT_EQ(lead.getNodeVoltage(node, lane), Amp1LeadStages::storedRestVoltages(lane)[node]);
    const double silence[4] = {0, 0, 0, 0};
    EXPECT_TRUE(lead.processSample(silence));
    // After the return to rest, silence is already solved by the starting point, so one attempt
    // has to be enough.
    EXPECT_EQ(lead.getSolver().getLastAttempts(), 1);
}

TEST(Amp1PreampTest, ProcessingAllocatesNothing)
{
    auto preamp = makePreamp();
    CircuitFilters filters;
    std::vector<double> block(512);
    for (int i = 0; i < 512; ++i)
        block[static_cast<std::size_t>(i)] = 20.0 * pluck(i);
    // Created after preamp, filters and buffer, whose construction may allocate. The two halves of
    // the buffer run on different channels, so both paths and the switch itself are counted.
    Vantor::testing::ScopedAllocationCounter counter;
    preamp->processPreamp(block.data(), block.data(), 256, filters);
    preamp->setChannel(1);
    preamp->processPreamp(block.data() + 256, block.data() + 256, 256, filters);
    EXPECT_EQ(counter.count(), 0u);
}

} // namespace
