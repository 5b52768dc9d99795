/*
 * Runs the compressor over blocks by calling processSample once per sample in order, with the key
 * either separate from the signal or the signal itself. The overloads that take gains also pass
 * processSample one slot of that array per sample.
 */
#include "models/pedals_effects/Compressor.h"

namespace Vantor {

template <typename T>
Compressor<T>::Compressor(float sampleRate) noexcept : BaseDynamicProcessor<T>(sampleRate)
{}

template <typename T>
void Compressor<T>::processBlock(const T* key, const T* input, T* output, std::int32_t n) noexcept
{
    for (std::int32_t i = 0; i < n; ++i)
        output[i] = processSample(key[i], input[i]);
}

template <typename T>
void Compressor<T>::processBlock(const T* key, const T* input, T* output, T* gains, std::int32_t n) noexcept
{
    for (std::int32_t i = 0; i < n; ++i)
        output[i] = processSample(key[i], input[i], gains + i);
}

template <typename T>
void Compressor<T>::processBlock(const T* input, T* output, T* gains, std::int32_t n) noexcept
{
    for (std::int32_t i = 0; i < n; ++i)
        output[i] = processSample(input[i], gains + i);
}

template <typename T>
void Compressor<T>::reset() noexcept
{
    this->resetDetectors();
    // Along with the detectors, the overshoot state goes back to 0 and the last gain to 1, which
    // is unity.
    overshootState = T(0);
    lastGain = T(1);
}

template <typename T>
void Compressor<T>::processBlock(const T* input, T* output, std::int32_t n) noexcept
{
    // The signal serves as its own key.
    processBlock(input, input, output, n);
}

template class Compressor<double>;

} // namespace Vantor
