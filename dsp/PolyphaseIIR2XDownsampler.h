#pragma once

#include "dsp/PolyphaseIIR2XResampler.h"

namespace Vantor {

/** The 2x downsampling half of a stage: 2m input samples become m samples at half the rate.

    Even input samples enter path A and odd ones path B; output t is the mean of path A's result for pair t and path
    B's result for pair t - 1 (from the previous block for t = 0), which realises the stage filter followed by
    decimation with a pass-band gain of 1. Instantiated for float and double.
*/
template <typename T, int Storage = 1>
class PolyphaseIIR2XDownsampler : public PolyphaseIIR2XResampler<T, Storage>
{
public:
    using PolyphaseIIR2XResampler<T, Storage>::PolyphaseIIR2XResampler;

    /** Downsamples the 2m samples of channel (0 left or mono, 1 right) in input, which serves as scratch and is
        overwritten, into the m samples of output (output may be input). State carries over between blocks. Audio
        thread; does not allocate. */
    void process(int channel, T* input, T* output, std::int32_t m) noexcept;
};

} // namespace Vantor
