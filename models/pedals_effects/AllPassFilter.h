#pragma once

#include "models/pedals_effects/BaseCombFilter.h"

#include <cstdint>

namespace Vantor {

/** The Schroeder all-pass diffuser of the plate reverb: w = x - g s, y = g w + c d, with s the sample at the read
    position before w is written, d the one after, g the coefficient and c the delayed-path gain. */
template <typename T>
class AllPassFilter : public BaseCombFilter<T>
{
public:
    using BaseCombFilter<T>::BaseCombFilter;

    /** One sample. Audio thread; allocates nothing. */
    T processSample(T x) noexcept
    {
        DelayLine<T>& l = this->line;
        const T g = this->getCoefficient();
        const T s = l.buffer[l.readIndex];
        const T w = x - g * s;
        l.buffer[l.writeIndex] = w;
        const T d = l.buffer[l.readIndex];
        l.readIndex = l.readIndex + 1 == l.size ? 0 : l.readIndex + 1;
        l.writeIndex = l.writeIndex + 1 == l.size ? 0 : l.writeIndex + 1;
        return g * w + this->delayedGain * d;
    }

    /** processSample for each of count samples; input and output may be the same buffer. Audio thread. */
    void processBlock(const T* input, T* output, int32_t count) noexcept
    {
        for (int32_t i = 0; i < count; ++i)
            output[i] = processSample(input[i]);
    }
};

} // namespace Vantor
