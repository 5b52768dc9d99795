/*
 * Reserves and fills the tap arrays that readTaps sums over.
 */
#include "models/pedals_effects/FractionalTappedDelayLine.h"

#include <algorithm>

namespace Vantor {

template <typename T>
FractionalTappedDelayLine<T>::FractionalTappedDelayLine(float rate, int32_t delay) : line(rate, delay)
{
    tapPositions.reserve(16);
    tapGains.reserve(16);
}

template <typename T>
void FractionalTappedDelayLine<T>::addTap(double position, T gain)
{
    tapPositions.push_back(std::max(position, 0.0));
    tapGains.push_back(gain);
    // Updated last, so the count covers entries that exist in both arrays.
    tapCount = static_cast<int32_t>(tapPositions.size());
}

template class FractionalTappedDelayLine<double>;

} // namespace Vantor
