#pragma once

#include <cstdint>
#include <vector>

namespace Vantor {

/** A real polynomial of variable degree, coefficients in ascending powers of its variable.

    Used to build transfer functions while filters are designed; every operation may allocate, none belongs on the
    audio thread. Instantiated for double.
*/
template <typename T>
class Polynomial
{
public:
    /** The constant 1 (degree 0). */
    Polynomial();

    /** The polynomial with these coefficients (entry k multiplies x^k); an empty list gives the constant 0. */
    explicit Polynomial(std::vector<T> ascendingCoefficients);

    virtual ~Polynomial() = default;

    Polynomial(const Polynomial&) = default;
    Polynomial& operator=(const Polynomial&) = default;

    /** Replaces this polynomial by its full product with other; the degree becomes the sum of both degrees. */
    void multiplyBy(const Polynomial& other);

    /** A new polynomial: a copy of the one of higher degree with the other's coefficients added term by term. */
    Polynomial add(const Polynomial& other) const;

    /** The degree (coefficient count minus one). */
    std::int32_t getDegree() const noexcept { return static_cast<std::int32_t>(coefficients.size()) - 1; }

    /** Coefficient of x^k, 0 <= k <= degree. */
    T operator[](std::int32_t k) const noexcept { return coefficients[static_cast<std::size_t>(k)]; }

    /** All coefficients, ascending. */
    const std::vector<T>& getCoefficients() const noexcept { return coefficients; }

private:
    std::vector<T> coefficients;
};

} // namespace Vantor
