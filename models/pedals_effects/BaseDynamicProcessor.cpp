/*
 * Keeps the settings of a threshold-driven processor and runs its block loop, while the law for
 * one sample comes from a subclass through processSample. The two times live in envelope detectors
 * that turn them into coefficients, and the threshold is held here in dB and as a linear factor.
 */
#include "models/pedals_effects/BaseDynamicProcessor.h"

#include <cmath>

namespace Vantor {

template <typename T>
BaseDynamicProcessor<T>::BaseDynamicProcessor(float sampleRate) noexcept
    : attackDetector(sampleRate, T(10)), releaseDetector(sampleRate, T(100))
{}

template <typename T>
void BaseDynamicProcessor<T>::setAttackTime(T ms) noexcept
{
    attackDetector.setTime(ms);
}

template <typename T>
T BaseDynamicProcessor<T>::getAttackTime() const noexcept
{
    return attackDetector.getTime();
}

template <typename T>
void BaseDynamicProcessor<T>::setReleaseTime(T ms) noexcept
{
    releaseDetector.setTime(ms);
}

template <typename T>
T BaseDynamicProcessor<T>::getReleaseTime() const noexcept
{
    return releaseDetector.getTime();
}

template <typename T>
void BaseDynamicProcessor<T>::setTimes(T attackMs, T releaseMs) noexcept
{
    // Goes through the virtual setters, so a subclass that overrides one of them sees this call
    // too.
    setAttackTime(attackMs);
    setReleaseTime(releaseMs);
}

template <typename T>
void BaseDynamicProcessor<T>::setThreshold(T dB) noexcept
{
    thresholdDb.store(dB, std::memory_order_relaxed);
    // Computed once per change, so no power is needed per sample: -20 dB gives 10^-1 = 0.1.
    thresholdLinear.store(std::pow(T(10), dB * T(0.05)), std::memory_order_relaxed);
}

template <typename T>
T BaseDynamicProcessor<T>::getThreshold() const noexcept
{
    return thresholdDb.load(std::memory_order_relaxed);
}

template <typename T>
void BaseDynamicProcessor<T>::setSampleRate(float sampleRate) noexcept
{
    attackDetector.setSampleRate(sampleRate);
    releaseDetector.setSampleRate(sampleRate);
}

template <typename T>
void BaseDynamicProcessor<T>::processBlock(const T* input, T* output, std::int32_t n) noexcept
{
    // Each input is read before its output is written, which is why both may be the same buffer.
    for (std::int32_t i = 0; i < n; ++i)
        output[i] = processSample(input[i]);
}

template <typename T>
void BaseDynamicProcessor<T>::resetDetectors() noexcept
{
    attackDetector.reset();
    releaseDetector.reset();
}

template class BaseDynamicProcessor<double>;

} // namespace Vantor
