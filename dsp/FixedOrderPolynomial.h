#pragma once

#include <array>

namespace Vantor {

/** A real polynomial of fixed maximum degree N, coefficients in ascending powers (coefficients[k] multiplies s^k).

    Every coefficient is zero after construction. Holds its coefficients inline, so it never allocates.
*/
template <typename T, int N>
class FixedOrderPolynomial
{
public:
    static_assert(N >= 0, "a polynomial needs at least one coefficient");

    FixedOrderPolynomial() noexcept = default;
    virtual ~FixedOrderPolynomial() = default;

    /** The highest index whose coefficient is not exactly zero (a NaN counts as non-zero), 0 when c1..cN are all
        zero. Any thread; no allocation. */
    int degree() const noexcept
    {
        int d = N;
        while (d > 0 && coefficients[d] == T(0))
            --d;
        return d;
    }

    /** c0..cN; entry k multiplies s^k. */
    std::array<T, N + 1> coefficients{};
};

} // namespace Vantor
