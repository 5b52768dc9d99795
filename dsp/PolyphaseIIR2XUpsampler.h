#pragma once

#include "dsp/PolyphaseIIR2XResampler.h"

namespace Vantor {

/** The 2x upsampling half of a stage: m input samples become 2m samples at twice the rate.

    Every input sample enters both allpass paths; path A gives the even and path B the odd output samples, which
    realises the stage filter on the zero-stuffed signal with a pass-band gain of 1. Instantiated for float and
    double.
*/
template <typename T, int Storage = 1>
class PolyphaseIIR2XUpsampler : public PolyphaseIIR2XResampler<T, Storage>
{
public:
    using PolyphaseIIR2XResampler<T, Storage>::PolyphaseIIR2XResampler;

    /** Upsamples m samples of channel (0 left or mono, 1 right) from input into the 2m samples of output, which
        must not overlap input. State carries over between blocks. Audio thread; does not allocate. */
    void process(int channel, const T* input, T* output, std::int32_t m) noexcept;
};

} // namespace Vantor
