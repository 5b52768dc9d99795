/*
 * Checks biquad coefficients against analog responses and checks how a filter reacts to changed
 * settings. The parameterised test builds a filter from one KindRow, reads its coefficients back,
 * evaluates them on the unit circle with digital() and compares the result with prototype() at the
 * matching analog frequency. The two plain tests alter a live filter instead: one through its
 * public settings followed by updateCoefficients(), the other through setSampleRate().
 */
#include "models/pedals_effects/RBJFilter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <numbers>
#include <string>

namespace {

using Shelf = Vantor::RBJFilter<double, Vantor::TDFII>;
using Complex = std::complex<double>;

constexpr float rate = 48000.0f;

struct KindRow
{
    const char* name;
    int32_t kind;
    double frequencyHz;
    double gainDb;
    double q;
    double outputGainDb;
};

// The analog prototype of each kind at normalised s (the design frequency at s = j).
Complex prototype(const KindRow& row, Complex s)
{
    // A is the square root of the linear gain, because the shelves and peaks reach A squared at
    // full effect. For 18 dB, A is 10^0.45 or about 2.818, and the low shelf at s = 0 gives A * A,
    // about 7.94, which is 18 dB.
    const double A = std::pow(10.0, row.gainDb / 40.0);
    const double Q = row.q;
    const Complex d = s * s + s / Q + 1.0;
    switch (row.kind) {
    case Shelf::LowPass:
        return 1.0 / d;
    case Shelf::HighPass:
        return s * s / d;
    case Shelf::BandPass:
        return (s / Q) / d;
    case Shelf::Notch:
        return (s * s + 1.0) / d;
    case Shelf::LowShelf:
        return A * (s * s + std::sqrt(A) / Q * s + A) / (A * s * s + std::sqrt(A) / Q * s + 1.0);
    case Shelf::HighShelf:
        return A * (A * s * s + std::sqrt(A) / Q * s + 1.0) / (s * s + std::sqrt(A) / Q * s + A);
    case Shelf::Peaking:
        return (s * s + s * (A / Q) + 1.0) / (s * s + s / (A * Q) + 1.0);
    case Shelf::PeakingAdjusted: {
        // Taking the smaller of A and 1/A lowers q alike for a boost and a cut of the same size.
        // At -7.5 dB, A is about 0.649, so Q = 0.9 becomes about 0.584.
        const double q = Q * std::min(A, 1.0 / A);
        return (s * s + s * (A / q) + 1.0) / (s * s + s / (A * q) + 1.0);
    }
    case Shelf::AllPass:
        return (s * s - s / Q + 1.0) / d;
    default:
        return 0.0;
    }
}

Complex digital(const Shelf::Coefficients& c, double hz)
{
    // z1 is one sample of delay (z^-1) on the unit circle. The denominator below starts at 1.0, so
    // the coefficients must already be divided by a0.
    const Complex z1 = std::polar(1.0, -2.0 * std::numbers::pi * hz / rate);
    return (c.b0 + c.b1 * z1 + c.b2 * z1 * z1) / (1.0 + c.a1 * z1 + c.a2 * z1 * z1);
}

class RBJFilterKindTest : public ::testing::TestWithParam<KindRow>
{};

// The cookbook biquads are bilinear transforms with the design frequency prewarped: at digital frequency f the
// response equals the prototype's at s = j tan(pi f / fs) / tan(pi f0 / fs).
TEST_P(RBJFilterKindTest, MatchesThePrewarpedAnalogPrototype)
{
    const KindRow& row = GetParam();
    Shelf::Settings settings;
    settings.kind = row.kind;
    settings.frequencyHz = row.frequencyHz;
    settings.gainDb = row.gainDb;
    settings.q = row.q;
    settings.outputGainDb = row.outputGainDb;
    Shelf filter(rate, settings);
    const Shelf::Coefficients c = filter.getCoefficients();
    const double warp = std::tan(std::numbers::pi * row.frequencyHz / rate);
    // Probes below, at and above the design frequency; at the middle one s is exactly j. The cap
    // keeps the top probe under the 24 kHz Nyquist limit, where the tangent diverges.
    for (double hz : {0.3 * row.frequencyHz, row.frequencyHz, std::min(2.7 * row.frequencyHz, 20000.0)}) {
        const Complex s(0.0, std::tan(std::numbers::pi * hz / rate) / warp);
        const Complex expected = std::pow(10.0, row.outputGainDb / 20.0) * prototype(row, s);
        // The complex difference covers phase as well as magnitude, which matters for the
        // all-pass, whose magnitude is 1 throughout. The floor of 1.0 keeps the tolerance usable
        // where the expected value is 0, as at the notch centre.
        EXPECT_LT(std::abs(digital(c, hz) - expected), 1e-9 * std::max(1.0, std::abs(expected))) << hz << " Hz";
    }
}

INSTANTIATE_TEST_SUITE_P(Kinds, RBJFilterKindTest,
                         ::testing::Values(KindRow{"LowPass", Shelf::LowPass, 1000.0, 0.0, 0.707, 0.0},
                                           KindRow{"HighPass", Shelf::HighPass, 250.0, 0.0, 2.0, 0.0},
                                           KindRow{"BandPass", Shelf::BandPass, 3000.0, 0.0, 1.5, -3.0},
                                           KindRow{"Notch", Shelf::Notch, 60.0, 0.0, 4.0, 0.0},
                                           KindRow{"LowShelf", Shelf::LowShelf, 520.0, 18.0, 0.5, 0.0},
                                           KindRow{"HighShelf", Shelf::HighShelf, 4000.0, -12.0, 0.5, 6.0},
                                           KindRow{"Peaking", Shelf::Peaking, 1500.0, 9.0, 1.2, 0.0},
                                           KindRow{"PeakingAdjusted", Shelf::PeakingAdjusted, 800.0, -7.5, 0.9, 0.0},
                                           KindRow{"AllPass", Shelf::AllPass, 5000.0, 0.0, 0.8, 0.0}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(RBJFilterTest, DisabledIsTheIdentityAndAnUnknownKindKeepsTheCoefficients)
{
    Shelf::Settings settings;
    settings.kind = Shelf::LowShelf;
    settings.gainDb = 12.0;
    Shelf filter(rate, settings);
    const Shelf::Coefficients designed = filter.getCoefficients();

    // Writing to settings does not redesign by itself here; the updateCoefficients() call after it
    // does. The earlier coefficients were copied by value, so they survive as the reference.
    filter.settings.kind = 9;
    filter.updateCoefficients();
    const Shelf::Coefficients kept = filter.getCoefficients();
    EXPECT_EQ(kept.b0, designed.b0);
    EXPECT_EQ(kept.b1, designed.b1);
    EXPECT_EQ(kept.a2, designed.a2);

    // A valid kind is restored first, so the identity checked below can come from the enabled flag
    // alone.
    filter.settings.kind = Shelf::LowShelf;
    filter.settings.enabled = false;
    filter.updateCoefficients();
    const Shelf::Coefficients identity = filter.getCoefficients();
    EXPECT_EQ(identity.b0, 1.0);
    EXPECT_EQ(identity.b1, 0.0);
    EXPECT_EQ(identity.b2, 0.0);
    EXPECT_EQ(identity.a1, 0.0);
    EXPECT_EQ(identity.a2, 0.0);
}

TEST(RBJFilterTest, RateChangeRedesignsAndClearsTheState)
{
    Shelf::Settings settings;
    settings.kind = Shelf::LowPass;
    Shelf filter(rate, settings);
    double x[4] = {1.0, 0.0, 0.0, 0.0};
    // An impulse run in place leaves the filter with non-zero state, which the rate change then
    // has to clear.
    filter.processBlock(x, x, 4);
    filter.setSampleRate(96000.0f);
    Shelf fresh(96000.0f, settings);
    double a[8] = {1.0}, b[8] = {1.0};
    filter.processBlock(a, a, 8);
    fresh.processBlock(b, b, 8);
    // Exact equality is fair because both filters should hold the same design and start from zero
    // state; any leftover state would show in these first samples.
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(a[i], b[i]) << i;
}

} // namespace
