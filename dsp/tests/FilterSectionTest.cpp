/*
 * Checks first-order, second-order and gain-only filter sections against results worked out
 * independently in the tests. Coefficients are written straight into the sections' public arrays,
 * in ascending powers of s or z^-1, or derived from analog ones through bilinearTransform. The
 * tests then compare magnitude responses, sample-by-sample output, state transfer, gain measures
 * and printed transfer functions. Output and state are compared exactly, so even a reordered
 * floating-point sum inside a section can fail a test, while magnitudes and second-order gains get
 * tolerances.
 */
#include "dsp/BilinearTransform.h"
#include "dsp/TBilinearFilterExtended.h"
#include "dsp/TBiquadraticFilter.h"
#include "dsp/TZeroOrderFilter.h"
#include "testing/AllocationCounter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <numbers>
#include <string>
#include <vector>

namespace Vantor {
namespace {

// Evaluates both polynomials on the unit circle with Horner's rule, starting at the highest power
// of z^-1. Sums run in double even for float coefficients, so the reference adds almost no
// rounding of its own. The loop is sized by b but also indexes a, so both must have the same
// length. For b = {0.7, 0.2}, the passes give n = 0.2, then 0.2 * zInverse + 0.7.
template <typename T>
std::complex<double> directResponse(const std::vector<T>& b, const std::vector<T>& a, double omega)
{
    // omega is in radians per sample, so z^-1 is e^(-j*omega) and pi is the Nyquist frequency.
    const std::complex<double> zInverse = std::polar(1.0, -omega);
    std::complex<double> n = 0.0, d = 0.0;
    for (int k = static_cast<int>(b.size()) - 1; k >= 0; --k) {
        n = n * zInverse + static_cast<double>(b[k]);
        d = d * zInverse + static_cast<double>(a[k]);
    }
    return n / d;
}

template <typename T>
class FilterSectionTypedTest : public ::testing::Test
{};

using SampleTypes = ::testing::Types<float, double>;
// Each TYPED_TEST below runs once with float and once with double; TypeParam carries the sample
// type.
TYPED_TEST_SUITE(FilterSectionTypedTest, SampleTypes);

TYPED_TEST(FilterSectionTypedTest, MagnitudesMatchDirectEvaluationOfTheResponse)
{
    using T = TypeParam;
    TBilinearFilterExtended<T> first;
    first.analogDenominator = {T(1), T(2e-4)};
    first.analogNumerator = {T(0.5), T(1e-3)};
    // The last argument is the order, while the arrays hold order + 1 coefficients. Only raw
    // pointers are passed, so the digital vectors must already have their full size here.
    bilinearTransform(48000.0f, first.analogDenominator.data(), first.analogNumerator.data(),
                      first.digitalDenominator.data(), first.digitalNumerator.data(), 1);
    TBiquadraticFilter<T> second;
    second.analogDenominator = {T(1), T(1e-4), T(2e-8)};
    second.analogNumerator = {T(0.3), T(0), T(4e-8)};
    bilinearTransform(48000.0f, second.analogDenominator.data(), second.analogNumerator.data(),
                      second.digitalDenominator.data(), second.digitalNumerator.data(), 2);
    // A denominator with a0 != 1 checks the normalisation.
    TBiquadraticFilter<T> scaled;
    scaled.digitalDenominator = {T(2), T(-1.2), T(0.5)};
    scaled.digitalNumerator = {T(0.4), T(0.3), T(0.2)};

    // The float forms compute in single precision, where the closed forms cancel near 0 Hz.
    const double relative = std::is_same_v<T, float> ? 1e-3 : 1e-10;
    // A decibel error is absolute, so it needs its own bound. A relative error of 1e-3 is about
    // 0.0087 dB, which just fits in 1e-2; 1e-10 likewise fits in 1e-9.
    const double dbTolerance = std::is_same_v<T, float> ? 1e-2 : 1e-9;
    // The points run from close to 0 Hz to just below pi.
    for (const double omega : {0.001, 0.05, 0.3, 1.0, 2.0, 3.1}) {
        const double expectedFirst = std::abs(directResponse(first.digitalNumerator, first.digitalDenominator, omega));
        const double expectedSecond =
            std::abs(directResponse(second.digitalNumerator, second.digitalDenominator, omega));
        const double expectedScaled =
            std::abs(directResponse(scaled.digitalNumerator, scaled.digitalDenominator, omega));
        EXPECT_NEAR(first.getMagnitude(T(omega), false), expectedFirst, relative * expectedFirst) << omega;
        EXPECT_NEAR(second.getMagnitude(T(omega), false), expectedSecond, relative * expectedSecond) << omega;
        EXPECT_NEAR(scaled.getMagnitude(T(omega), false), expectedScaled, relative * expectedScaled) << omega;
        EXPECT_NEAR(second.getMagnitude(T(omega), true), 20.0 * std::log10(expectedSecond), dbTolerance) << omega;
    }
}

TYPED_TEST(FilterSectionTypedTest, SectionsRunTheirDifferenceEquationsWithoutAllocating)
{
    using T = TypeParam;
    TBiquadraticFilter<T> second;
    second.digitalDenominator = {T(1), T(-1.1), T(0.4)};
    second.digitalNumerator = {T(0.2), T(0.3), T(0.1)};
    TBilinearFilterExtended<T> first;
    first.digitalDenominator = {T(1), T(-0.6)};
    first.digitalNumerator = {T(0.7), T(0.2)};
    TZeroOrderFilter<T> gain;
    gain.digitalNumerator[0] = T(-1.5);

    const std::vector<T> x{T(1), T(0.5), T(-0.25), T(0), T(2), T(-1)};
    // The outputs are sized before the counter starts, so their own allocations are not counted.
    std::vector<T> y2(x.size()), y1(x.size()), y0(x.size());
    {
        testing::ScopedAllocationCounter allocations;
        second.processBlock(x.data(), y2.data(), static_cast<int>(x.size()));
        first.processBlock(x.data(), y1.data(), static_cast<int>(x.size()));
        gain.processBlock(x.data(), y0.data(), static_cast<int>(x.size()));
        EXPECT_EQ(allocations.count(), 0u);
    }
    // Zero start values match the state of freshly constructed sections.
    T x1 = 0, x2 = 0, yy1 = 0, yy2 = 0, fx1 = 0, fy1 = 0;
    for (std::size_t i = 0; i < x.size(); ++i) {
        // The grouping matters: floating-point addition is not associative and the comparison is
        // exact. Regrouping the terms here or in the section can change the last bit. The first
        // two outputs are 0.2 * 1 = 0.2 and 0.2 * 0.5 + 0.3 * 1 + 1.1 * 0.2 = 0.62.
        const T expected2 = T(0.1) * x2 + (T(0.2) * x[i] + T(0.3) * x1) - T(-1.1) * yy1 - T(0.4) * yy2;
        const T expected1 = (T(0.7) * x[i] + T(0.2) * fx1) - T(-0.6) * fy1;
        EXPECT_EQ(y2[i], expected2) << i;
        EXPECT_EQ(y1[i], expected1) << i;
        EXPECT_EQ(y0[i], x[i] * T(-1.5)) << i;
        // The older value must be shifted before the newer one is overwritten, or x2 would equal
        // x1.
        x2 = x1;
        x1 = x[i];
        yy2 = yy1;
        yy1 = expected2;
        fx1 = x[i];
        fy1 = expected1;
    }
}

TEST(FilterSectionTest, FirstOrderContinuesFromStateCopiedFromASecondOrderSection)
{
    TBiquadraticFilter<double> second;
    second.digitalDenominator = {1, -1.1, 0.4};
    second.digitalNumerator = {0.2, 0.3, 0.1};
    for (const double v : {1.0, -0.5, 0.25})
        second.processSample(v);
    TBilinearFilterExtended<double> first;
    first.digitalDenominator = {1, -0.6};
    first.digitalNumerator = {0.7, 0.2};
    // Copying the histories lets a lower-order section take over in mid-stream without restarting
    // from silence.
    first.copyState(second);
    EXPECT_EQ(first.inputHistory, second.inputHistory);
    EXPECT_EQ(first.outputHistory, second.outputHistory);
    // Index 1 holds the latest output once processSample has returned. The second-order outputs
    // are 0.2, 0.42 and 0.382, so the expected value is 1.4 + 0.05 + 0.6 * 0.382 = 1.6792.
    EXPECT_EQ(first.processSample(2.0), (0.7 * 2.0 + 0.2 * 0.25) - (-0.6) * second.outputHistory[1]);

    first.reset();
    // After the copy the first-order section has three history entries, and reset zeroes them
    // without shrinking the vectors.
    EXPECT_EQ(first.inputHistory, (std::vector<double>{0, 0, 0}));
    EXPECT_EQ(first.outputHistory, (std::vector<double>{0, 0, 0}));
}

// One row of a gain table: analog coefficients in ascending powers of s, and the result getGain
// must return. The name is printed when a row fails.
struct GainCase
{
    const char* name;
    std::vector<double> numerator;
    std::vector<double> denominator;
    double expected;
};

TEST(FilterSectionTest, GainMeasuresOfEachSection)
{
    // The expected gain is whichever of N0/D0 (0 Hz) and N1/D1 (the high-frequency limit) has the
    // larger magnitude, with its sign kept. For dcWins that is 4/2 = 2 against 1/1 = 1. On equal
    // magnitudes the 0 Hz value is expected, hence -2 rather than 2.
    const GainCase firstOrder[] = {
        {"highPassUnity", {0, 1}, {1, 1}, 1.0},
        {"negativeKeepsSign", {0, -3}, {1, 1}, -3.0},
        {"dcWins", {4, 1}, {2, 1}, 2.0},
        {"tieGoesToDc", {-2, 2}, {1, 1}, -2.0},
    };
    for (const auto& c : firstOrder) {
        TBilinearFilterExtended<double> section;
        section.analogNumerator = c.numerator;
        section.analogDenominator = c.denominator;
        EXPECT_EQ(section.getGain(), c.expected) << c.name;
    }

    // With a constant numerator the expected value is N0/D0 = 3/4. The other rows multiply the
    // zero-to-pole modulus ratios, each floored at 1, by the leading numerator coefficient. For
    // scaledByLeadingCoefficient, 4 + 6s + 2s^2 = 2(s + 1)(s + 2), giving 1 * 2 * 2 = 4.
    const GainCase secondOrder[] = {
        {"constantNumerator", {3, 0, 0}, {4, 1, 1}, 0.75},
        // Zeros -1 then -2 against poles of modulus 1: max(1, 1) * max(1, 2) * N2.
        {"realZerosAgainstUnitPoles", {2, 3, 1}, {1, 0.2, 1}, 2.0},
        {"scaledByLeadingCoefficient", {4, 6, 2}, {1, 0.2, 1}, 4.0},
        // Zeros of modulus 2 (s^2 + 3 s + 4) against unit poles: 2 * 2 * N2.
        {"complexZeros", {8, 6, 2}, {1, 0.2, 1}, 8.0},
        // A first-degree numerator: one zero at -4 against the first pole (-1 of (s + 1)(s + 2)); N2 = 0.
        {"firstDegreeNumerator", {4, 1, 0}, {2, 3, 1}, 4.0},
    };
    for (const auto& c : secondOrder) {
        TBiquadraticFilter<double> section;
        section.analogNumerator = c.numerator;
        section.analogDenominator = c.denominator;
        EXPECT_NEAR(section.getGain(), c.expected, 1e-12) << c.name;
    }

    TZeroOrderFilter<double> gain;
    gain.digitalNumerator[0] = 0.25;
    EXPECT_EQ(gain.getGain(), 0.25);
    // A gain-only section has no frequency dependence, so an arbitrary omega must return the
    // coefficient itself.
    EXPECT_EQ(gain.getMagnitude(1.0, false), 0.25);
}

TEST(FilterSectionTest, TextsShowBothTransferFunctions)
{
    TBilinearFilterExtended<double> first;
    first.digitalNumerator = {0.5, 0.5};
    first.digitalDenominator = {1, -0.2};
    // "Digital Filter TF = " is 20 characters and "Analog Filter TF = " is 19, so these indents
    // line both polynomials up with the rule.
    const std::string indent20(20, ' ');
    // The rule is as long as the wider polynomial. Here that is the denominator, whose minus sign
    // makes it 25 characters against 24 for the numerator.
    EXPECT_EQ(first.digitalTransferFunctionText(),
              "\n" + indent20 + "0.500000 + 0.500000*z^-1\nDigital Filter TF = " + std::string(25, '-') + "\n" +
                  indent20 + "1.000000 + -0.200000*z^-1\n");

    TBiquadraticFilter<double> second;
    second.analogNumerator = {1, 2, 3};
    second.analogDenominator = {4, 5, 6};
    const std::string indent19(19, ' ');
    const std::string numerator = "1.000000 + 2.000000*s + 3.000000*s^2";
    const std::string denominator = "4.000000 + 5.000000*s + 6.000000*s^2";
    const std::string rule(numerator.size(), '-');
    EXPECT_EQ(second.analogTransferFunctionText(std::string()),
              "\n" + indent19 + numerator + "\nAnalog Filter TF = " + rule + "\n" + indent19 + denominator + "\n");
    // Called without an argument, the text appends the section's gain after the rule; the explicit
    // std::string() above leaves that suffix out.
    EXPECT_EQ(second.analogTransferFunctionText(), "\n" + indent19 + numerator + "\nAnalog Filter TF = " + rule +
                                                       " Gain = " + formatCoefficient(second.getGain()) + "\n" +
                                                       indent19 + denominator + "\n");

    TZeroOrderFilter<double> gain;
    gain.digitalNumerator[0] = 0.5;
    gain.digitalDenominator[0] = 1;
    EXPECT_EQ(gain.digitalTransferFunctionText(),
              "\n" + indent20 + "0.500000\nDigital Filter TF = --------\n" + indent20 + "1.000000\n");
}

TEST(FilterSectionTest, ClearCoefficientsZeroesAllFourArrays)
{
    TBiquadraticFilter<float> section;
    section.analogDenominator = {1, 2, 3};
    section.analogNumerator = {1, 2, 3};
    section.digitalDenominator = {1, 2, 3};
    section.digitalNumerator = {1, 2, 3};
    section.clearCoefficients();
    // Vector equality also compares length, so clearing must zero the elements in place and keep
    // all three.
    const std::vector<float> zero{0, 0, 0};
    EXPECT_EQ(section.analogDenominator, zero);
    EXPECT_EQ(section.analogNumerator, zero);
    EXPECT_EQ(section.digitalDenominator, zero);
    EXPECT_EQ(section.digitalNumerator, zero);
    // The order and the history size, which is order + 1, must survive the clear.
    EXPECT_EQ(section.historyOrder, 2);
    EXPECT_EQ(section.inputHistory.size(), 3u);
}

} // namespace
} // namespace Vantor
