/*
 * Checks the presence and master filter at three depths: its resistor values and polynomials, the
 * coefficients a filter publishes, and the factorized cascade that processes samples. Controls are
 * addressed by index, 0 for the mode switch, 1 for presence and 2 for master. A write reaches the
 * coefficients only when it asks for an update and publishPendingCoefficients runs afterwards, so
 * the helpers always do both. Tests that measure sound or crossfades go through the wrapper, the
 * others use the bare filter or its static functions.
 */
#include "models/amp3/Amp3Ch1PresenceMaster.h"

#include "dsp/FilterFactorizerWrapper.h"

#include "testing/AllocationCounter.h"
#include "testing/AnalogFilterResponse.h"
#include "testing/CircuitFilterChecks.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace {

using Vantor::Amp3Ch1PresenceMaster;

// Passed to the filters and to the direct resistancesFor calls alike, so the results of both
// routes belong to the same circuit.
constexpr double sourceResistance = 68152.86624203822;

// Publishes after each write, so the coefficients are worked out up to three times and the last
// pass sees all three controls.
std::unique_ptr<Amp3Ch1PresenceMaster> makeFilter(float mode, float presence, float master, float rateHz = 44100.0f)
{
    auto f = std::make_unique<Amp3Ch1PresenceMaster>(sourceResistance, rateHz);
    f->setParameter(0, mode, true);
    f->publishPendingCoefficients();
    f->setParameter(1, presence, true);
    f->publishPendingCoefficients();
    f->setParameter(2, master, true);
    f->publishPendingCoefficients();
    return f;
}

struct CheckRow
{
    float mode;
    double den[8];
    double num[6]; // N0..N5
};

// Compares both switch positions at presence 0.5 and master 0.25 with stored coefficients. The
// tolerance is relative because the values span more than thirty decades, from about 1e23 down to
// 1e-9.
TEST(Amp3Ch1PresenceMasterTest, MatchesReferenceCheckRows)
{
    const CheckRow rows[] = {
        {0.0f,
         {3.4465889e23, 2.18143563e22, 1.77750201e19, 7.80400069e14, 1.17322729e10, 64942.134, 0.087753973,
          1.98728129e-9},
         {0.0, 1.61278025e20, 4.85393505e16, 1.18051049e12, 7998364.81, 11.8426304}},
        {1.0f,
         {3.4465889e23, 4.61370903e22, 8.6166849e19, 5.43803834e15, 1.04355926e11, 666142.477, 0.942712236,
          2.13651713e-8},
         {0.0, 1.61278025e20, 5.99094437e16, 4.42618173e12, 40883783.5, 65.672568}},
    };
    for (const auto& row : rows) {
        const auto f = makeFilter(row.mode, 0.5f, 0.25f);
        for (int k = 0; k <= 7; ++k)
            EXPECT_NEAR(f->analogDenominator[k], row.den[k], 5e-8 * row.den[k]) << "mode " << row.mode << " D" << k;
        // For N0 the expected value is 0, so the tolerance is 0 as well and the coefficient must
        // be exactly 0.
        for (int k = 0; k <= 5; ++k)
            EXPECT_NEAR(f->analogNumerator[k], row.num[k], 5e-8 * row.num[k]) << "mode " << row.mode << " N" << k;
        // With N6 and N7 at 0 the numerator stays two orders below the denominator, so the
        // response falls with the square of frequency far above the last pole.
        EXPECT_EQ(f->analogNumerator[6], 0.0);
        EXPECT_EQ(f->analogNumerator[7], 0.0);
    }
}

// The constructor alone must leave usable coefficients. They are compared bit for bit with those
// of a filter that had the same three values written explicitly, so the path by which the controls
// arrived must not matter.
TEST(Amp3Ch1PresenceMasterTest, ConstructionLeavesTheModeSwitchOff)
{
    auto f = std::make_unique<Amp3Ch1PresenceMaster>(sourceResistance, 44100.0f);
    EXPECT_EQ(f->parameters[0], 0.0f);
    EXPECT_EQ(f->parameters[1], 0.5f);
    EXPECT_EQ(f->parameters[2], 0.25f);
    EXPECT_EQ(f->analogDenominator, makeFilter(0.0f, 0.5f, 0.25f)->analogDenominator);
}

// Five rows are the breakpoints, the other two lie between them and check the straight lines. At
// 0.6 the result is 0.15 + (0.1 / 0.25) * 0.35 = 0.29, and at 0.125 it is half of 0.01.
TEST(Amp3Ch1PresenceMasterTest, MasterTaperFollowsItsFivePoints)
{
    const struct
    {
        float x, expected;
    } rows[] = {{0.0f, 0.0f},  {0.25f, 0.01f}, {0.5f, 0.15f},   {0.6f, 0.29f},
                {0.75f, 0.5f}, {1.0f, 1.0f},   {0.125f, 0.005f}};
    for (const auto& row : rows)
        EXPECT_NEAR(Amp3Ch1PresenceMaster::masterTaper(row.x), row.expected, 1e-6f) << row.x;
}

TEST(Amp3Ch1PresenceMasterTest, MasterEndsSetTheLowerLeg)
{
    const auto silent = makeFilter(0.0f, 0.5f, 0.0f);
    // D0 with 1 ohm left in the lower leg; the second term is what each ohm of that leg adds. At
    // master 0.25 the taper gives 0.01, so the leg is 10001 ohm and the same sum yields the
    // 3.4465889e23 of the reference rows. The second term is about 4.5e-7 of the first, far
    // coarser than the comparison, so losing the 1 ohm would show.
    EXPECT_DOUBLE_EQ(silent->analogDenominator[0], 3.43110431582e23 + 1.5483040754e17);
    const auto r = Amp3Ch1PresenceMaster::resistancesFor({0.0f, 0.5f, 1.0f}, sourceResistance);
    // At full travel the whole 1 megohm is in the lower leg, with 1 ohm in series on either side,
    // so neither leg becomes 0.
    EXPECT_EQ(r.rb, 1000001.0);
    EXPECT_EQ(r.ra, 1.0);
}

// Calls the polynomials directly because the master control moves both legs at once, while here
// only the lower one is doubled. The denominator is not compared, since it also has terms without
// that leg. N0 is 0 in any case, so the loop starts at 1.
TEST(Amp3Ch1PresenceMasterTest, NumeratorIsProportionalToTheLowerLeg)
{
    auto r = Amp3Ch1PresenceMaster::resistancesFor({1.0f, 0.3f, 0.6f}, sourceResistance);
    Amp3Ch1PresenceMaster::Coefficients den{}, num{}, den2{}, num2{};
    Amp3Ch1PresenceMaster::evaluatePolynomials(r, den, num);
    r.rb *= 2.0;
    Amp3Ch1PresenceMaster::evaluatePolynomials(r, den2, num2);
    for (int k = 1; k <= 5; ++k)
        EXPECT_NEAR(num2[k], 2.0 * num[k], 1e-14 * num[k]) << "N" << k;
}

TEST(Amp3Ch1PresenceMasterTest, ModeSwitchActsOnlyThroughItsResistor)
{
    EXPECT_EQ(Amp3Ch1PresenceMaster::resistancesFor({0.4999f, 0.5f, 0.25f}, sourceResistance).rs, 1.0);
    EXPECT_EQ(Amp3Ch1PresenceMaster::resistancesFor({0.5f, 0.5f, 0.25f}, sourceResistance).rs, 1500000.0);
    const auto off = makeFilter(0.0f, 0.7f, 0.4f), on = makeFilter(1.0f, 0.7f, 0.4f);
    // D0 and N1 hold no term with the switched resistor.
    EXPECT_EQ(off->analogDenominator[0], on->analogDenominator[0]);
    EXPECT_EQ(off->analogNumerator[1], on->analogNumerator[1]);
    for (int k = 1; k <= 7; ++k)
        EXPECT_NE(off->analogDenominator[k], on->analogDenominator[k]) << "D" << k;
}

// A write without the update flag must leave the published coefficients alone even after a
// publish. The second write repeats the same 0.9, so a shortcut that ignores unchanged values
// would break this test.
TEST(Amp3Ch1PresenceMasterTest, UpdateFlagControlsRecomputation)
{
    auto f = std::make_unique<Amp3Ch1PresenceMaster>(sourceResistance, 44100.0f);
    const auto before = f->analogDenominator;
    f->setParameter(1, 0.9f, false);
    f->publishPendingCoefficients();
    EXPECT_EQ(f->analogDenominator, before);
    f->setParameter(1, 0.9f, true);
    f->publishPendingCoefficients();
    EXPECT_EQ(f->analogDenominator, makeFilter(0.0f, 0.9f, 0.25f)->analogDenominator);
}

using Base = Vantor::ParametricIIRFilter<double, 7, 3, Vantor::TDFII, 0>;
using Wrapper = Vantor::FilterFactorizerWrapper<double, Base, 7>;

// The processor's wrapper: linear crossfades with carried-over history over 150 ms, started by 1000 rad/s root moves.
std::unique_ptr<Wrapper> makeWrapper(float mode, float presence, float master, float rateHz = 44100.0f)
{
    std::unique_ptr<Base> filter = makeFilter(mode, presence, master, rateHz);
    auto wrapper = std::make_unique<Wrapper>(filter, 1, 0, 0, 1, 1000.0);
    wrapper->crossfadePosition = 0.0;
    // 6615 samples at 44.1 kHz and 13230 at 88.2 kHz.
    wrapper->crossfadeLength = static_cast<int>(std::ceil(rateHz * 150.0f / 1000.0f));
    return wrapper;
}

TEST(Amp3Ch1PresenceMasterTest, CascadeFollowsAnalogAtBaseAndOversampledRates)
{
    // Without prewarping the presence rise is compressed toward Nyquist: at 44.1 kHz the switch-off setting is
    // 0.108 dB off at 4.9 kHz, so the base rate is held to 4 kHz and the 2x rate the amplifier runs at to 5 kHz.
    const struct
    {
        float sampleRate;
        double maxHz;
    } rates[] = {{44100.0f, 4000.0}, {88200.0f, 5000.0}};
    for (float mode : {0.0f, 1.0f})
        for (const auto& rate : rates) {
            EXPECT_LT(Vantor::testing::cascadeDeviationDb(*makeWrapper(mode, 0.5f, 0.25f, rate.sampleRate), rate.maxHz),
                      0.1)
                << "mode " << mode << " at " << rate.sampleRate << " Hz";
            // The filter's own order-7 coefficients agree where they can be evaluated reliably.
            EXPECT_LT(
                Vantor::testing::filterDigitalDeviationDb(*makeFilter(mode, 0.5f, 0.25f, rate.sampleRate), rate.maxHz),
                0.1);
        }
}

// Covers both switch positions at the default controls, then both ends of the presence travel with
// a higher master, where the roots to be factored lie elsewhere.
TEST(Amp3Ch1PresenceMasterTest, FactorizedCascadeEqualsTheAnalogFunction)
{
    const struct
    {
        float mode, presence, master;
    } rows[] = {{0.0f, 0.5f, 0.25f}, {1.0f, 0.5f, 0.25f}, {0.0f, 1.0f, 0.9f}, {1.0f, 0.0f, 0.6f}};
    for (const auto& row : rows)
        EXPECT_LT(Vantor::testing::cascadeRelativeError(*makeWrapper(row.mode, row.presence, row.master)), 1e-9)
            << row.mode << "/" << row.presence << "/" << row.master;
}

TEST(Amp3Ch1PresenceMasterTest, MasterSweepCrossfadesWithoutAClick)
{
    // The master's lowest positions sit far below the rest; the sweep spans the upper half of its travel.
    const auto make = [] { return makeWrapper(0.0f, 0.5f, 0.6f); };
    // The yardstick is the largest step found while the master is held still at any of eleven
    // positions from 0.5 to 1.0. Taking the maximum matters because a sweep passes through the
    // loudest position too, and its ordinary signal steps must not count as a click.
    double steady = 0.0;
    for (int k = 0; k <= 10; ++k) {
        const float value = 0.5f + 0.05f * static_cast<float>(k);
        steady = std::max(steady, Vantor::testing::largestStepDuringSweep(make, 2, value, value, 100, 32, false));
    }
    const double up = Vantor::testing::largestStepDuringSweep(make, 2, 0.5f, 1.0f, 1400, 32, false);
    const double down = Vantor::testing::largestStepDuringSweep(make, 2, 1.0f, 0.5f, 1400, 32, false);
    // A sweep in either direction may exceed the largest held step by at most a quarter.
    EXPECT_LE(std::max(up, down), 1.25 * steady);
}

TEST(Amp3Ch1PresenceMasterTest, PresenceSweepCrossfadesWithoutAClick)
{
    // Near the bottom of the presence travel a pole and a zero run in from far above the audio band, so a 150 ms
    // crossfade hands over to a cascade whose upper sections and gain spread differ from the previous one's.
    const auto make = [] { return makeWrapper(0.0f, 0.5f, 0.6f); };
    // Held positions cover the whole presence travel in steps of 0.1, matching the range of the
    // two sweeps below.
    double steady = 0.0;
    for (int k = 0; k <= 10; ++k) {
        const float value = 0.1f * static_cast<float>(k);
        steady = std::max(steady, Vantor::testing::largestStepDuringSweep(make, 1, value, value, 100, 32, false));
    }
    const double up = Vantor::testing::largestStepDuringSweep(make, 1, 0.0f, 1.0f, 1400, 32, false);
    const double down = Vantor::testing::largestStepDuringSweep(make, 1, 1.0f, 0.0f, 1400, 32, false);
    EXPECT_LE(std::max(up, down), 1.25 * steady) << "up " << up << ", down " << down << ", steady " << steady;
}

TEST(Amp3Ch1PresenceMasterTest, WrappedUpdatesAndProcessingDoNotAllocate)
{
    auto wrapper = makeWrapper(0.0f, 0.5f, 0.25f);
    // Started after the wrapper is built, so the allocations of construction are not counted.
    Vantor::testing::ScopedAllocationCounter counter;
    double y = 0.0;
    for (int step = 0; step < 30; ++step) {
        // Cycles through the three controls with values from 0 to 1. The switch receives multiples
        // of 0.15, so it turns on at step 12 (0.6) and off again at step 21 (0). All 30 steps
        // together last 1920 samples, less than one 6615-sample crossfade, so changes can arrive
        // while a fade is still under way.
        wrapper->setParameter(step % 3, 0.05f * static_cast<float>(step % 21));
        for (int i = 0; i < 64; ++i)
            y += wrapper->processSample(std::sin(0.1 * i));
    }
    EXPECT_EQ(counter.count(), 0u);
    // A single NaN or infinite sample would keep the sum from being finite, so this covers every
    // sample processed.
    EXPECT_TRUE(std::isfinite(y));
}

// The same rule for the bare filter: recomputing the polynomials on a master change and on a
// switch change must work without the heap.
TEST(Amp3Ch1PresenceMasterTest, ControlChangesDoNotAllocate)
{
    auto f = std::make_unique<Amp3Ch1PresenceMaster>(sourceResistance, 44100.0f);
    Vantor::testing::ScopedAllocationCounter counter;
    f->setParameter(2, 0.8f, true);
    f->publishPendingCoefficients();
    f->setParameter(0, 1.0f, true);
    f->publishPendingCoefficients();
    EXPECT_EQ(counter.count(), 0u);
}

} // namespace
