#pragma once

#include "dsp/TBaseFilter.h"

namespace Vantor {

/** First-order section maths: gain measure and magnitude response. Not used on its own. */
template <typename T>
class TBilinearFilter : public TBaseFilter<T>
{
public:
    /** Of the ratios analogNumerator[i] / analogDenominator[i], the one of largest magnitude with its own sign (the
        earlier index wins a tie, 0 when all are 0): the larger of the gains at 0 Hz and at infinite frequency.
        No allocation. */
    T getGain() const override;

    /** First-order magnitude at omega radians per sample, dB or linear. No allocation. */
    T getMagnitude(T omega, bool inDb) const noexcept override;

protected:
    explicit TBilinearFilter(int historyOrder) : TBaseFilter<T>(1, historyOrder) {}
};

/** First-order section in direct form I: y = b0 x + b1 x[n-1] - a1 y[n-1]. Keeps two history entries so that its
    state can be handed to and taken from a second-order section. */
template <typename T>
class TBilinearFilterExtended : public TBilinearFilter<T>
{
public:
    /** Zero coefficients and histories of three values. Allocates. */
    TBilinearFilterExtended() : TBilinearFilter<T>(2) {}

    /** One sample; shifts both histories by one place. Audio thread; no allocation. */
    T processSample(T x) noexcept override
    {
        T* xh = this->inputHistory.data();
        T* yh = this->outputHistory.data();
        const T* b = this->digitalNumerator.data();
        const T* a = this->digitalDenominator.data();
        const T y = (b[0] * x + b[1] * xh[1]) - a[1] * yh[1];
        xh[2] = xh[1];
        xh[1] = x;
        yh[2] = yh[1];
        yh[1] = y;
        return y;
    }
};

} // namespace Vantor
