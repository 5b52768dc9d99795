/*
 * Designs the coefficients of an elliptic half-band filter from a transition width and an
 * attenuation, or from a fixed section count. The width gives a selectivity and a nome, and these
 * with the attenuation give the number of sections per path. The design step then evaluates two
 * theta-function series per coefficient and deals the results alternately to the two paths.
 */
#include "dsp/PolyphaseIIRPrototype.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace Vantor {

namespace {

constexpr double pi = 3.141592653589793;

struct Selectivity
{
    double k; // selectivity of the elliptic half-band
    double q; // its nome
};

Selectivity computeSelectivity(double transitionBandwidth) noexcept
{
    // A width of 0.1 gives t = 0.727, k = 0.528 and q of about 0.0204. A narrower width moves k
    // towards 1 and raises q, which calls for more sections.
    const double t = std::tan((1.0 - 2.0 * transitionBandwidth) * pi * 0.25);
    const double k = t * t;
    const double r = std::pow(1.0 - k * k, 0.25);
    const double e = 0.5 * (1.0 - r) / (1.0 + r);
    const double e4 = e * e * e * e;
    // Leading terms of the series for the nome; they converge fast enough for any usable width.
    const double q = e * (1.0 + e4 * (2.0 + e4 * (15.0 + 150.0 * e4)));
    return {k, q};
}

double integerPower(double base, std::int64_t exponent) noexcept
{
    double result = 1.0;
    while (exponent > 0) {
        if (exponent & 1)
            result *= base;
        base *= base;
        exponent >>= 1;
    }
    return result;
}

std::int32_t roundUpToEven(std::int32_t v) noexcept
{
    return v + (v & 1);
}

// Jacobi theta-function series of the elliptic half-band coefficient c out of a filter of order N.
double designCoefficient(std::int32_t c, std::int32_t order, const Selectivity& s) noexcept
{
    // Size at which a term ends its series. The exponents of q grow quadratically, so with q well
    // below 1 a few terms are enough.
    constexpr double negligible = 1e-100;
    double numerator = 0.0;
    for (std::int64_t i = 0;; ++i) {
        const double sign = (i & 1) ? -1.0 : 1.0;
        const double term = sign * integerPower(s.q, i * (i + 1)) * std::sin((2 * i + 1) * c * pi / order);
        numerator += term;
        if (std::abs(term) <= negligible)
            break;
    }
    // Half of the series 1 + 2 * sum; the numerator leaves out its own factor of 2 as well, so the
    // two cancel in the ratio.
    double denominator = 0.5;
    for (std::int64_t i = 1;; ++i) {
        const double sign = (i & 1) ? -1.0 : 1.0;
        const double term = sign * integerPower(s.q, i * i) * std::cos(2 * i * c * pi / order);
        denominator += term;
        if (std::abs(term) <= negligible)
            break;
    }
    const double ratio = numerator * std::pow(s.q, 0.25) / denominator;
    const double w = ratio * ratio;
    const double x = std::sqrt((1.0 - w / s.k) * (1.0 - w * s.k)) / (1.0 + w);
    return (1.0 - x) / (1.0 + x);
}

} // namespace

template <typename T>
std::int32_t PolyphaseIIRPrototype<T>::getSectionCount() const noexcept
{
    // A nonzero count overrides the estimate, and a negative one means no sections.
    if (numCoefficients != 0)
        return numCoefficients > 0 ? numCoefficients : 0;

    const Selectivity s = computeSelectivity(static_cast<double>(transitionBandwidth));
    const double p = std::pow(10.0, static_cast<double>(attenuationDb) / -10.0);
    const double d = p / (1.0 - p);
    const double estimate = std::log(d * d * 0.0625) / std::log(s.q);
    // Out-of-range widths or attenuations give NaN or huge estimates; a bounded count keeps the cast defined.
    constexpr double largestOrder = 4096.0;
    std::int32_t order = 0;
    if (std::isfinite(estimate) && estimate > 0.0)
        order = static_cast<std::int32_t>(std::min(estimate, largestOrder));
    // For a width of 0.1 and 100 dB the estimate is about 12.5: order 12, half 6, then 3, rounded
    // up to 4 sections. An order of 0 still yields 2.
    std::int32_t half = (order == 0 || order == 1) ? 1 : order / 2;
    half = roundUpToEven(half) / 2;
    return roundUpToEven(half);
}

template <typename T>
void PolyphaseIIRPrototype<T>::design(std::vector<T>& pathA, std::vector<T>& pathB) const
{
    const std::int32_t n = getSectionCount();
    pathA.assign(static_cast<std::size_t>(n), T(0));
    pathB.assign(static_cast<std::size_t>(n), T(0));
    if (n < 1)
        return;
    const Selectivity s = computeSelectivity(static_cast<double>(transitionBandwidth));
    // Derived from n, not from the estimate, so that it fits a rounded or fixed count too: n = 4
    // gives order 17 and 8 coefficients.
    const std::int32_t order = 4 * n + 1;
    for (std::int32_t c = 1; c <= 2 * n; ++c) {
        const T coefficient = static_cast<T>(designCoefficient(c, order, s));
        // For n = 4, c = 1, 3, 5, 7 fill path A and c = 2, 4, 6, 8 fill path B, both at indices 0
        // to 3.
        if (c & 1)
            pathA[static_cast<std::size_t>(c / 2)] = coefficient;
        else
            pathB[static_cast<std::size_t>(c / 2 - 1)] = coefficient;
    }
}

template struct PolyphaseIIRPrototype<double>;

} // namespace Vantor
