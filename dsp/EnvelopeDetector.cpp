/*
 * Smooths a signal into an envelope by moving a stored value a fixed fraction of the way towards
 * each incoming sample. The setters turn rate and time into that fraction, so the exponential is
 * not evaluated per sample. The block loops all go through the one-argument processSample, so the
 * envelope carries over from one block to the next.
 */
#include "dsp/EnvelopeDetector.h"

#include <cmath>

namespace Vantor {

template <typename T>
EnvelopeDetector<T>::EnvelopeDetector(float rate, T time) noexcept
    : sampleRate(rate), timeMs(time), coefficient(coefficientFor(rate, time))
{}

// Atomics cannot be copied, so each value is loaded from other and initialises a new atomic.
template <typename T>
EnvelopeDetector<T>::EnvelopeDetector(const EnvelopeDetector& other) noexcept
    : sampleRate(other.getSampleRate()), timeMs(other.getTime()), coefficient(other.getCoefficient()),
      state(other.state)
{}

template <typename T>
EnvelopeDetector<T>& EnvelopeDetector<T>::operator=(const EnvelopeDetector& other) noexcept
{
    sampleRate.store(other.getSampleRate(), std::memory_order_relaxed);
    timeMs.store(other.getTime(), std::memory_order_relaxed);
    coefficient.store(other.getCoefficient(), std::memory_order_relaxed);
    state = other.state;
    return *this;
}

// At 1000 Hz and 1 ms the exponent is -1, giving about 0.632. A time of 0 at a positive rate gives
// exp(-infinity) = 0, hence 1: the envelope then equals the input.
template <typename T>
T EnvelopeDetector<T>::coefficientFor(float rate, T time) noexcept
{
    // Evaluated in T so that the float followers keep exactly the coefficients they were tuned with.
    return T(1) - std::exp(T(-1000) / (time * static_cast<T>(rate)));
}

template <typename T>
void EnvelopeDetector<T>::setSampleRate(float rate) noexcept
{
    sampleRate.store(rate, std::memory_order_relaxed);
    coefficient.store(coefficientFor(rate, getTime()), std::memory_order_relaxed);
}

template <typename T>
void EnvelopeDetector<T>::setTime(T time) noexcept
{
    timeMs.store(time, std::memory_order_relaxed);
    coefficient.store(coefficientFor(getSampleRate(), time), std::memory_order_relaxed);
}

template <typename T>
void EnvelopeDetector<T>::process(const T* input, T* output, std::int32_t n) noexcept
{
    // The coefficient is loaded again for each sample, so a setTime from another thread can take
    // effect within a block.
    for (std::int32_t i = 0; i < n; ++i)
        output[i] = processSample(input[i]);
}

template <typename T>
void EnvelopeDetector<T>::processSample(T x, T& outside) noexcept
{
    outside += (x - outside) * getCoefficient();
}

template <typename T>
T EnvelopeDetector<T>::processSample(T x) noexcept
{
    state += (x - state) * getCoefficient();
    return state;
}

template <typename T>
T EnvelopeDetector<T>::processSampleAbs(T x) noexcept
{
    return processSample(std::abs(x));
}

template <typename T>
void EnvelopeDetector<T>::analyse(const T* input, std::int32_t n) noexcept
{
    for (std::int32_t i = 0; i < n; ++i)
        processSample(std::abs(input[i]));
}

template <typename T>
void EnvelopeDetector<T>::processAbs(const T* input, T* output, std::int32_t n) noexcept
{
    for (std::int32_t i = 0; i < n; ++i)
        output[i] = processSample(std::abs(input[i]));
}

template <typename T>
void EnvelopeDetector<T>::reset() noexcept
{
    state = T(0);
}

template <typename T>
void EnvelopeDetector<T>::setEnvelope(T value) noexcept
{
    // The next sample moves on from value: from 1, with input 0 and coefficient 0.632, it yields
    // 0.368.
    state = value;
}

// The member bodies are defined here, so these instantiations supply the code that the header's
// extern declarations refer to.
template class EnvelopeDetector<float>;
template class EnvelopeDetector<double>;

} // namespace Vantor
