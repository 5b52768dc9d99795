/*
 * Fades between two copies of a processor when a registered parameter changes. The three process
 * functions wrap their kernel in a lambda and pass it to runLayout, which picks up published
 * changes, runs both copies chunk by chunk, blends them and ends the fade. Between fades both
 * copies hold equal values for the registered parameters, provided they started equal, and only
 * the current copy runs. The fade state (fading, position, length, step) is plain data, so
 * whatever else changes it must stay outside processing.
 */
#pragma once

// The member definitions of ProcessorCrossfader, for the source files that instantiate it with their own copy type
// (the delay mixer in dsp/, the plate reverb core beside its effect).

#include "dsp/CrossfadeBuffers.h"
#include "dsp/ProcessorCrossfader.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

namespace Vantor {

namespace processor_crossfader_detail {

// A fade always lasts at least one sample, so that a very short or invalid time swaps at once rather than dividing
// by zero.
inline int32_t fadeLength(double milliseconds, double rate) noexcept
{
    // Rounds up: 0.5 ms at 44100 Hz is 22.05 samples and gives 23.
    const double samples = std::ceil(milliseconds * rate / 1000.0);
    // The negated comparisons also catch NaN, and the upper bound keeps the cast within int32_t.
    if (!(samples >= 1.0) || !(samples < 2147483648.0))
        return 1;
    return static_cast<int32_t>(samples);
}

// Gives 1 for zero or negative n and stops at 2^30, so p never overflows; a larger n gets a result
// below n.
inline int32_t nextPowerOfTwo(int32_t n) noexcept
{
    int32_t p = 1;
    while (p < n && p < (1 << 30))
        p *= 2;
    return p;
}

// Selects the sample loop in runCopy. It is tested before the block kernel, so a copy offering
// both uses processFunction for mono.
template <typename P, typename T>
concept PerSampleCopy = requires(P& p, T x)
{
    p.processFunction(p, x);
};

} // namespace processor_crossfader_detail

// Must match the aligned operator new[] in setBlockSize, including the alignment of 16.
template <typename P, typename T>
void ProcessorCrossfader<P, T>::AlignedDelete::operator()(T* p) const noexcept
{
    ::operator delete[](p, std::align_val_t(16));
}

// length reads the rate through current, and step reads length, so the declaration order of these
// members matters. The current copy must not be null.
template <typename P, typename T>
ProcessorCrossfader<P, T>::ProcessorCrossfader(std::unique_ptr<P> currentCopy, std::unique_ptr<P> idleCopy,
                                               float crossfadeMs, int32_t curveNumber)
    : current(std::move(currentCopy)), idle(std::move(idleCopy)), curve(curveNumber),
      length(processor_crossfader_detail::fadeLength(crossfadeMs, current->getSampleRate())),
      step(T(1) / static_cast<T>(length))
{
    parameterChanges.reserve(16);
}

template <typename P, typename T>
ProcessorCrossfader<P, T>::~ProcessorCrossfader()
{
    idle.reset();
    current.reset();
}

template <typename P, typename T>
void ProcessorCrossfader<P, T>::addCrossfadedParameter(int32_t type)
{
    for (const Registered& r : parameterChanges)
        if (r.type == type)
            return;
    ParameterChange initial;
    initial.parameter = type;
    // Each exchange object sits behind a pointer, so its address stays the same when the vector
    // grows.
    parameterChanges.push_back({type, std::make_unique<ConcurrentObject<ParameterChange>>(initial)});
}

template <typename P, typename T>
bool ProcessorCrossfader<P, T>::publishParameterChange(int32_t type, T value) noexcept
{
    if (!crossfadeParameterChanges)
        return false;
    for (Registered& r : parameterChanges) {
        if (r.type == type) {
            r.changes->publish({type, value});
            return true;
        }
    }
    return false;
}

template <typename P, typename T>
void ProcessorCrossfader<P, T>::setSampleRate(float rate)
{
    // Read before the copies change rate, because the old rate is needed to turn length back into
    // milliseconds: 480 samples at 48000 Hz are 10 ms, which become 960 at 96000 Hz.
    const double previousRate = current->getSampleRate();
    current->setSampleRate(rate);
    idle->setSampleRate(rate);
    const double ms = previousRate > 0.0 ? std::max(length / previousRate * 1000.0, 0.0) : 0.0;
    length = processor_crossfader_detail::fadeLength(ms, rate);
    step = T(1) / static_cast<T>(length);
    position = 0;
}

template <typename P, typename T>
void ProcessorCrossfader<P, T>::setBlockSize(int32_t size)
{
    const int32_t m = processor_crossfader_detail::nextPowerOfTwo(size);
    if (m <= scratchCapacity)
        return;
    // Rounds the byte count up to a multiple of 16: one float takes 16 bytes, eight take 32.
    const size_t bytes = (static_cast<size_t>(m) * sizeof(T) + 15) / 16 * 16;
    for (auto& buffer : scratch) {
        T* memory = static_cast<T*>(::operator new[](bytes, std::align_val_t(16)));
        std::memset(memory, 0, bytes);
        buffer.reset(memory);
    }
    scratchCapacity = m;
}

template <typename P, typename T>
void ProcessorCrossfader<P, T>::runCopy(P& copy, const T* input, T* output, int32_t numSamples) noexcept
{
    if constexpr (processor_crossfader_detail::PerSampleCopy<P, T>) {
        const auto process = copy.processFunction;
        for (int32_t i = 0; i < numSamples; ++i)
            output[i] = process(copy, input[i]);
    } else {
        copy.processMono(input, output, numSamples);
    }
}

template <typename P, typename T>
void ProcessorCrossfader<P, T>::pickUpChanges() noexcept
{
    ParameterChange change;
    for (Registered& r : parameterChanges) {
        // A change equal to the current value is taken and dropped without starting a fade.
        // Several differing types share one fade.
        if (r.changes->take(change) && change.value != current->getParameter(r.type)) {
            idle->setParameter(r.type, change.value);
            fading = true;
        }
    }
    // Reached only when no fade was running at entry, so the state is copied once per fade.
    if (fading && copyStateOnStart)
        idle->copyStateFrom(*current);
}

template <typename P, typename T>
void ProcessorCrossfader<P, T>::finishFade() noexcept
{
    // Brings the outgoing copy up to the new values before the swap; otherwise the next fade would
    // bring back old values of the parameters it does not change.
    for (const Registered& r : parameterChanges) {
        const T wanted = idle->getParameter(r.type);
        if (current->getParameter(r.type) != wanted)
            current->setParameter(r.type, wanted);
    }
    std::swap(current, idle);
    idle->clear();
    fading = false;
    position = 0;
}

// Runs one block of any layout: run(copy, offset, count, outputs) processes count samples from offset into the given
// outputs. The idle copy runs first into scratch, so an in-place call blends both copies' results for the same
// input.
template <typename P, typename T>
template <typename Run>
void ProcessorCrossfader<P, T>::runLayout(int32_t numSamples, int32_t numOutputs, T* const* outputs, Run&& run) noexcept
{
    if (crossfadeParameterChanges && !fading)
        pickUpChanges();

    // Without scratch memory there is nothing to blend into: the current copy renders this block,
    // and a picked-up change takes effect through an immediate swap, heard from the next block.
    if (!fading || scratchCapacity == 0) {
        run(*current, 0, numSamples, outputs);
        if (fading)
            finishFade();
        return;
    }

    for (int32_t done = 0; done < numSamples;) {
        // Blocks longer than the scratch are split: 1000 samples with a capacity of 512 run as 512
        // and 488.
        const int32_t n = std::min(numSamples - done, scratchCapacity);
        T* idleOutputs[2] = {scratch[0].get(), scratch[1].get()};
        T* currentOutputs[2] = {outputs[0] + done, numOutputs > 1 ? outputs[1] + done : nullptr};
        run(*idle, done, n, idleOutputs);
        run(*current, done, n, currentOutputs);
        for (int32_t channel = 0; channel < numOutputs; ++channel)
            crossfadeBuffers(currentOutputs[channel], idleOutputs[channel], n, step, curve,
                             static_cast<T>(position) * step);
        // Compares against length - n so that position + n cannot overflow, and stops at length:
        // with length 441, position 400 and n 64, 400 exceeds 377 and position becomes 441.
        position = position > length - n ? length : position + n;
        done += n;
    }
    // The swap waits for the end of the block, so both copies run to its last sample even if the
    // fade ended earlier.
    if (position >= length)
        finishFade();
}

template <typename P, typename T>
void ProcessorCrossfader<P, T>::processMono(const T* input, T* output, int32_t numSamples) noexcept
{
    T* outputs[1] = {output};
    runLayout(numSamples, 1, outputs, [this, input](P& copy, int32_t offset, int32_t n, T* const* out) noexcept {
        runCopy(copy, input + offset, out[0], n);
    });
}

template <typename P, typename T>
void ProcessorCrossfader<P, T>::processMonoToStereo(const T* input, T* outputL, T* outputR,
                                                    int32_t numSamples) noexcept
{
    if constexpr (processor_crossfader_detail::BlockCopy<P, T>) {
        T* outputs[2] = {outputL, outputR};
        runLayout(numSamples, 2, outputs, [input](P& copy, int32_t offset, int32_t n, T* const* out) noexcept {
            copy.processMonoToStereo(input + offset, out[0], out[1], n);
        });
    } else {
        processMono(input, outputL, numSamples);
        // Copied only after the whole input has been read, so outputR may share the input's
        // buffer.
        std::copy_n(outputL, numSamples, outputR);
    }
}

template <typename P, typename T>
void ProcessorCrossfader<P, T>::processStereo(const T* inputL, const T* inputR, T* outputL, T* outputR,
                                              int32_t numSamples) noexcept
{
    if constexpr (processor_crossfader_detail::BlockCopy<P, T>) {
        T* outputs[2] = {outputL, outputR};
        runLayout(numSamples, 2, outputs,
                  [inputL, inputR](P& copy, int32_t offset, int32_t n, T* const* out) noexcept {
                      copy.processStereo(inputL + offset, inputR + offset, out[0], out[1], n);
                  });
    } else {
        // inputR is not read on this path.
        processMono(inputL, outputL, numSamples);
        std::copy_n(outputL, numSamples, outputR);
    }
}

} // namespace Vantor
