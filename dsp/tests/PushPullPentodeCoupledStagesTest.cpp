/*
 * Exercises a push-pull pentode power stage, with one shared instance serving the tests of the
 * fixture. The suite setup builds it without tables, gives variant 1 tables computed by temporary
 * stages and then primes it, in that order; the per-test setup returns it to the primed state.
 * Comparisons are often exact, so silence must give 0.0 and two processing paths must agree to the
 * bit. The last test builds its own instance to look at variants without tables.
 */
#include "dsp/ParametricPushPullPentodeCoupledStages.h"

#include "testing/AllocationCounter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <vector>

namespace {

using namespace Vantor;

// Both entries are equal, so a difference between the tubes of a variant does not come from here.
std::array<PentodeStageParameters, 2> powerStageParameters()
{
    PentodeStageParameters p;
    p.plateSupplyVoltage = 480.0;
    p.screenSupplyVoltage = 474.0;
    p.gridResistor = 10000.0;
    p.screenResistor = 100.0;
    p.plateResistor = 2500.0;
    p.cathodeResistor = 1.0;
    p.plateLoadResistor = 1e50;
    p.cathodeLoadResistor = 1e50;
    return {p, p};
}

// Grid bias in volts, to which a variant's own offset is added: variant 2 with -12 sits at -45 -
// 12 = -57, variant 3 with +8 at -37.
constexpr double bias = -45.0;

// Built once: the amplifier flow of constructing without tables, installing the selected variant's tables (here
// computed by a stage of the same tube) and priming.
class PushPullPentodeCoupledStagesTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        stages = std::make_unique<ParametricPushPullPentodeCoupledStages>(powerStageParameters(), 1, bias, -1.0,
                                                                          48000.0, false);
        auto& variant = stages->getVariant(1);
        for (PushPullPentodeStage* stage : {&variant.getFirstStage(), &variant.getSecondStage()}) {
            PushPullPentodeStage computed(stage->getTube(), stage->getParameters(), 48000.0, true);
            for (int table = 0; table < 3; ++table) {
                const TransferTable* t = table == 0   ? computed.getTransferTableA()
                                         : table == 1 ? computed.getTransferTableB()
                                                      : computed.getTransferTableC();
                const auto& x = t->getInterpolator().getX();
                const auto& y = t->getInterpolator().getY();
                const int n = static_cast<int>(x.size());
                if (table == 0)
                    stage->setTransferTableA(x.data(), y.data(), n);
                else if (table == 1)
                    stage->setTransferTableB(x.data(), y.data(), n);
                else
                    stage->setTransferTableC(x.data(), y.data(), n);
            }
        }
        // This has to follow the last table, because priming is skipped while there are none.
        stages->updateOperatingPoints();
    }

    static void TearDownTestSuite() { stages.reset(); }

    void SetUp() override { stages->reset(); }

    std::vector<double> run(const std::vector<double>& input)
    {
        std::vector<double> output(input.size());
        stages->processBlock(input.data(), output.data(), static_cast<int>(input.size()));
        return output;
    }

    static std::unique_ptr<ParametricPushPullPentodeCoupledStages> stages;
};

std::unique_ptr<ParametricPushPullPentodeCoupledStages> PushPullPentodeCoupledStagesTest::stages;

TEST_F(PushPullPentodeCoupledStagesTest, ZeroInputGivesExactlyZeroAfterPriming)
{
    for (double y : run(std::vector<double>(256, 0.0)))
        ASSERT_EQ(y, 0.0);
}

TEST_F(PushPullPentodeCoupledStagesTest, ResetReturnsToThePrimedState)
{
    std::vector<double> burst(512);
    for (std::size_t i = 0; i < burst.size(); ++i)
        burst[i] = 30.0 * std::sin(0.05 * static_cast<double>(i));
    const std::vector<double> first = run(burst);
    // Proves that the burst left something in the state. Otherwise the exact zero after the reset
    // would also pass for a stage without memory.
    EXPECT_NE(run({0.0})[0], 0.0);
    stages->reset();
    EXPECT_EQ(run({0.0})[0], 0.0);
    stages->reset();
    EXPECT_EQ(run(burst), first);
}

TEST_F(PushPullPentodeCoupledStagesTest, MismatchedTubesMakeTheResponseNotOdd)
{
    const double up = run({10.0})[0];
    stages->reset();
    const double down = run({-10.0})[0];
    // From equal starting states a balanced pair gives up = -down, so the sum measures the
    // asymmetry: up = 50 needs a sum above 0.05. The floor of 1.0 keeps a nearly dead output from
    // passing.
    EXPECT_GT(std::fabs(up), 1.0);
    EXPECT_GT(std::fabs(up + down), 1e-3 * std::fabs(up));
}

TEST_F(PushPullPentodeCoupledStagesTest, OverdriveFollowsTheStraightContinuationWithoutJumps)
{
    // Far past both ends of the tables the output changes by the same amount per volt of input.
    std::vector<double> ramp;
    // With variant 1's offset of 0 the first sample puts the grids at -45 + 400 = 355 V and -45 -
    // 400 = -445 V, so a ramp in one direction covers both table ends. Steps of 1 V make the
    // difference of neighbouring outputs a slope per volt.
    for (double x = 400.0; x < 1200.0; x += 1.0)
        ramp.push_back(x);
    const std::vector<double> out = run(ramp);
    for (std::size_t i = 1; i < out.size(); ++i)
        ASSERT_LT(std::fabs(out[i] - out[i - 1]), 200.0) << i;
}

TEST_F(PushPullPentodeCoupledStagesTest, NonFiniteInputDoesNotStick)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // The exact zeros after the 0.5 V sample require the state to return to its primed values; a
    // merely finite state would still show the remains of that sample.
    const std::vector<double> out = run({0.5, nan, std::numeric_limits<double>::infinity(), 0.0, 0.0});
    EXPECT_EQ(out[1], 0.0);
    EXPECT_EQ(out[2], 0.0);
    EXPECT_EQ(out[3], 0.0);
    EXPECT_EQ(out[4], 0.0);
}

// The block loop against the pair's own sample-at-a-time path, across the table's ends, a non-finite sample in the
// middle and a second block that must continue the blocker's state.
TEST_F(PushPullPentodeCoupledStagesTest, BlockEqualsTheSampleAtATimePathToTheBit)
{
    std::vector<double> input;
    for (int i = 0; i < 600; ++i)
        input.push_back(300.0 * std::sin(0.013 * i) * std::sin(0.0021 * i) + 2.0 * std::sin(0.4 * i));
    input[250] = std::numeric_limits<double>::quiet_NaN();
    PushPullPentodeCoupledStages& pair = stages->getVariant(1);
    // The grids move in opposite directions around this voltage: x = 10 gives -35 V and -55 V.
    const double quiescent = bias + stages->getBiasOffset(1);
    std::vector<double> expected;
    for (double x : input)
        expected.push_back(pair.processSample(quiescent + x, quiescent - x));
    // The pair is part of the shared stages, so the loop above has advanced the state that
    // processBlock uses; the reset gives both paths the same start.
    stages->reset();
    std::vector<double> output(input.size());
    stages->processBlock(input.data(), output.data(), 400);
    stages->processBlock(input.data() + 400, output.data() + 400, 200);
    for (std::size_t i = 0; i < input.size(); ++i)
        ASSERT_EQ(output[i], expected[i]) << i;
}

TEST_F(PushPullPentodeCoupledStagesTest, ProcessingInPlaceAllocatesNothing)
{
    std::vector<double> buffer(128);
    for (std::size_t i = 0; i < buffer.size(); ++i)
        buffer[i] = 5.0 * std::sin(0.1 * static_cast<double>(i));
    // The reference uses separate buffers and is made outside the counter's scope, so its vectors
    // are not counted.
    const std::vector<double> expected = run(buffer);
    stages->reset();
    {
        Vantor::testing::ScopedAllocationCounter counter;
        stages->processBlock(buffer.data(), buffer.data(), static_cast<int>(buffer.size()));
        stages->processBlock(buffer.data(), buffer.data(), 0);
        EXPECT_EQ(counter.count(), 0u);
    }
    EXPECT_EQ(buffer, expected);
}

TEST(ParametricPushPullPentodeCoupledStagesTest, VariantsCarryTheirBiasOffsetsAndSkipPrimingWithoutTables)
{
    ParametricPushPullPentodeCoupledStages stages(powerStageParameters(), 1, bias, -1.0, 48000.0, false);
    const double offsets[7] = {0.0, 0.0, -12.0, 8.0, 0.0, 0.0, 0.0};
    for (int i = 0; i < 7; ++i) {
        EXPECT_EQ(stages.getBiasOffset(i), offsets[i]) << i;
        EXPECT_EQ(stages.getVariant(i).getFirstStage().getTransferTableB(), nullptr);
        EXPECT_EQ(stages.getVariant(i).getOutputBlocker().previousInput, 0.0);
    }
    // The first tube of variant 0 is 2.5 % above nominal, the second 2.5 % below.
    const auto& variant0 = stages.getVariant(0);
    EXPECT_LT(variant0.getFirstStage().getBiasPoint().vp, 480.0);
    // Both checks are needed: bias points left at zero would pass the comparison with 480 but,
    // being equal, fail this one.
    EXPECT_NE(variant0.getFirstStage().getBiasPoint().vp, variant0.getSecondStage().getBiasPoint().vp);
}

} // namespace
