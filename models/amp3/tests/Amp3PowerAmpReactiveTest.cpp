/*
 * Checks the ninth-order filters that stand before and after the push-pull stage and depend on
 * four controls and the speaker load. makeFilter brings a filter to a given state through the set,
 * publish and recompute steps; the tests then compare its analog coefficients with the circuit
 * formula, DC limits and reference levels. Others check the values derived from the controls and
 * what happens when a recomputation is refused or not requested. Changes are staged, so a test
 * that reads coefficients too early sees the former ones.
 */
#include "models/amp3/Amp3PowerAmpReactive.h"

#include "testing/AllocationCounter.h"
#include "testing/AnalogFilterResponse.h"

#include <gtest/gtest.h>

#include <limits>
#include <memory>
#include <tuple>
#include <utility>
#include <vector>

namespace {

using Vantor::Amp3PowerAmpReactive;
using Variant = Amp3PowerAmpReactive::Variant;
using Load = Amp3PowerAmpReactive::SpeakerLoad;
using Controls = std::array<float, 4>;
using Complex = std::complex<double>;

constexpr Load defaultLoad = Amp3PowerAmpReactive::defaultSpeakerLoad;
// With these tiny entries the load is within a few milliohms of its 4 ohm series resistance across
// the audio band, so the response hardly varies with frequency.
constexpr Load transparentLoad{0, 4.0, 0.001, 0.001, 0.001, 14382.0, 0.0105, 1e-12, 1e-12, 1e-12, 1e-12};

// Applies the load first and then the controls one by one, recomputing after each. Every
// combination on the way must therefore be valid too, not just the final one.
std::unique_ptr<Amp3PowerAmpReactive> makeFilter(Variant variant, const Controls& controls,
                                                 const Load& load = defaultLoad)
{
    auto f = std::make_unique<Amp3PowerAmpReactive>(0.0, variant, 44100.0f);
    EXPECT_TRUE(f->setSpeakerLoad(load));
    f->publishPendingCoefficients();
    for (int i = 0; i < 4; ++i) {
        // The false flag leaves the recomputation to the explicit call below, whose result can
        // then be checked.
        f->setParameter(i, controls[static_cast<std::size_t>(i)], false);
        f->publishPendingCoefficients();
        EXPECT_TRUE(f->recomputeCoefficients());
    }
    return f;
}

double magnitudeDb(const Amp3PowerAmpReactive& f, double hz)
{
    return Vantor::testing::analogMagnitudeDb(f.analogDenominator.data(), f.analogNumerator.data(), 9, hz);
}

TEST(Amp3PowerAmpReactiveTest, ExpandedCoefficientsReproduceTheLoadFormula)
{
    const Controls settings[] = {
        {0.5f, 0.5f, 0.5f, 0.5f}, {0.0f, 0.2f, 1.0f, 0.1f}, {0.0f, 0.9f, 0.0f, 0.7f}, {1.0f, 0.0f, 1.0f, 0.01f}};
    // Entries 0, 5 and 6 take no part in the formula below, so the second load can leave them at
    // 0.
    const Load loads[] = {defaultLoad, {0, 6.0, 20.0, 30.0, 2.0, 0, 0, 1e-3, 2e-3, 1e-2, 5e-4}};
    for (Variant variant : {Variant::beforePushPull, Variant::afterPushPull})
        for (const auto& controls : settings)
            for (const Load& load : loads) {
                const auto f = makeFilter(variant, controls, load);
                const auto q = Amp3PowerAmpReactive::quantitiesFor(controls, load[2], load[3]);
                double a[6], b[6], c[6], d[6];
                // Fills four fifth-degree polynomials in s. The load impedance has degree 4 over
                // degree 4, and clearing its fraction gives the ninth degree that the filter
                // stores.
                Amp3PowerAmpReactive::circuitPolynomials(variant, q.g, q.e, a, b, c, d);
                for (double hz : {2.0, 80.0, 600.0, 7000.0, 50000.0}) {
                    const Complex s(0.0, 2.0 * M_PI * hz);
                    auto parallel = [](Complex x, Complex y) { return x * y / (x + y); };
                    // The load is a series resistance, a resistor across an inductor, a parallel
                    // resonance of resistor, inductor and capacitor, and a second resistor across
                    // an inductor. Two of the resistors are the control-dependent x and y rather
                    // than the raw load entries.
                    const Complex z = load[1] + parallel(q.x, s * load[8]) +
                                      parallel(parallel(q.y, s * load[9]), 1.0 / (s * load[7])) +
                                      parallel(load[4], s * load[10]);
                    using Vantor::testing::evaluatePolynomial;
                    // The same load impedance enters numerator and denominator, so the expanded
                    // coefficients must match this ratio at each frequency, in phase as well as
                    // magnitude.
                    const Complex expected = (evaluatePolynomial(c, 5, s) * z + evaluatePolynomial(d, 5, s)) /
                                             (evaluatePolynomial(a, 5, s) * z + evaluatePolynomial(b, 5, s));
                    const Complex actual =
                        Vantor::testing::analogResponse(f->analogDenominator.data(), f->analogNumerator.data(), 9, hz);
                    EXPECT_LT(std::abs(actual - expected), 1e-9 * std::abs(expected))
                        << static_cast<int>(variant) << " at " << hz << " Hz";
                }
            }
}

TEST(Amp3PowerAmpReactiveTest, DcGainDependsOnlyOnTheSeriesResistance)
{
    const Controls settings[] = {{0.5f, 0.5f, 0.5f, 0.5f}, {0.0f, 0.0f, 1.0f, 0.1f}, {0.0f, 1.0f, 0.0f, 1.0f}};
    const Load loads[] = {defaultLoad, transparentLoad, {0, 6.0, 20.0, 30.0, 2.0, 0, 0, 1e-3, 2e-3, 1e-2, 5e-4}};
    for (const auto& controls : settings)
        for (const Load& load : loads) {
            const auto before = makeFilter(Variant::beforePushPull, controls, load);
            // At DC the inductors short their sections and the load shrinks to its series
            // resistance. The filter before the tubes then gives the same gain for all three
            // loads.
            EXPECT_NEAR(before->analogNumerator[0] / before->analogDenominator[0], 1.9115231217572, 1e-12);
            const auto after = makeFilter(Variant::afterPushPull, controls, load);
            // For 4 ohms this is 1.504 * 4 / 11.52 = 0.5222, and for 6 ohms about 0.6675.
            EXPECT_NEAR(after->analogNumerator[0] / after->analogDenominator[0], 1.504 * load[1] / (load[1] + 7.52),
                        1e-12);
        }
}

struct ResponseRow
{
    const char* name;
    Variant variant;
    Controls controls;
    // Points at one of the constants above, which have static storage and so outlive the table.
    const Load* load;
    double hz;
    double db;
    double tolerance;
};

TEST(Amp3PowerAmpReactiveTest, MatchesReferenceResponses)
{
    const Controls middle{0.5f, 0.5f, 0.5f, 0.5f};
    const Controls modeTwo{0.0f, 0.5f, 1.0f, 0.1f};
    const Variant v0 = Variant::beforePushPull, v2 = Variant::afterPushPull;
    const ResponseRow rows[] = {
        {"before, default", v0, middle, &defaultLoad, 10.0, 26.55, 0.015},
        {"before, default", v0, middle, &defaultLoad, 145.0, 16.00, 0.015},
        {"before, default", v0, middle, &defaultLoad, 1000.0, 17.52, 0.015},
        {"before, default", v0, middle, &defaultLoad, 20000.0, 13.78, 0.015},
        {"after, default", v2, middle, &defaultLoad, 10.0, -14.75, 0.015},
        {"after, default", v2, middle, &defaultLoad, 145.0, -0.86, 0.015},
        {"after, default", v2, middle, &defaultLoad, 1000.0, -3.18, 0.015},
        {"after, default", v2, middle, &defaultLoad, 20000.0, 1.85, 0.015},
        {"before, mode two", v0, modeTwo, &defaultLoad, 10.0, 26.5, 0.055},
        {"before, mode two", v0, modeTwo, &defaultLoad, 20000.0, 27.6, 0.055},
        {"after, transparent", v2, middle, &transparentLoad, 20.0, -5.64, 0.015},
        {"after, transparent", v2, middle, &transparentLoad, 1000.0, -5.64, 0.015},
        {"after, transparent", v2, middle, &transparentLoad, 20000.0, -5.64, 0.015},
        {"before, transparent", v0, middle, &transparentLoad, 100.0, 19.0, 0.55},
        {"before, transparent", v0, middle, &transparentLoad, 5000.0, 19.0, 0.55},
    };
    for (const auto& row : rows)
        EXPECT_NEAR(magnitudeDb(*makeFilter(row.variant, row.controls, *row.load), row.hz), row.db, row.tolerance)
            << row.name << " at " << row.hz << " Hz";
}

TEST(Amp3PowerAmpReactiveTest, ModeSwitchesSetTheDerivedQuantities)
{
    const double r2 = 63.685, r3 = 8.84;
    struct Row
    {
        const char* name;
        Controls controls;
        double k, g, e;
    };
    // In mode 2 the expected k is four times the master, limited to 1: 0.1f widened to double
    // gives 0.4000000059604645, while 0.25 already reaches 1. Outside that mode k stays 1 even at
    // master 0.1. A NaN channel switch gives the mode 2 values because comparisons with NaN are
    // false.
    const Row rows[] = {
        {"channel 1 ignores presence and mode 2", {1.0f, 0.0f, 1.0f, 0.1f}, 1.0, 4.7e4, 9.99e8},
        {"mode 2 at master 0.1", {0.0f, 0.5f, 1.0f, 0.1f}, 0.4000000059604645, 9.99e8, 2501.0005960464478},
        {"mode 2 at master 0.25", {0.0f, 1.0f, 1.0f, 0.25f}, 1.0, 9.99e8, 1.0},
        {"channel 2 first modes", {0.0f, 0.0f, 0.0f, 0.1f}, 1.0, 4.7e4, 25001.0},
        {"unordered channel switch counts as off",
         {std::numeric_limits<float>::quiet_NaN(), 0.5f, 1.0f, 0.5f},
         1.0,
         9.99e8,
         2501.0005960464478},
    };
    for (const auto& row : rows) {
        const auto q = Amp3PowerAmpReactive::quantitiesFor(row.controls, r2, r3);
        // The master is a float widened to double before the multiplication, so the expected value
        // has to carry the same float rounding.
        EXPECT_DOUBLE_EQ(q.x, static_cast<double>(row.controls[3]) * r2) << row.name;
        EXPECT_DOUBLE_EQ(q.y, row.k * r3) << row.name;
        EXPECT_EQ(q.g, row.g) << row.name;
        EXPECT_DOUBLE_EQ(q.e, row.e) << row.name;
    }
}

TEST(Amp3PowerAmpReactiveTest, RefusesAMasterValueThatShortsTheLoadSection)
{
    // A master value of 0 leaves X = 0 and a pole at the origin; the filter keeps its last stable coefficients.
    auto f = makeFilter(Variant::beforePushPull, {0.5f, 0.5f, 0.5f, 0.5f});
    const auto den = f->analogDenominator;
    f->setParameter(3, 0.0f, true);
    f->publishPendingCoefficients();
    // The refusal is reported through the return value, and the exact comparison below shows that
    // no coefficient was partly updated.
    EXPECT_FALSE(f->recomputeCoefficients());
    EXPECT_EQ(f->analogDenominator, den);
}

TEST(Amp3PowerAmpReactiveTest, UpdateFlagControlsRecomputation)
{
    auto f = makeFilter(Variant::afterPushPull, {0.5f, 0.5f, 0.5f, 0.5f});
    const auto den = f->analogDenominator;
    f->setParameter(3, 0.2f, false);
    f->publishPendingCoefficients();
    // Publishing alone must not touch the coefficients when the parameter was set with the false
    // flag.
    EXPECT_EQ(f->analogDenominator, den);
    EXPECT_TRUE(f->recomputeCoefficients());
    // Matching a filter built directly at 0.2 shows that the result depends on the present
    // controls and not on the path taken to them.
    EXPECT_EQ(f->analogDenominator, makeFilter(Variant::afterPushPull, {0.5f, 0.5f, 0.5f, 0.2f})->analogDenominator);
}

} // namespace
