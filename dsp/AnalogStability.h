#pragma once

namespace Vantor {

/** True when every root of the polynomial c[0] + c[1]·s + ... + c[degree]·s^degree lies strictly in the left half
    of the s-plane, that is, when it is a stable analog denominator. Zero leading coefficients lower the degree; a
    polynomial that is zero, or has a non-finite coefficient, is not stable. Uses the Routh array on fixed local
    storage: no allocation, safe on any thread. Degrees above 15 are reported unstable. */
bool isHurwitzStable(const double* coefficients, int degree) noexcept;

} // namespace Vantor
