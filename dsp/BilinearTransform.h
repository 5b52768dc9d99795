#pragma once

namespace Vantor {

/** Bilinear transform of an analog transfer function into a digital one, s = 2 fs (1 - z^-1) / (1 + z^-1), without
    frequency prewarping, normalised so that the digital denominator starts with 1.

    Every form takes (sampleRate in Hz, analog denominator, analog numerator, digital denominator out, digital
    numerator out, order): the analog arrays hold order + 1 values in ascending powers of s and are only read, the
    outputs receive exactly order + 1 values in ascending powers of z^-1 and are written after every input was read.
    The transform works at the effective order (the highest index at which either analog array is non-zero, a NaN
    counting as non-zero); digital entries above it are 0. All forms give identical results for the same input.
    Pure functions: any thread, no allocation (the working arrays live on the stack). The float forms compute in
    single precision throughout.

    The caller guarantees A0 + A1 K + ... + An K^n != 0 (K = 2 fs), otherwise the outputs are infinite or NaN.
    An all-zero analog pair yields a0 = 1 and every other digital entry 0.
*/
template <typename T>
void bilinearTransform(float sampleRate, const T* analogDenominator, const T* analogNumerator, T* digitalDenominator,
                       T* digitalNumerator, int order) noexcept;

/** Any order 0 to 16 (orders outside that range leave the outputs untouched). */
template <typename T>
void bilinearTransformGeneric(float sampleRate, const T* analogDenominator, const T* analogNumerator,
                              T* digitalDenominator, T* digitalNumerator, int order) noexcept;

/** Fixed-order forms: the order argument must equal the form's order. */
template <typename T>
void bilinearTransformOrder1(float sampleRate, const T* analogDenominator, const T* analogNumerator,
                             T* digitalDenominator, T* digitalNumerator, int order) noexcept;
template <typename T>
void bilinearTransformOrder2(float sampleRate, const T* analogDenominator, const T* analogNumerator,
                             T* digitalDenominator, T* digitalNumerator, int order) noexcept;
template <typename T>
void bilinearTransformOrder3(float sampleRate, const T* analogDenominator, const T* analogNumerator,
                             T* digitalDenominator, T* digitalNumerator, int order) noexcept;
template <typename T>
void bilinearTransformOrder4(float sampleRate, const T* analogDenominator, const T* analogNumerator,
                             T* digitalDenominator, T* digitalNumerator, int order) noexcept;
template <typename T>
void bilinearTransformOrder5(float sampleRate, const T* analogDenominator, const T* analogNumerator,
                             T* digitalDenominator, T* digitalNumerator, int order) noexcept;
template <typename T>
void bilinearTransformOrder6(float sampleRate, const T* analogDenominator, const T* analogNumerator,
                             T* digitalDenominator, T* digitalNumerator, int order) noexcept;

/** Compile-time dispatch for callers that know the order: the fixed-order form for orders 1 to 6, the general
    form otherwise. Same guarantees as bilinearTransform. */
template <int Order, typename T>
inline void bilinearTransformForOrder(float sampleRate, const T* analogDenominator, const T* analogNumerator,
                                      T* digitalDenominator, T* digitalNumerator) noexcept
{
    if constexpr (Order == 1)
        bilinearTransformOrder1(sampleRate, analogDenominator, analogNumerator, digitalDenominator, digitalNumerator,
                                1);
    else if constexpr (Order == 2)
        bilinearTransformOrder2(sampleRate, analogDenominator, analogNumerator, digitalDenominator, digitalNumerator,
                                2);
    else if constexpr (Order == 3)
        bilinearTransformOrder3(sampleRate, analogDenominator, analogNumerator, digitalDenominator, digitalNumerator,
                                3);
    else if constexpr (Order == 4)
        bilinearTransformOrder4(sampleRate, analogDenominator, analogNumerator, digitalDenominator, digitalNumerator,
                                4);
    else if constexpr (Order == 5)
        bilinearTransformOrder5(sampleRate, analogDenominator, analogNumerator, digitalDenominator, digitalNumerator,
                                5);
    else if constexpr (Order == 6)
        bilinearTransformOrder6(sampleRate, analogDenominator, analogNumerator, digitalDenominator, digitalNumerator,
                                6);
    else
        bilinearTransformGeneric(sampleRate, analogDenominator, analogNumerator, digitalDenominator, digitalNumerator,
                                 Order);
}

} // namespace Vantor
