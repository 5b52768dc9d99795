/*
 * Writes each input sample twice into the output buffer as an interleaved pair, then filters that
 * buffer in place, so no scratch memory is needed.
 */
#include "dsp/PolyphaseIIR2XUpsampler.h"

namespace Vantor {

template <typename T, int Storage>
void PolyphaseIIR2XUpsampler<T, Storage>::process(int channel, const T* input, T* output, std::int32_t m) noexcept
{
    for (std::int32_t t = 0; t < m; ++t) {
        output[2 * t] = input[t];
        output[2 * t + 1] = input[t];
    }
    this->runSections(channel, output, m);
}

template class PolyphaseIIR2XUpsampler<float, 1>;
template class PolyphaseIIR2XUpsampler<double, 1>;

} // namespace Vantor
