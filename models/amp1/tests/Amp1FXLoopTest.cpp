/*
 * Checks the loop filter's analog coefficients, its gain at three frequencies and how closely the
 * digital version follows the analog one.
 */
#include "models/amp1/Amp1FXLoop.h"

#include "testing/AnalogFilterResponse.h"
#include "testing/CircuitFilterChecks.h"

#include <gtest/gtest.h>

namespace {

using Vantor::Amp1FXLoop;

TEST(Amp1FXLoopTest, DenominatorMatchesTabulatedValuesAtProcessorResistance)
{
    const Amp1FXLoop loop(615.0533818820694, 44100.0f);
    const double expected[6] = {459470.41198501876, 63940.71392184945,     2368.871746227161,
                                16.4483884633552,   7.269447206728547e-05, 1.052542353847096e-11};
    // The coefficients run from about 4.6e5 down to 1e-11, so the tolerance is relative; one
    // absolute limit would be too tight for the first or meaningless for the last.
    for (int k = 0; k <= 5; ++k)
        EXPECT_NEAR(loop.analogDenominator[k], expected[k], 1e-9 * expected[k]) << "k=" << k;
}

TEST(Amp1FXLoopTest, DenominatorIsAffineInSourceResistanceAndNumeratorIsNot)
{
    const Amp1FXLoop zero(0.0, 44100.0f), one(1000.0, 44100.0f), two(2000.0, 44100.0f);
    for (int k = 0; k <= 5; ++k) {
        const double d0 = zero.analogDenominator[k], d1 = one.analogDenominator[k], d2 = two.analogDenominator[k];
        // The three resistances are equally spaced, so equal differences mean that each
        // coefficient has the form p + q R.
        EXPECT_NEAR(d2 - d1, d1 - d0, 1e-9 * d1) << "k=" << k;
        EXPECT_EQ(zero.analogNumerator[k], two.analogNumerator[k]);
    }
    // Three zeros at the origin: the loop blocks DC with a third-order slope.
    EXPECT_EQ(zero.analogNumerator[0], 0.0);
    EXPECT_EQ(zero.analogNumerator[1], 0.0);
    EXPECT_EQ(zero.analogNumerator[2], 0.0);
    // With N3 above zero there are exactly three zeros at the origin, no more.
    EXPECT_GT(zero.analogNumerator[3], 0.0);
}

TEST(Amp1FXLoopTest, MatchesReferenceGains)
{
    const Amp1FXLoop loop(615.0533818820694, 44100.0f);
    struct Row
    {
        double hz, expectedDb, tolerance;
    };
    // The 100 Hz entry is printed as -0.29 but evaluates to -0.2845, on the rounding edge.
    const Row rows[] = {{10.0, -6.92, 0.015}, {100.0, -0.29, 0.015}, {1000.0, -0.15, 0.015}};
    for (const auto& row : rows)
        EXPECT_NEAR(
            Vantor::testing::analogMagnitudeDb(loop.analogDenominator.data(), loop.analogNumerator.data(), 5, row.hz),
            row.expectedDb, row.tolerance)
            << row.hz << " Hz";
}

TEST(Amp1FXLoopTest, BilinearResponseFollowsAnalogBelowFiveKilohertz)
{
    const Amp1FXLoop loop(615.0533818820694, 44100.0f);
    // Without prewarping, the bilinear transform shifts frequencies: at 44100 Hz, digital 5000 Hz
    // corresponds to about 5223 Hz analog, and the shift grows towards Nyquist.
    EXPECT_LT(Vantor::testing::filterDigitalDeviationDb(loop, 5000.0), 0.1);
}

} // namespace
