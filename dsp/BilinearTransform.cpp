/*
 * Turns analog coefficient arrays into normalised digital ones by polynomial expansion on the
 * stack. All entry points end in the one transform template and differ just in its array capacity:
 * bilinearTransform picks a fixed-order form for orders 1 to 6 and the generic form otherwise.
 * Inside, the order is trimmed, both polynomials are expanded together in powers of z, reversed
 * into powers of z^-1, scaled by the leading denominator term and finally copied out.
 */
#include "dsp/BilinearTransform.h"

#include <array>

namespace Vantor {

namespace {

// Expands sum over k of A[k] K^k (z - 1)^k (z + 1)^(n-k) term by term; Z carries K^k (z - 1)^k so that each pass
// only multiplies the partial sums by (z + 1) and adds the next term. Capacity is the working-array length.
template <typename T, int Capacity>
void transform(float sampleRate, const T* a, const T* b, T* digitalDenominator, T* digitalNumerator, int order) noexcept
{
    // An order needs order + 1 array entries, so capacity 17 admits orders up to 16. Rejected
    // orders return before the outputs are touched.
    if (order < 0 || order >= Capacity)
        return;

    // The doubling is exact in single precision; the double form widens afterwards.
    const T k = static_cast<T>(sampleRate + sampleRate);

    // Drops top terms that are zero in both arrays. Keeping them would multiply numerator and
    // denominator by a common (z + 1), adding a pole and a zero at z = -1 that cancel only on
    // paper.
    int n = order;
    while (n > 0 && a[n] == T(0) && b[n] == T(0))
        --n;

    std::array<T, Capacity> z{};
    std::array<T, Capacity> y{};
    std::array<T, Capacity> x{};
    // During the expansion index i holds the coefficient of z^i, for all three arrays.
    z[0] = T(1);
    y[0] = a[0];
    x[0] = b[0];
    T alternatingPower = T(1);

    // Example with K = 2, a = {1, 1}, b = {1, 0}: the single pass leaves y = {-1, 3} and x = {1,
    // 1}, meaning 3z - 1 and z + 1. Reversal and scaling then give the denominator {1, -1/3} and
    // the numerator {1/3, 1/3}.
    for (int p = 1; p <= n; ++p) {
        // The top coefficients have no old value at index p, so they are set apart from the inner
        // loop: K^p for z, and the shifted partial sum plus the new term for y and x.
        z[p] = z[p - 1] * k;
        y[p] = a[p] * z[p] + y[p - 1];
        x[p] = b[p] * z[p] + x[p - 1];
        // Runs downward because each step reads index i - 1 as the previous pass left it; an
        // upward loop would read values already updated.
        for (int i = p - 1; i >= 1; --i) {
            z[i] = (z[i - 1] - z[i]) * k;
            y[i] = y[i - 1] + y[i] + a[p] * z[i];
            x[i] = x[i - 1] + x[i] + b[p] * z[i];
        }
        // The constant term of K^p (z - 1)^p is (-K)^p, kept as a running product.
        alternatingPower *= -k;
        z[0] = alternatingPower;
        y[0] = y[0] + a[p] * z[0];
        x[0] = x[0] + b[p] * z[0];
    }

    // Dividing both polynomials by z^n turns ascending powers of z into descending ones, so
    // reversing the arrays yields ascending powers of z^-1. For even n the middle entry stays in
    // place.
    for (int i = 0; i < (n + 1) / 2; ++i) {
        std::swap(y[i], y[n - i]);
        std::swap(x[i], x[n - i]);
    }

    if (n == 0 && a[0] == T(0) && b[0] == T(0)) {
        // Nothing to transform: report a unity denominator and a silent numerator rather than 0/0.
        y[0] = T(1);
    }

    // One factor for both arrays leaves their ratio, and so the response, unchanged.
    const T scale = T(1) / y[0];
    for (int i = 0; i <= n; ++i) {
        y[i] *= scale;
        x[i] *= scale;
    }
    // y[0] * (1 / y[0]) can miss 1 by one rounding step; the structures rely on a0 being exactly 1.
    y[0] = T(1);

    // Runs to the requested order, not the trimmed one; entries above n are still the zeros the
    // arrays were initialised with.
    for (int i = 0; i <= order; ++i) {
        digitalDenominator[i] = y[i];
        digitalNumerator[i] = x[i];
    }
}

} // namespace

template <typename T>
void bilinearTransformGeneric(float sampleRate, const T* analogDenominator, const T* analogNumerator,
                              T* digitalDenominator, T* digitalNumerator, int order) noexcept
{
    transform<T, 17>(sampleRate, analogDenominator, analogNumerator, digitalDenominator, digitalNumerator, order);
}

// The capacity N + 1 is just enough for the coefficients of order N, which keeps the stack arrays
// small.
#define VANTOR_FIXED_ORDER_BILINEAR(N)                                                                                 \
    template <typename T>                                                                                              \
    void bilinearTransformOrder##N(float sampleRate, const T* analogDenominator, const T* analogNumerator,             \
                                   T* digitalDenominator, T* digitalNumerator, int order) noexcept                     \
    {                                                                                                                  \
        transform<T, N + 1>(sampleRate, analogDenominator, analogNumerator, digitalDenominator, digitalNumerator,      \
                            order);                                                                                    \
    }

VANTOR_FIXED_ORDER_BILINEAR(1)
VANTOR_FIXED_ORDER_BILINEAR(2)
VANTOR_FIXED_ORDER_BILINEAR(3)
VANTOR_FIXED_ORDER_BILINEAR(4)
VANTOR_FIXED_ORDER_BILINEAR(5)
VANTOR_FIXED_ORDER_BILINEAR(6)
#undef VANTOR_FIXED_ORDER_BILINEAR

template <typename T>
void bilinearTransform(float sampleRate, const T* analogDenominator, const T* analogNumerator, T* digitalDenominator,
                       T* digitalNumerator, int order) noexcept
{
    switch (order) {
    case 1:
        bilinearTransformOrder1(sampleRate, analogDenominator, analogNumerator, digitalDenominator, digitalNumerator,
                                1);
        break;
    case 2:
        bilinearTransformOrder2(sampleRate, analogDenominator, analogNumerator, digitalDenominator, digitalNumerator,
                                2);
        break;
    case 3:
        bilinearTransformOrder3(sampleRate, analogDenominator, analogNumerator, digitalDenominator, digitalNumerator,
                                3);
        break;
    case 4:
        bilinearTransformOrder4(sampleRate, analogDenominator, analogNumerator, digitalDenominator, digitalNumerator,
                                4);
        break;
    case 5:
        bilinearTransformOrder5(sampleRate, analogDenominator, analogNumerator, digitalDenominator, digitalNumerator,
                                5);
        break;
    case 6:
        bilinearTransformOrder6(sampleRate, analogDenominator, analogNumerator, digitalDenominator, digitalNumerator,
                                6);
        break;
    // Order 0 and orders above 6 land here; the generic form does its own range check.
    default:
        bilinearTransformGeneric(sampleRate, analogDenominator, analogNumerator, digitalDenominator, digitalNumerator,
                                 order);
        break;
    }
}

// The template bodies live in this source file, so other sources can link only against the types
// instantiated here, float and double.
#define VANTOR_INSTANTIATE_BILINEAR(T)                                                                                 \
    template void bilinearTransform<T>(float, const T*, const T*, T*, T*, int) noexcept;                               \
    template void bilinearTransformGeneric<T>(float, const T*, const T*, T*, T*, int) noexcept;                        \
    template void bilinearTransformOrder1<T>(float, const T*, const T*, T*, T*, int) noexcept;                         \
    template void bilinearTransformOrder2<T>(float, const T*, const T*, T*, T*, int) noexcept;                         \
    template void bilinearTransformOrder3<T>(float, const T*, const T*, T*, T*, int) noexcept;                         \
    template void bilinearTransformOrder4<T>(float, const T*, const T*, T*, T*, int) noexcept;                         \
    template void bilinearTransformOrder5<T>(float, const T*, const T*, T*, T*, int) noexcept;                         \
    template void bilinearTransformOrder6<T>(float, const T*, const T*, T*, T*, int) noexcept;

VANTOR_INSTANTIATE_BILINEAR(float)
VANTOR_INSTANTIATE_BILINEAR(double)
#undef VANTOR_INSTANTIATE_BILINEAR

} // namespace Vantor
