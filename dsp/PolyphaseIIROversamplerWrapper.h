#pragma once

#include "core/Array.h"
#include "core/OwnedPointersArray.h"
#include "dsp/PolyphaseIIROversampler.h"
#include "dsp/PolyphaseIIRPrototype.h"
#include "dsp/SpecializedAudioProcessor.h"

#include <cstdint>
#include <type_traits>

namespace Vantor {

/** A double-precision processor that runs one inner processor (mono) or two (stereo, one per channel) at a
    power-of-two multiple of its own sample rate, through cascaded 2x half-band stages up and back down.

    One stage is designed per prototype at construction, so k prototypes allow factors up to 2^k; the factor starts
    at that maximum and can be lowered to any power of two down to 1 (no resampling). The inner processors always run
    at factor times the wrapper's rate and block size, whatever order rate, block size and factor are set in. They
    are driven through their mono double entry point, one channel each: processor 0 takes the mono or left channel,
    processor 1 the right. The wrapper owns them and deletes them with itself.

    Rate, block size, factor and the inner-processor list change while the wrapper is not processing; those calls
    allocate. Blocks, reset, tempo and transport changes run on the audio thread and allocate nothing. The second
    template argument names the interleaved two-path stage storage, the only one built (1).
*/
template <typename T, int Storage = 1>
class PolyphaseIIROversamplerWrapper : public SpecializedAudioProcessor<T>
{
    static_assert(std::is_same_v<T, double> && Storage == 1, "only the double-precision wrapper exists");

public:
    /** Two inputs and two outputs at sampleRate (Hz); one stage per prototype (only read); the factor starts at the
        maximum; no inner processors yet and no stage buffers until the first block size. Allocates. */
    PolyphaseIIROversamplerWrapper(const Array<PolyphaseIIRPrototype<double>>& prototypes, float sampleRate);

    /** Deletes the stages, their buffers and every inner processor. */
    ~PolyphaseIIROversamplerWrapper() override;

    /** The owning list of inner processors: the owner appends one (mono) or two (stereo) and sets their sample rate
        itself; appending prepares nothing. Entry 0 is the mono or left processor, entry 1 the right one. Change it
        only while not processing. */
    OwnedPointersArray<AudioProcessor>& getInnerProcessors() noexcept { return innerProcessors; }
    const OwnedPointersArray<AudioProcessor>& getInnerProcessors() const noexcept { return innerProcessors; }

    /** Makes factor the factor in use. Nothing when it is the current one (the filter states are kept). Otherwise
        every inner processor gets setSampleRate (rate x factor) and, once the wrapper has a block size,
        setBlockSize (block size x factor), and every stage's state is cleared. A factor that is not a power of two
        from 1 to getMaximumFactor () is taken as the largest such power not above it (at least 1). Not while
        processing; the inner processors may allocate. */
    void setOversamplingFactor(int factor);

    /** The factor in use, a power of two from 1 to getMaximumFactor (). */
    int getOversamplingFactor() const noexcept { return oversampler.getOversamplingFactor(); }

    /** 2 to the power of the number of prototypes. */
    int getMaximumFactor() const noexcept { return oversampler.getMaximumFactor(); }

    /** Number of stages (prototypes given). */
    int getStageCount() const noexcept { return oversampler.getStageCount(); }

    /** Delay in samples at the wrapper's rate: the phase delay of every stage in use, each divided by its rate
        multiple, plus inner processor 0's latency divided by the factor. At factor 1 only the inner latency counts. */
    float getProcessingLatency() const override;

protected:
    /** Gives every inner processor the new rate times the factor; the stages do not depend on the rate. */
    void prepareSampleRate(float rate) override;

    /** Sizes the stage buffers of every stage for size base-rate samples (they only grow) and gives every inner
        processor size times the factor. */
    void prepareBlockSize(int32_t size) override;

    /** Clears every stage's state, then resets every inner processor. */
    void resetState() noexcept override;

    void tempoChanged(float bpm) noexcept override;
    void transportChanged(int64_t value) noexcept override;

    using AudioProcessor::processMono;
    using AudioProcessor::processStereo;

    /** Up through the stages in use, inner processor 0 at the raised rate, back down. A missing inner processor
        passes the raised signal through unchanged. */
    void processMono(const double* input, double* output, int32_t numSamples) noexcept override;

    /** Both channels up (left first), processor 0 on the left and processor 1 on the right, both down (left first).
        A missing inner processor passes its channel through unchanged. */
    void processStereo(const double* inputL, const double* inputR, double* outputL, double* outputR,
                       int32_t numSamples) noexcept override;

private:
    void runInner(int channel, const double* input, double* output, int32_t numSamples) noexcept;

    PolyphaseIIROversampler<double> oversampler;
    OwnedPointersArray<AudioProcessor> innerProcessors{16};
};

extern template class PolyphaseIIROversamplerWrapper<double, 1>;

} // namespace Vantor
