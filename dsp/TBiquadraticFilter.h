#pragma once

#include "dsp/TBaseFilter.h"

namespace Vantor {

/** Second-order section in direct form I: y = b0 x + b1 x[n-1] + b2 x[n-2] - a1 y[n-1] - a2 y[n-2]. */
template <typename T>
class TBiquadraticFilter : public TBaseFilter<T>
{
public:
    /** Zero coefficients and histories of three values. Allocates. */
    TBiquadraticFilter() : TBaseFilter<T>(2, -1) {}

    /** Pole-zero gain estimate of the analog function: N0 / D0 for a constant numerator; otherwise the product of
        max(1, |zero k| / |pole k|) over the numerator's roots (in the root finder's order), times N2 when N2 is
        non-zero. For coefficient-change time, not per sample; no allocation. */
    T getGain() const override;

    /** Second-order magnitude at omega radians per sample, dB or linear. No allocation. */
    T getMagnitude(T omega, bool inDb) const noexcept override;

    /** One sample; shifts both histories by one place. Audio thread; no allocation. */
    T processSample(T x) noexcept override
    {
        T* xh = this->inputHistory.data();
        T* yh = this->outputHistory.data();
        const T* b = this->digitalNumerator.data();
        const T* a = this->digitalDenominator.data();
        const T y = b[2] * xh[2] + (b[0] * x + b[1] * xh[1]) - a[1] * yh[1] - a[2] * yh[2];
        xh[2] = xh[1];
        xh[1] = x;
        yh[2] = yh[1];
        yh[1] = y;
        return y;
    }
};

} // namespace Vantor
