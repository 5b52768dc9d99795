/*
 * Builds polynomials as ascending coefficient vectors, multiplying by direct convolution. Both
 * constructors leave at least one entry, and the size arithmetic below relies on that.
 */
#include "dsp/Polynomial.h"

#include <utility>

namespace Vantor {

template <typename T>
Polynomial<T>::Polynomial() : coefficients{T(1)}
{}

template <typename T>
Polynomial<T>::Polynomial(std::vector<T> ascendingCoefficients) : coefficients(std::move(ascendingCoefficients))
{
    if (coefficients.empty())
        coefficients.push_back(T(0));
}

template <typename T>
void Polynomial<T>::multiplyBy(const Polynomial& other)
{
    // Degrees 1 and 2 give 2 + 3 - 1 = 4 entries. The separate buffer keeps both factors intact
    // while summing, so other may be this polynomial.
    std::vector<T> product(coefficients.size() + other.coefficients.size() - 1, T(0));
    for (std::size_t i = 0; i < coefficients.size(); ++i)
        for (std::size_t j = 0; j < other.coefficients.size(); ++j)
            product[i + j] += coefficients[i] * other.coefficients[j];
    coefficients = std::move(product);
}

template <typename T>
Polynomial<T> Polynomial<T>::add(const Polynomial& other) const
{
    const bool thisIsLonger = coefficients.size() >= other.coefficients.size();
    // Starting from the longer operand keeps every index of the shorter one in range.
    Polynomial sum = thisIsLonger ? *this : other;
    const std::vector<T>& shorter = thisIsLonger ? other.coefficients : coefficients;
    for (std::size_t k = 0; k < shorter.size(); ++k)
        sum.coefficients[k] += shorter[k];
    return sum;
}

template class Polynomial<double>;

} // namespace Vantor
