/*
 * Checks a second-order input filter whose source resistance is fixed at construction. Its
 * coefficients are stored in ascending powers and compared with multiplied-out forms, a magnitude
 * table, and pole and zero positions, mostly on the analog side. The last test turns to the
 * digital response.
 */
#include "models/amp2/Amp2InputFilter.h"

#include "testing/AnalogFilterResponse.h"
#include "testing/CircuitFilterChecks.h"

#include <gtest/gtest.h>

namespace {

using Vantor::Amp2InputFilter;

double magnitudeDb(const Amp2InputFilter& f, double hz)
{
    return Vantor::testing::analogMagnitudeDb(f.analogDenominator.data(), f.analogNumerator.data(), 2, hz);
}

TEST(Amp2InputFilterTest, CoefficientsMatchTheirMultipliedOutForm)
{
    for (double r : {0.0, 5000.0, 100000.0, 1.0e6}) {
        const Amp2InputFilter f(r, 44100.0f);
        // The denominator grows linearly with r while the numerator does not depend on it. For r =
        // 5000 the constant term is 1.2878e11 + 1.37e9 = 1.3015e11, which gives the DC gain of
        // 0.989474 expected in the next test.
        const double den[3] = {1.2878e11 + 274000.0 * r, 1900223026.896 + 4050.1047888 * r,
                               7660.42002 + 0.244202706 * r};
        const double num[3] = {1.2878e11, 1899989483.52, 139.59};
        for (int k = 0; k <= 2; ++k) {
            EXPECT_NEAR(f.analogDenominator[k], den[k], 1e-9 * den[k]) << "r=" << r << " D" << k;
            EXPECT_NEAR(f.analogNumerator[k], num[k], 1e-9 * num[k]) << "r=" << r << " N" << k;
        }
    }
}

TEST(Amp2InputFilterTest, MatchesReferenceResponse)
{
    const Amp2InputFilter f(5000.0, 44100.0f);
    EXPECT_NEAR(f.analogNumerator[0] / f.analogDenominator[0], 0.989474, 5e-7);
    const struct
    {
        double hz, db, tolerance;
    } rows[] = {{100, -0.091, 0.0055},   {1000, -0.094, 0.0055},  {5000, -0.181, 0.0055},
                {10000, -0.443, 0.0055}, {20000, -1.354, 0.0055}, {50000, -5.02, 0.015}};
    for (const auto& row : rows)
        EXPECT_NEAR(magnitudeDb(f, row.hz), row.db, row.tolerance) << row.hz << " Hz";
}

TEST(Amp2InputFilterTest, PolesAndZerosSitWhereTheNetworkPutsThem)
{
    const Amp2InputFilter f(5000.0, 44100.0f);
    // c[2] is the leading coefficient. With two negative real roots, the one with +disc lies
    // nearer to zero and comes first.
    auto roots = [](const Amp2InputFilter::Coefficients& c) {
        const double disc = std::sqrt(c[1] * c[1] - 4.0 * c[2] * c[0]);
        return std::pair{(-c[1] + disc) / (2.0 * c[2]), (-c[1] - disc) / (2.0 * c[2])};
    };
    const auto [pole1, pole2] = roots(f.analogDenominator);
    const auto [zero1, zero2] = roots(f.analogNumerator);
    // The slow pole and the slow zero almost cancel, so the upper pole shapes the treble: 216166.8
    // rad/s is about 34.4 kHz.
    EXPECT_NEAR(pole1, -67.791, 0.0005);
    EXPECT_NEAR(pole2, -216166.8, 0.05);
    EXPECT_NEAR(zero1, -67.780, 0.0005);
    EXPECT_NEAR(zero2, -1.36111e7, 50.0);
}

TEST(Amp2InputFilterTest, SourceResistanceSetsDcGainAndUpperPole)
{
    const Amp2InputFilter direct(0.0, 44100.0f);
    // With no source resistance the r term vanishes, so the DC gain is exactly 1 and not merely
    // close to it.
    EXPECT_EQ(direct.analogNumerator[0], direct.analogDenominator[0]);
    EXPECT_NEAR(magnitudeDb(direct, 10000.0), -0.269, 0.0055);
    EXPECT_NEAR(magnitudeDb(direct, 20000.0), -0.991, 0.0055);

    const struct
    {
        double r, dcDb, poleHz, poleTolerance;
    } rows[] = {{0.0, 0.0, 39470.0, 5.0}, {100000.0, -1.676, 11430.0, 5.0}, {1.0e6, -9.904, 3750.0, 5.0}};
    for (const auto& row : rows) {
        const Amp2InputFilter f(row.r, 44100.0f);
        const auto& d = f.analogDenominator;
        EXPECT_NEAR(20.0 * std::log10(f.analogNumerator[0] / d[0]), row.dcDb, 0.0005) << row.r;
        const double upperPole = (-d[1] - std::sqrt(d[1] * d[1] - 4.0 * d[2] * d[0])) / (2.0 * d[2]);
        EXPECT_NEAR(-upperPole / (2.0 * M_PI), row.poleHz, row.poleTolerance) << row.r;
    }
}

TEST(Amp2InputFilterTest, BilinearResponseFollowsAnalogBelowFiveKilohertz)
{
    const Amp2InputFilter f(5000.0, 44100.0f);
    // The limit stops at 5 kHz because a bilinear transform squeezes the frequency axis
    // increasingly towards half the sample rate.
    EXPECT_LT(Vantor::testing::filterDigitalDeviationDb(f, 5000.0), 0.1);
}

} // namespace
