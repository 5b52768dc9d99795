/*
 * Builds polynomials from chosen roots, so the right stability verdict is known beforehand, and
 * compares it with what isHurwitzStable returns. Coefficients run from the constant term upwards,
 * and the second argument is the degree, one less than the number of coefficients. The remaining
 * tests cover zero leading coefficients and input that has no usable polynomial.
 */
#include "dsp/AnalogStability.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace {

// Ascending coefficients of the product of (s - root) over the given real roots and complex pairs.
std::vector<double> fromRoots(const std::vector<double>& realRoots, const std::vector<std::pair<double, double>>& pairs)
{
    // Starts from the constant 1, so empty root lists give {1.0}, a polynomial of degree 0.
    std::vector<double> p{1.0};
    auto multiply = [&p](const std::vector<double>& f) {
        // The product goes into its own buffer because p is still being read while the sums build
        // up.
        std::vector<double> out(p.size() + f.size() - 1, 0.0);
        for (std::size_t i = 0; i < p.size(); ++i)
            for (std::size_t j = 0; j < f.size(); ++j)
                out[i + j] += p[i] * f[j];
        p = out;
    };
    for (double r : realRoots)
        multiply({-r, 1.0});
    // A pair re ± j*im multiplies out to s² - 2*re*s + re² + im²; {1, 10} gives {101, -2, 1}.
    for (auto [re, im] : pairs)
        multiply({re * re + im * im, -2.0 * re, 1.0});
    return p;
}

struct Case
{
    const char* name;
    std::vector<double> real;
    std::vector<std::pair<double, double>> pairs;
    bool stable;
};

TEST(AnalogStabilityTest, ClassifiesPolynomialsByTheirRoots)
{
    // Positive coefficients do not prove stability: roots -30, -40 and 1 ± 10j give {121200, 4670,
    // 1161, 68, 1}, yet the pair lies in the right half.
    const Case cases[] = {
        {"first order", {-3.0}, {}, true},
        {"real spread over seven decades", {-1.0, -200.0, -1.0e4, -3.0e5, -8.0e6}, {}, true},
        {"lightly damped pair", {-10.0}, {{-0.5, 900.0}, {-40.0, 1000.0}}, true},
        {"ninth order mix", {-1.0, -50.0, -7.0e5}, {{-200.0, 900.0}, {-3.0e3, 5.0e3}, {-1.0e4, 1.0e5}}, true},
        {"one real root in the right half", {-1.0, 2.0, -3.0}, {}, false},
        {"pair in the right half with positive coefficients", {-30.0, -40.0}, {{1.0, 10.0}}, false},
        {"pair on the imaginary axis", {-1.0}, {{0.0, 5.0}}, false},
        {"root at the origin", {0.0, -2.0}, {}, false},
    };
    for (const auto& c : cases) {
        const auto p = fromRoots(c.real, c.pairs);
        EXPECT_EQ(Vantor::isHurwitzStable(p.data(), static_cast<int>(p.size()) - 1), c.stable) << c.name;
        // Flipping every sign leaves the roots where they are, so the verdict must not change.
        std::vector<double> negated(p);
        for (double& x : negated)
            x = -x;
        EXPECT_EQ(Vantor::isHurwitzStable(negated.data(), static_cast<int>(p.size()) - 1), c.stable)
            << c.name << " (negated)";
    }
}

TEST(AnalogStabilityTest, LowersTheDegreeOverZeroLeadingCoefficients)
{
    // This is (s + 2)(s + 3) passed as degree 4; the two zeros on top must not count as a failure.
    const double padded[] = {6.0, 5.0, 1.0, 0.0, 0.0};
    EXPECT_TRUE(Vantor::isHurwitzStable(padded, 4));
}

TEST(AnalogStabilityTest, RejectsDegenerateInput)
{
    const double zero[] = {0.0, 0.0, 0.0};
    const double nan[] = {1.0, std::numeric_limits<double>::quiet_NaN(), 1.0};
    const double inf[] = {1.0, 2.0, std::numeric_limits<double>::infinity()};
    EXPECT_FALSE(Vantor::isHurwitzStable(zero, 2));
    EXPECT_FALSE(Vantor::isHurwitzStable(nan, 2));
    EXPECT_FALSE(Vantor::isHurwitzStable(inf, 2));
}

} // namespace
