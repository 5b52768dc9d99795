/*
 * Checks a one-pole high-pass through its coefficient, its step response and its two-value state.
 * The state is the last input and last output, and a second, saved pair can be copied back over
 * it. Cutoff and rate can be set together or one at a time, and retuning must leave the state
 * alone.
 */
#include "dsp/OnePoleHighPassFilter.h"

#include <gtest/gtest.h>

#include <cmath>

namespace Vantor {
namespace {

TEST(OnePoleHighPassFilterTest, CoefficientFollowsCutoffAndRate)
{
    struct Case
    {
        double cutoffHz;
        double sampleRateHz;
        double expected;
        double tolerance;
    };
    // The expected values equal 1 / (1 + 2 pi fc / fs): 1000 Hz at 44100 Hz gives 1 / 1.142476 =
    // 0.875292.
    const Case cases[] = {
        {20.0, 44100.0, 0.997159, 5e-7},
        {20.0, 48000.0, 0.997389, 1e-6},
        {1000.0, 44100.0, 0.875292, 1e-6},
    };
    for (const auto& c : cases) {
        OnePoleHighPassFilter filter;
        filter.init(c.cutoffHz, c.sampleRateHz);
        EXPECT_NEAR(filter.coefficient, c.expected, c.tolerance) << c.cutoffHz << " Hz at " << c.sampleRateHz;
    }
}

TEST(OnePoleHighPassFilterTest, StepResponseDecaysByTheCoefficient)
{
    OnePoleHighPassFilter filter;
    filter.init(20.0, 44100.0);
    const double k = filter.coefficient;
    // From a zero state each output is k * (previous output + input - previous input), so a unit
    // step gives k first, then k * k, and never 1.
    double expected = k;
    for (int i = 0; i < 100; ++i) {
        EXPECT_NEAR(filter.process(1.0), expected, 1e-15) << i;
        expected *= k;
    }
}

TEST(OnePoleHighPassFilterTest, RestoreReturnsToTheSavedStateAndRetuningKeepsState)
{
    OnePoleHighPassFilter filter;
    filter.init(20.0, 44100.0);
    filter.setState(0.5, -0.25, true);
    for (int i = 0; i < 10; ++i)
        filter.process(0.1 * i);
    // The last sample fed in was 0.1 * 9, so the live state has moved away from the saved 0.5.
    EXPECT_NE(filter.previousInput, 0.5);
    filter.restoreState();
    EXPECT_EQ(filter.previousInput, 0.5);
    EXPECT_EQ(filter.previousOutput, -0.25);

    filter.setState(0.1, 0.2, false);
    filter.restoreState();
    EXPECT_EQ(filter.previousInput, 0.5) << "a state set without saving must not reach the saved pair";

    filter.setSampleRate(96000.0);
    filter.setCutoff(40.0);
    EXPECT_EQ(filter.previousInput, 0.5);
    EXPECT_EQ(filter.previousOutput, -0.25);
    OnePoleHighPassFilter reference;
    reference.init(40.0, 96000.0);
    // Exact equality holds only if both setters reach the same arithmetic as init, with the rate
    // set first kept when the cutoff changes.
    EXPECT_EQ(filter.coefficient, reference.coefficient);

    filter.process(1.0);
    filter.saveState();
    filter.process(2.0);
    filter.restoreState();
    EXPECT_EQ(filter.previousInput, 1.0);
}

} // namespace
} // namespace Vantor
