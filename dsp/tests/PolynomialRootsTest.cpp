/*
 * Runs findPolynomialRoots on coefficient arrays held in ascending powers and checks the count,
 * values and layout of the roots it writes. Roots come back as interleaved real and imaginary
 * parts, so a call of degree n needs an output of 2n values. The exact cases compare position by
 * position, while the fixture, float and restart tests go through expectSameRoots, which ignores
 * order but insists on adjacent conjugates. Because the finder may use the coefficient array as
 * workspace, tests that need the original values keep a copy. The last test covers the degree rule
 * of FixedOrderPolynomial separately.
 */
#include "dsp/PolynomialRoots.h"
#include "dsp/FixedOrderPolynomial.h"
#include "dsp/tests/FilterFixtures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <complex>
#include <limits>
#include <vector>

namespace Vantor {
namespace {

// Declared ahead of its definition because the restart test calls it first.
void expectSameRoots(const std::vector<double>& found, const std::vector<std::complex<double>>& expected,
                     double relativeTolerance);

struct ExactRootsCase
{
    const char* name;
    // Constant term first: {6, 11, 6, 1} means 6 + 11s + 6s^2 + s^3, with roots -1, -2 and -3.
    std::vector<double> coefficients;
    // Smaller than the array's nominal degree when top coefficients are zero: {2, 1, 0, 0} yields
    // 1.
    int expectedResult;
    std::vector<std::complex<double>> expectedRoots; // in the order the finder must report them
};

class PolynomialRootsExactTest : public ::testing::TestWithParam<ExactRootsCase>
{};

TEST_P(PolynomialRootsExactTest, ReportsRootsInDocumentedOrder)
{
    const auto& param = GetParam();
    // The parameter is const and the finder takes a mutable pointer it may write through, so it
    // gets a copy.
    auto coefficients = param.coefficients;
    const int degree = static_cast<int>(coefficients.size()) - 1;
    // Sized for the nominal degree and filled with a marker that no expected root contains, which
    // lets the last loop recognise unwritten slots.
    std::vector<double> roots(2 * degree, 12345.0);

    const int result = findPolynomialRoots(coefficients.data(), roots.data(), degree);

    // A wrong count must stop the test here, since the loop below uses result to index
    // expectedRoots.
    ASSERT_EQ(result, param.expectedResult);
    for (int i = 0; i < result; ++i) {
        EXPECT_NEAR(roots[2 * i], param.expectedRoots[i].real(), 1e-12) << "root " << i;
        EXPECT_NEAR(roots[2 * i + 1], param.expectedRoots[i].imag(), 1e-12) << "root " << i;
        // The tolerance above would accept a tiny imaginary part, but expectSameRoots tells real
        // from complex roots by an exact zero.
        if (param.expectedRoots[i].imag() == 0.0) {
            EXPECT_EQ(roots[2 * i + 1], 0.0) << "a real root must carry an imaginary part of exactly 0";
        }
    }
    // For {2, 1, 0, 0} there are six slots and one root, so slots 2 to 5 must still hold the
    // marker.
    for (std::size_t i = 2 * static_cast<std::size_t>(result); i < roots.size(); ++i)
        EXPECT_EQ(roots[i], 12345.0) << "entries beyond the result must stay unwritten";
}

// GoogleTest appends the case name to the test name, so names must be unique and made of letters
// and digits.
INSTANTIATE_TEST_SUITE_P(
    Cases, PolynomialRootsExactTest,
    ::testing::Values(ExactRootsCase{"cubicLaguerreThenClosedForm", {6, 11, 6, 1}, 3, {{-1, 0}, {-2, 0}, {-3, 0}}},
                      ExactRootsCase{"conjugatePairNegativeImaginaryFirst", {1, 0, 1}, 2, {{0, -1}, {0, 1}}},
                      ExactRootsCase{"realQuadraticLargerRootFirst", {2, 3, 1}, 2, {{-1, 0}, {-2, 0}}},
                      ExactRootsCase{"allRootsAtOrigin", {0, 0, 0, 1}, 3, {{0, 0}, {0, 0}, {0, 0}}},
                      ExactRootsCase{"zeroLeadingCoefficientsDropped", {2, 1, 0, 0}, 1, {{-2, 0}}},
                      ExactRootsCase{
                          "originRootsThenRemainder", {0, 0, 2, 3, 1}, 4, {{0, 0}, {0, 0}, {-1, 0}, {-2, 0}}},
                      ExactRootsCase{"constantHasNoRoots", {5, 0, 0}, 0, {}},
                      ExactRootsCase{"allZeroHasNoRoots", {0, 0, 0, 0}, 0, {}},
                      ExactRootsCase{"linear", {3, -2}, 1, {{1.5, 0}}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(PolynomialRootsTest, LeavesLowDegreeCoefficientsUntouchedAndKeepsLeadingCoefficient)
{
    std::array<double, 3> quadratic{2, 3, 1};
    std::array<double, 4> roots3{};
    ASSERT_EQ(findPolynomialRoots(quadratic.data(), roots3.data(), 2), 2);
    EXPECT_EQ(quadratic, (std::array<double, 3>{2, 3, 1}));

    // (s + 1)(s + 2)(s + 3)(s + 4)(s + 5)
    std::array<double, 6> quintic{120, 274, 225, 85, 15, 1};
    const auto original = quintic;
    std::array<double, 10> roots5{};
    ASSERT_EQ(findPolynomialRoots(quintic.data(), roots5.data(), 5), 5);
    EXPECT_EQ(quintic[5], original[5]);
    EXPECT_NE(quintic[0], original[0]) << "the lower coefficients serve as deflation workspace";
}

TEST(PolynomialRootsTest, ReportsFailureWhenTheBudgetRunsOut)
{
    // A NaN coefficient never lets a candidate pass the acceptance test, so the budget must end the search.
    std::array<double, 4> coefficients{1, std::numeric_limits<double>::quiet_NaN(), 1, 1};
    // The leading coefficient is 1, so the degree stays 3 and six slots are at stake. On failure
    // none of them may be touched, not even for roots found earlier.
    std::array<double, 6> roots{7, 7, 7, 7, 7, 7};
    EXPECT_EQ(findPolynomialRoots(coefficients.data(), roots.data(), 3), -1);
    EXPECT_EQ(roots, (std::array<double, 6>{7, 7, 7, 7, 7, 7}));
}

TEST(PolynomialRootsTest, RestartsAreReproducibleFromCallToCall)
{
    // Roots near the imaginary axis make the search restart from generated points; two calls must agree exactly.
    auto run = [] {
        // This is (s^2 + 2)(s^2 + 0.0005s + 3). The second factor's exact imaginary part is sqrt(3
        // - 0.00025^2), about 2e-8 below sqrt(3), which the tolerance of 1e-6 covers.
        std::array<double, 5> coefficients{6, 0.001, 5, 0.0005, 1};
        std::array<double, 8> roots{};
        const int result = findPolynomialRoots(coefficients.data(), roots.data(), 4);
        return std::make_pair(result, roots);
    };
    const auto first = run();
    const auto second = run();
    ASSERT_EQ(first.first, 4);
    EXPECT_EQ(second.first, 4);
    // Compared without tolerance, so any state that leaked from the first call into the second
    // would show.
    EXPECT_EQ(first.second, second.second);
    expectSameRoots(
        std::vector<double>(first.second.begin(), first.second.end()),
        {{0, std::sqrt(2.0)}, {0, -std::sqrt(2.0)}, {-0.00025, std::sqrt(3.0)}, {-0.00025, -std::sqrt(3.0)}}, 1e-6);
}

// Matches every reference root with a distinct found root and checks the structure of the list.
void expectSameRoots(const std::vector<double>& found, const std::vector<std::complex<double>>& expected,
                     double relativeTolerance)
{
    const std::size_t count = expected.size();
    std::vector<bool> used(count, false);
    for (const auto& reference : expected) {
        double best = std::numeric_limits<double>::infinity();
        // count is out of range and stands for no candidate. NaN distances never compare less than
        // best, so they leave it unchanged and the assertion below fires before used is indexed.
        std::size_t bestIndex = count;
        for (std::size_t i = 0; i < count; ++i) {
            if (used[i])
                continue;
            // Each reference takes the nearest root still free. The used flags make a repeated
            // reference root claim a second found root instead of the same one twice.
            const double distance = std::abs(std::complex<double>(found[2 * i], found[2 * i + 1]) - reference);
            if (distance < best) {
                best = distance;
                bestIndex = i;
            }
        }
        // A fatal assertion returns from this helper only, which is why the helper is void; the
        // calling test goes on.
        ASSERT_LT(bestIndex, count);
        used[bestIndex] = true;
        // The bound is absolute up to modulus 1 and relative beyond: at 1e-4, the root -0.5 may be
        // off by 1e-4 and the root -4 by 4e-4.
        EXPECT_LE(best, relativeTolerance * std::max(1.0, std::abs(reference))) << "reference root " << reference;
    }
    for (std::size_t i = 0; i < count; ++i) {
        const double im = found[2 * i + 1];
        if (im == 0.0)
            continue;
        // A complex root is followed by its conjugate.
        ASSERT_LT(i + 1, count);
        EXPECT_EQ(found[2 * i + 2], found[2 * i]);
        EXPECT_EQ(found[2 * i + 3], -im);
        // Steps over the conjugate just checked; otherwise it would be taken for the start of
        // another pair.
        ++i;
    }
}

class DegreeNineRootsTest : public ::testing::TestWithParam<fixtures::PolynomialRootsCase>
{};

TEST_P(DegreeNineRootsTest, MatchesCompanionMatrixEigenvalues)
{
    const auto& param = GetParam();
    FixedOrderPolynomial<double, 9> polynomial;
    // The polynomial has ten coefficients for degree nine, so a fixture may supply at most ten,
    // constant term first.
    std::copy(param.ascendingCoefficients.begin(), param.ascendingCoefficients.end(), polynomial.coefficients.begin());
    // A fixture with a zero top coefficient would have fewer than nine roots, so it is caught
    // before the search.
    ASSERT_EQ(polynomial.degree(), 9);

    std::vector<double> roots(18, 0.0);
    ASSERT_EQ(findPolynomialRoots(polynomial.coefficients.data(), roots.data(), 9), 9);
    expectSameRoots(roots, param.roots, 1e-6);
}

INSTANTIATE_TEST_SUITE_P(Fixtures, DegreeNineRootsTest, ::testing::ValuesIn(fixtures::degreeNinePolynomials()),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(PolynomialRootsTest, FloatFindsSectionRootsInSinglePrecision)
{
    // (s + 0.5)(s^2 + 2 s + 5)(s + 4): roots -0.5, -4 and -1 +- 2i.
    std::array<float, 5> coefficients{10.0f, 26.5f, 16.0f, 6.5f, 1.0f};
    std::array<float, 8> roots{};
    ASSERT_EQ(findPolynomialRoots(coefficients.data(), roots.data(), 4), 4);
    // Widening float to double is exact, so the helper's equality check on conjugates still holds.
    std::vector<double> found(roots.begin(), roots.end());
    expectSameRoots(found, {{-0.5, 0}, {-4, 0}, {-1, 2}, {-1, -2}}, 1e-4);
}

struct DegreeCase
{
    std::array<double, 4> coefficients;
    int expectedDegree;
};

TEST(FixedOrderPolynomialTest, DegreeIgnoresZeroTopCoefficientsButCountsNaN)
{
    // Only exact zeros are skipped from the top. NaN compares unequal to zero, so {1, 0, NaN, 0}
    // has degree 2, while an array of zeros counts as a constant of degree 0.
    const DegreeCase cases[] = {
        {{0, 0, 0, 0}, 0},
        {{5, 0, 0, 0}, 0},
        {{0, 1, 0, 0}, 1},
        {{1, 2, 3, 4}, 3},
        {{1, 0, std::numeric_limits<double>::quiet_NaN(), 0}, 2},
    };
    for (const auto& c : cases) {
        FixedOrderPolynomial<double, 3> polynomial;
        EXPECT_EQ(polynomial.degree(), 0);
        polynomial.coefficients = c.coefficients;
        EXPECT_EQ(polynomial.degree(), c.expectedDegree);
    }
}

} // namespace
} // namespace Vantor
