#include "dsp/PeakDetector.h"

#include <cmath>

namespace Vantor {

template <typename T>
PeakDetector<T>::PeakDetector(float rate, T releaseTimeMs) noexcept : sampleRate(rate), releaseTime(releaseTimeMs)
{
    updateCoefficient();
}

template <typename T>
void PeakDetector<T>::updateCoefficient() noexcept
{
    // Evaluated in T so that the float twin has exactly the coefficient the meters were tuned with.
    releaseCoefficient = T(1) - std::exp(T(-1000) / (releaseTime * static_cast<T>(sampleRate)));
}

template <typename T>
void PeakDetector<T>::setSampleRate(float rate) noexcept
{
    sampleRate = rate;
    updateCoefficient();
}

template <typename T>
void PeakDetector<T>::process(const T* input, T* output, std::int32_t n) noexcept
{
    T state = envelope;
    for (std::int32_t i = 0; i < n; ++i) {
        state = follow(input[i], state, releaseCoefficient);
        output[i] = state;
    }
    envelope = state;
}

template <typename T>
void PeakDetector<T>::processSample(T x, T& state) noexcept
{
    state = follow(x, state, releaseCoefficient);
}

template <typename T>
T PeakDetector<T>::processSample(T x) noexcept
{
    envelope = follow(x, envelope, releaseCoefficient);
    return envelope;
}

template <typename T>
T PeakDetector<T>::processSampleAbs(T x) noexcept
{
    return processSample(std::abs(x));
}

template <typename T>
void PeakDetector<T>::analyse(const T* input, std::int32_t n) noexcept
{
    T state = envelope;
    for (std::int32_t i = 0; i < n; ++i)
        state = follow(std::abs(input[i]), state, releaseCoefficient);
    envelope = state;
}

template <typename T>
void PeakDetector<T>::processAbs(const T* input, T* output, std::int32_t n) noexcept
{
    T state = envelope;
    for (std::int32_t i = 0; i < n; ++i) {
        state = follow(std::abs(input[i]), state, releaseCoefficient);
        output[i] = state;
    }
    envelope = state;
}

template <typename T>
void PeakDetector<T>::reset() noexcept
{
    envelope = T(0);
}

template <typename T>
void PeakDetector<T>::setEnvelope(T value) noexcept
{
    envelope = value;
}

template class PeakDetector<float>;
template class PeakDetector<double>;

} // namespace Vantor
