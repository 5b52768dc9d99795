/*
 * Runs two independent mono cabinet paths and places their results on a stereo output with linear
 * gains. Rate, block size and reset go to both paths alike, while the kernel called decides which
 * paths run and whether the pan applies. The panned stereo kernel is built on the unpanned one and
 * scales its result afterwards.
 */
#include "cabinet/IRCabinetDualChannelProcessor.h"

namespace Vantor {

namespace {

template <typename T>
void scale(T* buffer, T gain, int32_t numSamples) noexcept
{
    for (int32_t i = 0; i < numSamples; ++i)
        buffer[i] *= gain;
}

} // namespace

// Virtual calls made while the base is under construction cannot reach the overrides here, so the
// constructor hands the rate to both paths itself.
template <typename T, int Channels>
IRCabinetDualChannelProcessor<T, Channels>::IRCabinetDualChannelProcessor(float sampleRate)
    : SpecializedAudioProcessor<T>(2, 2, sampleRate), first(44100.0f), second(44100.0f)
{
    first.setSampleRate(sampleRate);
    second.setSampleRate(sampleRate);
}

template <typename T, int Channels>
void IRCabinetDualChannelProcessor<T, Channels>::prepareSampleRate(float rate)
{
    first.setSampleRate(rate);
    second.setSampleRate(rate);
}

template <typename T, int Channels>
void IRCabinetDualChannelProcessor<T, Channels>::prepareBlockSize(int32_t size)
{
    first.setBlockSize(size);
    second.setBlockSize(size);
}

template <typename T, int Channels>
void IRCabinetDualChannelProcessor<T, Channels>::resetState() noexcept
{
    first.reset();
    second.reset();
}

// The pan is not read here, and the second path neither runs nor advances its state.
template <typename T, int Channels>
void IRCabinetDualChannelProcessor<T, Channels>::processMono(const T* input, T* output, int32_t numSamples) noexcept
{
    first.processMonoFloat(input, output, numSamples);
}

template <typename T, int Channels>
void IRCabinetDualChannelProcessor<T, Channels>::processMonoToStereo(const T* input, T* outputL, T* outputR,
                                                                     int32_t numSamples) noexcept
{
    first.processMonoFloat(input, outputL, numSamples);
    for (int32_t i = 0; i < numSamples; ++i)
        outputR[i] = outputL[i];
    // The right side is copied before either gain is applied, so both start from the full signal:
    // pan 0.25 leaves 0.75 on the left and 0.25 on the right. Loading the pan once keeps the two
    // gains summing to 1 even if setPan runs meanwhile.
    const T p = pan.load(std::memory_order_relaxed);
    scale(outputL, T(1) - p, numSamples);
    scale(outputR, p, numSamples);
}

template <typename T, int Channels>
void IRCabinetDualChannelProcessor<T, Channels>::processStereo(const T* inputL, const T* inputR, T* outputL, T* outputR,
                                                               int32_t numSamples) noexcept
{
    processStereoAlternative(inputL, inputR, outputL, outputR, numSamples);
    const T p = pan.load(std::memory_order_relaxed);
    scale(outputL, T(1) - p, numSamples);
    scale(outputR, p, numSamples);
}

template <typename T, int Channels>
void IRCabinetDualChannelProcessor<T, Channels>::processStereoAlternative(const T* inputL, const T* inputR, T* outputL,
                                                                          T* outputR, int32_t numSamples) noexcept
{
    // The first path writes outputL before the second reads inputR, so those two buffers must not
    // overlap.
    first.processMonoFloat(inputL, outputL, numSamples);
    second.processMonoFloat(inputR, outputR, numSamples);
}

template class IRCabinetDualChannelProcessor<float, 1>;

} // namespace Vantor
