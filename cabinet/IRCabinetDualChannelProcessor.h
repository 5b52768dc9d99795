#pragma once

#include "cabinet/IRCabinetProcessor.h"

#include <atomic>
#include <cstdint>

namespace Vantor {

/** Two impulse-response cabinet paths spread over a stereo output by a linear pan: pan 0 puts everything on the
    left output, 1 everything on the right, 0.5 half on each.

    Kernels: mono runs the first path; mono to stereo runs the first path and pans it; stereo runs the first path on
    the left input and the second on the right and pans each of them onto its own side (left x (1 - pan), right x
    pan); the second stereo form does the same without the pan. The owner reaches the paths' setters through
    getFirst and getSecond.

    Threads: as for IRCabinetProcessor: kernels on the audio thread, setPan from any thread, preparation outside
   processing. Only <float, 1> is built.
*/
template <typename T, int Channels>
class IRCabinetDualChannelProcessor : public SpecializedAudioProcessor<T>
{
    static_assert(Channels == 1, "only the mono paths exist");

public:
    using Path = IRCabinetProcessor<T, Channels>;

    /** Two inputs and two outputs at sampleRate (Hz); both paths are built at 44100 Hz and then given the rate;
        pan 0. Allocates. */
    explicit IRCabinetDualChannelProcessor(float sampleRate);

    /** Pan position 0 ... 1. Any thread. */
    void setPan(float pan) noexcept { this->pan.store(pan, std::memory_order_relaxed); }

    Path& getFirst() noexcept { return first; }
    Path& getSecond() noexcept { return second; }
    const Path& getFirst() const noexcept { return first; }
    const Path& getSecond() const noexcept { return second; }

protected:
    /** The rate reaches both paths. */
    void prepareSampleRate(float rate) override;
    /** The block size reaches both paths. */
    void prepareBlockSize(int32_t size) override;
    /** Both paths are reset. Audio thread; allocates nothing. */
    void resetState() noexcept override;

    void processMono(const T* input, T* output, int32_t numSamples) noexcept override;
    void processMonoToStereo(const T* input, T* outputL, T* outputR, int32_t numSamples) noexcept override;
    void processStereo(const T* inputL, const T* inputR, T* outputL, T* outputR, int32_t numSamples) noexcept override;
    void processStereoAlternative(const T* inputL, const T* inputR, T* outputL, T* outputR,
                                  int32_t numSamples) noexcept override;
    using SpecializedAudioProcessor<T>::processMono;
    using SpecializedAudioProcessor<T>::processMonoToStereo;
    using SpecializedAudioProcessor<T>::processStereo;
    using SpecializedAudioProcessor<T>::processStereoAlternative;

private:
    Path first;
    Path second;
    std::atomic<float> pan{0.0f};
};

extern template class IRCabinetDualChannelProcessor<float, 1>;

} // namespace Vantor
