/*
 * Keeps the input and output histories of a filter section and runs blocks through it. The
 * constructor sizes the histories, reset and copyState rewrite them in place, and processBlock
 * leaves the arithmetic to the derived section's processSample.
 */
#include "dsp/TBaseFilter.h"

#include <algorithm>

namespace Vantor {

template <typename T>
TBaseFilter<T>::TBaseFilter(int filterOrder, int requestedHistoryOrder)
    : TFilterCoefficients<T>(filterOrder), historyOrder(requestedHistoryOrder < 0 ? filterOrder : requestedHistoryOrder)
{
    // Order 2 with a request of -1 gives three entries; a result still negative skips the cast to
    // an unsigned size.
    if (historyOrder >= 0) {
        inputHistory.assign(static_cast<std::size_t>(historyOrder) + 1, T(0));
        outputHistory.assign(static_cast<std::size_t>(historyOrder) + 1, T(0));
    }
}

template <typename T>
std::string TBaseFilter<T>::analogTransferFunctionText() const
{
    return this->analogTransferFunctionText(formatCoefficient(static_cast<double>(getGain())));
}

template <typename T>
void TBaseFilter<T>::reset() noexcept
{
    std::fill(inputHistory.begin(), inputHistory.end(), T(0));
    std::fill(outputHistory.begin(), outputHistory.end(), T(0));
}

template <typename T>
void TBaseFilter<T>::copyState(const TBaseFilter& other) noexcept
{
    // The count is this section's own, so a longer source is cut to its newest entries.
    std::copy_n(other.inputHistory.begin(), inputHistory.size(), inputHistory.begin());
    std::copy_n(other.outputHistory.begin(), outputHistory.size(), outputHistory.begin());
}

template <typename T>
T TBaseFilter<T>::getMagnitude(T omega, bool inDb) const noexcept
{
    return T(0);
}

template <typename T>
void TBaseFilter<T>::processBlock(const T* input, T* output, int count) noexcept
{
    for (int i = 0; i < count; ++i)
        output[i] = processSample(input[i]);
}

template class TBaseFilter<float>;
template class TBaseFilter<double>;

} // namespace Vantor
