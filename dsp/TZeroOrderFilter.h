#pragma once

#include "dsp/TBaseFilter.h"

namespace Vantor {

/** Gain-only section: y = b0 x. Has no state (its one-value histories are never read). */
template <typename T>
class TZeroOrderFilter : public TBaseFilter<T>
{
public:
    /** Zero coefficients. Allocates. */
    TZeroOrderFilter() : TBaseFilter<T>(0, -1) {}

    /** b0. No allocation. */
    T getGain() const override { return this->digitalNumerator[0]; }

    /** |b0| (or 20 log10 |b0|), the magnitude of a constant response at every frequency. No allocation. */
    T getMagnitude(T omega, bool inDb) const noexcept override;

    /** x b0. Audio thread; no allocation. */
    T processSample(T x) noexcept override { return x * this->digitalNumerator[0]; }
};

} // namespace Vantor
