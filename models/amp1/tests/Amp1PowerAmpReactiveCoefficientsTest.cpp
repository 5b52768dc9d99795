/*
 * Checks the analog transfer function that compute builds from a stage number, three control
 * values, eleven load entries and a source resistance. The helper compute returns numerator and
 * denominator in a Section, and magnitudeDb turns that into a level at one frequency for
 * comparison with a reference table or with another Section. Other tests look at the coefficients
 * themselves: their order, which inputs move them, and how the network polynomials underneath
 * depend on the resistances. Stages 0 and 2 are the ones that produce coefficients; stage 1 leaves
 * the output arrays alone.
 */
#include "models/amp1/Amp1PowerAmpReactiveCoefficients.h"

#include "testing/AllocationCounter.h"

#include "testing/GeneratorCheck.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

namespace {

namespace coeffs = Vantor::Amp1PowerAmpReactiveCoefficients;
constexpr int size = coeffs::order + 1;
constexpr double sourceResistance = 32567.049808429118;
constexpr double defaultLoad[11] = {32.0,   0.9425,  63.685,    8.84,    3.75, 14382.0,
                                    0.0105, 0.00044, 0.0004875, 0.00275, 0.003};
constexpr double pi = 3.14159265358979323846;

// Coefficients are stored by ascending power of s, so den[0] is the constant term and den[9] the
// highest.
struct Section
{
    double den[size];
    double num[size];
};

Section compute(int stage, float presence, float resonance, float masterScale, const double (&load)[11] = defaultLoad)
{
    // Value-initialised to zero, so a coefficient that compute did not write would read as 0 and
    // not as stack garbage.
    Section s{};
    coeffs::compute(stage, presence, resonance, masterScale, load, sourceResistance, s.den, s.num);
    return s;
}

double magnitudeDb(const Section& s, double hz)
{
    const std::complex<double> jw(0.0, 2.0 * pi * hz);
    std::complex<double> n = 0.0, d = 0.0;
    // Horner's scheme from the highest power down, evaluating both polynomials at s = j 2 pi f. A
    // zero leading coefficient does no harm here, so stage 2 with its lower order needs no special
    // case.
    for (int k = size - 1; k >= 0; --k) {
        n = n * jw + s.num[k];
        d = d * jw + s.den[k];
    }
    return 20.0 * std::log10(std::abs(n / d));
}

constexpr double frequencies[8] = {20, 50, 100, 300, 1000, 3000, 8000, 20000};

struct ReferenceRow
{
    const char* name;
    int stage;
    float presence, resonance, masterScale;
    double db[8];
};

// Levels in dB at the eight frequencies above, given to one decimal, so up to 0.05 dB of any error
// can be rounding in the table. Apart from the two centre rows, each row moves one control away
// from 0.5.
constexpr ReferenceRow reference[] = {
    {"stage0", 0, 0.5f, 0.5f, 0.5f, {24.9, 24.1, 22.8, 23.8, 22.3, 19.3, 17.9, 18.0}},
    {"stage2", 2, 0.5f, 0.5f, 0.5f, {-13.3, -8.3, -3.6, -5.3, -3.2, 0.0, 1.7, 2.1}},
    {"stage0Presence1", 0, 1.0f, 0.5f, 0.5f, {24.8, 23.9, 22.2, 24.0, 25.4, 26.9, 27.5, 23.7}},
    {"stage0Presence0", 0, 0.0f, 0.5f, 0.5f, {24.9, 24.1, 22.8, 23.5, 21.8, 18.7, 17.2, 17.3}},
    {"stage0Resonance1", 0, 0.5f, 1.0f, 0.5f, {26.3, 26.5, 26.3, 25.0, 22.0, 19.2, 17.9, 18.0}},
    {"stage0Resonance0", 0, 0.5f, 0.0f, 0.5f, {23.3, 21.8, 19.6, 21.5, 20.9, 19.0, 17.9, 18.0}},
    {"stage0Master001", 0, 0.5f, 0.5f, 0.01f, {24.9, 24.6, 24.2, 23.7, 22.4, 21.4, 21.3, 20.9}},
    {"stage2Master001", 2, 0.5f, 0.5f, 0.01f, {-14.2, -11.3, -8.1, -4.8, -4.2, -4.1, -4.2, -4.2}},
};

TEST(Amp1PowerAmpReactiveCoefficientsTest, MatchesReferenceResponseTable)
{
    double sumSquares = 0.0;
    int count = 0;
    for (const auto& row : reference) {
        const Section s = compute(row.stage, row.presence, row.resonance, row.masterScale);
        // Stage 2 has to match within 0.1 dB and stage 0 within 0.3 dB. The root mean square over
        // all 8 x 8 = 64 points must also stay within 0.15 dB, which a broad offset near the stage
        // 0 limit would break even though each point passed.
        const double limit = row.stage == 2 ? 0.1 : 0.3;
        for (int i = 0; i < 8; ++i) {
            const double error = magnitudeDb(s, frequencies[i]) - row.db[i];
            EXPECT_LE(std::abs(error), limit) << row.name << " at " << frequencies[i] << " Hz";
            sumSquares += error * error;
            ++count;
        }
    }
    EXPECT_LE(std::sqrt(sumSquares / count), 0.15);
}

TEST(Amp1PowerAmpReactiveCoefficientsTest, TapersGiveDocumentedResistances)
{
    // The two controls run in opposite directions: presence lowers its resistance from 10001 to 1,
    // resonance raises its own from 1 to 1000001. The extra 1 keeps either from reaching zero.
    // Neither is linear: halfway, presence still has about 70 % of its range and resonance only
    // about 5 %.
    EXPECT_DOUBLE_EQ(coeffs::presenceResistance(0.0f), 10001.0);
    EXPECT_NEAR(coeffs::presenceResistance(0.5f), 7000.99988, 1e-5);
    EXPECT_DOUBLE_EQ(coeffs::presenceResistance(1.0f), 1.0);
    EXPECT_DOUBLE_EQ(coeffs::resonanceResistance(0.0f), 1.0);
    EXPECT_NEAR(coeffs::resonanceResistance(0.5f), 50001.00075, 1e-5);
    EXPECT_NEAR(coeffs::resonanceResistance(1.0f), 1000001.0, 1e-6);
}

TEST(Amp1PowerAmpReactiveCoefficientsTest, OrdersAndVanishingLeadingTerms)
{
    for (float presence : {0.0f, 0.5f, 1.0f}) {
        const Section s0 = compute(0, presence, 0.5f, 0.5f);
        // Stage 0 has an order-8 numerator under an order-9 denominator, so its response falls off
        // at very high frequency. Stage 2 is order 8 over order 8 and levels out instead. The
        // leading terms are compared with exact zero because code that picks the order by stage
        // relies on them vanishing, not merely being small.
        EXPECT_GT(s0.den[9], 0.0);
        EXPECT_EQ(s0.num[9], 0.0);
        EXPECT_NE(s0.num[8], 0.0);
        const Section s2 = compute(2, presence, 0.5f, 0.5f);
        EXPECT_EQ(s2.den[9], 0.0);
        EXPECT_EQ(s2.num[9], 0.0);
        EXPECT_GT(s2.den[8], 0.0);
        EXPECT_NE(s2.num[8], 0.0);
        // The presence branch carries no current at DC, so the constant terms ignore it.
        EXPECT_EQ(s0.den[0], compute(0, 0.0f, 0.5f, 0.5f).den[0]);
    }
}

TEST(Amp1PowerAmpReactiveCoefficientsTest, UnusedSpeakerLoadEntriesChangeNothing)
{
    for (int stage : {0, 2}) {
        const Section base = compute(stage, 0.3f, 0.7f, 0.6f);
        // Scaling entries 0, 5 and 6 must leave every coefficient exactly equal, so they may not
        // enter the arithmetic at all, not even in a term that cancels up to rounding.
        for (int entry : {0, 5, 6}) {
            double load[11];
            std::copy(std::begin(defaultLoad), std::end(defaultLoad), load);
            load[entry] *= 3.7;
            const Section moved = compute(stage, 0.3f, 0.7f, 0.6f, load);
            for (int k = 0; k < size; ++k) {
                EXPECT_EQ(moved.den[k], base.den[k]) << "entry " << entry;
                EXPECT_EQ(moved.num[k], base.num[k]) << "entry " << entry;
            }
        }
        // The other eight entries must each matter. One coefficient from the middle of the
        // denominator, den[4], serves as the witness.
        for (int entry : {1, 2, 3, 4, 7, 8, 9, 10}) {
            double load[11];
            std::copy(std::begin(defaultLoad), std::end(defaultLoad), load);
            load[entry] *= 1.5;
            const Section moved = compute(stage, 0.3f, 0.7f, 0.6f, load);
            EXPECT_NE(moved.den[4], base.den[4]) << "entry " << entry;
        }
    }
}

TEST(Amp1PowerAmpReactiveCoefficientsTest, MasterScaleActsOnlyThroughLoadResistances)
{
    const float scale = 0.37f;
    double load[11];
    std::copy(std::begin(defaultLoad), std::end(defaultLoad), load);
    // The float is widened before multiplying, so 63.685 and 8.84 are scaled in double precision.
    // The comparison below is exact, and rounding the product to float would already break it.
    load[2] *= static_cast<double>(scale);
    load[3] *= static_cast<double>(scale);
    for (int stage : {0, 2}) {
        const Section scaled = compute(stage, 0.2f, 0.9f, scale);
        const Section folded = compute(stage, 0.2f, 0.9f, 1.0f, load);
        for (int k = 0; k < size; ++k) {
            EXPECT_EQ(scaled.den[k], folded.den[k]);
            EXPECT_EQ(scaled.num[k], folded.num[k]);
        }
        // Guards against a trivial pass: if masterScale were ignored in both calls, this
        // coefficient would not move.
        EXPECT_NE(compute(stage, 0.2f, 0.9f, 1.0f).den[3], scaled.den[3]);
    }
}

TEST(Amp1PowerAmpReactiveCoefficientsTest, OutputSectionIgnoresPresenceAndResonance)
{
    for (float master : {0.01f, 0.5f, 1.0f}) {
        const Section ref = compute(2, 0.5f, 0.5f, master);
        double worst = 0.0;
        // The coefficients do change with presence and resonance, but numerator and denominator
        // change together and the ratio stays put. Both facts are checked, since a compute that
        // ignored the two controls would satisfy the first check alone.
        bool coefficientsMoved = false;
        for (float presence : {0.0f, 0.25f, 0.5f, 0.75f, 1.0f})
            for (float resonance : {0.0f, 0.25f, 0.5f, 0.75f, 1.0f}) {
                const Section s = compute(2, presence, resonance, master);
                coefficientsMoved = coefficientsMoved || s.den[3] != ref.den[3];
                // Each step multiplies by 1.2, which gives 43 frequencies from 10 Hz to about 21.2
                // kHz, for each of the 25 control pairs.
                for (double hz = 10.0; hz <= 24000.0; hz *= 1.2)
                    worst = std::max(worst, std::abs(magnitudeDb(s, hz) - magnitudeDb(ref, hz)));
            }
        EXPECT_LT(worst, 0.001) << "masterScale " << master;
        EXPECT_TRUE(coefficientsMoved);
    }
}

// The coefficients are multilinear in the presence, resonance and source resistances: the second difference along
// each of them vanishes. The input section's numerator does not depend on the source resistance at all.
TEST(Amp1PowerAmpReactiveCoefficientsTest, NetworkPolynomialsAreMultilinear)
{
    using Vantor::Amp1PowerAmpReactiveCoefficients::detail::NetworkPolynomials;
    for (auto* network : {&coeffs::detail::networkStage0, &coeffs::detail::networkStage2}) {
        const double base[3] = {3000.0, 200000.0, 30000.0};
        for (int axis = 0; axis < 3; ++axis) {
            NetworkPolynomials p[3];
            for (int step = 0; step < 3; ++step) {
                double x[3] = {base[0], base[1], base[2]};
                // The three points are 1, 2 and 3 times the base, for example 3000, 6000 and 9000.
                // They must be equally spaced, or the second difference of a straight line would
                // not vanish.
                x[axis] *= 1.0 + step;
                network(x[0], x[1], x[2], p[step]);
            }
            for (int k = 0; k < 6; ++k) {
                const double values[4][3] = {{p[0].a[k], p[1].a[k], p[2].a[k]},
                                             {p[0].b[k], p[1].b[k], p[2].b[k]},
                                             {p[0].c[k], p[1].c[k], p[2].c[k]},
                                             {p[0].d[k], p[1].d[k], p[2].d[k]}};
                for (const auto& v : values) {
                    const double second = v[2] - 2.0 * v[1] + v[0];
                    // The bound scales with the values, because the coefficients of different
                    // powers can differ by many orders of magnitude.
                    EXPECT_LE(std::abs(second), 1e-12 * (std::abs(v[2]) + std::abs(v[0]) + 1e-300));
                }
            }
        }
    }
    NetworkPolynomials low, high;
    // Only the source resistance differs between the two calls. The change in a[0] below shows
    // that it does reach the network.
    coeffs::detail::networkStage0(3000.0, 200000.0, 1000.0, low);
    coeffs::detail::networkStage0(3000.0, 200000.0, 90000.0, high);
    for (int k = 0; k < 6; ++k) {
        EXPECT_EQ(low.c[k], high.c[k]);
        EXPECT_EQ(low.d[k], high.d[k]);
    }
    EXPECT_NE(low.a[0], high.a[0]);
}

TEST(Amp1PowerAmpReactiveCoefficientsTest, OtherStageLeavesArraysUntouchedAndComputeDoesNotAllocate)
{
    Section s;
    // Section s starts uninitialised, so both arrays get marker values first. Different markers
    // for the two arrays would also reveal a copy from one into the other.
    std::fill(std::begin(s.den), std::end(s.den), 42.0);
    std::fill(std::begin(s.num), std::end(s.num), -42.0);
    coeffs::compute(1, 0.5f, 0.5f, 0.5f, defaultLoad, sourceResistance, s.den, s.num);
    for (int k = 0; k < size; ++k) {
        EXPECT_EQ(s.den[k], 42.0);
        EXPECT_EQ(s.num[k], -42.0);
    }

    // Created after the marker checks, so that just the two compute calls lie between its
    // construction and the count.
    Vantor::testing::ScopedAllocationCounter counter;
    coeffs::compute(0, 0.1f, 0.9f, 0.4f, defaultLoad, sourceResistance, s.den, s.num);
    coeffs::compute(2, 0.1f, 0.9f, 0.4f, defaultLoad, sourceResistance, s.den, s.num);
    EXPECT_EQ(counter.count(), 0u);
}

TEST(Amp1PowerAmpReactiveCoefficientsTest, CheckedInNetworkEqualsGeneratorOutput)
{
    // Every number to 1e-12 of its size: the generator's own accuracy, with room for another machine's last digit.
    const std::string root = VANTOR_SOURCE_DIR;
    // The generator is started from its own directory, and the && stops the command if that
    // directory cannot be entered.
    Vantor::testing::expectGeneratorOutputMatches(
        "cd '" + root + "/tools/circuits' && /usr/bin/python3 amp1_reactive_generate.py --stdout",
        root + "/models/amp1/Amp1PowerAmpReactiveNetwork.cpp", 1e-12);
}

} // namespace
