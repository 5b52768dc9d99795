/*
 * Checks biquad designs by their frequency response, their coefficients and their sample
 * recursion. makeRecord fills in a design and derives its coefficients, and gainAt evaluates the
 * resulting transfer function at one frequency. The parameterised table uses both to compare gains
 * in decibels, while the later tests compare records directly: flat settings, frequency limits,
 * the single precision variant, and mix, output gain and state.
 */
#include "dsp/MatchedBiquadCoefficients.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <numbers>

namespace Vantor {
namespace {

using Type = MatchedBiquadCoefficients::Type;

// Mix and output gain keep their defaults. update() comes last because the coefficients are
// derived from the fields set before it.
MatchedBiquadCoefficients makeRecord(Type type, float sampleRate, float frequency, float q, float gain)
{
    MatchedBiquadCoefficients f;
    f.sampleRate = sampleRate;
    f.frequency = frequency;
    f.q = q;
    f.gain = gain;
    f.type = type;
    f.update();
    return f;
}

// Linear magnitude of the transfer function, with z1 standing for z^-1 on the unit circle. At 0 Hz
// z1 is 1 and the gain is the ratio of the coefficient sums; at half the sample rate z1 is -1 and
// the middle coefficients change sign. a0 is included, so it need not be 1.
double gainAt(const MatchedBiquadCoefficients& f, double hz)
{
    const std::complex<double> z1 = std::polar(1.0, -2.0 * std::numbers::pi * hz / f.sampleRate);
    const auto n = f.b0 + f.b1 * z1 + f.b2 * z1 * z1;
    const auto d = f.a0 + f.a1 * z1 + f.a2 * z1 * z1;
    return std::abs(n / d);
}

// Both gains are linear factors and only the tolerance is in decibels. The name becomes part of
// the test's name, so it must be unique and made of letters and digits.
struct GainCase
{
    const char* name;
    Type type;
    float frequency;
    float q;
    float gain;
    double probeHz;
    double expectedGain;
    double toleranceDb;
};

class MatchedBiquadGainTest : public ::testing::TestWithParam<GainCase>
{};

TEST_P(MatchedBiquadGainTest, HasItsGainAtTheProbeFrequency)
{
    const auto& c = GetParam();
    const auto f = makeRecord(c.type, 48000.0f, c.frequency, c.q, c.gain);
    // Compared in decibels, so a tolerance means the same ratio at any level: an expected gain of
    // sqrt(0.5) is about -3.01 dB. The expected gain must be above zero for the logarithm.
    const double db = 20.0 * std::log10(gainAt(f, c.probeHz));
    EXPECT_NEAR(db, 20.0 * std::log10(c.expectedGain), c.toleranceDb);
}

// The cookbook shelves take the logarithm of the gain in single precision, hence 1e-5 dB there.
INSTANTIATE_TEST_SUITE_P(
    Designs, MatchedBiquadGainTest,
    ::testing::Values(
        GainCase{"lowPassUnityAtDc", Type::lowPass, 1000.0f, 0.70710677f, 1.0f, 0.0, 1.0, 1e-9},
        GainCase{"lowPassHalfPowerAtCorner", Type::lowPass, 1000.0f, 0.70710677f, 1.0f, 1000.0, std::sqrt(0.5), 0.05},
        GainCase{"highPassHalfPowerAtCorner", Type::highPass, 1000.0f, 0.70710677f, 1.0f, 1000.0, std::sqrt(0.5), 0.05},
        GainCase{"highPassUnityHigh", Type::highPass, 100.0f, 0.70710677f, 1.0f, 20000.0, 1.0, 0.01},
        GainCase{"bandPassUnityAtCentre", Type::bandPass, 2000.0f, 2.0f, 1.0f, 2000.0, 1.0, 0.05},
        GainCase{"peakBoostAtCentre", Type::peak, 800.0f, 2.0f, 1.1885022f, 800.0, 1.1885022, 0.01},
        GainCase{"peakCutAtCentre", Type::peak, 3000.0f, 1.0f, 0.5f, 3000.0, 0.5, 0.01},
        GainCase{"adjustedPeakBoost", Type::peakAdjustedQ, 1000.0f, 0.70710677f, 2.0f, 1000.0, 2.0, 0.01},
        GainCase{"adjustedPeakCut", Type::peakAdjustedQ, 4000.0f, 0.70710677f, 0.25f, 4000.0, 0.25, 0.01},
        GainCase{"peakFlatFarAway", Type::peak, 1000.0f, 2.0f, 2.0f, 10.0, 1.0, 0.01},
        GainCase{"firstOrderHighShelfDc", Type::highShelfFirstOrder, 1000.0f, 0.7071f, 2.0f, 0.0, 1.0, 1e-9},
        GainCase{"firstOrderHighShelfTop", Type::highShelfFirstOrder, 1000.0f, 0.7071f, 2.0f, 23000.0, 2.0, 0.3},
        GainCase{"firstOrderLowShelfDc", Type::lowShelfFirstOrder, 1000.0f, 0.7071f, 2.0f, 0.0, 2.0, 1e-9},
        GainCase{"firstOrderLowShelfTop", Type::lowShelfFirstOrder, 1000.0f, 0.7071f, 2.0f, 23000.0, 1.0, 0.3},
        GainCase{"highShelfDc", Type::highShelf, 3000.0f, 0.70710677f, 4.0f, 0.0, 1.0, 1e-9},
        GainCase{"highShelfNyquist", Type::highShelf, 3000.0f, 0.70710677f, 4.0f, 24000.0, 4.0, 1e-5},
        GainCase{"lowShelfDc", Type::lowShelf, 300.0f, 0.70710677f, 0.5f, 0.0, 0.5, 1e-5},
        GainCase{"lowShelfNyquist", Type::lowShelf, 300.0f, 0.70710677f, 0.5f, 24000.0, 1.0, 1e-9}),
    [](const auto& info) { return std::string(info.param.name); });

// With a gain of 1 the numerator must equal the denominator coefficient by coefficient, which
// makes the response 1 at all frequencies, not just at a probed one.
TEST(MatchedBiquadCoefficientsTest, UnityGainIsFlatForPeakAndShelfTypes)
{
    for (const Type type : {Type::peak, Type::peakAdjustedQ, Type::highShelfFirstOrder, Type::lowShelfFirstOrder,
                            Type::highShelf, Type::lowShelf}) {
        for (const bool single : {false, true}) {
            auto f = makeRecord(type, 44100.0f, 1234.0f, 1.3f, 1.0f);
            // Recalculates after makeRecord has already run the double precision update, hence the
            // wider tolerance for this pass.
            if (single)
                f.updateSinglePrecisionShelves();
            const double tolerance = single ? 1e-6 : 1e-12;
            EXPECT_NEAR(f.b0, f.a0, tolerance) << static_cast<int>(type);
            EXPECT_NEAR(f.b1, f.a1, tolerance) << static_cast<int>(type);
            EXPECT_NEAR(f.b2, f.a2, tolerance) << static_cast<int>(type);
        }
    }
}

TEST(MatchedBiquadCoefficientsTest, FrequencyLimitsDependOnTheType)
{
    for (const Type type : {Type::lowPass, Type::highPass, Type::bandPass, Type::peak, Type::lowShelfFirstOrder}) {
        // 40000 Hz lies above 0.7 times the sample rate, 33600 Hz, so both records must come out
        // the same.
        const auto above = makeRecord(type, 48000.0f, 40000.0f, 0.70710677f, 2.0f);
        const auto limit = makeRecord(type, 48000.0f, 48000.0f * 0.7f, 0.70710677f, 2.0f);
        EXPECT_EQ(above.a1, limit.a1) << static_cast<int>(type);
        EXPECT_EQ(above.b0, limit.b0) << static_cast<int>(type);
    }
    // The high shelf stops at 22000 Hz even though 0.7 times this sample rate would be 67200 Hz.
    // The record at 21000 Hz must differ, which shows that the limit does not set in lower.
    const auto above = makeRecord(Type::highShelf, 96000.0f, 30000.0f, 0.70710677f, 2.0f);
    const auto limit = makeRecord(Type::highShelf, 96000.0f, 22000.0f, 0.70710677f, 2.0f);
    const auto below = makeRecord(Type::highShelf, 96000.0f, 21000.0f, 0.70710677f, 2.0f);
    EXPECT_EQ(above.b0, limit.b0);
    EXPECT_NE(below.b0, limit.b0);
}

TEST(MatchedBiquadCoefficientsTest, SinglePrecisionVariantDiffersOnlyForCookbookShelves)
{
    // Relies on the enumerators running from 0 to 8 with the two cookbook shelves last; a type
    // inserted before them would shift the split at 6.
    for (int t = 0; t <= 8; ++t) {
        auto f = makeRecord(static_cast<Type>(t), 48000.0f, 2500.0f, 0.9f, 1.7f);
        auto g = f;
        g.updateSinglePrecisionShelves();
        if (t <= 6) {
            EXPECT_EQ(f.a1, g.a1) << t;
            EXPECT_EQ(f.a2, g.a2) << t;
            EXPECT_EQ(f.b0, g.b0) << t;
            EXPECT_EQ(f.b1, g.b1) << t;
            EXPECT_EQ(f.b2, g.b2) << t;
        } else {
            EXPECT_NEAR(f.b0, g.b0, 1e-5) << t;
            EXPECT_NEAR(f.a1, g.a1, 1e-5) << t;
            // A double survives the trip through float unchanged only if float can represent it,
            // which a result computed in double would rarely do.
            EXPECT_EQ(static_cast<double>(static_cast<float>(g.b0)), g.b0) << "computed in single precision";
        }
    }
}

TEST(MatchedBiquadCoefficientsTest, MixOutputGainAndStateBehaveAsDocumented)
{
    auto wet = makeRecord(Type::lowPass, 48000.0f, 500.0f, 0.70710677f, 1.0f);
    auto dry = wet;
    // The mix acts in processSample, so no update() is needed here. The output gain below is
    // worked into the numerator coefficients and does need one.
    dry.mix = 0.0f;
    auto silent = wet;
    silent.outputGain = 0.0f;
    silent.update();
    EXPECT_EQ(silent.b0, 0.0);

    const double input[] = {1.0, -0.5, 0.25, 0.75, -1.0};
    double x1 = 0, x2 = 0, y1 = 0, y2 = 0;
    for (const double x : input) {
        // The recursion written out by hand. The grouping matters, since floating-point sums
        // depend on their order and the comparison is exact.
        const double y = wet.b2 * x2 + (wet.b0 * x + wet.b1 * x1) - wet.a1 * y1 - wet.a2 * y2;
        EXPECT_EQ(wet.processSample(x), y);
        EXPECT_EQ(dry.processSample(x), x);
        EXPECT_EQ(silent.processSample(x), 0.0);
        // The older value moves first; the other way round x2 would receive the new input.
        x2 = x1;
        x1 = x;
        y2 = y1;
        y1 = y;
    }
    // With the mix at 0 the output is the plain input, yet y1 holds the filtered value, so the
    // history matches that of the wet filter.
    EXPECT_EQ(dry.y1, wet.y1) << "the state runs on without the mix";

    wet.frequency = 800.0f;
    wet.update();
    // dry took the same input and was not redesigned, so it still holds the value wet had before
    // update().
    EXPECT_EQ(wet.y1, dry.y1) << "a redesign keeps the state";
    wet.reset();
    EXPECT_EQ(wet.x1, 0.0);
    EXPECT_EQ(wet.x2, 0.0);
    EXPECT_EQ(wet.y1, 0.0);
    EXPECT_EQ(wet.y2, 0.0);
}

} // namespace
} // namespace Vantor
