/*
 * Evaluates a fourth-order filter's analogue and digital coefficient arrays on the frequency axis
 * and checks them against fixed gain figures. Two helpers turn an array pair into decibels at one
 * frequency, and the tests use them on the prototype and on the digital version at several sample
 * rates. The rest compares float with double coefficients, and a filter moved to a rate with one
 * built there.
 */
#include "dsp/SpeakerResonanceFilter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <numbers>
#include <vector>

namespace Vantor {
namespace {

template <typename Filter>
double analogGainDb(const Filter& f, double hz)
{
    const std::complex<double> s(0.0, 2.0 * std::numbers::pi * hz);
    std::complex<double> n = 0.0, d = 0.0;
    // Horner's scheme from the highest power down, so element k is the coefficient of s^k. At 0 Hz
    // s is zero and only element 0 of each array is left.
    for (int k = 4; k >= 0; --k) {
        n = n * s + double(f.analogNumerator[k]);
        d = d * s + double(f.analogDenominator[k]);
    }
    return 20.0 * std::log10(std::abs(n / d));
}

template <typename Filter>
double digitalGainDb(const Filter& f, double hz)
{
    // Element k belongs to a delay of k samples. At 0 Hz this factor is 1, so the gain becomes the
    // ratio of the coefficient sums.
    const std::complex<double> zInverse = std::polar(1.0, -2.0 * std::numbers::pi * hz / f.getSampleRate());
    std::complex<double> n = 0.0, d = 0.0;
    for (int k = 4; k >= 0; --k) {
        n = n * zInverse + double(f.digitalNumerator[k]);
        d = d * zInverse + double(f.digitalDenominator[k]);
    }
    return 20.0 * std::log10(std::abs(n / d));
}

TEST(SpeakerResonanceFilterTest, PrototypeHasItsLoudspeakerCurve)
{
    SpeakerResonanceFilter<float> filter(44100.0f);
    struct Point
    {
        double hz;
        double expectedDb;
        double toleranceDb;
    };
    // The first row is the DC gain, about -1.45 dB; at 1e7 Hz the highest powers dominate, so that
    // row checks the upper limit of the curve.
    const Point points[] = {{0.0, 20.0 * std::log10(0.84609), 0.01},
                            {70.5, 6.73, 0.02},
                            {300.0, 0.13, 0.05},
                            {400.0, -0.04, 0.05},
                            {500.0, -0.06, 0.05},
                            {1e7, 5.96, 0.02}};
    for (const auto& p : points)
        EXPECT_NEAR(analogGainDb(filter, p.hz), p.expectedDb, p.toleranceDb) << p.hz << " Hz";

    double peakHz = 0.0, peakDb = -100.0;
    for (double hz = 20.0; hz <= 300.0; hz += 0.5) {
        const double db = analogGainDb(filter, hz);
        if (db > peakDb) {
            peakDb = db;
            peakHz = hz;
        }
    }
    EXPECT_NEAR(peakHz, 71.0, 1.5);
}

TEST(SpeakerResonanceFilterTest, DoubleDigitalFilterKeepsDcGainPeakAndImpulseSum)
{
    for (const float rate : {44100.0f, 48000.0f, 96000.0f}) {
        SpeakerResonanceFilter<double> filter(rate);
        double sumA = 0.0, sumB = 0.0;
        // The sums are the two polynomials at z = 1, so sumB / sumA is the DC gain, 0.84609 as in
        // the prototype.
        for (int k = 0; k <= 4; ++k) {
            sumA += filter.digitalDenominator[k];
            sumB += filter.digitalNumerator[k];
        }
        EXPECT_NEAR(sumB / sumA, 380933.875 / 450228.5, 1e-6) << rate;
        EXPECT_NEAR(digitalGainDb(filter, 70.5), 6.73, 0.02) << rate;

        // Two seconds, 88200 samples at 44100 Hz, let the tail die out, so the finite sum below
        // can stand for the DC gain.
        std::vector<double> response(static_cast<std::size_t>(rate) * 2);
        filter.getImpulseResponse(response.data(), static_cast<int>(response.size()), rate);
        EXPECT_EQ(response[0], filter.digitalNumerator[0]);
        double sum = 0.0;
        for (double v : response)
            sum += v;
        EXPECT_NEAR(sum, 0.846, 0.001) << rate;
        EXPECT_LT(std::fabs(response.back()), 1e-9) << "the response decays";
    }
}

TEST(SpeakerResonanceFilterTest, FloatCoefficientsFollowTheDoubleTransform)
{
    SpeakerResonanceFilter<float> single(44100.0f);
    SpeakerResonanceFilter<double> reference(44100.0f);
    for (int k = 0; k <= 4; ++k) {
        EXPECT_NEAR(single.digitalDenominator[k], reference.digitalDenominator[k], 1e-6);
        EXPECT_NEAR(single.digitalNumerator[k], reference.digitalNumerator[k], 2e-6);
    }
}

TEST(SpeakerResonanceFilterTest, RateChangeEqualsConstructionAtThatRate)
{
    SpeakerResonanceFilter<float> moved(44100.0f);
    const auto before = moved.digitalNumerator;
    moved.setSampleRate(44100.0f);
    EXPECT_EQ(moved.digitalNumerator, before);

    moved.setSampleRate(48000.0f);
    SpeakerResonanceFilter<float> direct(48000.0f);
    EXPECT_EQ(moved.digitalDenominator, direct.digitalDenominator);
    EXPECT_EQ(moved.digitalNumerator, direct.digitalNumerator);
    // Shows that the rate matters at all; otherwise the equalities above would also hold for a
    // setter that does nothing.
    EXPECT_NE(moved.digitalNumerator, before);
}

} // namespace
} // namespace Vantor
