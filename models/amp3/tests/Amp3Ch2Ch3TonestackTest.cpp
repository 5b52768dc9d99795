/*
 * Checks the tone stack from its tapers and circuit values up to the analog polynomials, their
 * stability, the resulting response and the hand-over of new controls. Controls come in the fixed
 * order mode, bass, mid, treble, presence, master. Most tests call makeFilter, which returns a
 * copy of the published analog coefficients, and compare two settings or a setting with stored
 * numbers. The stability grid skips the filter object and evaluates the polynomials directly. The
 * last test ties the checked-in polynomial source to the script that generates it.
 */
#include "models/amp3/Amp3Ch2Ch3Tonestack.h"

#include "dsp/AnalogStability.h"
#include "testing/AllocationCounter.h"
#include "testing/AnalogFilterResponse.h"

#include "testing/GeneratorCheck.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

namespace {

using Vantor::Amp3Ch2Ch3Tonestack;

constexpr double sourceResistance = 2720.9246327955693;

// Needed by the constructor for the digital coefficients; evaluatePolynomials takes no rate.
constexpr float sampleRate = 44100.0f;

// The analog coefficients a filter publishes for a set of controls.
struct Response
{
    // Held by value, so a Response outlives the filter it came from. The getters bear the filter's
    // own names, which lets checks read the same for both, and return references that end with the
    // Response: use one from a temporary only within the same expression.
    Amp3Ch2Ch3Tonestack::Coefficients denominator;
    Amp3Ch2Ch3Tonestack::Coefficients numerator;
    const Amp3Ch2Ch3Tonestack::Coefficients& getAnalogDenominator() const { return denominator; }
    const Amp3Ch2Ch3Tonestack::Coefficients& getAnalogNumerator() const { return numerator; }
};

// Writes all six controls and publishes once, so the coefficients are computed from the complete
// set. The filter is local, hence the copies in the result.
Response makeFilter(const Amp3Ch2Ch3Tonestack::Controls& c, double source = sourceResistance)
{
    Amp3Ch2Ch3Tonestack f(source, sampleRate);
    for (int i = 0; i < Amp3Ch2Ch3Tonestack::numControls; ++i)
        f.setParameter(i, c[static_cast<std::size_t>(i)], true);
    f.publishPendingCoefficients();
    return {f.getAnalogDenominator(), f.getAnalogNumerator()};
}

// Level of the analog transfer function at hz, in dB, without any effect of the sample rate.
double levelDb(const Response& f, double hz)
{
    return Vantor::testing::analogMagnitudeDb(f.getAnalogDenominator().data(), f.getAnalogNumerator().data(),
                                              Amp3Ch2Ch3Tonestack::order, hz);
}

TEST(Amp3Ch2Ch3TonestackTest, MatchesReferenceCheckCoefficients)
{
    const struct
    {
        float mode;
        double den[8];
        double num[6]; // N1..N6
    } rows[] = {
        {0.0f,
         {4.25639967e29, 2.48188968e27, 2.85067928e24, 8.64104331e20, 5.07975501e16, 4.71119686e11, 731984.294,
          0.0166168335},
         {1.0783555e25, 5.65155831e21, 1.32820558e18, 9.99299103e13, 926779768, 1490.1176}},
        {1.0f,
         {4.25639967e29, 2.53179215e27, 3.09229182e24, 1.05367892e21, 8.00293486e16, 7.72554677e11, 1209943.08,
          0.0274719063},
         {1.09287071e25, 7.08446436e21, 2.02829e18, 2.06053292e14, 1.9729186e9, 3193.36725}},
    };
    for (const auto& row : rows) {
        const auto f = makeFilter({row.mode, 0.5f, 0.5f, 0.5f, 0.5f, 0.25f});
        for (int k = 0; k <= 7; ++k)
            EXPECT_NEAR(f.getAnalogDenominator()[k], row.den[k], 1e-6 * row.den[k]) << "mode " << row.mode << " D" << k;
        // The rows store the numerator from N1 on, so Nk sits at index k - 1. N0 and N7 are
        // checked separately because a relative tolerance means nothing for a 0.
        for (int k = 1; k <= 6; ++k)
            EXPECT_NEAR(f.getAnalogNumerator()[k], row.num[k - 1], 1e-6 * row.num[k - 1])
                << "mode " << row.mode << " N" << k;
        // N0 at 0 is what blocks DC, and N7 at 0 lets the response fall above the last pole.
        EXPECT_EQ(f.getAnalogNumerator()[0], 0.0);
        EXPECT_EQ(f.getAnalogNumerator()[7], 0.0);
    }
}

// Both the stored controls and the coefficients are compared exactly, so the constructor must
// compute with its defaults and not merely record them.
TEST(Amp3Ch2Ch3TonestackTest, ConstructionUsesTheDefaultControls)
{
    const Amp3Ch2Ch3Tonestack f(sourceResistance, sampleRate);
    const float expected[] = {0.0f, 0.5f, 0.5f, 0.5f, 0.5f, 0.25f};
    for (int i = 0; i < Amp3Ch2Ch3Tonestack::numControls; ++i)
        EXPECT_EQ(f.getParameter(i), expected[i]) << i;
    EXPECT_EQ(f.getAnalogDenominator(), makeFilter({0.0f, 0.5f, 0.5f, 0.5f, 0.5f, 0.25f}).getAnalogDenominator());
}

TEST(Amp3Ch2Ch3TonestackTest, TapersHitTheirMidTravelValues)
{
    EXPECT_FLOAT_EQ(Amp3Ch2Ch3Tonestack::bassTaper(0.5f), 0.1f);
    EXPECT_FLOAT_EQ(Amp3Ch2Ch3Tonestack::bassTaper(1.0f), 1.0f);
    // Halfway between 0 and the 0.1 at mid travel, which shows the line between the points; the
    // presence value 0.65 at 0.75 is likewise halfway between 0.3 and 1.
    EXPECT_FLOAT_EQ(Amp3Ch2Ch3Tonestack::bassTaper(0.25f), 0.05f);
    EXPECT_FLOAT_EQ(Amp3Ch2Ch3Tonestack::presenceTaper(0.5f), 0.3f);
    EXPECT_FLOAT_EQ(Amp3Ch2Ch3Tonestack::presenceTaper(1.0f), 1.0f);
    EXPECT_FLOAT_EQ(Amp3Ch2Ch3Tonestack::presenceTaper(0.75f), 0.65f);
    const auto v = Amp3Ch2Ch3Tonestack::circuitValuesFor({1.0f, 0.5f, 0.5f, 1.0f, 0.5f, 0.5f}, sourceResistance);
    // The expected value uses the float 0.1f as the taper does. The double 0.1 would shift the
    // product by about 0.0015 ohm and fail this comparison. The result is close to 112501 ohm.
    EXPECT_DOUBLE_EQ(v.rBass, 1000000.0 * 0.1f + 12500.0 + 1.0);
    // Treble at full travel leaves only 1 ohm in the upper part, so the track never becomes a
    // short of 0 ohm.
    EXPECT_EQ(v.rTrebleUpper, 1.0);
    EXPECT_EQ(v.rTrebleLower, 220001.0);
    EXPECT_DOUBLE_EQ(v.rMasterLower, 1000000.0 * 0.15f + 1.0);
    EXPECT_DOUBLE_EQ(v.rPresence, 22000.0 + 100000.0 * 0.3f);
    EXPECT_EQ(v.cTreble, 6.8e-10);
}

// Which coefficients each control may move: D0 holds only bass, treble and master; the source resistance stays out
// of the numerator; with the switch off the presence control is disconnected.
TEST(Amp3Ch2Ch3TonestackTest, ControlsMoveOnlyTheirCoefficients)
{
    // The switch must be on here. With it off the presence control is disconnected, and the
    // presence row below would move no coefficient at all.
    const Amp3Ch2Ch3Tonestack::Controls base{1.0f, 0.3f, 0.6f, 0.4f, 0.7f, 0.6f};
    const auto reference = makeFilter(base);
    const struct
    {
        int index;
        float value;
        bool movesD0;
    } changes[] = {{1, 0.8f, true},  {2, 0.1f, false}, {3, 0.9f, true},
                   {4, 0.2f, false}, {5, 0.3f, true},  {0, 0.0f, false}};
    for (const auto& change : changes) {
        auto c = base;
        c[static_cast<std::size_t>(change.index)] = change.value;
        const auto f = makeFilter(c);
        // A relative change above 1e-6 counts as moved and one below 1e-13 as rounding, so a weak
        // but real dependence cannot pass as none.
        if (change.movesD0)
            EXPECT_GT(std::abs(f.getAnalogDenominator()[0] / reference.getAnalogDenominator()[0] - 1.0), 1e-6)
                << change.index;
        else
            EXPECT_NEAR(f.getAnalogDenominator()[0], reference.getAnalogDenominator()[0],
                        1e-13 * reference.getAnalogDenominator()[0])
                << change.index;
        // Every control, the switch included, must reach all the higher denominator coefficients;
        // N3 stands for the numerator.
        for (int k = 1; k <= 7; ++k)
            EXPECT_NE(f.getAnalogDenominator()[k], reference.getAnalogDenominator()[k]) << change.index << " D" << k;
        EXPECT_NE(f.getAnalogNumerator()[3], reference.getAnalogNumerator()[3]) << change.index;
    }

    // Only the source resistance differs, 3500 ohm against about 2721 ohm. D0 and the whole
    // numerator must be identical to the last bit, so no term with the source may enter them.
    const auto otherSource = makeFilter(base, 3500.0);
    EXPECT_EQ(otherSource.getAnalogDenominator()[0], reference.getAnalogDenominator()[0]);
    EXPECT_EQ(otherSource.getAnalogNumerator(), reference.getAnalogNumerator());
    for (int k = 1; k <= 7; ++k)
        EXPECT_NE(otherSource.getAnalogDenominator()[k], reference.getAnalogDenominator()[k]) << "D" << k;

    // Presence moves from 0.7 to 0.1 with the switch off, and nothing may change.
    const auto off = makeFilter({0.0f, 0.3f, 0.6f, 0.4f, 0.7f, 0.6f});
    const auto offOtherPresence = makeFilter({0.0f, 0.3f, 0.6f, 0.4f, 0.1f, 0.6f});
    EXPECT_EQ(off.getAnalogDenominator(), offOtherPresence.getAnalogDenominator());
    EXPECT_EQ(off.getAnalogNumerator(), offOtherPresence.getAnalogNumerator());
}

// The following stage's gain makes the load active, so passivity no longer guarantees stability: every setting of
// a grid over the whole travel, with the usual and with other source resistances, keeps all poles in the left
// half-plane, all denominator coefficients positive and the order at 7.
TEST(Amp3Ch2Ch3TonestackTest, StaysStableOverAControlGrid)
{
    // Five positions for each of five controls, two switch positions and three sources make 18750
    // settings. The end positions matter most, since there parts of the pots shrink to their small
    // series resistances.
    const float steps[] = {0.0f, 0.25f, 0.5f, 0.75f, 1.0f};
    const double sources[] = {sourceResistance, 100.0, 100000.0};
    for (double source : sources)
        for (float mode : {0.0f, 1.0f})
            for (float bass : steps)
                for (float mid : steps)
                    for (float treble : steps)
                        for (float presence : steps)
                            for (float master : steps) {
                                const Amp3Ch2Ch3Tonestack::Controls c{mode, bass, mid, treble, presence, master};
                                Amp3Ch2Ch3Tonestack::Coefficients den{}, num{};
                                Amp3Ch2Ch3Tonestack::evaluatePolynomials(
                                    Amp3Ch2Ch3Tonestack::circuitValuesFor(c, source), den, num);
                                // ASSERT ends the test at the first bad setting instead of
                                // reporting thousands. The loop includes D7, so a leading
                                // coefficient that vanished, and with it the order, would be
                                // caught before the stability check.
                                for (double d : den)
                                    ASSERT_GT(d, 0.0);
                                ASSERT_TRUE(Vantor::isHurwitzStable(den.data(), Amp3Ch2Ch3Tonestack::order))
                                    << "source " << source << " controls " << mode << ' ' << bass << ' ' << mid << ' '
                                    << treble << ' ' << presence << ' ' << master;
                            }
}

TEST(Amp3Ch2Ch3TonestackTest, ControlsShapeTheResponseInTheirBands)
{
    const Amp3Ch2Ch3Tonestack::Controls base{1.0f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f};
    // Each control is tested at one frequency inside its own band. It goes from 0.1 to 0.9 while
    // the others stay at 0.5, and the level there must rise by more than 1 dB. The switch is on in
    // the base setting, as presence would otherwise do nothing.
    const struct
    {
        int index;
        double hz;
    } bands[] = {{1, 40.0}, {2, 500.0}, {3, 6000.0}, {4, 4000.0}, {5, 1000.0}};
    for (const auto& band : bands) {
        auto low = base, high = base;
        low[static_cast<std::size_t>(band.index)] = 0.1f;
        high[static_cast<std::size_t>(band.index)] = 0.9f;
        EXPECT_GT(levelDb(makeFilter(high), band.hz), levelDb(makeFilter(low), band.hz) + 1.0)
            << "control " << band.index << " at " << band.hz << " Hz";
    }
    // The network blocks DC and falls off above the audio band.
    const auto f = makeFilter(base);
    EXPECT_LT(levelDb(f, 1.0), levelDb(f, 100.0) - 20.0);
    // The point lies this high because the last pole does: in the reference rows D6 / D7 is about
    // 4.4e7 rad/s, near 7 MHz. Closer to the audio band the fall would not yet show reliably.
    EXPECT_LT(levelDb(f, 5.0e7), levelDb(f, 10000.0) - 10.0);
}

// Controls written from another thread wait for the publishing thread; only a refreshing write recomputes, and the
// digital coefficients follow the analog ones at the filter's rate.
TEST(Amp3Ch2Ch3TonestackTest, PublicationRecomputesOnlyForRefreshingWrites)
{
    Amp3Ch2Ch3Tonestack f(sourceResistance, sampleRate);
    // Plain auto makes a copy. A reference to the filter's own array would follow every
    // recomputation and make the comparisons below meaningless.
    const auto before = f.getAnalogNumerator();
    const auto digitalBefore = f.digitalNumerator;
    f.setParameter(3, 0.9f, false);
    // The value 0.9 is written but asks for no refresh, so publishing finds nothing to do.
    EXPECT_EQ(f.publishPendingCoefficients(), Vantor::PendingCoefficients::none);
    EXPECT_EQ(f.getAnalogNumerator(), before);
    f.setParameter(3, 0.9f, true);
    // Before publication even a refreshing write leaves the coefficients untouched, so the thread
    // that publishes decides when they change. The write repeats 0.9, so equal values must still
    // lead to a recomputation.
    EXPECT_EQ(f.getAnalogNumerator(), before);
    EXPECT_EQ(f.publishPendingCoefficients(), Vantor::PendingCoefficients::recomputed);
    EXPECT_EQ(f.getAnalogNumerator(), makeFilter({0.0f, 0.5f, 0.5f, 0.9f, 0.5f, 0.25f}).getAnalogNumerator());
    EXPECT_NE(f.digitalNumerator, digitalBefore);
    // The digital coefficients are normalised to a leading denominator coefficient of 1.
    EXPECT_DOUBLE_EQ(f.digitalDenominator[0], 1.0);
}

// Three refreshing writes are followed by a single publish, with the counter started after
// construction so that only the control path is measured.
TEST(Amp3Ch2Ch3TonestackTest, ControlChangesDoNotAllocate)
{
    Amp3Ch2Ch3Tonestack f(sourceResistance, sampleRate);
    Vantor::testing::ScopedAllocationCounter counter;
    f.setParameter(5, 0.8f, true);
    f.setParameter(0, 1.0f, true);
    f.setParameter(4, 0.9f, true);
    f.publishPendingCoefficients();
    EXPECT_EQ(counter.count(), 0u);
}

TEST(Amp3Ch2Ch3TonestackTest, CheckedInPolynomialsEqualGeneratorOutput)
{
    // Every number to 1e-12 of its size: the generator's own accuracy, with room for another machine's last digit.
    const std::string root = VANTOR_SOURCE_DIR;
    // Runs the generator from the source root, so the test needs /usr/bin/python3 and the source
    // tree on the machine. Changing the circuit in the script without regenerating the polynomial
    // file, or editing that file by hand, makes this fail as soon as a number moves by more than
    // the tolerance.
    Vantor::testing::expectGeneratorOutputMatches("cd '" + root +
                                                      "' && /usr/bin/python3 tools/circuits/amp3_tonestack.py",
                                                  root + "/models/amp3/Amp3Ch2Ch3TonestackPolynomials.cpp", 1e-12);
}

} // namespace
