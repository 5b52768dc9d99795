/*
 * Computes a first-order section's gain measure from the analog coefficients and its magnitude
 * response from the digital ones.
 */
#include "dsp/TBilinearFilterExtended.h"

#include <cmath>

namespace Vantor {

template <typename T>
T TBilinearFilter<T>::getGain() const
{
    T gain = T(0);
    for (int i = 0; i <= this->order; ++i) {
        const T ratio = this->analogNumerator[i] / this->analogDenominator[i];
        // Ratios of -3 and 2 give -3; a NaN from 0 / 0 fails the comparison and is skipped.
        if (std::fabs(ratio) > std::fabs(gain))
            gain = ratio;
    }
    return gain;
}

template <typename T>
T TBilinearFilter<T>::getMagnitude(T omega, bool inDb) const noexcept
{
    const T* b = this->digitalNumerator.data();
    const T* a = this->digitalDenominator.data();
    const T c = std::cos(omega);
    const T p = b[0] / a[0];
    const T q = b[1] / a[0];
    const T r = a[1] / a[0];
    // Squared magnitude, using |p + q e^-jw|^2 = p^2 + q^2 + 2pq cos w above and below; at omega 0
    // it is (p + q)^2 / (1 + r)^2.
    const T h = (p * p + q * q + T(2) * p * q * c) / (T(1) + r * r + T(2) * r * c);
    T m = std::sqrt(std::fabs(h));
    if (h < T(0))
        m = -m;
    return inDb ? T(20) * std::log10(m) : m;
}

template class TBilinearFilter<float>;
template class TBilinearFilter<double>;
template class TBilinearFilterExtended<float>;
template class TBilinearFilterExtended<double>;

} // namespace Vantor
