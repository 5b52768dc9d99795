#include "dsp/PolyphaseIIR2XDownsampler.h"

namespace Vantor {

template <typename T, int Storage>
void PolyphaseIIR2XDownsampler<T, Storage>::process(int channel, T* input, T* output, std::int32_t m) noexcept
{
    if (m <= 0)
        return;
    this->runSections(channel, input, m);

    const T half = T(0.5);
    T& held = this->heldPathB[static_cast<std::size_t>(channel)];
    const T lastPathB = input[2 * m - 1];
    // Forward order makes output == input safe: output t lands at position t, whose pair was read by then.
    T previousPathB = held;
    for (std::int32_t t = 0; t < m; ++t) {
        const T pathA = input[2 * t];
        const T pathB = input[2 * t + 1];
        output[t] = pathA * half + previousPathB * half;
        previousPathB = pathB;
    }
    held = lastPathB;
}

template class PolyphaseIIR2XDownsampler<float, 1>;
template class PolyphaseIIR2XDownsampler<double, 1>;

} // namespace Vantor
