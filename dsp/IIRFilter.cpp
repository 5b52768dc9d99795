/*
 * Derives the digital coefficient arrays from the analog ones and computes impulse responses from
 * either set. Each transform starts from the analog arrays, not from the previous digital ones, so
 * repeated rate changes do not accumulate rounding error. The template bodies live in this
 * translation unit, and the explicit instantiations at its end provide them to other code.
 */
#include "dsp/IIRFilter.h"

#include "dsp/BilinearTransform.h"

namespace Vantor {

// No transform runs here because the concrete class has not written its analog coefficients yet;
// until it calls updateDigitalCoefficients, even a0 is 0.
template <typename T, int N, template <typename> class S, int Reserved>
IIRFilter<T, N, S, Reserved>::IIRFilter(float sampleRateHz) : BaseIIRFilter<T>(sampleRateHz), structure(N)
{}

template <typename T, int N, template <typename> class S, int Reserved>
void IIRFilter<T, N, S, Reserved>::setSampleRate(float rateHz)
{
    if (this->getSampleRate() == rateHz)
        return;
    // Must be stored before the update, which reads the rate back through getSampleRate().
    this->sampleRate = rateHz;
    updateDigitalCoefficients();
}

template <typename T, int N, template <typename> class S, int Reserved>
void IIRFilter<T, N, S, Reserved>::updateDigitalCoefficients()
{
    // Denominator precedes numerator in both pairs. All four arrays have the same type, so a swap
    // would compile and invert H.
    bilinearTransformForOrder<N>(this->getSampleRate(), analogDenominator.data(), analogNumerator.data(),
                                 digitalDenominator.data(), digitalNumerator.data());
    // Comes after the transform so that listeners receive matching analog and digital sets; N is
    // the order, so each array holds N + 1 entries.
    this->notifyCoefficientsChanged(analogDenominator.data(), analogNumerator.data(), digitalDenominator.data(),
                                    digitalNumerator.data(), N);
}

template <typename T, int N, template <typename> class S, int Reserved>
void IIRFilter<T, N, S, Reserved>::getImpulseResponse(T* output, int length, float rateHz)
{
    S<T> fresh(N);
    std::array<T, N + 1> otherDenominator{};
    std::array<T, N + 1> otherNumerator{};
    const T* a = digitalDenominator.data();
    const T* b = digitalNumerator.data();
    // The negated equality sends a NaN rate through the transform instead of reusing the current
    // coefficients.
    if (!(rateHz == this->getSampleRate())) {
        bilinearTransformForOrder<N>(rateHz, analogDenominator.data(), analogNumerator.data(), otherDenominator.data(),
                                     otherNumerator.data());
        a = otherDenominator.data();
        b = otherNumerator.data();
    }
    // A single 1 followed by zeros yields the response: with N = 1, b = {1, 0} and a = {1, -0.5},
    // the output is 1, 0.5, 0.25.
    output[0] = fresh.template processSample<N>(T(1), a, b);
    for (int i = 1; i < length; ++i)
        output[i] = fresh.template processSample<N>(T(0), a, b);
}

#define VANTOR_INSTANTIATE_IIR(T, N)                                                                                   \
    template class IIRFilter<T, N, TDFII, 0>;                                                                          \
    template class IIRFilter<T, N, DFI, 0>;

// Orders here must match the class's static_assert range; an order allowed there but absent here
// would compile in callers and fail to link.
#define VANTOR_INSTANTIATE_IIR_ORDERS(T)                                                                               \
    VANTOR_INSTANTIATE_IIR(T, 1)                                                                                       \
    VANTOR_INSTANTIATE_IIR(T, 2)                                                                                       \
    VANTOR_INSTANTIATE_IIR(T, 3)                                                                                       \
    VANTOR_INSTANTIATE_IIR(T, 4)                                                                                       \
    VANTOR_INSTANTIATE_IIR(T, 5)                                                                                       \
    VANTOR_INSTANTIATE_IIR(T, 6)                                                                                       \
    VANTOR_INSTANTIATE_IIR(T, 7)                                                                                       \
    VANTOR_INSTANTIATE_IIR(T, 8)                                                                                       \
    VANTOR_INSTANTIATE_IIR(T, 9)

VANTOR_INSTANTIATE_IIR_ORDERS(float)
VANTOR_INSTANTIATE_IIR_ORDERS(double)

#undef VANTOR_INSTANTIATE_IIR_ORDERS
#undef VANTOR_INSTANTIATE_IIR

} // namespace Vantor
