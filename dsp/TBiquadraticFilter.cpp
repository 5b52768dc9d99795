#include "dsp/TBiquadraticFilter.h"

#include "dsp/PolynomialRoots.h"

#include <array>
#include <cmath>

namespace Vantor {

namespace {

// Roots of the polynomial coefficients[0 .. count] with zero top coefficients stripped, as (re, im) pairs; entries
// the polynomial does not fill stay 0. The closed forms handle every degree up to 2, so the finder cannot fail here.
template <typename T>
std::array<T, 4> sectionRoots(const T* coefficients, int count) noexcept
{
    std::array<T, 4> roots{};
    if (count <= 0)
        return roots;
    std::array<T, 3> work{};
    int degree = 0;
    for (int k = 0; k <= count; ++k) {
        work[k] = coefficients[k];
        if (coefficients[k] != T(0))
            degree = k;
    }
    findPolynomialRoots(work.data(), roots.data(), degree);
    return roots;
}

template <typename T>
T atLeastOne(T ratio) noexcept
{
    // A NaN ratio is passed on rather than hidden.
    return ratio < T(1) ? T(1) : ratio;
}

template <typename T>
T modulus(const std::array<T, 4>& roots, int index) noexcept
{
    return std::sqrt(roots[2 * index] * roots[2 * index] + roots[2 * index + 1] * roots[2 * index + 1]);
}

} // namespace

template <typename T>
T TBiquadraticFilter<T>::getGain() const
{
    const T* n = this->analogNumerator.data();
    const T* d = this->analogDenominator.data();
    int numeratorDegree = 0;
    if (n[2] != T(0))
        numeratorDegree = 2;
    else if (n[1] != T(0))
        numeratorDegree = 1;
    else
        return n[0] / d[0];

    const auto zeros = sectionRoots(n, numeratorDegree);
    const auto poles = sectionRoots(d, this->order);
    T g2 = T(1);
    if (numeratorDegree == 2)
        g2 = atLeastOne(modulus(zeros, 1) / modulus(poles, 1));
    const T g1 = atLeastOne(modulus(zeros, 0) / modulus(poles, 0));
    return n[this->order] == T(0) ? g1 * g2 : g1 * g2 * n[this->order];
}

template <typename T>
T TBiquadraticFilter<T>::getMagnitude(T omega, bool inDb) const noexcept
{
    const T s = std::sin(omega / T(2));
    const T phi = T(4) * s * s;
    const T* b = this->digitalNumerator.data();
    const T* a = this->digitalDenominator.data();
    const T b0 = b[0] / a[0], b1 = b[1] / a[0], b2 = b[2] / a[0];
    const T a1 = a[1] / a[0], a2 = a[2] / a[0];
    // |H|^2 in terms of sin^2(omega / 2), which keeps precision at low frequencies.
    const T numeratorDb =
        T(10) * std::log10((b0 + b1 + b2) * (b0 + b1 + b2) + (b0 * b2 * phi - ((b0 + b2) * b1 + T(4) * b0 * b2)) * phi);
    const T denominatorDb =
        T(10) * std::log10((T(1) + a1 + a2) * (T(1) + a1 + a2) + (a2 * phi - ((T(1) + a2) * a1 + T(4) * a2)) * phi);
    const T level = numeratorDb - denominatorDb;
    return inDb ? level : std::pow(T(10), T(0.05) * level);
}

template class TBiquadraticFilter<float>;
template class TBiquadraticFilter<double>;

} // namespace Vantor
