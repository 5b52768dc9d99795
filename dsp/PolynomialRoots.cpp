/*
 * Finds roots by Laguerre iteration while the remaining degree is at least three, dividing each
 * root or conjugate pair out of the coefficient array before the next search. The live polynomial
 * sits in c[e] to c[n] with degree m = n - e, so deflation moves e up and leaves c[n] alone. A
 * remainder of degree two or one is solved in closed form.
 */
#include "dsp/PolynomialRoots.h"

#include <cmath>
#include <cstdint>

namespace Vantor {

namespace {

// Restart points only need to be spread over [-1, 1]; a generator seeded per call keeps every call reproducible and
// keeps the search free of the process-wide, locked state of the C library's generator.
class RestartPointGenerator
{
public:
    // 0 ... 32767, like the classic C library generator.
    int next() noexcept
    {
        // Unsigned arithmetic wraps modulo 2^32. From state 1 the first result is 16838, which the
        // search maps to about 0.028.
        state = state * 1103515245u + 12345u;
        return static_cast<int>((state >> 16) & 0x7fffu);
    }

private:
    std::uint32_t state = 1u;
};

template <typename T>
struct Complex
{
    T re;
    T im;
};

template <typename T>
inline Complex<T> add(Complex<T> x, Complex<T> y) noexcept
{
    return {x.re + y.re, x.im + y.im};
}

template <typename T>
inline Complex<T> sub(Complex<T> x, Complex<T> y) noexcept
{
    return {x.re - y.re, x.im - y.im};
}

template <typename T>
inline Complex<T> mul(Complex<T> x, Complex<T> y) noexcept
{
    return {x.re * y.re - x.im * y.im, x.re * y.im + x.im * y.re};
}

// Squared magnitude, so comparisons against it need squared limits.
template <typename T>
inline T norm(Complex<T> x) noexcept
{
    return x.re * x.re + x.im * x.im;
}

// Divides by the squared magnitude of y, so the caller must rule out y = 0 first.
template <typename T>
inline Complex<T> div(Complex<T> x, Complex<T> y) noexcept
{
    const T d = norm(y);
    return {(x.re * y.re + x.im * y.im) / d, (x.im * y.re - x.re * y.im) / d};
}

// Principal square root.
template <typename T>
inline Complex<T> squareRoot(Complex<T> x) noexcept
{
    const T magnitude = std::sqrt(norm(x));
    const T re = std::sqrt((magnitude + x.re) / T(2));
    const T im = std::sqrt((magnitude - x.re) / T(2));
    // A negative real input gives a purely imaginary root, -4 + 0i giving 2i; this is how a search
    // started on the real axis reaches complex roots.
    return {re, std::signbit(x.im) ? -im : im};
}

template <typename T>
struct SearchConstants;

template <>
struct SearchConstants<double>
{
    static constexpr double startTolerance = 5.960464477539062e-14;
    static constexpr double toleranceGrowth = 1.4142135;
};

template <>
struct SearchConstants<float>
{
    static constexpr float startTolerance = 5.9604645e-14f;
    static constexpr float toleranceGrowth = 1.4142135f;
};

} // namespace

template <typename T>
int findPolynomialRoots(T* c, T* roots, int degree) noexcept
{
    using C = Complex<T>;
    constexpr int stepsBeforeRestart = 1000;

    int n = degree;
    // Stripping zeros at the top guarantees c[n] is non-zero for the divisions below.
    while (n >= 1 && c[n] == T(0))
        --n;
    if (n <= 0)
        return 0;

    int written = 0;
    auto writeRoot = [&](T re, T im) noexcept {
        roots[2 * written] = re;
        roots[2 * written + 1] = im;
        ++written;
    };

    int e = 0;
    if (c[0] == T(0)) {
        while (e < n && c[e] == T(0)) {
            writeRoot(T(0), T(0));
            ++e;
        }
    }
    int m = n - e;

    RestartPointGenerator generator;
    // Shared by all roots of the call. NaN coefficients fail the convergence test on every pass,
    // so with three or more roots left this limit is what ends the search.
    const long budget = 1000L * degree;
    long used = 0;

    while (m >= 3) {
        const T bound = T(1) + std::fabs(c[e]) / std::fabs(c[n]);
        // Compared with a squared magnitude: c[e] = 3 and c[n] = 1 give bound 4 and limit 64, a
        // radius of 8.
        const T boundSquared4 = T(4) * bound * bound;
        C z{T(0), T(0)};
        T tolerance = SearchConstants<T>::startTolerance;
        int steps = 0;

        auto restart = [&]() noexcept {
            z = {T(2) * T(generator.next()) / T(32767) - T(1), T(0)};
            tolerance = SearchConstants<T>::startTolerance;
            steps = 0;
        };

        for (;;) {
            // One Horner pass: value, first derivative, half the second derivative, and the value at a point whose
            // real part moved by the relative tolerance, which measures how far rounding alone can move p(z).
            const C zPerturbed{(T(1) + tolerance) * z.re, z.im};
            C p{c[n], T(0)};
            C pPerturbed = p;
            C dp{T(0), T(0)};
            C halfD2p{T(0), T(0)};
            for (int k = n - 1; k >= e; --k) {
                halfD2p = add(mul(halfD2p, z), dp);
                dp = add(mul(dp, z), p);
                p = add(mul(p, z), C{c[k], T(0)});
                pPerturbed = add(mul(pPerturbed, zPerturbed), C{c[k], T(0)});
            }

            // Converged once the perturbation changes the value by at least the value itself, as
            // p(z) is then indistinguishable from rounding noise.
            if (norm(sub(pPerturbed, p)) >= norm(p))
                break;

            if (used >= budget)
                return -1;
            if (steps >= stepsBeforeRestart) {
                restart();
                continue;
            }

            ++used;
            const T mm = T(m);
            const C d2p{T(2) * halfD2p.re, T(2) * halfD2p.im};
            const C dpSquared = mul(dp, dp);
            const C pTimesD2p = mul(p, d2p);
            // Laguerre's step is m p / (p' ± sqrt(H)) with H = (m - 1)((m - 1) p'^2 - m p p'').
            const C inner =
                sub(C{(mm - T(1)) * dpSquared.re, (mm - T(1)) * dpSquared.im}, C{mm * pTimesD2p.re, mm * pTimesD2p.im});
            const C h{(mm - T(1)) * inner.re, (mm - T(1)) * inner.im};
            const C rootH = squareRoot(h);
            // Re(conj(p') * sqrt(H)) >= 0 picks the sign that makes the denominator largest.
            const T alignment = dp.re * rootH.re + dp.im * rootH.im;
            const C denominator = alignment >= T(0) ? add(dp, rootH) : sub(dp, rootH);
            if (norm(denominator) <= T(0)) {
                restart();
                continue;
            }
            const C stepValue = div(C{mm * p.re, mm * p.im}, denominator);
            const C next = sub(z, stepValue);
            if (norm(next) > boundSquared4) {
                restart();
                continue;
            }
            z = next;
            ++steps;
            // Two steps double the tolerance, so a slowly settling search accepts a coarser root;
            // a restart resets it.
            tolerance *= SearchConstants<T>::toleranceGrowth;
        }

        // The imaginary part counts as rounding when small relative to the real part, about
        // 1.2e-10 of it at the starting tolerance.
        if (z.im * z.im <= tolerance * std::sqrt(tolerance) * z.re * z.re) {
            writeRoot(z.re, T(0));
            // Synthetic division from the top, leaving the quotient in c[e + 1] to c[n] and the
            // remainder in c[e], which is then dropped. Dividing s^3 - 6s^2 + 11s - 6 by s - 1
            // turns -6, 11, -6, 1 into 0, 6, -5, 1.
            for (int k = n - 1; k >= e; --k)
                c[k] = c[k] + z.re * c[k + 1];
            e += 1;
            m -= 1;
        } else {
            writeRoot(z.re, z.im);
            writeRoot(z.re, -z.im);
            const T linear = T(-2) * z.re;
            const T constant = norm(z);
            // Divides by s^2 + linear s + constant, the product of both conjugate factors, which
            // keeps the coefficients real. Entries above k must already be updated, hence the
            // descending order.
            for (int k = n - 1; k >= e; --k) {
                c[k] = c[k] - linear * c[k + 1];
                if (k + 2 <= n)
                    c[k] = c[k] - constant * c[k + 2];
            }
            e += 2;
            m -= 2;
        }
    }

    // With m = 0 all roots were at the origin and neither branch runs.
    if (m == 2) {
        const T a = c[n];
        const T b = c[n - 1];
        const T k = c[e];
        // For s^2 - 5s + 6 this is 25 - 24 = 1, giving roots 3 and 2; a double root has d = 0 and
        // is written twice.
        const T d = b * b - T(4) * a * k;
        if (d >= T(0)) {
            const T root = std::sqrt(d);
            writeRoot((-b + root) / (T(2) * a), T(0));
            writeRoot((-b - root) / (T(2) * a), T(0));
        } else {
            const T re = -b / (T(2) * a);
            const T im = std::sqrt(-d) / (T(2) * a);
            writeRoot(re, -im);
            writeRoot(re, im);
        }
    } else if (m == 1) {
        writeRoot(-c[e] / c[n], T(0));
    }
    return n;
}

template int findPolynomialRoots<float>(float*, float*, int) noexcept;
template int findPolynomialRoots<double>(double*, double*, int) noexcept;

} // namespace Vantor
