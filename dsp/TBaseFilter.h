#pragma once

#include "dsp/TFilterCoefficients.h"

namespace Vantor {

/** A low-order filter section: coefficients plus direct-form-I histories. Entry k of a history holds x[n-k] or
    y[n-k]; entry 0 is not used by the sections. The histories (historyOrder + 1 values each) are sized at
    construction and are public so that state can be carried between sections.

    One thread at a time uses a section; processing never allocates.
*/
template <typename T>
class TBaseFilter : public TFilterCoefficients<T>
{
public:
    /** Coefficient arrays for the order; histories of historyOrder + 1 zeros, where a negative historyOrder means
        the order (and a negative result means no histories). Allocates. */
    TBaseFilter(int filterOrder, int requestedHistoryOrder);

    using TFilterCoefficients<T>::analogTransferFunctionText;

    /** The analog text with " Gain = " and the six-decimal getGain(). Allocates; not for the audio thread. */
    std::string analogTransferFunctionText() const override;

    /** Zero-fills both histories. Audio thread; no allocation. */
    virtual void reset() noexcept;

    /** Copies historyOrder + 1 values of each history from another section, which must hold at least as many.
        Audio thread; no allocation. */
    virtual void copyState(const TBaseFilter& other) noexcept;

    /** The section's gain measure (see each section). */
    virtual T getGain() const = 0;

    /** Magnitude of the digital response at omega radians per sample, in dB or linear; 0 in this base. No
        allocation. */
    virtual T getMagnitude(T omega, bool inDb) const noexcept;

    /** output[i] = processSample(input[i]) for i < count; in place allowed. Audio thread; no allocation. */
    virtual void processBlock(const T* input, T* output, int count) noexcept;

    /** One sample through the digital coefficients (a0 taken as 1). Audio thread; no allocation. */
    virtual T processSample(T x) noexcept = 0;

    std::vector<T> inputHistory;
    std::vector<T> outputHistory;
    int historyOrder;
};

} // namespace Vantor
