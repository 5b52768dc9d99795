/*
 * Checks an eighth-order tone filter whose four controls from 0 to 1 set bass, middle, treble and
 * volume. The controls become resistances, these become analog numerator and denominator
 * polynomials in ascending powers, and the digital coefficients follow from those and the sample
 * rate. The analog stage is compared with a magnitude table, known roots, separately written
 * closed forms and a generator script. Later tests cover when stored controls take effect, the
 * factorized cascade and allocation. A control change needs a raised update flag and then
 * publishPendingCoefficients() before the coefficients show it.
 */
#include "models/amp2/Amp2CrunchUltraTonestack.h"

#include "dsp/FilterFactorizerWrapper.h"
#include "dsp/PolynomialRoots.h"

#include "testing/AllocationCounter.h"
#include "testing/AnalogFilterResponse.h"
#include "testing/CircuitFilterChecks.h"

#include "testing/GeneratorCheck.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

using Vantor::Amp2CrunchUltraTonestack;
using Controls = Amp2CrunchUltraTonestack::Controls;
using Base = Vantor::ParametricIIRFilter<double, 8, 4, Vantor::TDFII, 0>;
using Wrapper = Vantor::FilterFactorizerWrapper<double, Base, 8>;

constexpr double twoPi = 6.283185307179586;

// The true flag asks for an update, and the single publish after the loop makes it take effect
// with all four controls stored.
std::unique_ptr<Amp2CrunchUltraTonestack> makeTonestack(const Controls& controls, float rateHz = 44100.0f)
{
    auto t = std::make_unique<Amp2CrunchUltraTonestack>(rateHz);
    for (int i = 0; i < 4; ++i)
        t->setParameter(i, controls[static_cast<std::size_t>(i)], true);
    t->publishPendingCoefficients();
    return t;
}

double magnitudeDb(const Amp2CrunchUltraTonestack& t, double hz)
{
    return Vantor::testing::analogMagnitudeDb(t.analogDenominator.data(), t.analogNumerator.data(), 8, hz);
}

// The network's closed forms of the three telling coefficients, written out independently of the generated code.
struct TellingRows
{
    // The numerator's first-power coefficient, the denominator's constant and the numerator's
    // eighth-power coefficient. The first two fix the behaviour towards 0 Hz, the last takes part
    // in the limit at high frequencies.
    double n1, d0, n8;
};

TellingRows tellingRows(const Amp2CrunchUltraTonestack::Resistances& r)
{
    // rb, rm and rt are whole-track resistances and s is the sum of their pairwise products. For
    // bass the two legs add up to about 250002 ohms at any setting, so turning the control mainly
    // shifts the split.
    const double rb = r.rB1 + r.rB2, rm = r.rM1 + r.rM2, rt = r.rT1 + r.rT2;
    const double s = rm * rb + rt * rb + rt * rm;
    const double b1 = r.rB1, b2 = r.rB2, m1 = r.rM1, m2 = r.rM2, t1 = r.rT1, t2 = r.rT2, v1 = r.rV1, v2 = r.rV2;
    TellingRows rows{};
    // v1 is a factor of both n1 and n8, so the signal fades with it at either end of the spectrum.
    // d0 also has terms without v1 and is a sum of positive products, so it does not vanish along
    // with the numerator.
    rows.n1 = v1 * (6.331527e+23 * s + 3.702647e+17 * b1 * b2 * (rm + rt) - 1.734381e+20 * b1 * rt * rm);
    rows.d0 = s * (3.020865e+33 + 2.558117e+29 * v1 + 3.020864e+28 * v2 + 2.256031e+24 * v1 * v2) +
              b1 * b2 * (rm + rt) * (5.387737e+26 + 1.453811e+22 * v1 + 5.387737e+21 * v2 + 9.150368e+16 * v1 * v2) +
              rt * rm * b2 * (2.256031e+29 + 2.256031e+24 * (v1 + v2)) +
              rt * rm * b1 * (1.573864e+28 + 1.665367e+23 * v1 + 1.573863e+23 * v2 + 9.150368e+16 * v1 * v2) +
              rt * rm * b1 * b2 * (9.150369e+21 + 9.150368e+16 * (v1 + v2));
    rows.n8 = t1 * v1 *
              (7.181776e-11 * (rm * rb + t2 * (rb + rm)) + 7.181775e-16 * (b1 * b2 * (rm + t2) + t2 * m2 * b1) +
               1.044622e-15 * (m1 * m2 * rb + t2 * m1 * (b2 + m2)) + 3.264444e-16 * t2 * m1 * b1 +
               3.264443e-21 * m1 * b1 * (m2 * b2 + t2 * (b2 + m2)));
    return rows;
}

// Real parts of the roots of an analog polynomial (ascending powers), found with the system's own root finder.
std::vector<double> rootRealParts(const std::array<double, 9>& polynomial, int lowest)
{
    // Coefficients below lowest are skipped, which divides out roots at s = 0. With lowest = 1 the
    // numerator becomes a polynomial of degree 7 whose constant term is the old first-power
    // coefficient. Working on a copy leaves the filter's own array untouched.
    std::array<double, 9> work{};
    const int degree = 8 - lowest;
    std::copy(polynomial.begin() + lowest, polynomial.end(), work.begin());
    std::array<double, 16> roots{};
    const int found = Vantor::findPolynomialRoots(work.data(), roots.data(), degree);
    std::vector<double> result;
    for (int i = 0; i < found; ++i)
        result.push_back(roots[static_cast<std::size_t>(2 * i)]);
    // Sorting by size without the sign lets index i line up with frequency lists in ascending
    // order, even when a root lies in the right half-plane.
    std::sort(result.begin(), result.end(), [](double a, double b) { return std::abs(a) < std::abs(b); });
    return result;
}

// db[i] belongs to referenceHz[i], so the two arrays must keep the same length and order.
struct ReferenceRow
{
    Controls controls;
    double db[9];
};

const double referenceHz[9] = {20, 50, 100, 200, 500, 1000, 2000, 5000, 10000};
// The first row has all controls at one half. The next rows move a single control away from there,
// with an extra quarter setting for volume, and the last two combine extremes.
const ReferenceRow reference[] = {
    {{0.5f, 0.5f, 0.5f, 0.5f}, {-67.6, -62.6, -61.5, -62.5, -64.5, -65.2, -65.3, -65.2, -65.2}},
    {{0.0f, 0.5f, 0.5f, 0.5f}, {-92.2, -80.9, -74.3, -70.1, -67.7, -67.5, -67.6, -66.6, -66.2}},
    {{1.0f, 0.5f, 0.5f, 0.5f}, {-53.8, -49.3, -50.1, -54.6, -61.5, -63.5, -63.8, -64.7, -65.1}},
    {{0.5f, 0.0f, 0.5f, 0.5f}, {-67.7, -63.1, -63.4, -67.9, -82.1, -81.5, -73.0, -68.3, -67.5}},
    {{0.5f, 1.0f, 0.5f, 0.5f}, {-67.5, -61.8, -59.1, -56.6, -53.0, -54.3, -58.6, -63.0, -64.2}},
    {{0.5f, 0.5f, 0.0f, 0.5f}, {-67.6, -62.6, -61.7, -63.0, -66.0, -68.4, -71.6, -78.1, -85.5}},
    {{0.5f, 0.5f, 1.0f, 0.5f}, {-67.6, -62.5, -61.3, -61.9, -62.9, -61.7, -58.8, -53.9, -51.5}},
    {{0.5f, 0.5f, 0.5f, 0.0f}, {-149.4, -144.3, -143.3, -144.3, -146.4, -147.0, -147.1, -147.0, -147.0}},
    {{0.5f, 0.5f, 0.5f, 0.25f}, {-75.1, -70.0, -69.0, -70.0, -72.1, -72.7, -72.8, -72.7, -72.7}},
    {{0.5f, 0.5f, 0.5f, 1.0f}, {-54.7, -48.7, -46.6, -46.8, -48.4, -48.9, -49.0, -48.9, -48.9}},
    {{1.0f, 1.0f, 1.0f, 1.0f}, {-44.1, -37.5, -34.6, -33.9, -34.6, -34.9, -35.1, -35.2, -35.3}},
    {{0.0f, 0.0f, 0.0f, 1.0f}, {-87.2, -83.0, -81.7, -82.5, -84.3, -83.3, -80.6, -77.6, -76.9}},
};

std::string label(const Controls& c)
{
    std::ostringstream out;
    out << c[0] << "/" << c[1] << "/" << c[2] << "/" << c[3];
    return out.str();
}

TEST(Amp2CrunchUltraTonestackTest, ReproducesTheReferenceTableAtSeveralRates)
{
    // Both rates are held to the same numbers, because the comparison is made on the analog
    // polynomials.
    for (float rate : {44100.0f, 96000.0f}) {
        for (const auto& row : reference) {
            const auto t = makeTonestack(row.controls, rate);
            for (int i = 0; i < 9; ++i)
                EXPECT_NEAR(magnitudeDb(*t, referenceHz[i]), row.db[i], 0.3)
                    << label(row.controls) << " at " << referenceHz[i] << " Hz";
        }
    }
}

TEST(Amp2CrunchUltraTonestackTest, DefaultPolesAndZerosLieWithinOnePercent)
{
    // No control is set, so this pins the constructor's default settings.
    const Amp2CrunchUltraTonestack t(44100.0f);
    const double poleHz[8] = {5.323, 44.83, 163.0, 196.5, 1244, 2837, 15830, 735e3};
    // Entries are minus the root divided by 2 pi, so a positive number means the left half-plane.
    // The last zero is negative, which is why the tolerance below uses its absolute value.
    const double zeroHz[7] = {4.510, 193.6, 328.8, 1203, 2757, 16320, -61.47e6}; // the last in the right half-plane
    const auto poles = rootRealParts(t.analogDenominator, 0);
    ASSERT_EQ(poles.size(), 8u);
    for (int i = 0; i < 8; ++i)
        EXPECT_NEAR(-poles[static_cast<std::size_t>(i)] / twoPi, poleHz[i], 0.01 * poleHz[i]) << "pole " << i;
    // Must be exactly zero, because the next call strips this coefficient and treats the rest as a
    // polynomial of degree 7.
    EXPECT_EQ(t.analogNumerator[0], 0.0);
    const auto zeros = rootRealParts(t.analogNumerator, 1);
    ASSERT_EQ(zeros.size(), 7u);
    for (int i = 0; i < 7; ++i)
        EXPECT_NEAR(-zeros[static_cast<std::size_t>(i)] / twoPi, zeroHz[i], 0.01 * std::abs(zeroHz[i])) << "zero " << i;
    // For very high frequencies the gain tends to N8 / D8; 6.431e-6 is about -103.8 dB.
    EXPECT_NEAR(t.analogNumerator[8] / t.analogDenominator[8], 6.431e-6, 0.01 * 6.431e-6);
}

TEST(Amp2CrunchUltraTonestackTest, TellingRowsFollowTheirClosedForms)
{
    const Controls settings[] = {{0.5f, 0.5f, 0.5f, 0.5f}, {0.0f, 0.0f, 0.0f, 0.0f},  {1.0f, 1.0f, 1.0f, 1.0f},
                                 {0.1f, 0.9f, 0.3f, 0.7f}, {0.8f, 0.2f, 1.0f, 0.05f}, {0.0f, 1.0f, 0.0f, 1.0f}};
    for (const auto& c : settings) {
        const auto t = makeTonestack(c);
        // The closed forms get the filter's own source resistance, so both sides describe the same
        // circuit.
        const auto rows = tellingRows(Amp2CrunchUltraTonestack::resistancesFor(c, t->getSourceResistance()));
        // Ratios are compared because the coefficients differ by many orders of magnitude, which
        // rules out a common absolute tolerance. The constants in the closed forms carry seven
        // digits, in keeping with the 1e-6 limit.
        EXPECT_NEAR(t->analogNumerator[1] / rows.n1, 1.0, 1e-6) << label(c);
        EXPECT_NEAR(t->analogDenominator[0] / rows.d0, 1.0, 1e-6) << label(c);
        EXPECT_NEAR(t->analogNumerator[8] / rows.n8, 1.0, 1e-6) << label(c);
    }
}

// Every pole stays in the left half-plane, every denominator coefficient positive, N0 zero and the level bounded
// over a grid of settings well beyond the reference rows (the fitted coefficients must not turn the filter
// unstable or ringing anywhere).
TEST(Amp2CrunchUltraTonestackTest, StaysStableAndBoundedOverAControlGrid)
{
    // One filter serves all 6 * 6 * 6 * 6 = 1296 settings. Writing parameters and calling
    // updateCoefficients() directly bypasses the flag and publish steps.
    Amp2CrunchUltraTonestack t(44100.0f);
    const float steps[] = {0.0f, 0.2f, 0.4f, 0.6f, 0.8f, 1.0f};
    for (float b : steps)
        for (float m : steps)
            for (float h : steps)
                for (float v : steps) {
                    t.parameters = {b, m, h, v};
                    t.updateCoefficients();
                    const Controls c{b, m, h, v};
                    EXPECT_EQ(t.analogNumerator[0], 0.0);
                    for (double d : t.analogDenominator)
                        ASSERT_GT(d, 0.0) << label(c);
                    // Positive coefficients alone do not prove stability at this order, so the
                    // roots are computed as well.
                    const auto poles = rootRealParts(t.analogDenominator, 0);
                    ASSERT_EQ(poles.size(), 8u) << label(c);
                    EXPECT_LT(poles.back(), 0.0) << label(c);
                    for (double p : poles)
                        ASSERT_LT(p, 0.0) << label(c);
                    // A lightly damped pole pair would ring far above the loudest reference entry (-33.9 dB).
                    for (double hz = 10.0; hz < 40000.0; hz *= 1.25)
                        ASSERT_LT(magnitudeDb(t, hz), -20.0) << label(c) << " at " << hz << " Hz";
                }
}

TEST(Amp2CrunchUltraTonestackTest, VolumeExtremesKeepTheSignalAlive)
{
    const auto quiet = makeTonestack({0.5f, 0.5f, 0.5f, 0.0f});
    const auto loud = makeTonestack({0.5f, 0.5f, 0.5f, 1.0f});
    const auto normal = makeTonestack({0.5f, 0.5f, 0.5f, 0.5f});
    EXPECT_NEAR(magnitudeDb(*quiet, 1000.0), -147.0, 0.3);
    // The table gives -65.2 dB and -147.0 dB at 1 kHz, a drop of 81.8 dB. Volume 0 is therefore
    // very quiet, yet the numerator does not become zero.
    EXPECT_NEAR(magnitudeDb(*normal, 1000.0) - magnitudeDb(*quiet, 1000.0), 82.0, 0.5);
    EXPECT_NEAR(magnitudeDb(*loud, 1000.0), -48.9, 0.3);
    // Treble 0 leaves the 10 kOhm in the first treble leg: the top coefficients stay non-zero.
    const auto dull = makeTonestack({0.5f, 0.5f, 0.0f, 0.5f});
    EXPECT_GT(dull->analogNumerator[8], 0.0);
    // A zero here would lower the filter's degree, while rootRealParts() counts on eight poles.
    EXPECT_GT(dull->analogDenominator[8], 0.0);
}

TEST(Amp2CrunchUltraTonestackTest, ResistancesFollowTheLegsAndTheAudioTaper)
{
    // These points lie on x / (5.5 - 4.5 x): at 0.5 that is 0.5 / 3.25 = 0.1538462, so half travel
    // gives about 15 percent of the track.
    const float taperAt[5] = {0.0f, 0.0571429f, 0.1538462f, 0.3529412f, 1.0f};
    for (int i = 0; i < 5; ++i)
        EXPECT_NEAR(Amp2CrunchUltraTonestack::volumeTaper(0.25f * static_cast<float>(i)), taperAt[i], 1e-6f);
    // Exact, not just near: any remainder at full volume would end up in rV2, which is required
    // below to be 1.0.
    EXPECT_EQ(Amp2CrunchUltraTonestack::volumeTaper(1.0f), 1.0f);

    // Drives every control to an end stop. The 1 ohm added to the legs keeps them from reaching
    // zero: bass 0 gives 1 and 250001 ohms. The first treble leg ends at 10000 ohms instead.
    const auto r = Amp2CrunchUltraTonestack::resistancesFor({0.0f, 1.0f, 0.0f, 1.0f}, 500000.0 / 13.0);
    EXPECT_DOUBLE_EQ(r.rIn, 500000.0 / 13.0 + 47000.0);
    EXPECT_EQ(r.rB1, 1.0);
    EXPECT_EQ(r.rB2, 250001.0);
    EXPECT_EQ(r.rM1, 250001.0);
    EXPECT_EQ(r.rM2, 1.0);
    EXPECT_EQ(r.rT1, 10000.0);
    EXPECT_EQ(r.rT2, 250001.0);
    EXPECT_EQ(r.rV1, 100001.0);
    EXPECT_EQ(r.rV2, 1.0);
    // The complement is formed in single precision: 1 - 0.3f is not 0.7 in double.
    const auto s = Amp2CrunchUltraTonestack::resistancesFor({0.3f, 0.5f, 0.5f, 0.5f}, 0.0);
    // Worked through, 1.0f - 0.3f is about 0.699999988, so the leg is about 175000.997 ohms and
    // not 175001, a gap that exact comparison catches.
    EXPECT_EQ(s.rB2, 250000.0 * static_cast<double>(1.0f - 0.3f) + 1.0);
    EXPECT_DOUBLE_EQ(Amp2CrunchUltraTonestack(44100.0f).getSourceResistance(), 500000.0 / 13.0);
}

TEST(Amp2CrunchUltraTonestackTest, DeferredAndRepeatedUpdatesBehave)
{
    Amp2CrunchUltraTonestack t(44100.0f);
    const auto before = t.analogDenominator;
    const auto beforeNumerator = t.analogNumerator;
    // With the flag false the value is stored but no update is requested, so the publish below has
    // nothing to apply and both polynomials must stay identical.
    t.setParameter(0, 0.9f, false);
    t.setParameter(2, 0.1f, false);
    t.publishPendingCoefficients();
    EXPECT_EQ(t.analogDenominator, before);
    EXPECT_EQ(t.analogNumerator, beforeNumerator);

    t.setParameter(3, 0.5f, true); // same value, but the stored bass and treble now take effect
    t.publishPendingCoefficients();
    EXPECT_NE(t.analogDenominator, before);
    const auto reference = makeTonestack({0.9f, 0.5f, 0.1f, 0.5f});
    // Bit equality with a filter built directly at these settings shows that the late update picks
    // up all stored controls and that the route taken leaves no trace.
    EXPECT_EQ(t.analogDenominator, reference->analogDenominator);
    EXPECT_EQ(t.analogNumerator, reference->analogNumerator);

    const auto again = t.analogDenominator;
    // Requesting the update again with unchanged controls must give the same bits, so nothing
    // accumulates from one update to the next.
    t.setParameter(3, 0.5f, true);
    t.publishPendingCoefficients();
    EXPECT_EQ(t.analogDenominator, again);
    // The digital coefficients are normalised so that the leading feedback coefficient is exactly
    // 1.
    EXPECT_EQ(t.digitalDenominator[0], 1.0);
}

TEST(Amp2CrunchUltraTonestackTest, AnalogCoefficientsIgnoreTheSampleRate)
{
    const auto a = makeTonestack({0.2f, 0.7f, 0.4f, 0.6f}, 44100.0f);
    auto b = makeTonestack({0.2f, 0.7f, 0.4f, 0.6f}, 192000.0f);
    EXPECT_EQ(a->analogDenominator, b->analogDenominator);
    EXPECT_EQ(a->analogNumerator, b->analogNumerator);
    const auto digitalBefore = b->digitalNumerator;
    // Changing the rate refreshes the digital coefficients at once, without a publish, and leaves
    // the analog ones as they were.
    b->setSampleRate(44100.0f);
    EXPECT_EQ(b->analogDenominator, a->analogDenominator);
    EXPECT_NE(b->digitalNumerator, digitalBefore);
    EXPECT_EQ(b->digitalDenominator[0], 1.0);
}

std::unique_ptr<Wrapper> makeWrapper(const Controls& controls)
{
    // The filter is first converted to a pointer to the base type, held in a named variable
    // because the wrapper's constructor is given an lvalue.
    std::unique_ptr<Base> filter = makeTonestack(controls);
    return std::make_unique<Wrapper>(filter, 1, 0, 0, 1, 1000.0);
}

TEST(Amp2CrunchUltraTonestackTest, FactorizedCascadeFollowsTheAnalogFunction)
{
    // Besides the centre setting this takes the two extreme combinations that close the reference
    // table, plus one uneven mix.
    for (const auto& c : {Controls{0.5f, 0.5f, 0.5f, 0.5f}, Controls{0.0f, 0.0f, 0.0f, 1.0f},
                          Controls{1.0f, 1.0f, 1.0f, 1.0f}, Controls{0.3f, 0.8f, 0.1f, 0.6f}}) {
        const auto wrapper = makeWrapper(c);
        EXPECT_LT(Vantor::testing::cascadeRelativeError(*wrapper), 1e-6) << label(c);
        EXPECT_LT(Vantor::testing::cascadeDeviationDb(*wrapper, 2000.0), 0.1) << label(c);
    }
}

TEST(Amp2CrunchUltraTonestackTest, UpdatesAndWrappedProcessingDoNotAllocate)
{
    Amp2CrunchUltraTonestack t(44100.0f);
    auto wrapper = makeWrapper({0.5f, 0.5f, 0.5f, 0.5f});
    // Starts after both objects exist, so their construction does not count.
    Vantor::testing::ScopedAllocationCounter counter;
    for (int i = 0; i < 4; ++i)
        t.setParameter(i, 0.2f * static_cast<float>(i), true);
    t.publishPendingCoefficients();
    double y = 0.0;
    for (int step = 0; step < 40; ++step) {
        // The controls take turns, and step % 21 sweeps the value from 0 to 20 * 0.05 = 1. The 64
        // samples after each change make the wrapper process audio between updates.
        wrapper->setParameter(step % 4, 0.05f * static_cast<float>(step % 21));
        for (int i = 0; i < 64; ++i)
            y += wrapper->processSample(std::sin(0.1 * i));
    }
    EXPECT_EQ(counter.count(), 0u);
    EXPECT_TRUE(std::isfinite(y));
}

TEST(Amp2CrunchUltraTonestackTest, CheckedInPolynomialsMatchTheGenerator)
{
    // Every number to 1e-12 of its size: the generator's own accuracy, with room for another machine's last digit.
    const std::string root = VANTOR_SOURCE_DIR;
    // Runs the script and compares its numbers with the checked-in source, so a change to the
    // script's formulas has to come with a regenerated file. VANTOR_SOURCE_DIR must expand to a
    // string holding the source root.
    Vantor::testing::expectGeneratorOutputMatches("/usr/bin/python3 " + root + "/tools/circuits/amp2_tonestack.py",
                                                  root + "/models/amp2/Amp2CrunchUltraTonestackPolynomials.cpp", 1e-12);
}

} // namespace
