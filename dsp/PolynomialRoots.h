#pragma once

namespace Vantor {

/** Finds the complex roots of the real polynomial c0 + c1 s + ... + c(degree) s^degree.

    coefficients: degree + 1 values, c0 first. It doubles as the deflation workspace: on return the leading
    non-zero coefficient and everything above it are unchanged, the entries below it are overwritten whenever an
    iterative search ran (an effective degree of 2 or less leaves the array untouched).
    roots: room for degree roots as (real, imaginary) pairs, 2 * degree values. Roots at the origin come first,
    then the iteratively found roots in the order found, then the last one or two from the closed forms. A complex
    root is followed by its conjugate; a real root has an imaginary part of exactly 0.

    Returns the effective degree (degree less the zero coefficients at the top), which is the number of roots
    written, or -1 when the iteration budget of 1000 * degree steps ran out; then only the roots found before are
    written and the caller must not use the list (keep its previous result instead).

    Any thread: it works only on the caller's arrays, draws its restart points from a generator local to the call
    (so results are reproducible), takes no lock and never allocates.
*/
template <typename T>
int findPolynomialRoots(T* coefficients, T* roots, int degree) noexcept;

} // namespace Vantor
