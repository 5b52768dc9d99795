/*
 * Runs the peak follower over blocks or single samples, each path applying the same follow step.
 * Block methods work on a local copy of the envelope and store it back at the end, so consecutive
 * blocks continue seamlessly.
 */
#include "dsp/PeakDetector.h"

#include <cmath>

namespace Vantor {

template <typename T>
PeakDetector<T>::PeakDetector(float rate, T releaseTimeMs) noexcept : EnvelopeDetector<T>(rate, releaseTimeMs)
{}

template <typename T>
void PeakDetector<T>::process(const T* input, T* output, std::int32_t n) noexcept
{
    const T c = this->getCoefficient();
    T state = this->state;
    for (std::int32_t i = 0; i < n; ++i) {
        // The signed sample is followed here, unlike in analyse and processAbs. With envelope 1,
        // input 0 and coefficient 0.0224, the result is 0.9776.
        state = follow(input[i], state, c);
        output[i] = state;
    }
    this->state = state;
}

template <typename T>
void PeakDetector<T>::processSample(T x, T& outside) noexcept
{
    // The caller's envelope is advanced; the detector's own state stays untouched.
    outside = follow(x, outside, this->getCoefficient());
}

template <typename T>
T PeakDetector<T>::processSample(T x) noexcept
{
    this->state = follow(x, this->state, this->getCoefficient());
    return this->state;
}

template <typename T>
void PeakDetector<T>::analyse(const T* input, std::int32_t n) noexcept
{
    const T c = this->getCoefficient();
    T state = this->state;
    for (std::int32_t i = 0; i < n; ++i)
        state = follow(std::abs(input[i]), state, c);
    this->state = state;
}

template <typename T>
void PeakDetector<T>::processAbs(const T* input, T* output, std::int32_t n) noexcept
{
    const T c = this->getCoefficient();
    T state = this->state;
    for (std::int32_t i = 0; i < n; ++i) {
        state = follow(std::abs(input[i]), state, c);
        output[i] = state;
    }
    this->state = state;
}

// The member templates are defined in this source file, so other sources can link only against the
// types instantiated here.
template class PeakDetector<float>;
template class PeakDetector<double>;

} // namespace Vantor
