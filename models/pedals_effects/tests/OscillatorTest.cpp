/*
 * Checks the oscillator and the modulation LFO built beside it: the sine helper, the waveforms,
 * the noise generator and the handling of phase. The tests pick frequency and rate so that the
 * phase step is a simple fraction of a cycle, then compare successive nextValue calls with values
 * worked out by hand or by a reference. A call returns the value at the current phase and then
 * advances, so the first call shows the start of the cycle and a new frequency shows in the value
 * after next.
 */
#include "models/pedals_effects/Oscillator.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

namespace {

using Osc = Vantor::Oscillator<double>;
using Vantor::LFO;

// The modulators' sine against the library's sine of the phase in radians, which it replaces: as near as the
// rounding of that product to radians allows (half an ulp of 2π p) over the phases of a cycle and a few cycles
// either side, exact at the quarter cycles.
TEST(OscillatorTest, SineOfCyclesFollowsTheLibrarySine)
{
    double worstInCycle = 0.0;
    double worstOutside = 0.0;
    for (int32_t k = -300000; k <= 300000; ++k) {
        // The phases run from about -3 to 3 cycles. The small term that depends on k % 7 moves
        // most of them off the even grid of 1e-5.
        const double p = static_cast<double>(k) / 100000.0 + 1.0e-7 * static_cast<double>(k % 7);
        const double error = std::fabs(Vantor::sineOfCycles(p) - std::sin(p * 6.283185307179586));
        // Errors are kept apart because the radian product, and with it the rounding in the
        // library's argument, grows with the phase; outside the first cycle the limit is wider.
        double& worst = p >= 0.0 && p < 1.0 ? worstInCycle : worstOutside;
        worst = std::max(worst, error);
    }
    EXPECT_LE(worstInCycle, 8e-16);
    EXPECT_LE(worstOutside, 3e-15);
    EXPECT_EQ(Vantor::sineOfCycles(0.0), 0.0);
    EXPECT_EQ(Vantor::sineOfCycles(0.25), 1.0);
    EXPECT_EQ(Vantor::sineOfCycles(0.75), -1.0);
    // Two million cycles make the radian product inexact by far more than 1e-15, but at a quarter
    // cycle the sine is flat, so that error hardly reaches the result.
    EXPECT_NEAR(Vantor::sineOfCycles(2.0e6 + 0.25), std::sin((2.0e6 + 0.25) * 6.283185307179586), 1e-15);
    EXPECT_TRUE(std::isnan(Vantor::sineOfCycles(std::nan(""))));
}

TEST(OscillatorTest, ModulationSineStartsAtZeroAndRisesToOneAtHalfACycle)
{
    // fs / (4 f) = 25 and fs / (2 f) = 50 calls.
    LFO<double> lfo(Osc::Sine, 441.0, 44100.0f, 0.5);
    // Amplitude 0.5 around an offset of 0.5 gives the range 0 to 1.
    lfo.setOffset(0.5);
    std::vector<double> values;
    for (int i = 0; i <= 50; ++i)
        values.push_back(lfo.nextValue());
    EXPECT_NEAR(values[0], 0.0, 1e-12);
    // A quarter cycle in, the modulation sine is at its midpoint and rising, where a plain sine
    // would be at its peak: it follows 0.5 - 0.5 cos(2 pi i / 100).
    EXPECT_NEAR(values[25], 0.5, 1e-12);
    EXPECT_GT(values[25], values[24]);
    EXPECT_NEAR(values[50], 1.0, 1e-12);
    for (int i = 1; i <= 50; ++i)
        EXPECT_GT(values[i], values[i - 1]) << i;
}

TEST(OscillatorTest, PlainSineStartsAtZeroAndRises)
{
    Osc oscillator(Osc::Sine, 441.0, 44100.0f, 1.0);
    oscillator.setOffset(0.0);
    const double first = oscillator.nextValue();
    const double second = oscillator.nextValue();
    EXPECT_EQ(first, 0.0);
    // 441 / 44100 is a hundredth of a cycle per call, so the second call is the sine of 2 pi /
    // 100, about 0.0628.
    EXPECT_NEAR(second, std::sin(2.0 * M_PI / 100.0), 1e-12);
}

struct ShapeRow
{
    const char* name;
    int32_t waveform;
    std::vector<double> expected; // nine calls over one cycle of eight samples and the start of the next
};

class OscillatorShapeTest : public ::testing::TestWithParam<ShapeRow>
{};

TEST_P(OscillatorShapeTest, FollowsItsShapeOverOneCycle)
{
    const ShapeRow& row = GetParam();
    // One cycle in eight calls is a step of 0.125, which binary holds exactly, so the phase
    // returns to zero on the ninth call without drift.
    Osc oscillator(row.waveform, 1.0, 8.0f, 1.0);
    oscillator.setOffset(0.0);
    for (size_t i = 0; i < row.expected.size(); ++i)
        EXPECT_DOUBLE_EQ(oscillator.nextValue(), row.expected[i]) << "call " << i;
}

// Jumps belong to the new section: the square is already -1 at half a cycle, call 4, and the saws
// restart on call 8. The row names become test names, so they must be unique and free of spaces.
INSTANTIATE_TEST_SUITE_P(
    Waveforms, OscillatorShapeTest,
    ::testing::Values(
        ShapeRow{"SquareIsMinusOneFromHalfACycle", Osc::Square, {1, 1, 1, 1, -1, -1, -1, -1, 1}},
        ShapeRow{"TriangleRunsMinusOnePlusOneMinusOne", Osc::Triangle, {-1, -0.5, 0, 0.5, 1, 0.5, 0, -0.5, -1}},
        ShapeRow{"SawUp", Osc::SawUp, {-1, -0.75, -0.5, -0.25, 0, 0.25, 0.5, 0.75, -1}},
        ShapeRow{"SawDown", Osc::SawDown, {1, 0.75, 0.5, 0.25, 0, -0.25, -0.5, -0.75, 1}},
        ShapeRow{"UnknownShapeGivesTheOffsetAlone", 9, {0, 0, 0, 0, 0, 0, 0, 0, 0}}),
    [](const auto& info) { return std::string(info.param.name); });

// The generator computed without the float bit pattern: state x 663608941 modulo 2^32, and the top 23 bits as a
// fraction of [-1, 1) in steps of 2^-22.
std::vector<double> referenceNoise(int count)
{
    std::vector<double> values;
    uint64_t state = 1;
    for (int i = 0; i < count; ++i) {
        // The state stays below 2^32 and the factor below 2^30, so the product fits in 64 bits
        // before the modulo.
        state = (state * 663608941ull) % 4294967296ull;
        // Dropping 9 of 32 bits leaves 0 to 8388607; dividing by 2^22 and subtracting one maps
        // that to -1 up to just under 1. The first value is 1296111 / 4194304 - 1, about -0.691.
        values.push_back(static_cast<double>(state >> 9) / 4194304.0 - 1.0);
    }
    return values;
}

TEST(OscillatorTest, NoiseFromSeedOneMatchesTheGeneratorAndRepeatsAfterReset)
{
    const std::vector<double> expected = referenceNoise(2000);
    Osc oscillator(Osc::Sine, 3.0, 44100.0f, 1.0);
    oscillator.setOffset(0.0);
    // The oscillator runs as a sine before the switch, so the match below has to come from the
    // reset and not from a fresh object.
    oscillator.nextValue();
    oscillator.setWaveform(Osc::Noise);
    oscillator.reset();
    for (int run = 0; run < 2; ++run) {
        for (size_t i = 0; i < expected.size(); ++i)
            ASSERT_EQ(oscillator.nextValue(), expected[i]) << "run " << run << " value " << i;
        // Puts the generator back to its seed, so the second run must repeat the first value for
        // value.
        oscillator.reset();
    }
    EXPECT_EQ(expected[0], static_cast<double>(663608941u >> 9) / 4194304.0 - 1.0);
}

struct ChangeRow
{
    const char* name;
    bool changeRate; // otherwise the frequency
    // Cycles per sample after the change: 100 / 4000 = 0.025 for the new rate, 250 / 1000 = 0.25
    // for the new frequency.
    double newIncrement;
};

class OscillatorChangeTest : public ::testing::TestWithParam<ChangeRow>
{};

TEST_P(OscillatorChangeTest, KeepsThePhaseAndTakesTheNewSlope)
{
    const ChangeRow& row = GetParam();
    Osc oscillator(Osc::SawUp, 100.0, 1000.0f, 1.0); // 0.1 cycle per sample
    oscillator.setOffset(0.0);
    for (int i = 0; i < 3; ++i)
        oscillator.nextValue();
    // Three steps of 0.1 leave the phase at 0.3, the point the next call will read.
    const double phase = oscillator.getPhase();
    EXPECT_NEAR(phase, 0.3, 1e-12);
    if (row.changeRate)
        oscillator.setSampleRate(4000.0f);
    else
        oscillator.setFrequency(250.0);
    EXPECT_EQ(oscillator.getPhase(), phase);
    // The first value after the change still belongs to the old phase, 2 x 0.3 - 1 = -0.4. The new
    // step shows one call later: -0.35 for the rate row, 0.1 for the frequency row.
    EXPECT_NEAR(oscillator.nextValue(), 2.0 * phase - 1.0, 1e-12);
    EXPECT_NEAR(oscillator.nextValue(), 2.0 * (phase + row.newIncrement) - 1.0, 1e-12);
}

INSTANTIATE_TEST_SUITE_P(Changes, OscillatorChangeTest,
                         ::testing::Values(ChangeRow{"SampleRate", true, 0.025}, ChangeRow{"Frequency", false, 0.25}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(OscillatorTest, FrequenciesBeyondTheRateKeepThePhaseInOneCycle)
{
    // Steps of more than a cycle, in both directions, need more than one turn taken off or added.
    // Steps of exactly one cycle test the edge, where the phase must be below 1.
    for (double frequency : {2.7 * 48000.0, 48000.0, -2.7 * 48000.0, -48000.0}) {
        Osc oscillator(Osc::SawUp, frequency, 48000.0f, 1.0);
        for (int i = 0; i < 200; ++i) {
            oscillator.nextValue();
            ASSERT_GE(oscillator.getPhase(), 0.0) << frequency << " call " << i;
            ASSERT_LT(oscillator.getPhase(), 1.0) << frequency << " call " << i;
        }
    }
    Osc fast(Osc::SawUp, 2.7 * 48000.0, 48000.0f, 1.0);
    fast.nextValue();
    // One step of 2.7 cycles from zero leaves the fraction 0.7.
    EXPECT_NEAR(fast.getPhase(), 0.7, 1e-9);
}

} // namespace
