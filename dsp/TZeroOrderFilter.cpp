/*
 * Computes the magnitude of a gain-only section, where omega plays no part: b0 = -0.5 gives 0.5,
 * or about -6.02 dB.
 */
#include "dsp/TZeroOrderFilter.h"

#include <cmath>

namespace Vantor {

template <typename T>
T TZeroOrderFilter<T>::getMagnitude(T omega, bool inDb) const noexcept
{
    const T magnitude = std::fabs(this->digitalNumerator[0]);
    return inDb ? T(20) * std::log10(magnitude) : magnitude;
}

template class TZeroOrderFilter<float>;
template class TZeroOrderFilter<double>;

} // namespace Vantor
