/*
 * Keeps the listener list shared by the IIR filters and hands each listener a filter's recomputed
 * coefficient arrays. The arrays pass through as bare pointers, with no copy made here.
 */
#include "dsp/BaseIIRFilter.h"

#include <algorithm>

namespace Vantor {

template <typename T>
BaseIIRFilter<T>::BaseIIRFilter(float sampleRateHz) : sampleRate(sampleRateHz)
{
    listeners.reserve(16);
}

template <typename T>
void BaseIIRFilter<T>::addCoefficientsChangeListener(CoefficentsChangeListener* listener)
{
    if (std::find(listeners.begin(), listeners.end(), listener) == listeners.end())
        listeners.push_back(listener);
}

template <typename T>
void BaseIIRFilter<T>::removeCoefficientsChangeListener(CoefficentsChangeListener* listener) noexcept
{
    // std::remove moves the kept pointers forward in their old order and erase cuts off the tail;
    // for an absent listener that tail is empty.
    listeners.erase(std::remove(listeners.begin(), listeners.end(), listener), listeners.end());
}

// The size is read again on every turn, so a listener appended during a callback is still called
// in the same pass.
template <typename T>
void BaseIIRFilter<T>::notifyCoefficientsChanged(const T* analogDenominator, const T* analogNumerator,
                                                 const T* digitalDenominator, const T* digitalNumerator, int order)
{
    // Index loop: a listener that adds or removes listeners must not invalidate the iteration.
    for (std::size_t i = 0; i < listeners.size(); ++i)
        listeners[i]->coefficientsChanged(this, analogDenominator, analogNumerator, digitalDenominator,
                                          digitalNumerator, order);
}

// The member bodies above are visible only here, so another sample type needs its own
// instantiation line or it will not link.
template class BaseIIRFilter<float>;
template class BaseIIRFilter<double>;

} // namespace Vantor
