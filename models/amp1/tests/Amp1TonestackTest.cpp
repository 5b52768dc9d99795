/*
 * Checks the sixth-order tone stack filter from several independent directions: stored reference
 * coefficients, a numerical nodal solution of the same network, a closed form at DC, a table of
 * levels and the output of the generator script. The helpers build a filter in a given control
 * position and read its controls or level back, so most tests compare its published polynomials
 * with a value reached by another route. Later tests wrap the filter in the factorizer that turns
 * the polynomials into a running cascade, and check its accuracy, its crossfades and its freedom
 * from allocation. In the direct tests, a control change reaches the polynomials only when
 * setParameter is given true and publishPendingCoefficients follows.
 */
#include "models/amp1/Amp1Tonestack.h"

#include "dsp/FilterFactorizerWrapper.h"

#include "testing/AllocationCounter.h"
#include "testing/AnalogFilterResponse.h"
#include "testing/CircuitFilterChecks.h"

#include "testing/GeneratorCheck.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

namespace {

using Vantor::Amp1Tonestack;
using Complex = std::complex<double>;

// Common scale of the polynomials. It cancels in output over input, so only the tests that compare
// the denominator itself depend on it.
constexpr double normalisation = 263501.04600016;

// A second formulation of the network: the nodal equations solved numerically at one complex frequency. Returns the
// normalised determinant (the denominator's value) and the output voltage for a unit source.
struct NodalSolution
{
    // Determinant of the nodal matrix times every resistance in the network and the normalisation,
    // which makes it directly comparable with D(s) and not merely proportional to it.
    Complex denominator;
    Complex output;
};

// Builds the admittance matrix for one frequency from the element list, then eliminates it. It
// shares the resistances with the filter under test but none of its polynomial algebra, so a wrong
// term in a coefficient shows up as a disagreement.
NodalSolution solveNetwork(const Amp1Tonestack::Resistances& r, Complex s)
{
    // The unscoped values serve directly as matrix indices, so a new node belongs before count,
    // which sizes the matrix. Ground and source are negative because their voltages are known and
    // they get no row.
    enum Node
    {
        drive,
        rc,
        treble,
        stack,
        bass,
        mid,
        midWiper,
        junction,
        postWiper,
        output,
        count,
        ground = -1,
        source = -2
    };
    // One row per unknown node; the extra last column holds the currents injected by the source.
    Complex y[count][count + 1] = {};
    double resistanceProduct = 1.0;
    // Adds one two-terminal element by visiting it from both ends. For an element from source to
    // drive, the source end is skipped; the drive end adds the admittance to its diagonal and to
    // the right-hand column. An element to ground touches only the diagonal.
    auto stamp = [&](int a, int b, Complex admittance) {
        for (auto [p, q] : {std::pair{a, b}, std::pair{b, a}}) {
            if (p < 0)
                continue;
            y[p][p] += admittance;
            if (q >= 0)
                y[p][q] -= admittance;
            else if (q == source)
                y[p][count] += admittance; // the unit source drives through this element
        }
    };
    // Each resistor also enters the product that later clears the 1/R factors from the
    // determinant, so a resistor stamped without this helper would upset the scale.
    auto resistor = [&](int a, int b, double ohms) {
        resistanceProduct *= ohms;
        stamp(a, b, 1.0 / ohms);
    };
    auto capacitor = [&](int a, int b, double farads) { stamp(a, b, s * farads); };

    // The fractions in the literal values matter: 0.01 ohm in 47000 is about 2e-7 of the value,
    // far more than the 1e-9 to which the results are compared.
    resistor(source, drive, r.rSrc);
    resistor(drive, ground, 33000.01);
    resistor(drive, rc, 47000.01);
    capacitor(rc, ground, 10e-9);
    capacitor(drive, treble, 560e-12);
    resistor(drive, junction, 47000.01);
    resistor(treble, stack, r.rHu);
    resistor(stack, bass, r.rHl);
    resistor(bass, mid, r.rLow);
    resistor(mid, midWiper, r.rMu);
    resistor(midWiper, ground, r.rMl);
    resistor(mid, ground, 47000.01);
    capacitor(junction, bass, 22e-9);
    capacitor(junction, midWiper, 22e-9);
    resistor(stack, ground, 1000000.1);
    resistor(stack, postWiper, r.rPu);
    resistor(postWiper, ground, r.rPl);
    capacitor(postWiper, output, 22e-9);
    resistor(output, ground, 39012573.23);
    capacitor(output, ground, 2.4e-12);

    // Gaussian elimination with partial pivoting; the determinant is the product of the pivots.
    Complex det = normalisation * resistanceProduct;
    for (int col = 0; col < count; ++col) {
        int pivot = col;
        for (int row = col + 1; row < count; ++row)
            if (std::abs(y[row][col]) > std::abs(y[pivot][col]))
                pivot = row;
        // Swapping two rows flips the sign of the determinant. The swap moves the whole row,
        // source column included, so the equations stay intact.
        if (pivot != col) {
            std::swap(y[pivot], y[col]);
            det = -det;
        }
        det *= y[col][col];
        for (int row = col + 1; row < count; ++row) {
            const Complex factor = y[row][col] / y[col][col];
            // Running to count inclusive carries the source column along, as the back substitution
            // needs.
            for (int k = col; k <= count; ++k)
                y[row][k] -= factor * y[col][k];
        }
    }
    // Back substitution from the last node upwards: each voltage needs only those already found
    // below it.
    Complex v[count];
    for (int row = count - 1; row >= 0; --row) {
        Complex sum = y[row][count];
        for (int k = row + 1; k < count; ++k)
            sum -= y[row][k] * v[k];
        v[row] = sum / y[row][row];
    }
    return {det, v[output]};
}

Amp1Tonestack::Controls controlsOf(const Amp1Tonestack& t)
{
    Amp1Tonestack::Controls c{};
    for (int i = 0; i < 6; ++i)
        c[static_cast<std::size_t>(i)] = t.parameters[i];
    return c;
}

// Sets the six controls one at a time, publishing after each, so the polynomials belong to the
// full set only after the last pass. The 12000.0 must equal the value the tests hand to
// resistancesFor, or the two sides describe different networks.
std::unique_ptr<Amp1Tonestack> makeTonestack(const Amp1Tonestack::Controls& controls, float rateHz = 44100.0f)
{
    auto t = std::make_unique<Amp1Tonestack>(12000.0, rateHz);
    for (int i = 0; i < 6; ++i) {
        t->setParameter(i, controls[static_cast<std::size_t>(i)], true);
        t->publishPendingCoefficients();
    }
    return t;
}

// The helper takes the denominator before the numerator; swapped, the level would change sign.
double magnitudeDb(const Amp1Tonestack& t, double hz)
{
    return Vantor::testing::analogMagnitudeDb(t.analogDenominator.data(), t.analogNumerator.data(), 6, hz);
}

TEST(Amp1TonestackTest, ConstructedPositionMatchesReferenceCoefficients)
{
    const Amp1Tonestack t(12000.0, 44100.0f);
    const Amp1Tonestack::Controls expectedControls{1.0f, 0.5f, 0.5f, 0.5f, 0.25f, 0.25f};
    EXPECT_EQ(controlsOf(t), expectedControls);

    // The references carry eight significant digits, so 5e-8 of the value covers their rounding
    // even for a leading digit of 1. Where the reference is 0 the tolerance is 0 too, so N0, N1
    // and N6 must be exactly zero.
    const double den[7] = {1.9377769e+28, 1.6790680e+28, 1.1827429e+26, 1.6898944e+23,
                           7.5359910e+19, 7.3742056e+15, 8.2353884e+08};
    const double num[7] = {0.0, 0.0, 1.1179875e+23, 1.1743717e+20, 4.2916466e+16, 5.8361505e+12, 0.0};
    for (int k = 0; k <= 6; ++k) {
        EXPECT_NEAR(t.analogDenominator[k], den[k], 5e-8 * den[k]) << "D" << k;
        EXPECT_NEAR(t.analogNumerator[k], num[k], 5e-8 * num[k]) << "N" << k;
    }
}

TEST(Amp1TonestackTest, CoefficientsAgreeWithNodalSolutionAcrossControlRange)
{
    // Mixes the constructed position with end stops and uneven settings on both channels, since a
    // term that vanishes at one end of a control can hide an error there.
    const Amp1Tonestack::Controls settings[] = {
        {1.0f, 0.5f, 0.5f, 0.5f, 0.25f, 0.25f}, {1.0f, 0.0f, 0.0f, 0.0f, 1.0f, 1.0f},
        {1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f},   {0.0f, 0.3f, 0.8f, 0.1f, 0.6f, 0.0f},
        {1.0f, 0.7f, 0.2f, 0.9f, 0.0f, 0.0f},
    };
    for (const auto& controls : settings) {
        const auto owner = makeTonestack(controls);
        const Amp1Tonestack& t = *owner;
        const auto r = Amp1Tonestack::resistancesFor(controls, 12000.0);
        for (double hz : {5.0, 100.0, 1000.0, 10000.0, 200000.0}) {
            const Complex s(0.0, 2.0 * M_PI * hz);
            const NodalSolution expected = solveNetwork(r, s);
            const Complex d = Vantor::testing::evaluatePolynomial(t.analogDenominator.data(), 6, s);
            const Complex n = Vantor::testing::evaluatePolynomial(t.analogNumerator.data(), 6, s);
            // The denominator is checked alone first because the ratio below would not reveal a
            // scale error shared by both polynomials.
            EXPECT_LT(std::abs(d - expected.denominator), 1e-9 * std::abs(expected.denominator)) << hz << " Hz";
            EXPECT_LT(std::abs(n / d - expected.output), 1e-9 * std::abs(expected.output)) << hz << " Hz";
        }
    }
}

// At s = 0 the capacitors are open, leaving a resistive ladder that can be written out by hand.
// Resistors that then carry no current, such as rHu, cancel from the result.
TEST(Amp1TonestackTest, ConstantTermMatchesClosedForm)
{
    for (const auto& controls : {Amp1Tonestack::Controls{1.0f, 0.5f, 0.5f, 0.5f, 0.25f, 0.25f},
                                 Amp1Tonestack::Controls{0.0f, 0.9f, 0.1f, 0.3f, 0.7f, 0.2f}}) {
        const auto r = Amp1Tonestack::resistancesFor(controls, 12000.0);
        // x / midLegs is the resistance from the stack node to ground through rHl, rLow and the
        // mid network; y is the whole post gain control. Multiplying through by midLegs keeps the
        // expression free of divisions.
        const double midLegs = r.rMu + r.rMl + 47000.01;
        const double x = (r.rLow + r.rHl) * midLegs + 47000.01 * (r.rMu + r.rMl);
        const double y = r.rPu + r.rPl;
        const double expected = normalisation * (r.rSrc + 33000.01) * (x * y + 1000000.1 * (x + y * midLegs));
        EXPECT_NEAR(makeTonestack(controls)->analogDenominator[0], expected, 1e-12 * expected);
    }
}

// One control position with its levels in dB, in the order of the test's frequency list.
struct TableRow
{
    Amp1Tonestack::Controls controls;
    double db[9];
};

TEST(Amp1TonestackTest, MatchesReferenceMagnitudeTable)
{
    const double hz[9] = {20, 50, 100, 200, 500, 1000, 2000, 5000, 10000};
    // Mostly one control is moved at a time from the constructed position. The row with channel 0
    // and controls 4 and 5 at 1 and 0.25 repeats the levels of the row with channel 1 and 0.25 and
    // 1, because only the selected post gain counts.
    const TableRow rows[] = {
        {{1, 0.5f, 0.5f, 0.5f, 0.25f, 0.25f}, {-63.2, -59.8, -59.9, -62.2, -65.6, -64.6, -63.0, -62.2, -62.1}},
        {{1, 0, 0.5f, 0.5f, 0.25f, 0.25f}, {-72.2, -67.7, -66.5, -66.5, -66.2, -64.6, -63.2, -62.4, -62.3}},
        {{1, 1, 0.5f, 0.5f, 0.25f, 0.25f}, {-55.7, -55.3, -57.5, -61.8, -66.0, -64.8, -63.0, -62.2, -62.0}},
        {{1, 0.5f, 0, 0.5f, 0.25f, 0.25f}, {-63.9, -60.2, -60.3, -63.3, -71.8, -71.3, -67.7, -66.1, -65.9}},
        {{1, 0.5f, 1, 0.5f, 0.25f, 0.25f}, {-62.6, -59.3, -59.3, -61.2, -64.4, -63.8, -62.4, -61.7, -61.5}},
        {{1, 0.5f, 0.5f, 0, 0.25f, 0.25f}, {-61.9, -58.4, -58.4, -60.5, -64.5, -66.1, -66.6, -66.7, -66.8}},
        {{1, 0.5f, 0.5f, 1, 0.25f, 0.25f}, {-64.5, -61.1, -61.4, -63.8, -65.6, -62.2, -59.2, -57.5, -57.2}},
        {{1, 0.5f, 0.5f, 0.5f, 0.25f, 0}, {-156.9, -153.5, -153.7, -156.0, -159.4, -158.4, -156.8, -156.0, -155.9}},
        {{1, 0.5f, 0.5f, 0.5f, 0.25f, 0.5f}, {-57.3, -53.9, -54.0, -56.4, -59.7, -58.8, -57.2, -56.4, -56.2}},
        {{1, 0.5f, 0.5f, 0.5f, 0.25f, 1}, {-37.6, -34.1, -34.2, -36.5, -39.8, -38.8, -37.1, -36.3, -36.1}},
        {{0, 0.5f, 0.5f, 0.5f, 1, 0.25f}, {-37.6, -34.1, -34.2, -36.5, -39.8, -38.8, -37.1, -36.3, -36.1}},
        {{1, 1, 1, 1, 1, 1}, {-31.7, -31.3, -33.8, -38.1, -39.9, -36.3, -33.1, -31.3, -30.9}},
        {{1, 0, 0, 0, 1, 1}, {-48.6, -43.7, -42.4, -42.7, -44.9, -47.8, -52.1, -59.2, -65.1}},
    };
    // The table is rounded to 0.1 dB, so a correct level may be off by 0.05; the tolerance adds
    // 0.005 to that.
    for (const auto& row : rows) {
        const auto owner = makeTonestack(row.controls);
        const Amp1Tonestack& t = *owner;
        for (int i = 0; i < 9; ++i)
            EXPECT_NEAR(magnitudeDb(t, hz[i]), row.db[i], 0.055)
                << "controls " << row.controls[0] << "/" << row.controls[1] << "/" << row.controls[2] << "/"
                << row.controls[3] << "/" << row.controls[4] << "/" << row.controls[5] << " at " << hz[i] << " Hz";
    }
}

// Each path from the drive node to the stack crosses a capacitor, and the output sits behind
// another, hence the factor s^2 in the numerator.
TEST(Amp1TonestackTest, EverySettingBlocksDcTwiceAndKeepsTheSeriesBranchZero)
{
    // About -2128 rad/s. There the series resistor and capacitor at the drive node have zero
    // impedance together and short the node to ground, so nothing reaches the output whatever the
    // controls are.
    const double zeroRadPerSecond = -1.0 / (47000.01 * 10e-9);
    for (float low : {0.0f, 0.5f, 1.0f})
        for (float high : {0.0f, 0.6f, 1.0f})
            for (float post : {0.0f, 0.3f, 1.0f}) {
                const auto owner = makeTonestack({1.0f, low, 0.5f, high, 0.25f, post});
                const Amp1Tonestack& t = *owner;
                const auto& n = t.analogNumerator;
                EXPECT_EQ(n[0], 0.0);
                EXPECT_EQ(n[1], 0.0);
                EXPECT_EQ(n[6], 0.0);
                // N(s)/s^2 vanishes at the series RC branch's corner; compare against its own scale.
                double scale = 0.0, value = 0.0, power = 1.0;
                // Starting at k = 2 with power 1 divides out s^2. The terms cancel, so the
                // remainder is judged against the sum of their magnitudes.
                for (int k = 2; k <= 5; ++k, power *= zeroRadPerSecond) {
                    value += n[k] * power;
                    scale += std::abs(n[k] * power);
                }
                EXPECT_LT(std::abs(value), 1e-9 * scale);
            }
}

// A channel value of 0.5 or more selects control 5, a lower one control 4. Exact equality is
// expected because equal resistances go through the same arithmetic.
TEST(Amp1TonestackTest, ChannelSelectsWhichPostGainActs)
{
    Amp1Tonestack t(12000.0, 44100.0f);
    t.setParameter(4, 0.8f, true);
    t.publishPendingCoefficients();
    t.setParameter(5, 0.3f, true);
    t.publishPendingCoefficients();

    t.setParameter(0, 0.5f, true);
    t.publishPendingCoefficients();
    const auto lead = t.analogNumerator;
    t.setParameter(4, 0.1f, true); // the rhythm post gain is not selected
    t.publishPendingCoefficients();
    EXPECT_EQ(t.analogNumerator, lead);
    EXPECT_EQ(t.analogDenominator[0], makeTonestack({0.5f, 0.5f, 0.5f, 0.5f, 0.9f, 0.3f})->analogDenominator[0]);

    // Just under the threshold, control 4 at 0.1 takes over. The comparison stack is on the other
    // channel with its control 5 at 0.1, which must give the same numerator.
    t.setParameter(0, 0.4999f, true);
    t.publishPendingCoefficients();
    EXPECT_EQ(t.analogNumerator, makeTonestack({1.0f, 0.5f, 0.5f, 0.5f, 0.3f, 0.1f})->analogNumerator);

    // With equal post gains the channel switch changes nothing.
    t.setParameter(4, 0.3f, true);
    t.publishPendingCoefficients();
    const auto rhythm = t.analogDenominator;
    t.setParameter(0, 1.0f, true);
    t.publishPendingCoefficients();
    EXPECT_EQ(t.analogDenominator, rhythm);
}

// With false, a value is stored but the polynomials stay as they were, even after publishing. The
// next change made with true picks up the stored values too.
TEST(Amp1TonestackTest, UpdateFlagControlsRecomputation)
{
    Amp1Tonestack t(12000.0, 44100.0f);
    const auto before = t.analogDenominator;
    t.setParameter(1, 0.9f, false);
    t.publishPendingCoefficients();
    t.setParameter(3, 0.1f, false);
    t.publishPendingCoefficients();
    EXPECT_EQ(t.analogDenominator, before);
    // Control 3 already holds 0.1, so skipping the update for an unchanged value would leave
    // control 1's 0.9 unapplied and fail here.
    t.setParameter(3, 0.1f, true);
    t.publishPendingCoefficients();
    EXPECT_EQ(t.analogDenominator, makeTonestack({1.0f, 0.9f, 0.5f, 0.1f, 0.25f, 0.25f})->analogDenominator);
}

TEST(Amp1TonestackTest, TapersAreContinuousAndReachTheirEnds)
{
    struct Row
    {
        float (*taper)(float);
        float values[5];
    };
    // Values at 0, 0.25, 0.5, 0.75 and 1. The quarter points lie midway between their neighbours,
    // as on two straight segments: for audioTaper, 0.55 is halfway from 0.1 to 1.
    const Row rows[] = {{&Amp1Tonestack::audioTaper, {0.0f, 0.05f, 0.1f, 0.55f, 1.0f}},
                        {&Amp1Tonestack::midTaper, {0.0f, 0.275f, 0.55f, 0.775f, 1.0f}},
                        {&Amp1Tonestack::highTaper, {0.0f, 0.225f, 0.45f, 0.725f, 1.0f}}};
    for (const auto& row : rows) {
        for (int i = 0; i < 5; ++i)
            EXPECT_NEAR(row.taper(0.25f * static_cast<float>(i)), row.values[i], 1e-6f);
        EXPECT_EQ(row.taper(1.0f), 1.0f);
        // The next float above 0.5 lies on the upper segment, so a jump where the segments meet
        // would show.
        EXPECT_NEAR(row.taper(std::nextafter(0.5f, 1.0f)), row.taper(0.5f), 1e-6f);
    }
}

// At zero post gain the level falls to a finite -158.4 dB, not to silence, because the lower leg
// keeps some resistance.
TEST(Amp1TonestackTest, LeadPostGainExtremesKeepTheSignalAlive)
{
    EXPECT_NEAR(magnitudeDb(*makeTonestack({1, 0.5f, 0.5f, 0.5f, 0.25f, 0}), 1000.0), -158.4, 0.055);
    EXPECT_NEAR(magnitudeDb(*makeTonestack({1, 0.5f, 0.5f, 0.5f, 0.25f, 1}), 1000.0), -38.8, 0.055);
    // The lower leg's 1 ohm in parallel with 2.2 MOhm: about 0.9999995 ohm, never zero.
    EXPECT_DOUBLE_EQ(Amp1Tonestack::resistancesFor({1, 0.5f, 0.5f, 0.5f, 0.25f, 0}, 12000.0).rPl,
                     2200000.0 / 2200001.0);
}

TEST(Amp1TonestackTest, ControlChangesDoNotAllocate)
{
    Amp1Tonestack t(12000.0, 44100.0f);
    // Created after the filter, so that construction is not counted.
    Vantor::testing::ScopedAllocationCounter counter;
    for (int i = 0; i < 6; ++i) {
        t.setParameter(i, 0.1f * static_cast<float>(i), true);
        t.publishPendingCoefficients();
    }
    EXPECT_EQ(counter.count(), 0u);
}

using Base = Vantor::ParametricIIRFilter<double, 6, 6, Vantor::TDFII, 0>;
using Wrapper = Vantor::FilterFactorizerWrapper<double, Base, 6>;

// The processor's wrapper: 10 ms linear crossfades with carried-over history, started by 1000 rad/s root moves.
std::unique_ptr<Wrapper> makeWrapper(const Amp1Tonestack::Controls& controls)
{
    // The tone stack is held through its filter base from here on. The wrapper is handed the
    // pointer variable itself, since a unique_ptr cannot be copied.
    std::unique_ptr<Base> filter = makeTonestack(controls);
    return std::make_unique<Wrapper>(filter, 1, 0, 0, 1, 1000.0);
}

// Compares the factored sections with the polynomials they came from, including end stops, where
// roots may lie far from their usual places.
TEST(Amp1TonestackTest, FactorizedCascadeEqualsTheAnalogFunction)
{
    for (const auto& controls : {Amp1Tonestack::Controls{1.0f, 0.5f, 0.5f, 0.5f, 0.25f, 0.25f},
                                 Amp1Tonestack::Controls{1.0f, 0.0f, 0.0f, 0.0f, 1.0f, 1.0f},
                                 Amp1Tonestack::Controls{1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f},
                                 Amp1Tonestack::Controls{0.0f, 0.3f, 0.8f, 0.1f, 0.6f, 0.0f}})
        EXPECT_LT(Vantor::testing::cascadeRelativeError(*makeWrapper(controls)), 1e-9)
            << controls[1] << "/" << controls[2] << "/" << controls[3];
}

TEST(Amp1TonestackTest, CascadeFollowsAnalogBelowFiveKilohertzAt44100)
{
    for (const auto& controls : {Amp1Tonestack::Controls{1.0f, 0.5f, 0.5f, 0.5f, 0.25f, 0.25f},
                                 Amp1Tonestack::Controls{0.0f, 0.5f, 0.5f, 0.5f, 1.0f, 0.25f}})
        EXPECT_LT(Vantor::testing::cascadeDeviationDb(*makeWrapper(controls), 5000.0), 0.1);
}

// Compares the largest output step while a control moves with the largest one at rest. Control 4
// is left out because the start position selects control 5, so moving it would change nothing.
TEST(Amp1TonestackTest, ControlSweepsThroughTheWrapperCrossfadeWithoutAClick)
{
    const Amp1Tonestack::Controls start{1.0f, 0.5f, 0.5f, 0.5f, 0.25f, 0.6f};
    const auto make = [&] { return makeWrapper(start); };
    for (int index : {1, 2, 3, 5}) {
        double steady = 0.0;
        // Equal start and end values hold the control still. The maximum over eleven positions is
        // the signal's own steepest step, and the sweeps may exceed it by a quarter.
        for (int k = 0; k <= 10; ++k)
            steady = std::max(
                steady, Vantor::testing::largestStepDuringSweep(make, index, k / 10.0f, k / 10.0f, 100, 32, false));
        const double up = Vantor::testing::largestStepDuringSweep(make, index, 0.0f, 1.0f, 1400, 32, false);
        const double down = Vantor::testing::largestStepDuringSweep(make, index, 1.0f, 0.0f, 1400, 32, false);
        EXPECT_LE(std::max(up, down), 1.25 * steady) << "control " << index;
    }
}

TEST(Amp1TonestackTest, WrappedUpdatesAndProcessingDoNotAllocate)
{
    auto wrapper = makeWrapper({1.0f, 0.5f, 0.5f, 0.5f, 0.25f, 0.25f});
    Vantor::testing::ScopedAllocationCounter counter;
    double y = 0.0;
    for (int step = 0; step < 60; ++step) {
        // Cycles through the six controls with values from 0 to 1 in steps of 0.05. Control 0
        // crosses 0.5 on the way, so channel changes are covered as well.
        wrapper->setParameter(step % 6, 0.05f * static_cast<float>(step % 21));
        for (int i = 0; i < 64; ++i)
            y += wrapper->processSample(std::sin(0.1 * i));
    }
    EXPECT_EQ(counter.count(), 0u);
    EXPECT_TRUE(std::isfinite(y));
}

// Runs the generator script and compares its output with the stored source, so a change to either
// one alone fails here. It needs a Python interpreter at the given path.
TEST(Amp1TonestackTest, CheckedInPolynomialsMatchTheGenerator)
{
    // Every number to 1e-12 of its size: the generator's own accuracy, with room for another machine's last digit.
    const std::string root = VANTOR_SOURCE_DIR;
    Vantor::testing::expectGeneratorOutputMatches("/usr/bin/python3 " + root + "/tools/circuits/amp1_tonestack.py",
                                                  root + "/models/amp1/Amp1TonestackPolynomials.cpp", 1e-12);
}

} // namespace
