/*
 * Connects the oversampler to the audio processor interface and keeps the inner processors in step
 * with the raised rate. Rate, block size and factor changes each push scaled values down to the
 * inner processors, so the three can arrive in any order. Audio blocks go through the oversampler,
 * which calls back into runInner for each channel and chunk. Entries in the list may be null,
 * which the loops over it allow for.
 */
#include "dsp/PolyphaseIIROversamplerWrapper.h"

#include <algorithm>
#include <vector>

namespace Vantor {

namespace {

// The oversampler's constructor takes a std::vector; this copy is needed only while the stages are
// being designed.
std::vector<PolyphaseIIRPrototype<double>> toVector(const Array<PolyphaseIIRPrototype<double>>& prototypes)
{
    return std::vector<PolyphaseIIRPrototype<double>>(prototypes.begin(), prototypes.end());
}

} // namespace

template <typename T, int Storage>
PolyphaseIIROversamplerWrapper<T, Storage>::PolyphaseIIROversamplerWrapper(
    const Array<PolyphaseIIRPrototype<double>>& prototypes, float sampleRate)
    : SpecializedAudioProcessor<T>(2, 2, sampleRate), oversampler(toVector(prototypes))
{}

template <typename T, int Storage>
PolyphaseIIROversamplerWrapper<T, Storage>::~PolyphaseIIROversamplerWrapper() = default;

template <typename T, int Storage>
void PolyphaseIIROversamplerWrapper<T, Storage>::setOversamplingFactor(int factor)
{
    // An unchanged factor touches no inner processor, so repeating the call does not prepare one
    // appended since the last change.
    if (!oversampler.setOversamplingFactor(factor))
        return;
    // Read back because the request may have been rounded down: asking for 6 with a maximum of 8
    // gives 4, and 48000 Hz then becomes 192000 Hz.
    const int inUse = oversampler.getOversamplingFactor();
    for (AudioProcessor* inner : innerProcessors) {
        if (inner == nullptr)
            continue;
        inner->setSampleRate(this->sampleRate * static_cast<float>(inUse));
        // Before the first block size there is nothing to scale; prepareBlockSize passes the size
        // on later.
        if (this->blockSize > 0)
            inner->setBlockSize(this->blockSize * inUse);
    }
}

template <typename T, int Storage>
float PolyphaseIIROversamplerWrapper<T, Storage>::getProcessingLatency() const
{
    float latency = oversampler.getStageLatency();
    // Inner latency is counted in raised-rate samples: 32 of them at factor 4 add 8 here. Entry 1
    // is not asked, so its latency does not affect the result.
    if (innerProcessors.count() > 0 && innerProcessors[0] != nullptr)
        latency += innerProcessors[0]->getLatency() / static_cast<float>(oversampler.getOversamplingFactor());
    return latency;
}

template <typename T, int Storage>
void PolyphaseIIROversamplerWrapper<T, Storage>::prepareSampleRate(float rate)
{
    const auto factor = static_cast<float>(oversampler.getOversamplingFactor());
    for (AudioProcessor* inner : innerProcessors)
        if (inner != nullptr)
            inner->setSampleRate(rate * factor);
}

template <typename T, int Storage>
void PolyphaseIIROversamplerWrapper<T, Storage>::prepareBlockSize(int32_t size)
{
    // Every stage is sized, not only those of the factor in use, so a later factor change never allocates buffers.
    oversampler.prepare(size);
    const int factor = oversampler.getOversamplingFactor();
    for (AudioProcessor* inner : innerProcessors)
        if (inner != nullptr)
            inner->setBlockSize(size * factor);
}

template <typename T, int Storage>
void PolyphaseIIROversamplerWrapper<T, Storage>::resetState() noexcept
{
    oversampler.reset();
    for (AudioProcessor* inner : innerProcessors)
        if (inner != nullptr)
            inner->reset();
}

template <typename T, int Storage>
void PolyphaseIIROversamplerWrapper<T, Storage>::tempoChanged(float bpm) noexcept
{
    for (AudioProcessor* inner : innerProcessors)
        if (inner != nullptr)
            inner->setTempo(bpm);
}

template <typename T, int Storage>
void PolyphaseIIROversamplerWrapper<T, Storage>::transportChanged(int64_t value) noexcept
{
    for (AudioProcessor* inner : innerProcessors)
        if (inner != nullptr)
            inner->setTransportState(value);
}

template <typename T, int Storage>
void PolyphaseIIROversamplerWrapper<T, Storage>::runInner(int channel, const double* input, double* output,
                                                          int32_t numSamples) noexcept
{
    // A channel beyond the end of the list is treated like a null entry.
    AudioProcessor* const inner = channel < innerProcessors.count() ? innerProcessors[channel] : nullptr;
    // Without a processor the samples must still reach output, since above factor 1 the
    // downsampler reads that buffer next. At factor 1 both pointers are the caller's and may be
    // equal, which needs no copy.
    if (inner != nullptr)
        inner->processMonoDouble(input, output, numSamples);
    else if (input != output)
        std::copy(input, input + numSamples, output);
}

template <typename T, int Storage>
void PolyphaseIIROversamplerWrapper<T, Storage>::processMono(const double* input, double* output,
                                                             int32_t numSamples) noexcept
{
    // n is the chunk length times the factor, not numSamples: a 512-sample chunk at factor 4
    // arrives as 2048.
    oversampler.processMono(input, output, numSamples, [this](int channel, const double* in, double* out, int32_t n) {
        runInner(channel, in, out, n);
    });
}

template <typename T, int Storage>
void PolyphaseIIROversamplerWrapper<T, Storage>::processStereo(const double* inputL, const double* inputR,
                                                               double* outputL, double* outputR,
                                                               int32_t numSamples) noexcept
{
    oversampler.processStereo(
        inputL, inputR, outputL, outputR, numSamples,
        [this](int channel, const double* in, double* out, int32_t n) { runInner(channel, in, out, n); });
}

template class PolyphaseIIROversamplerWrapper<double, 1>;

} // namespace Vantor
