#pragma once

#include "dsp/AudioProcessor.h"

#include <cstdint>
#include <type_traits>

namespace Vantor {

/** Runs processor's per-layout entry point of layout Layout (0..4, as ChannelLayout) and precision T, so the
    processor's own mode applies. Mono-input layouts read inputL only; Mono writes output0 only. Composite processors
    use it to drive inner processors in the layout they were called in. Audio thread; allocates nothing. */
template <int Layout, typename T>
inline void runLayoutEntryPoint(AudioProcessor& processor, const T* inputL, const T* inputR, T* output0, T* output1,
                                int32_t numSamples) noexcept
{
    static_assert(std::is_same_v<T, float> || std::is_same_v<T, double>);
    if constexpr (std::is_same_v<T, float>) {
        if constexpr (Layout == 0)
            processor.processMonoFloat(inputL, output0, numSamples);
        else if constexpr (Layout == 1)
            processor.processMonoToDualMonoFloat(inputL, output0, output1, numSamples);
        else if constexpr (Layout == 2)
            processor.processMonoToStereoFloat(inputL, output0, output1, numSamples);
        else if constexpr (Layout == 3)
            processor.processStereoFloat(inputL, inputR, output0, output1, numSamples);
        else
            processor.processStereoAlternativeFloat(inputL, inputR, output0, output1, numSamples);
    } else {
        if constexpr (Layout == 0)
            processor.processMonoDouble(inputL, output0, numSamples);
        else if constexpr (Layout == 1)
            processor.processMonoToDualMonoDouble(inputL, output0, output1, numSamples);
        else if constexpr (Layout == 2)
            processor.processMonoToStereoDouble(inputL, output0, output1, numSamples);
        else if constexpr (Layout == 3)
            processor.processStereoDouble(inputL, inputR, output0, output1, numSamples);
        else
            processor.processStereoAlternativeDouble(inputL, inputR, output0, output1, numSamples);
    }
}

} // namespace Vantor
