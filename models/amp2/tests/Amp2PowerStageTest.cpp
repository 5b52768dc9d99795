/*
 * Exercises the power-amp side of Amp2: the triode pre-stage, the push-pull stages with their
 * transfer tables, and the reactive filter wrappers. The fixture builds a new amp at 44100 Hz for
 * each test, and a test either drives one stage through its accessor or sends blocks through
 * processMonoDouble(). Resting voltages are compared exactly, so a small change in the numerics
 * already shows. The wrapper tests rely on a changed control being taken over while the next block
 * is processed.
 */
#include "models/amp2/Amp2.h"

#include <gtest/gtest.h>

#include <cmath>
#include <iostream>
#include <sstream>
#include <vector>

namespace {

using Vantor::Amp2;

// Keeps the destructor's log lines out of the test output.
class QuietLog
{
public:
    // Members are initialised in declaration order, so sink must stay declared before previous:
    // its buffer has to exist when std::cout is pointed at it.
    QuietLog() : previous(std::cout.rdbuf(sink.rdbuf())) {}
    ~QuietLog() { std::cout.rdbuf(previous); }

private:
    std::stringstream sink;
    std::streambuf* previous;
};

class Amp2PowerStageTest : public testing::Test
{
protected:
    // Must be declared before amp. Members are destroyed in reverse order, so the amp's destructor
    // still logs into the sink.
    QuietLog quiet;
    Amp2 amp{Vantor::String("Amp 2"), 44100.0f};
};

TEST_F(Amp2PowerStageTest, PreStageStartsAtItsQuiescentPointWithTheLoadCompensatedGain)
{
    auto& stage = amp.getTriodePreStage();
    EXPECT_DOUBLE_EQ(stage.getOutputGain(), 15.0 / 13.0);
    const auto v = stage.getVoltages();
    EXPECT_EQ(v.grid, 1.0447806459194317e-15);
    EXPECT_EQ(v.plate, 203.7262991522961);
    EXPECT_EQ(v.cathode, 1.6241055127155568);
    EXPECT_EQ(v.output, 3.21601126312989e-13);
    // The operating point is the circuit's own: a silent input keeps every node where it is.
    double block[256] = {};
    stage.processBlock(block, block, 256);
    const auto after = stage.getVoltages();
    EXPECT_NEAR(after.plate, v.plate, 1e-9);
    EXPECT_NEAR(after.cathode, v.cathode, 1e-9);
    for (double y : block)
        ASSERT_LT(std::abs(y), 1e-9);
    // A positive grid swing pulls the plate down: the stage inverts, with a gain of tens.
    stage.reset();
    // A 10 mV sine at 1 kHz has 44.1 samples per period, so the last 128 samples hold almost three
    // periods. A peak between 0.1 and 1.0 then means a gain between 10 and 100.
    for (int i = 0; i < 256; ++i)
        block[i] = 0.01 * std::sin(2.0 * M_PI * 1000.0 * i / 44100.0);
    stage.processBlock(block, block, 256);
    double peak = 0.0;
    for (int i = 128; i < 256; ++i)
        peak = std::max(peak, std::abs(block[i]));
    EXPECT_GT(peak, 0.1);
    EXPECT_LT(peak, 1.0);
}

TEST_F(Amp2PowerStageTest, PushPullStageAnswersSilenceWithExactZero)
{
    auto& stages = amp.getPushPullStages();
    EXPECT_EQ(stages.getSelectedVariant(), 1);
    auto& variant = stages.getVariant(1);
    // Both halves rest at -45, where the tables give about 329.45034 and 310.50121. The output
    // blocker must already remember their difference, 18.94913, or the first silent sample would
    // come out as a step of that size.
    const double b1 = variant.getFirstStage().getTransferTableB()->getValue(-45.0);
    const double b2 = variant.getSecondStage().getTransferTableB()->getValue(-45.0);
    EXPECT_EQ(variant.getOutputBlocker().previousInput, b1 - b2);
    EXPECT_NEAR(variant.getOutputBlocker().previousInput, 18.949132, 5e-7);
    EXPECT_EQ(variant.getOutputBlocker().savedInput, b1 - b2);
    // The first round checks the stage as constructed. The loud sine then disturbs its state, and
    // the second round checks that reset() brings the exact silence back.
    for (int round = 0; round < 2; ++round) {
        double block[128] = {};
        stages.processBlock(block, block, 128);
        for (double y : block)
            ASSERT_EQ(y, 0.0) << round;
        for (int i = 0; i < 128; ++i)
            block[i] = 30.0 * std::sin(0.07 * i);
        stages.processBlock(block, block, 128);
        stages.reset();
    }
    // Only the selected variant carries tables.
    for (int i = 0; i < Vantor::ParametricPushPullPentodeCoupledStages::variantCount; ++i)
        EXPECT_EQ(stages.getVariant(i).getFirstStage().getTransferTableB() != nullptr, i == 1) << i;
}

TEST_F(Amp2PowerStageTest, SilenceThroughThePowerAmpHasNoStartUpTransient)
{
    amp.setParameterValue(Amp2::circuitModeIndex, 1.0f);
    amp.setBlockSize(512);
    std::vector<double> in(512, 0.0), out(512);
    double peak = 0.0;
    // 16 blocks of 512 are 8192 samples, about 186 ms, which is longer than the wrappers'
    // 6615-sample crossfade.
    for (int block = 0; block < 16; ++block) {
        amp.processMonoDouble(in.data(), out.data(), 512);
        for (double y : out)
            peak = std::max(peak, std::abs(y));
    }
    // The pre-stage rests at 3.2e-13 V; a transient would be of the order of volts times the variant gain.
    EXPECT_LT(peak, 1e-12);
}

TEST_F(Amp2PowerStageTest, PlateVoltageOutsideATableFollowsTheEndLines)
{
    auto& variant = amp.getPushPullStages().getVariant(1);
    struct Side
    {
        const Vantor::TransferTable* table;
        double low, high;
    };
    const Side sides[] = {{variant.getFirstStage().getTransferTableB(), -270.0, 466.0},
                          {variant.getSecondStage().getTransferTableB(), -294.0, 386.0}};
    for (const auto& side : sides) {
        const auto& xs = side.table->getInterpolator().getX();
        const auto& ys = side.table->getInterpolator().getY();
        const std::size_t n = xs.size();
        // Below the range the plate sits at the supply: the line through the first two points is flat at 480 V.
        const double lowSlope = (ys[1] - ys[0]) / (xs[1] - xs[0]);
        // Half a grid step outside and far outside, so that the line must hold from the very edge
        // of the table.
        for (double x : {side.low - 0.05, side.low - 100.0}) {
            EXPECT_NEAR(side.table->getValue(x), ys[0] + lowSlope * (x - xs[0]), 1e-9) << x;
            EXPECT_NEAR(side.table->getValue(x), 480.0, 1e-9) << x;
        }
        const double slope = (ys[n - 1] - ys[n - 2]) / (xs[n - 1] - xs[n - 2]);
        for (double beyond : {1.0, 50.0}) {
            const double x = side.high + beyond;
            EXPECT_NEAR(side.table->getValue(x), ys[n - 1] + slope * (x - xs[n - 1]), 1e-9) << x;
        }
        // A falling end line matters here: with a flat one, extrapolating and holding the last
        // value would look the same.
        EXPECT_LT(slope, 0.0);
    }
}

TEST_F(Amp2PowerStageTest, ReactiveWrappersCrossfadeSlowlyAndLateAfterALargeChange)
{
    auto& wrapper = amp.getPreStageFilter();
    // 0.15 s at 44100 Hz.
    EXPECT_EQ(wrapper.crossfadeLength, 6615);
    EXPECT_EQ(wrapper.sectionStateMode, 2);
    EXPECT_EQ(wrapper.crossfadeMode, 2);
    EXPECT_EQ(wrapper.rootChangeThreshold, 2.0);
    EXPECT_FALSE(wrapper.crossfading);
    EXPECT_EQ(amp.getPostStageFilter().crossfadeLength, 6615);

    // Both cascades are linear and start from cleared state, so during the crossfade the output is
    // w(n) new(n) + (1 - w(n)) old(n), with new and old the two cascades' own responses to the same input.
    const int length = wrapper.crossfadeLength;
    // Sample 0 is an exact zero because the block that takes over the new control below consumes
    // one silent sample as step 0 of the crossfade.
    auto input = [](int n) { return n == 0 ? 0.0 : std::sin(2.0 * M_PI * 700.0 * n / 44100.0); };
    // Runs the wrapper's present cascade over the crossfade's length. The reset before it gives a
    // cleared start, and the one after it leaves the cleared state that the crossfade measurement
    // on the same wrapper needs.
    auto response = [&](Amp2::ReactiveWrapper& w) {
        std::vector<double> y(static_cast<std::size_t>(length));
        w.reset();
        for (int n = 0; n < length; ++n)
            y[static_cast<std::size_t>(n)] = w.processSample(input(n));
        w.reset();
        return y;
    };
    double silence = 0.0;
    // A second amp supplies the new cascade's response alone. With crossfadeMode 0 it switches at
    // once, as the assertion below confirms.
    Amp2 newAmp{Vantor::String("Amp 2"), 44100.0f};
    newAmp.getPreStageFilter().crossfadeMode = 0;
    newAmp.setParameterValue(Amp2::masterIndex, 0.9f);
    newAmp.setBlockSize(1);
    newAmp.processMonoDouble(&silence, &silence, 1);
    ASSERT_FALSE(newAmp.getPreStageFilter().crossfading);
    const std::vector<double> newResponse = response(newAmp.getPreStageFilter());
    // Has to be taken before the master changes on amp, while the wrapper still holds the old
    // cascade.
    const std::vector<double> oldResponse = response(wrapper);

    amp.setParameterValue(Amp2::masterIndex, 0.9f);
    amp.setBlockSize(1);
    amp.processMonoDouble(&silence, &silence, 1);
    ASSERT_TRUE(wrapper.crossfading);
    std::vector<double> faded(static_cast<std::size_t>(length));
    // Step 0 is already used, so this runs steps 1 to 6613. The crossfade must still be active
    // then and end with step 6614.
    for (int n = 1; n < length - 1; ++n)
        faded[static_cast<std::size_t>(n)] = wrapper.processSample(input(n));
    EXPECT_TRUE(wrapper.crossfading);
    faded[static_cast<std::size_t>(length - 1)] = wrapper.processSample(input(length - 1));
    EXPECT_FALSE(wrapper.crossfading); // 6615 samples, 150 ms

    // The weight follows c / (9 - 8c): c = 0.5 gives 0.5 / 5 = 0.1, and c = 0.9 gives 0.9 / 1.8 =
    // 0.5.
    const struct
    {
        double fraction;
        double weight;
    } points[] = {{0.5, 0.1}, {0.9, 0.5}};
    for (const auto& p : points) {
        // Near the point, the sample where the two responses differ most gives the best-conditioned weight.
        const int centre = static_cast<int>(std::lround(p.fraction * length));
        int best = centre;
        for (int n = centre - 5; n <= centre + 5; ++n)
            if (std::abs(newResponse[n] - oldResponse[n]) > std::abs(newResponse[best] - oldResponse[best]))
                best = n;
        const auto i = static_cast<std::size_t>(best);
        // Keeps the division below away from a difference near zero.
        ASSERT_GT(std::abs(newResponse[i] - oldResponse[i]), 1e-3 * std::abs(oldResponse[i]));
        const double weight = (faded[i] - oldResponse[i]) / (newResponse[i] - oldResponse[i]);
        const double c = static_cast<double>(best) / length;
        EXPECT_NEAR(weight, c / (9.0 - 8.0 * c), 1e-6) << p.fraction;
        // The chosen sample may lie five samples off the centre. Near c = 0.9 that moves the
        // weight by about 0.002, hence the wider tolerance than for the curve itself.
        EXPECT_NEAR(weight, p.weight, 5e-3) << p.fraction;
    }
}

TEST_F(Amp2PowerStageTest, ASmallRootMoveSwitchesAtOnce)
{
    auto& wrapper = amp.getPreStageFilter();
    const auto poles = wrapper.poleMagnitudes;
    // The section's address serves as identity: it changes when a new cascade is taken over.
    const auto* before = wrapper.activeSections[0];
    // Floats near 0.2 are about 1.5e-8 apart, so this is a real change from the default 0.2f, but
    // a tiny one.
    amp.setParameterValue(Amp2::masterIndex, 0.2f + 5e-7f);
    amp.setBlockSize(16);
    double block[16] = {};
    amp.processMonoDouble(block, block, 16);
    EXPECT_NE(wrapper.activeSections[0], before);
    EXPECT_FALSE(wrapper.crossfading);
    double largest = 0.0;
    for (std::size_t i = 0; i < poles.size(); ++i)
        largest = std::max(largest, std::abs(wrapper.poleMagnitudes[i] - poles[i]));
    // Shows that the poles did move, so the immediate switch comes from the distance staying under
    // the threshold of 2.0 and not from an unchanged filter.
    EXPECT_GT(largest, 0.0);
    EXPECT_LT(largest, 2.0);
}

} // namespace
