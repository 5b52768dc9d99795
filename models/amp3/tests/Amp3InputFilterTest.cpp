/*
 * Checks a second-order input filter, mainly through its analog prototype, whose coefficient k
 * belongs to the k-th power of s. The tests build a filter from a drive resistance and a sample
 * rate, then compare coefficients, response and root positions with reference numbers. One last
 * test ties the digital filter to that prototype.
 */
#include "models/amp3/Amp3InputFilter.h"

#include "testing/AnalogFilterResponse.h"
#include "testing/CircuitFilterChecks.h"

#include <gtest/gtest.h>

namespace {

using Vantor::Amp3InputFilter;

double magnitudeDb(const Amp3InputFilter& f, double hz)
{
    return Vantor::testing::analogMagnitudeDb(f.analogDenominator.data(), f.analogNumerator.data(), 2, hz);
}

TEST(Amp3InputFilterTest, PrototypeMatchesTabulatedCoefficients)
{
    const Amp3InputFilter f(5000.0, 44100.0f);
    const double den[3] = {399063166666.6667, 389715660.62441826, 376.17351465};
    const double num[3] = {397077777777.7778, 387589576.6666667, 41.25};
    for (int k = 0; k <= 2; ++k) {
        // The tolerance is relative, because the coefficients run from about 41 to 4e11.
        EXPECT_NEAR(f.analogDenominator[k], den[k], 1e-9 * den[k]) << "D" << k;
        EXPECT_NEAR(f.analogNumerator[k], num[k], 1e-9 * num[k]) << "N" << k;
    }
}

TEST(Amp3InputFilterTest, DriveResistanceScalesOnlyTheDenominator)
{
    const Amp3InputFilter reference(5000.0, 44100.0f);
    for (double r : {0.0, 1000.0, 47000.0}) {
        const Amp3InputFilter f(r, 44100.0f);
        EXPECT_EQ(f.analogNumerator, reference.analogNumerator);
        // At DC the drive resistance divides against 1 megohm: 47000 ohms makes the denominator
        // constant 1.047 times the numerator constant, and 0 ohms makes them equal.
        EXPECT_NEAR(f.analogDenominator[0], f.analogNumerator[0] * (1.0 + r / 1.0e6), 1e-12 * f.analogDenominator[0]);
    }
}

TEST(Amp3InputFilterTest, MatchesReferenceResponse)
{
    const Amp3InputFilter f(5000.0, 44100.0f);
    const struct
    {
        double hz, db, tolerance;
    } rows[] = {{1000.0, -0.04, 0.0055},
                {20000.0, -0.10, 0.055},
                {100000.0, -1.4, 0.055},
                {165000.0, -3.0, 0.1},
                {1.0e9, 20.0 * std::log10(41.25 / 376.17351465), 0.01}};
    for (const auto& row : rows)
        EXPECT_NEAR(magnitudeDb(f, row.hz), row.db, row.tolerance) << row.hz << " Hz";
    EXPECT_NEAR(f.analogNumerator[0] / f.analogDenominator[0], 1.0 / (1.0 + 5000.0 / 1.0e6), 1e-15);
}

TEST(Amp3InputFilterTest, PolesAndZerosSitWhereTheNetworkPutsThem)
{
    const Amp3InputFilter f(5000.0, 44100.0f);
    // Solves the quadratic and returns the negated roots in hertz, smaller first. Both roots must
    // be real and negative, as a negative discriminant would give NaN.
    auto rootsHz = [](const Amp3InputFilter::Coefficients& c) {
        const double disc = std::sqrt(c[1] * c[1] - 4.0 * c[2] * c[0]);
        return std::pair{(c[1] - disc) / (4.0 * M_PI * c[2]), (c[1] + disc) / (4.0 * M_PI * c[2])};
    };
    const auto [pole1, pole2] = rootsHz(f.analogDenominator);
    const auto [zero1, zero2] = rootsHz(f.analogNumerator);
    // The lower pole and zero lie 0.06 Hz apart and nearly cancel, which leaves the pole near 165
    // kHz to shape the response.
    EXPECT_NEAR(pole1, 163.13, 0.005);
    EXPECT_NEAR(pole2, 164720.0, 5.0);
    EXPECT_NEAR(zero1, 163.07, 0.005);
    EXPECT_NEAR(zero2, 1.4953e6, 50.0);
}

TEST(Amp3InputFilterTest, BilinearResponseFollowsAnalogBelowFiveKilohertz)
{
    const Amp3InputFilter f(5000.0, 44100.0f);
    // The bilinear transform compresses frequencies towards Nyquist, so agreement with the analog
    // curve is required up to 5 kHz.
    EXPECT_LT(Vantor::testing::filterDigitalDeviationDb(f, 5000.0), 0.1);
}

} // namespace
