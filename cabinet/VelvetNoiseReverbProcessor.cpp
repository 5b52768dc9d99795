/*
 * Mixes a mono input with its own convolution by a generated velvet-noise response. Parameter
 * changes end up in two relaxed atomic gains or in the processing mode, and each processMono call
 * loads the gains once and holds them to its end. The convolver and the dry copy are resized
 * together in prepareBlockSize, and since this allocates, rate and block size must not change
 * while audio is being processed.
 */
#include "cabinet/VelvetNoiseReverbProcessor.h"

#include <algorithm>
#include <cmath>

namespace Vantor {

template <typename T>
VelvetNoiseReverbProcessor<T>::VelvetNoiseReverbProcessor(const String& name, float sampleRate)
    : ProgrammableSpecializedAudioProcessor<T>(1, 1, sampleRate, name, numParameters), dryCopy(512)
{
    // The fields are written directly and generate runs once at the end; setSampleRate would build
    // a response before the other settings are in.
    generator.sampleRate = sampleRate;
    generator.density = 16000;
    // Whole samples of 400 ms, as a time again: 400 ms at every common rate.
    generator.lengthMs = std::trunc(0.4f * sampleRate) * 1000.0f / sampleRate;
    generator.decay = 0.23f;
    generator.seed = 1;
    generator.generate();

    const ParameterRange<float> unit{0.0f, 1.0f, 0, 0.0f, 0.0f, true, true};
    this->addParameter(statusIndex, String("Status"), 1.0f, unit);
    this->addParameter(dryLevelIndex, String("Dry Level"), 1.0f, unit);
    this->addParameter(wetLevelIndex, String("Wet Level"), 0.5f, unit);
}

template <typename T>
VelvetNoiseReverbProcessor<T>::~VelvetNoiseReverbProcessor() = default;

template <typename T>
void VelvetNoiseReverbProcessor<T>::applyParameterValue(int index, float value) noexcept
{
    switch (index) {
    case statusIndex:
        this->setProcessingMode(value >= 0.5f ? ProcessingMode::Active : ProcessingMode::Bypassed);
        break;
    case dryLevelIndex:
        dryGain.store(value, std::memory_order_relaxed);
        break;
    case wetLevelIndex:
        wetGain.store(value, std::memory_order_relaxed);
        break;
    default:
        break;
    }
}

template <typename T>
void VelvetNoiseReverbProcessor<T>::prepareSampleRate(float rate)
{
    generator.setSampleRate(rate);
}

template <typename T>
void VelvetNoiseReverbProcessor<T>::prepareBlockSize(int32_t size)
{
    if (size <= 0)
        return;
    generator.setBlockSize(size);
    dryCopy.resize(size);
}

template <typename T>
void VelvetNoiseReverbProcessor<T>::resetState() noexcept
{
    generator.reset();
}

template <typename T>
void VelvetNoiseReverbProcessor<T>::processMono(const T* input, T* output, int32_t numSamples) noexcept
{
    const T dry = static_cast<T>(dryGain.load(std::memory_order_relaxed));
    const T wet = static_cast<T>(wetGain.load(std::memory_order_relaxed));
    T* const copy = dryCopy.buffers[0];
    // Longer calls than the dry copy holds are taken in pieces, so no call can run past it.
    while (numSamples > 0) {
        // With a capacity of 512, a call of 1200 samples runs as 512, 512 and 176.
        const int32_t count = std::min(numSamples, dryCopy.capacity);
        // In place, generator.process overwrites the input, so the dry signal has to be saved
        // before it.
        std::copy(input, input + count, copy);
        generator.process(input, output, count);
        for (int32_t k = 0; k < count; ++k)
            output[k] = wet * output[k] + dry * copy[k];
        input += count;
        output += count;
        numSamples -= count;
    }
}

template class VelvetNoiseReverbProcessor<float>;

} // namespace Vantor
