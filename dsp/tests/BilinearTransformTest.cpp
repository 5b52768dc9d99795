/*
 * Checks that bilinearTransform and its generic and fixed-order forms turn analog coefficients,
 * held in ascending powers of s, into digital ones in ascending powers of z^-1 with a[0] equal to
 * 1. The order argument is the highest power, so each array holds order + 1 entries. Expected
 * results come from worked numbers, the closed second-order formula, the forms compared with each
 * other, the analog response at warped frequencies and stored reference sets. prototype() supplies
 * coefficients for the tests at higher orders, and evaluateAscending() evaluates analog and
 * digital polynomials alike.
 */
#include "dsp/BilinearTransform.h"
#include "dsp/tests/FilterFixtures.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <complex>
#include <numbers>
#include <vector>

namespace Vantor {
namespace {

using TransformFunction = void (*)(float, const double*, const double*, double*, double*, int);

template <typename T>
class BilinearTransformTypedTest : public ::testing::Test
{};

using SampleTypes = ::testing::Types<float, double>;
TYPED_TEST_SUITE(BilinearTransformTypedTest, SampleTypes);

TYPED_TEST(BilinearTransformTypedTest, FirstOrderExampleThroughEveryForm)
{
    using T = TypeParam;
    using Function = void (*)(float, const T*, const T*, T*, T*, int);
    // All forms share one signature, so a single loop can run the same example through the
    // dispatcher, the generic form and the order 1 form.
    const Function forms[] = {&bilinearTransform<T>, &bilinearTransformGeneric<T>, &bilinearTransformOrder1<T>};
    // The expected literals are rounded to eight decimals, which alone can cost 5e-9, so the
    // double limit cannot be tighter without longer literals. Float needs more room for its own
    // rounding.
    const T tolerance = std::is_same_v<T, float> ? T(2e-6) : T(5e-9);
    for (const auto form : forms) {
        const std::array<T, 2> analogDenominator{T(1), T(0.001)};
        const std::array<T, 2> analogNumerator{T(2), T(0.0003)};
        std::array<T, 2> a{};
        std::array<T, 2> b{};
        // With K = 2 * 48000 = 96000 the divisor is 1 + 0.001 * K = 97. That gives a[1] = (1 - 96)
        // / 97, b[0] = (2 + 28.8) / 97 and b[1] = (2 - 28.8) / 97.
        form(48000.0f, analogDenominator.data(), analogNumerator.data(), a.data(), b.data(), 1);
        EXPECT_EQ(a[0], T(1));
        EXPECT_NEAR(a[1], T(-0.97938144), tolerance);
        EXPECT_NEAR(b[0], T(0.31752577), tolerance);
        EXPECT_NEAR(b[1], T(-0.27628866), tolerance);
    }
}

TYPED_TEST(BilinearTransformTypedTest, ReducedEffectiveOrderPadsWithZeros)
{
    using T = TypeParam;
    // The s^2 entry is zero in both polynomials, so the effective order is 1 although order 2 is
    // passed. Substituting at order 2 regardless would leave a common factor 1 + z^-1 and give
    // a[2] = -95 / 97 instead of 0.
    const std::array<T, 3> analogDenominator{T(1), T(0.001), T(0)};
    const std::array<T, 3> analogNumerator{T(2), T(0.0003), T(0)};
    // The outputs start at 9 so that an entry the transform fails to write cannot pass for a
    // padded zero.
    std::array<T, 3> a{T(9), T(9), T(9)};
    std::array<T, 3> b{T(9), T(9), T(9)};
    bilinearTransformOrder2(48000.0f, analogDenominator.data(), analogNumerator.data(), a.data(), b.data(), 2);

    std::array<T, 2> a1{};
    std::array<T, 2> b1{};
    bilinearTransformOrder1(48000.0f, analogDenominator.data(), analogNumerator.data(), a1.data(), b1.data(), 1);
    EXPECT_EQ(a[0], a1[0]);
    EXPECT_EQ(a[1], a1[1]);
    EXPECT_EQ(b[0], b1[0]);
    EXPECT_EQ(b[1], b1[1]);
    EXPECT_EQ(a[2], T(0));
    EXPECT_EQ(b[2], T(0));
}

TYPED_TEST(BilinearTransformTypedTest, OrderZeroIsAPlainGain)
{
    using T = TypeParam;
    const T analogDenominator[] = {T(4)};
    const T analogNumerator[] = {T(3)};
    T a[] = {T(0)};
    T b[] = {T(0)};
    // Without powers of s the sample rate has no influence: the result is 3 / 4 after dividing by
    // the denominator, which itself becomes 1.
    bilinearTransform(44100.0f, analogDenominator, analogNumerator, a, b, 0);
    EXPECT_EQ(a[0], T(1));
    EXPECT_EQ(b[0], T(0.75));
}

TEST(BilinearTransformTest, ZeroNumeratorKeepsTheDenominator)
{
    const std::array<double, 3> analogDenominator{1.0, 2e-4, 1e-8};
    const std::array<double, 3> zero{};
    // Any nonzero numerator serves for the reference run, because the digital denominator must
    // depend on the analog denominator alone while the order stays 2.
    const std::array<double, 3> someNumerator{1.0, 0.0, 0.0};
    std::array<double, 3> a{};
    std::array<double, 3> b{};
    std::array<double, 3> aReference{};
    std::array<double, 3> bReference{};
    bilinearTransform(48000.0f, analogDenominator.data(), zero.data(), a.data(), b.data(), 2);
    bilinearTransform(48000.0f, analogDenominator.data(), someNumerator.data(), aReference.data(), bReference.data(),
                      2);
    EXPECT_EQ(b, zero);
    EXPECT_EQ(a, aReference);
}

TEST(BilinearTransformTest, AllZeroPairYieldsSilenceInsteadOfNaN)
{
    // There is no nonzero coefficient to divide by here, so normalizing by the usual divisor would
    // compute 0 / 0. The outputs start at 7 to prove that all four entries are overwritten.
    const std::array<double, 4> zero{};
    std::array<double, 4> a{7, 7, 7, 7};
    std::array<double, 4> b{7, 7, 7, 7};
    bilinearTransform(48000.0f, zero.data(), zero.data(), a.data(), b.data(), 3);
    EXPECT_EQ(a, (std::array<double, 4>{1, 0, 0, 0}));
    EXPECT_EQ(b, zero);
}

TEST(BilinearTransformTest, SecondOrderMatchesClosedForm)
{
    const double A[] = {1.0, 3e-4, 2e-8};
    const double B[] = {0.5, 1e-4, 4e-9};
    double a[3];
    double b[3];
    bilinearTransformOrder2(44100.0f, A, B, a, b, 2);
    // K is twice the sample rate. Substituting s = K (1 - z^-1) / (1 + z^-1) and multiplying by (1
    // + z^-1)^2 gives the three sums below. Here D = 1 + 26.46 + 155.5848 = 183.0448, so a[1] = (2
    // - 311.1696) / D, about -1.689.
    const double K = 88200.0;
    const double D = A[0] + A[1] * K + A[2] * K * K;
    EXPECT_NEAR(a[1], (2 * A[0] - 2 * A[2] * K * K) / D, 1e-14);
    EXPECT_NEAR(a[2], (A[0] - A[1] * K + A[2] * K * K) / D, 1e-14);
    EXPECT_NEAR(b[0], (B[0] + B[1] * K + B[2] * K * K) / D, 1e-14);
    EXPECT_NEAR(b[1], (2 * B[0] - 2 * B[2] * K * K) / D, 1e-14);
    EXPECT_NEAR(b[2], (B[0] - B[1] * K + B[2] * K * K) / D, 1e-14);
}

// Analog coefficients of a circuit-like prototype of the given order: tiny high powers, unit constant term.
std::vector<double> prototype(int order, double seed)
{
    std::vector<double> c(order + 1);
    double scale = 1.0;
    for (int k = 0; k <= order; ++k) {
        // The sine varies each coefficient between 0.63 and 1.37 times its scale, so none is zero
        // and the effective order equals the requested one.
        c[k] = scale * (1.0 + 0.37 * std::sin(seed + 1.7 * k));
        // Each step divides by another angular frequency, 2 pi * 400 and then 2 pi * 550 and so
        // on, which offsets the growth of s^k in the audio range.
        scale *= 1.0 / (2.0 * std::numbers::pi * (400.0 + 150.0 * k));
    }
    return c;
}

TEST(BilinearTransformTest, FixedOrderFormsAgreeBitForBitWithGeneralForm)
{
    // Entry order - 1 holds the form for that order; the loop below relies on this sequence.
    const TransformFunction fixedForms[] = {&bilinearTransformOrder1<double>, &bilinearTransformOrder2<double>,
                                            &bilinearTransformOrder3<double>, &bilinearTransformOrder4<double>,
                                            &bilinearTransformOrder5<double>, &bilinearTransformOrder6<double>};
    for (int order = 1; order <= 6; ++order) {
        const auto A = prototype(order, 0.3);
        const auto B = prototype(order, 1.9);
        std::vector<double> aFixed(order + 1), bFixed(order + 1), aGeneric(order + 1), bGeneric(order + 1),
            aDispatch(order + 1), bDispatch(order + 1);
        fixedForms[order - 1](48000.0f, A.data(), B.data(), aFixed.data(), bFixed.data(), order);
        bilinearTransformGeneric(48000.0f, A.data(), B.data(), aGeneric.data(), bGeneric.data(), order);
        bilinearTransform(48000.0f, A.data(), B.data(), aDispatch.data(), bDispatch.data(), order);
        // Comparing vectors with EXPECT_EQ allows no rounding difference, so a change in the order
        // of arithmetic in just one of the forms can fail here.
        EXPECT_EQ(aFixed, aGeneric) << "order " << order;
        EXPECT_EQ(bFixed, bGeneric) << "order " << order;
        EXPECT_EQ(aDispatch, aGeneric) << "order " << order;
        EXPECT_EQ(bDispatch, bGeneric) << "order " << order;
    }
}

TEST(BilinearTransformTest, RateChangeEqualsFrequencyScaling)
{
    // The same analog function at fs equals the function with A[k] c^k, B[k] c^k at fs / c.
    const int order = 5;
    const auto A = prototype(order, 0.8);
    const auto B = prototype(order, 2.2);
    std::vector<double> As(A), Bs(B);
    const double c = 2.0;
    // K is 192000 at 96 kHz and 96000 at 48 kHz. Multiplying entry k by 2^k makes up for the
    // halved K, so each term A[k] * K^k keeps its value.
    for (int k = 0; k <= order; ++k) {
        As[k] *= std::pow(c, k);
        Bs[k] *= std::pow(c, k);
    }
    std::vector<double> a1(order + 1), b1(order + 1), a2(order + 1), b2(order + 1);
    bilinearTransform(96000.0f, A.data(), B.data(), a1.data(), b1.data(), order);
    bilinearTransform(48000.0f, As.data(), Bs.data(), a2.data(), b2.data(), order);
    for (int k = 0; k <= order; ++k) {
        EXPECT_NEAR(a1[k], a2[k], 1e-12 * std::max(1.0, std::fabs(a1[k])));
        EXPECT_NEAR(b1[k], b2[k], 1e-12 * std::max(1.0, std::fabs(b1[k])));
    }
}

// Uses Horner's scheme from the highest coefficient down, so c must hold order + 1 entries. x may
// be z^-1 or s.
std::complex<double> evaluateAscending(const double* c, int order, std::complex<double> x)
{
    std::complex<double> sum = 0.0;
    for (int k = order; k >= 0; --k)
        sum = sum * x + c[k];
    return sum;
}

TEST(BilinearTransformTest, DigitalResponseIsAnalogResponseAtWarpedFrequency)
{
    const float fs = 48000.0f;
    // Orders above 6 have no entry in the fixed-form table above, so this loop also covers the
    // dispatcher beyond it.
    for (int order = 1; order <= 9; ++order) {
        const auto A = prototype(order, 0.1 * order);
        const auto B = prototype(order, 1.0 + 0.2 * order);
        std::vector<double> a(order + 1), b(order + 1);
        bilinearTransform(fs, A.data(), B.data(), a.data(), b.data(), order);
        // The frequencies stay below half the sample rate, 24000 Hz, where tan(w / 2) has its
        // pole.
        for (const double hz : {0.0, 50.0, 440.0, 3000.0, 12000.0, 20000.0}) {
            const double w = 2.0 * std::numbers::pi * hz / fs;
            const std::complex<double> zInverse = std::polar(1.0, -w);
            const auto denominator = evaluateAscending(a.data(), order, zInverse);
            const auto digital = evaluateAscending(b.data(), order, zInverse) / denominator;
            // The transform maps the digital frequency w to the analog one 2 fs tan(w / 2). At
            // 12000 Hz, w / 2 is pi / 4, so s is 96000j, whereas an unwarped s would be about
            // 75398j.
            const std::complex<double> s(0.0, 2.0 * fs * std::tan(w / 2.0));
            const auto analog = evaluateAscending(B.data(), order, s) / evaluateAscending(A.data(), order, s);
            // Near DC the digital polynomials cancel heavily; bound the error by the coefficients' rounding.
            double sumA = 0.0, sumB = 0.0;
            for (int k = 0; k <= order; ++k) {
                sumA += std::fabs(a[k]);
                sumB += std::fabs(b[k]);
            }
            const double bound = 1e-13 * (sumB + std::abs(analog) * sumA) / std::abs(denominator);
            EXPECT_NEAR(std::abs(digital - analog), 0.0, bound) << "order " << order << " at " << hz << " Hz";
        }
    }
}

TEST(BilinearTransformTest, MatchesIndependentReferenceForOrdersTwoToNine)
{
    for (const auto& c : fixtures::impulseResponses()) {
        std::vector<double> a(c.order + 1), b(c.order + 1);
        bilinearTransform(fixtures::impulseSampleRate, c.analogDenominator.data(), c.analogNumerator.data(), a.data(),
                          b.data(), c.order);
        for (int k = 0; k <= c.order; ++k) {
            // The limit is absolute for coefficients up to magnitude 1 and relative above that, so
            // large reference values are not held to an unreachable absolute error.
            EXPECT_NEAR(a[k], c.digitalDenominator[k], 1e-9 * std::max(1.0, std::fabs(c.digitalDenominator[k])))
                << "order " << c.order << " a" << k;
            EXPECT_NEAR(b[k], c.digitalNumerator[k], 1e-9 * std::max(1.0, std::fabs(c.digitalNumerator[k])))
                << "order " << c.order << " b" << k;
        }
    }
}

} // namespace
} // namespace Vantor
