/*
 * Checks the clean channel's two triode circuits and its output shaper against exact stored
 * values, solver counters and undriven twins. Some tests run the whole channel through
 * processCleanSample; others drive a circuit or the shaper alone, so that a failure points to one
 * part. The twin comparisons use exact equality: a circuit that has been reset or has failed must
 * afterwards give the same doubles as one that was never driven. Solver counters add up over an
 * object's life, which is why tests that read them start with new objects.
 */
#include "models/amp2/Amp2CleanChannel.h"

#include "testing/AllocationCounter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>

namespace {

using namespace Vantor;
using C1 = Amp2CleanCircuit1Netlist;

// Twice the 44100 Hz that a channel starts with, so a test that computes its sines from this rate
// must also set it on the channel or circuit.
constexpr double rate = 88200.0;

// Fills the processor argument of processCleanSample and returns each sample unchanged, so it adds
// no filtering of its own to the test signal.
struct PassThrough
{
    double processSample(double x) noexcept { return x; }
};

// The pot resistances with every clean control at 0.5 (bass taper 0.09, volume taper 0.2).
void setControlsToMiddle(Amp2CleanCircuit1& c)
{
    // This gives 32500 ohm for bass, 125001 ohm for each treble part and 800001 over 200001 ohm
    // for volume. The added 1 ohm matters at the ends of a control's travel, where a part would
    // otherwise be 0 ohm and have no finite conductance.
    c.setComponent(C1::bassPot, 0.09 * 250000.0 + 10000.0);
    c.setComponent(C1::midPot, 0.5 * 50000.0 + 1.0);
    c.setComponent(C1::trebleUpper, 0.5 * 250000.0 + 1.0);
    c.setComponent(C1::trebleLower, 0.5 * 250000.0 + 1.0);
    c.setComponent(C1::volumeUpper, 0.8 * 1000000.0 + 1.0);
    c.setComponent(C1::volumeLower, 0.2 * 1000000.0 + 1.0);
}

// Two calls give channels in the same state, which the reset test needs for its sample-by-sample
// comparison.
std::unique_ptr<Amp2CleanChannel> makeChannel()
{
    auto channel = std::make_unique<Amp2CleanChannel>();
    channel->setSampleRate(rate);
    setControlsToMiddle(channel->getCircuit1());
    return channel;
}

template <typename Circuit>
double worstDeviationFromRest(const Circuit& c, const typename Circuit::NodeVoltages& rest)
{
    // Takes the largest deviation, not a sum or mean, so a single drifting node is enough to break
    // the caller's limit.
    double worst = 0.0;
    for (int n = 0; n < Circuit::nodeCount; ++n)
        worst = std::max(worst, std::abs(c.getNodeVoltage(n) - rest[static_cast<std::size_t>(n)]));
    return worst;
}

TEST(Amp2CleanChannelTest, SilenceHoldsTheOperatingPointConvergingInOneIteration)
{
    // As constructed: 44100 Hz and the table's pot values.
    const auto channel = std::make_unique<Amp2CleanChannel>();
    PassThrough input;
    const auto& c1 = channel->getCircuit1();
    const auto& c2 = channel->getCircuit2();
    double worst1 = 0.0, worst2 = 0.0, loudest = 0.0;
    // At 44100 Hz this is two seconds, time for a small error in the stored voltages to build up
    // into a visible drift.
    for (int i = 0; i < 88200; ++i) {
        loudest = std::max(loudest, std::abs(channel->processCleanSample(0.0, input)));
        ASSERT_EQ(c1.getSolver().getLastIterations(), 1) << "sample " << i;
        ASSERT_EQ(c2.getSolver().getLastIterations(), 1) << "sample " << i;
        worst1 = std::max(worst1, worstDeviationFromRest(c1, Amp2CleanCircuit1::storedOperatingPoint()));
        worst2 = std::max(worst2, worstDeviationFromRest(c2, Amp2CleanCircuit2::storedOperatingPoint()));
    }
    EXPECT_LT(worst1, 1e-9);
    EXPECT_LT(worst2, 1e-9);
    EXPECT_LT(loudest, 1e-12);
    EXPECT_EQ(c1.getSolver().getFailureCount() + c2.getSolver().getFailureCount(), 0u);
}

TEST(Amp2CleanChannelTest, SinesConvergeOnEverySampleInAboutTwoIterations)
{
    // The limits are mean iterations per sample. The lower one matters too: a mean near 1 under a
    // moving signal would mean that the solver accepts its prediction without refining it.
    struct Case
    {
        double peakVolts, minIterations, maxIterations;
    };
    // A guitar-level sine needs about two iterations per circuit; a 20 V sine drives both triodes into grid
    // current and cut-off and must still converge without falling back.
    const Case cases[] = {{1.0, 1.8, 2.2}, {20.0, 1.5, 3.0}};
    for (const auto& c : cases) {
        // A new channel for each case keeps the counts and capacitor memories of the 1 V run out
        // of the 20 V averages.
        auto channel = makeChannel();
        auto& c1 = channel->getCircuit1();
        auto& c2 = channel->getCircuit2();
        // 88200 / 4 gives 22050 samples, a quarter of a second or 110 cycles of the 440 Hz sine.
        const int samples = static_cast<int>(rate / 4);
        double peakOut = 0.0;
        for (int n = 0; n < samples; ++n) {
            const double u = c.peakVolts * std::sin(2.0 * M_PI * 440.0 * n / rate);
            // The circuits are chained by hand here, so peakOut is the second circuit's own
            // output.
            const double v = c1.processSample(u);
            const double w = c2.processSample(v);
            ASSERT_TRUE(std::isfinite(w));
            peakOut = std::max(peakOut, std::abs(w));
        }
        EXPECT_EQ(c1.getSolver().getFailureCount(), 0u) << c.peakVolts << " V";
        EXPECT_EQ(c2.getSolver().getFailureCount(), 0u) << c.peakVolts << " V";
        const double per1 = static_cast<double>(c1.getSolver().getIterationCount()) / samples;
        const double per2 = static_cast<double>(c2.getSolver().getIterationCount()) / samples;
        EXPECT_GE(per1, c.minIterations) << c.peakVolts << " V";
        EXPECT_LE(per1, c.maxIterations) << c.peakVolts << " V";
        EXPECT_GE(per2, c.minIterations) << c.peakVolts << " V";
        EXPECT_LE(per2, c.maxIterations) << c.peakVolts << " V";
        // The signal passes: the third grid swings by volts, not by rounding noise.
        EXPECT_GT(peakOut, 0.1) << c.peakVolts << " V";
    }
}

TEST(Amp2CleanChannelTest, ShaperIsLinearToTheThresholdThenSoftlyLimited)
{
    const Amp2CleanOutputShaper s;
    // These compare exactly. 0.44999999999999996 is the double just below 0.45, so writing 0.45
    // here would fail.
    EXPECT_EQ(s.upperThreshold, 0.44999999999999996);
    EXPECT_EQ(s.lowerThreshold, -0.44999999999999996);
    EXPECT_EQ(s.upperKneeSquare, 0.5625);
    EXPECT_EQ(s.upperDenominatorConstant, -0.5);
    EXPECT_EQ(s.upperInverseLimit, 1.6666666666666667);
    EXPECT_EQ(s.lowerInverseLimit, -1.6666666666666667);

    struct Row
    {
        double in, expected, tolerance;
    };
    // A tolerance of 0 demands that the linear range return its input unchanged. For 1.0 the
    // divisor is 1.6666666666666667 · 1 - 0.5 = 1.1666666666666667, which gives about 0.5679. For
    // huge inputs the result nears 1 / 1.6666666666666667 = 0.6.
    const Row rows[] = {{0.0, 0.0, 0.0},
                        {0.1, 0.1, 0.0},
                        {-0.3, -0.3, 0.0},
                        {0.44999999999999996, 0.44999999999999996, 0.0},
                        {-0.44999999999999996, -0.44999999999999996, 0.0},
                        {1.0, 0.6625 / 1.1666666666666667, 1e-15},
                        {-1.0, -0.6625 / 1.1666666666666667, 1e-15},
                        {1e6, 0.6, 1e-6}};
    for (const auto& row : rows)
        EXPECT_NEAR(s.process(row.in), row.expected, row.tolerance) << row.in;
    EXPECT_NEAR(s.process(1.0), 0.5679, 5e-5);

    // Value and slope meet at both thresholds.
    const double h = 1e-7;
    // A tolerance of 1e-12 on a step of 1e-7 holds the slope to 1 within 1e-5 on either side of
    // the threshold; a jump in value would fail the same check.
    for (const double t : {s.upperThreshold, s.lowerThreshold}) {
        EXPECT_NEAR(s.process(t + h) - s.process(t), h, 1e-12) << t;
        EXPECT_NEAR(s.process(t) - s.process(t - h), h, 1e-12) << t;
    }
    // Odd, monotonic and bounded over a wide sweep.
    double previous = s.process(-100.0);
    // Exact equality with the negated input requires the lower branch to mirror the upper one to
    // the last bit.
    for (double b = -100.0; b <= 100.0; b += 0.001) {
        const double y = s.process(b);
        ASSERT_EQ(y, -s.process(-b)) << b;
        ASSERT_LT(std::abs(y), 0.6) << b;
        ASSERT_GE(y, previous) << b;
        previous = y;
    }
}

template <typename Circuit>
void expectFailureYieldsTheRestVoltageAndRestartsFromRest()
{
    // One circuit is driven and then made to fail; the other stays untouched as the reference for
    // the restart.
    Circuit circuit, fresh;
    circuit.setSampleRate(static_cast<float>(rate));
    fresh.setSampleRate(static_cast<float>(rate));
    // About two and a half cycles, which leave the capacitor memories away from rest. Without this
    // the restart check could pass even if the memories were kept.
    for (int n = 0; n < 500; ++n)
        circuit.processSample(0.5 * std::sin(2.0 * M_PI * 440.0 * n / rate));

    // A failed sample hands on the output node's rest voltage, the value the next stage's coupling filter has settled
    // to, not a step to 0 V.
    const double rest = Circuit::storedOperatingPoint()[static_cast<std::size_t>(Circuit::outputNode)];
    // A rest voltage of 0 could not be told apart from a plain zero output, and the checks below
    // would prove nothing.
    ASSERT_NE(rest, 0.0);
    EXPECT_EQ(circuit.getSolver().getRestVoltage(Circuit::outputNode, 0), rest);
    EXPECT_EQ(circuit.processSample(std::numeric_limits<double>::quiet_NaN()), rest);
    // The four attempts belong to one sample, so the failure count rises by one and not by four.
    EXPECT_EQ(circuit.getSolver().getFailureCount(), 1u);
    EXPECT_EQ(circuit.getSolver().getLastAttempts(), 4);
    // The NaN must not stay in the node voltages, or it would spoil the prediction for the next
    // sample.
    for (int n = 0; n < Circuit::nodeCount; ++n)
        EXPECT_TRUE(std::isfinite(circuit.getNodeVoltage(n))) << n;

    // From rest with empty memories, the next samples are those of a circuit that was never driven.
    for (int n = 0; n < 50; ++n) {
        const double u = 0.3 * std::sin(0.01 * n);
        ASSERT_EQ(circuit.processSample(u), fresh.processSample(u)) << "sample " << n;
    }
}

TEST(Amp2CleanChannelTest, FailedSampleYieldsTheRestVoltageAndTheNextStartsFromRest)
{
    expectFailureYieldsTheRestVoltageAndRestartsFromRest<Amp2CleanCircuit1>();
    expectFailureYieldsTheRestVoltageAndRestartsFromRest<Amp2CleanCircuit2>();
}

TEST(Amp2CleanChannelTest, ResetReturnsTheChannelToItsConstructedState)
{
    auto driven = makeChannel();
    auto fresh = makeChannel();
    PassThrough input;
    for (int n = 0; n < 4000; ++n)
        driven->processCleanSample(2.0 * std::sin(2.0 * M_PI * 220.0 * n / rate), input);
    // Only reset() is called, with no new rate or pot values. The match with the fresh channel
    // therefore also requires that reset() keep 88200 Hz and the middle settings.
    driven->reset();
    // The first prediction after the reset is the operating point itself: silence converges at once and the
    // output is the fresh channel's, sample for sample.
    EXPECT_EQ(driven->processCleanSample(0.0, input), fresh->processCleanSample(0.0, input));
    EXPECT_EQ(driven->getCircuit1().getSolver().getLastIterations(), 1);
    EXPECT_EQ(driven->getCircuit2().getSolver().getLastIterations(), 1);
    // Starts at 1 because the silent sample above was sample 0 for both channels.
    for (int n = 1; n < 200; ++n) {
        const double x = 0.8 * std::sin(2.0 * M_PI * 330.0 * n / rate);
        ASSERT_EQ(driven->processCleanSample(x, input), fresh->processCleanSample(x, input)) << "sample " << n;
    }
}

TEST(Amp2CleanChannelTest, CircuitOneLoadsItsTableAsConductances)
{
    Amp2CleanCircuit1 c;
    struct Row
    {
        int component;
        double held;
    };
    // Resistors read back as reciprocals, for example 150000 ohm as 1/150000, while supplies and
    // capacitors keep their volts and farads.
    const Row rows[] = {{C1::supply1, 255.0},
                        {C1::supply2, 255.0},
                        {C1::plateLoad1, 1.0 / 150000.0},
                        {C1::feedLeak, 1.0 / 220000.0},
                        {C1::slopeResistor, 1.0 / 68000.0},
                        {C1::volumeUpper, 1.0 / 900000.0},
                        {C1::bassPot, 1.0 / 235000.0},
                        {C1::load2, 1.0 / 170000.0},
                        {C1::trebleCapacitor, 2.7e-10},
                        {C1::midShuntCapacitor, 1.5e-8},
                        {C1::cathodeBypass2, 4.7e-5},
                        {C1::gridPlateCapacitance2, 2.4e-12}};
    for (const auto& row : rows)
        EXPECT_EQ(c.getComponent(row.component), row.held) << row.component;
    Amp2CleanCircuit1::Components open = Amp2CleanCircuit1::storedComponents();
    open.brightResistorOhms = 1.5e8;
    open.gridLeak2Ohms = 1e8;
    c.setComponents(open);
    // 1.5e8 ohm is held as an open circuit with conductance 0, but 1e8 ohm still counts as a
    // resistor and gives 1e-8.
    EXPECT_EQ(c.getComponent(C1::brightResistor), 0.0);
    EXPECT_EQ(c.getComponent(C1::gridLeak2), 1e-8);
}

TEST(Amp2CleanChannelTest, ProcessingAllocatesNothing)
{
    auto channel = makeChannel();
    PassThrough input;
    double sum = 0.0;
    {
        // Counting starts after the channel is built, since construction may allocate.
        Vantor::testing::ScopedAllocationCounter counter;
        for (int n = 0; n < 2000; ++n)
            sum += channel->processCleanSample(std::sin(0.03 * n), input);
        // An infinite input has no finite solution, so the solver's failure handling and the reset
        // are held to the same rule as normal samples. The result stays out of sum.
        channel->getCircuit1().processSample(std::numeric_limits<double>::infinity());
        channel->reset();
        EXPECT_EQ(counter.count(), 0u);
    }
    EXPECT_TRUE(std::isfinite(sum));
}

} // namespace
