/*
 * Turns delay times into whole sample counts and keeps the duration of a delay line when the
 * sample rate changes.
 */
#include "models/pedals_effects/BaseCombFilter.h"

#include <algorithm>
#include <cmath>

namespace Vantor {

int32_t durationToSamples(double milliseconds, double rate) noexcept
{
    const double n = std::ceil(milliseconds * rate / 1000.0);
    // The negated comparisons are also true for NaN, which therefore gives 0 and never reaches the
    // cast.
    if (!(n >= 1.0) || !(n <= 2147483647.0))
        return 0;
    return static_cast<int32_t>(n);
}

template <typename T>
void retimeDelayLine(DelayLine<T>& line, float rate)
{
    if (line.sampleRate == rate)
        return;
    const int32_t n = std::max(durationToSamples(line.delayMs, rate), 0);
    if (n != line.delaySamples) {
        line.ensureCapacity(n);
        line.setDelay(n);
        line.delaySamples = n;
    }
    // The duration follows the rounded count: 10.01 ms at 44100 Hz is 441.44, so 442 samples,
    // stored as about 10.023 ms.
    line.delayMs = std::max(0.0f, static_cast<float>(static_cast<double>(n) / rate * 1000.0));
    line.sampleRate = rate;
}

template <typename T>
BaseCombFilter<T>::BaseCombFilter(float rate, double lengthMs, T g)
    : line(rate, durationToSamples(lengthMs, rate)), sampleRate(rate), coefficient(g)
{}

template <typename T>
void BaseCombFilter<T>::setSampleRate(float rate)
{
    sampleRate = rate;
    retimeDelayLine(line, rate);
}

template void retimeDelayLine<double>(DelayLine<double>&, float);
template class BaseCombFilter<double>;

} // namespace Vantor
