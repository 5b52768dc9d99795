/*
 * Gates a block with each sample as its own key, the gain carrying over between calls until reset.
 */
#include "models/pedals_effects/Gate.h"

namespace Vantor {

template <typename T>
Gate<T>::Gate(float sampleRate) noexcept : BaseDynamicProcessor<T>(sampleRate)
{}

template <typename T>
void Gate<T>::reset() noexcept
{
    this->resetDetectors();
    gainState = T(0);
}

template <typename T>
void Gate<T>::processBlock(const T* input, T* output, std::int32_t n) noexcept
{
    // The per-sample call is virtual, so a subclass's override applies here too.
    for (std::int32_t i = 0; i < n; ++i)
        output[i] = processSample(input[i]);
}

template class Gate<double>;

} // namespace Vantor
