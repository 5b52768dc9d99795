/*
 * Blends a signal with a delayed copy of itself and keeps the delay's length consistent across
 * time, count and rate changes. Each of these changes is turned into a sample count and goes
 * through applyDelay, which limits it, grows the line if needed and moves the read position. The
 * durations are then recomputed from the count that was really applied.
 */
#include "dsp/DelayMixer.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace Vantor {

namespace {

constexpr int32_t int32Max = std::numeric_limits<int32_t>::max();

// A rounded-up sample count as the mixer takes it: anything not in [1, 2^31 - 1] (NaN included) is no delay.
template <typename Real>
int32_t countInRange(Real rounded) noexcept
{
    // The range is tested before the cast because converting an out-of-range float to int32_t is
    // undefined.
    if (!(rounded >= Real(1)) || !(rounded < Real(2147483648.0)))
        return 0;
    return static_cast<int32_t>(rounded);
}

float durationMs(int32_t samples, float rate) noexcept
{
    // Zero samples at a rate of 0 give NaN, which fails the comparison and so becomes 0.
    const float ms = static_cast<float>(samples) / rate * 1000.0f;
    return ms > 0.0f ? ms : 0.0f;
}

int32_t initialDelay(float rate) noexcept
{
    if (!(rate >= 100.0f))
        return 0;
    const int32_t whole = rate < 2147483648.0f ? static_cast<int32_t>(rate) : int32Max;
    return whole / 100;
}

} // namespace

template <typename T>
DelayMixer<T>::DelayMixer(float sampleRate)
    : delayLine(sampleRate, initialDelay(sampleRate)), delayTime(durationMs(initialDelay(sampleRate), sampleRate))
{}

template <typename T>
T DelayMixer<T>::processSample(DelayMixer& mixer, T x) noexcept
{
    const T d = mixer.delayLine.processSample(x);
    const T m = mixer.mix.load(std::memory_order_relaxed);
    return (T(1) - m) * x + d * m;
}

template <typename T>
void DelayMixer<T>::applyDelay(int32_t n)
{
    // Once reserved, the limit is applied first, so ensureCapacity below has nothing to grow.
    if (reservedMs >= 0.0f)
        n = std::min(n, delayLine.size - 1);
    if (n != delayLine.delaySamples) {
        delayLine.ensureCapacity(n);
        // ensureCapacity ignores requests of capacityLimit or more, so the count is limited again
        // to what setDelay can wrap.
        n = std::min(n, delayLine.size - 1);
        delayLine.setDelay(n);
        delayLine.delaySamples = n;
    }
}

template <typename T>
void DelayMixer<T>::setParameter(int32_t type, T value)
{
    if (type == 2) {
        mix.store(value, std::memory_order_relaxed);
        return;
    }
    if (type != 0 && type != 1)
        return;

    const float rate = delayLine.sampleRate;
    int32_t n = 0;
    if (type == 0) {
        // At 44100 Hz, 1 ms is 44.1 samples and becomes 45.
        n = countInRange(std::ceil(static_cast<float>(value) * rate / 1000.0f));
    } else {
        const double v = static_cast<double>(value);
        const bool fits = v > -2147483649.0 && v < 2147483648.0;
        // NaN and values outside int32_t take the minimum, which the max then turns into 0.
        n = std::max(fits ? static_cast<int32_t>(v) : std::numeric_limits<int32_t>::min(), 0);
    }
    applyDelay(n);
    // The applied count can be smaller than the requested one, so the durations must come from the
    // line.
    n = delayLine.delaySamples;
    delayLine.delayMs = durationMs(n, rate);
    delayTime = durationMs(std::max(n, 1), rate);
}

template <typename T>
T DelayMixer<T>::getParameter(int32_t type) const noexcept
{
    switch (type) {
    case 0:
        return delayTime;
    case 1: {
        // Derived from delayTime, not from delaySamples, so it follows the time last set even
        // after a rate change.
        const float k = std::ceil(delayLine.sampleRate * static_cast<float>(delayTime) / 1000.0f);
        if (!(k > 0.0f) || !(k < 2147483648.0f))
            return T(0);
        return static_cast<T>(static_cast<int64_t>(k));
    }
    case 2:
        return mix.load(std::memory_order_relaxed);
    default:
        return T(0);
    }
}

template <typename T>
void DelayMixer<T>::setSampleRate(float rate)
{
    if (rate == delayLine.sampleRate)
        return;
    // The duration is carried in double so that repeated rate changes come back to the same count.
    const int32_t n = countInRange(std::ceil(delayLine.delayMs * static_cast<double>(rate) / 1000.0));
    // The new rate must be stored before reserving, which reads it, and the reservation must
    // precede applyDelay, which limits the count to the line's size.
    delayLine.sampleRate = rate;
    reserveForCurrentRate();
    applyDelay(n);
    delayLine.delayMs = durationMs(delayLine.delaySamples, rate);
}

template <typename T>
void DelayMixer<T>::reserveDelayMs(float maximumMs)
{
    // Negative or NaN input becomes 0, which still counts as a reservation because only negative
    // values mean none.
    reservedMs = maximumMs > 0.0f ? maximumMs : 0.0f;
    reserveForCurrentRate();
}

template <typename T>
void DelayMixer<T>::reserveForCurrentRate()
{
    if (reservedMs < 0.0f)
        return;
    const int32_t n = countInRange(std::ceil(static_cast<double>(reservedMs) * delayLine.sampleRate / 1000.0));
    delayLine.ensureCapacity(std::min(n, DelayLine<T>::capacityLimit - 1));
}

template <typename T>
void DelayMixer<T>::clear() noexcept
{
    delayLine.clear();
}

template <typename T>
void DelayMixer<T>::copyStateFrom(const DelayMixer& other) noexcept
{
    delayLine.copyFrom(other.delayLine, true);
}

template class DelayMixer<float>;

} // namespace Vantor
