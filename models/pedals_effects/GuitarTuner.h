#pragma once

#include "dsp/ProgrammableSpecializedAudioProcessor.h"

#include <atomic>
#include <cstdint>

namespace Vantor {

/** Placeholder for the chromatic tuner until its pitch analysis is built: the real class replaces this one. It
    declares the parameter that the product processor sets (2 "Sensitivity"; the other indices keep generic names),
    copies every input channel to the matching output and writes silence while muted. It analyses nothing yet.
*/
class GuitarTuner : public ProgrammableSpecializedAudioProcessor<double>
{
public:
    /** The number of parameters. */
    static constexpr int32_t numParameters = 3;

    /** 2 inputs and 2 outputs at sampleRate (Hz), parameters declared and applied. Message thread; allocates. */
    GuitarTuner(const String& name, float sampleRate);

    /** While muted the entries write silence instead of the input. Any thread; allocates nothing. */
    void setMuted(bool shouldBeMuted) noexcept { muted.store(shouldBeMuted, std::memory_order_relaxed); }
    /** Whether the entries write silence. Any thread. */
    bool isMuted() const noexcept { return muted.load(std::memory_order_relaxed); }

protected:
    /** Copies the input to the output, or writes silence while muted. Audio thread; allocates nothing. */
    void processMono(const double* input, double* output, int32_t numSamples) noexcept override;
    /** Copies both inputs to the matching outputs, or writes silence while muted. Audio thread; allocates nothing. */
    void processStereo(const double* inputL, const double* inputR, double* outputL, double* outputR,
                       int32_t numSamples) noexcept override;
    using ProgrammableSpecializedAudioProcessor<double>::processMono;
    using ProgrammableSpecializedAudioProcessor<double>::processStereo;

private:
    std::atomic<bool> muted{false};
};

} // namespace Vantor
