#pragma once

#include "dsp/BaseIIRFilter.h"
#include "dsp/DFI.h"
#include "dsp/TDFII.h"

#include <array>

namespace Vantor {

/** IIR filter of fixed order N that keeps an analog prototype and its bilinear transform.

    H(s) = (B0 + B1 s + ... + BN s^N) / (A0 + A1 s + ... + AN s^N) lives in analogDenominator / analogNumerator
    (entry k multiplies s^k); the digital form H(z) = (b0 + ... + bN z^-N) / (1 + a1 z^-1 + ... + aN z^-N) in
    digitalDenominator / digitalNumerator (entry k multiplies z^-k, a0 = 1 after every transform). The four arrays
    are public so that wrappers can read them directly. S is the realisation structure (TDFII or DFI); Reserved is 0
    in every instance.

    A concrete class writes its analog coefficients in its constructor and calls updateDigitalCoefficients(). The
    coefficients change only through setSampleRate (to a different rate) and, in parametric subclasses, their
    coefficient update; the state only through processing and reset. Instantiated for float and double, orders 1 to
    9, both structures.
*/
template <typename T, int N, template <typename> class S, int Reserved = 0>
class IIRFilter : public BaseIIRFilter<T>
{
public:
    static_assert(N >= 1 && N <= 9, "instantiated for orders 1 to 9");

    /** Zeroed coefficient arrays and state for the given rate (Hz), no listeners. Allocates. */
    explicit IIRFilter(float sampleRateHz);

    /** A different rate (a NaN on either side counts as different) is stored, the digital coefficients are
        re-derived from the analog ones and the listeners are told; the state is kept. The current rate changes
        nothing. Control thread, between blocks; no allocation. */
    void setSampleRate(float rateHz) override;

    /** Clears the structure state. Audio thread; no allocation. */
    void reset() noexcept override { structure.reset(); }

    /** out[i] = processSample(in[i]), without a virtual call per sample; in place allowed, n <= 0 does nothing.
        Audio thread; no allocation. */
    void processBlock(const T* input, T* output, int count) noexcept override
    {
        if constexpr (requires { structure.template processBlock<N>(input, output, count, input, input); }) {
            if (count > 0)
                structure.template processBlock<N>(input, output, count, digitalDenominator.data(),
                                                   digitalNumerator.data());
        } else {
            for (int i = 0; i < count; ++i)
                output[i] = IIRFilter::processSample(input[i]);
        }
    }

    /** One sample through the digital coefficients. Audio thread; no allocation. */
    T processSample(T x) noexcept override
    {
        return structure.template processSample<N>(x, digitalDenominator.data(), digitalNumerator.data());
    }

    /** Impulse response of a fresh structure of this kind, using the digital coefficients at the current rate or the
        transform of the analog ones at another rate; writes at least output[0] (= b0). The filter's state and
        coefficients are untouched. Control thread; allocates. */
    void getImpulseResponse(T* output, int length, float rateHz) override;

    std::array<T, N + 1> analogDenominator{};
    std::array<T, N + 1> analogNumerator{};
    std::array<T, N + 1> digitalDenominator{};
    std::array<T, N + 1> digitalNumerator{};
    S<T> structure;

protected:
    /** Transforms the analog arrays at getSampleRate() into the digital arrays, then tells the listeners. For
        constructors and coefficient updates of concrete classes. No allocation. */
    void updateDigitalCoefficients();
};

} // namespace Vantor
