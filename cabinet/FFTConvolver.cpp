/*
 * Convolves a stream with a fixed response by partitioned overlap-add, without added latency.
 * initialise cuts the response into partitions of one block and stores their spectra; process
 * transforms the input gathered so far, multiplies it with the first partition, adds the products
 * of the older blocks and keeps the second half of the result for the next block. A long response
 * is split: a nested convolver with larger partitions handles what follows the head, and its
 * output is played one tail block later. A change of response or partition must be followed by
 * initialise before process runs.
 */
#include "cabinet/FFTConvolver.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace Vantor {

namespace {

// Four bins per step in SSE registers, which every x86-64 processor has, so the kernels need no target flags. The
// spectra are 16-byte aligned; the loads go through memcpy to stay within the aliasing rules and still compile to
// single vector moves.
typedef float Float4 __attribute__((vector_size(16)));

inline Float4 load4(const float* p) noexcept
{
    Float4 v;
    std::memcpy(&v, p, sizeof(v));
    return v;
}

inline void store4(float* p, Float4 v) noexcept
{
    std::memcpy(p, &v, sizeof(v));
}

// One complex product term of a multiply-accumulate: the spectra a and b in split form.
struct ProductTerm
{
    const float* aRe;
    const float* aIm;
    const float* bRe;
    const float* bIm;
};

// sum += the sum of the Terms products, over n complex bins in split form. Several products per pass keep the sum
// in registers, so it is loaded and stored once per pass instead of once per product; Quads groups of four bins per
// step give the additions independent chains, so they do not wait on each other's latency.
template <int Terms, int Quads>
void multiplyAccumulate(float* __restrict sumRe, float* __restrict sumIm, const ProductTerm* terms, int32_t n) noexcept
{
    constexpr int32_t step = 4 * Quads;
    int32_t k = 0;
    // At partition 64 there are 65 bins: with two groups the step is 8, so this loop covers 64 of
    // them and the scalar loop below does the last one.
    for (; k + step <= n; k += step) {
        Float4 re[Quads], im[Quads];
#pragma GCC unroll 8
        for (int q = 0; q < Quads; ++q) {
            re[q] = load4(sumRe + k + 4 * q);
            im[q] = load4(sumIm + k + 4 * q);
        }
#pragma GCC unroll 8
        for (int t = 0; t < Terms; ++t) {
#pragma GCC unroll 8
            for (int q = 0; q < Quads; ++q) {
                const int32_t i = k + 4 * q;
                const Float4 ar = load4(terms[t].aRe + i), ai = load4(terms[t].aIm + i);
                const Float4 br = load4(terms[t].bRe + i), bi = load4(terms[t].bIm + i);
                re[q] += ar * br - ai * bi;
                im[q] += ar * bi + ai * br;
            }
        }
#pragma GCC unroll 8
        for (int q = 0; q < Quads; ++q) {
            store4(sumRe + k + 4 * q, re[q]);
            store4(sumIm + k + 4 * q, im[q]);
        }
    }
    for (; k < n; ++k) {
        float re = sumRe[k], im = sumIm[k];
        for (int t = 0; t < Terms; ++t) {
            const ProductTerm& p = terms[t];
            re += p.aRe[k] * p.bRe[k] - p.aIm[k] * p.bIm[k];
            im += p.aRe[k] * p.bIm[k] + p.aIm[k] * p.bRe[k];
        }
        sumRe[k] = re;
        sumIm[k] = im;
    }
}

// out = base + a * b over n complex bins in split form.
void multiplyAdd(float* __restrict outRe, float* __restrict outIm, const float* __restrict baseRe,
                 const float* __restrict baseIm, const float* __restrict aRe, const float* __restrict aIm,
                 const float* __restrict bRe, const float* __restrict bIm, int32_t n) noexcept
{
    // The base is read but not changed, because process adds a fresh product to the same
    // preMultiplied sum in every chunk of a block.
    int32_t k = 0;
    for (; k + 4 <= n; k += 4) {
        const Float4 ar = load4(aRe + k), ai = load4(aIm + k), br = load4(bRe + k), bi = load4(bIm + k);
        store4(outRe + k, load4(baseRe + k) + (ar * br - ai * bi));
        store4(outIm + k, load4(baseIm + k) + (ar * bi + ai * br));
    }
    for (; k < n; ++k) {
        outRe[k] = baseRe[k] + (aRe[k] * bRe[k] - aIm[k] * bIm[k]);
        outIm[k] = baseIm[k] + (aRe[k] * bIm[k] + aIm[k] * bRe[k]);
    }
}

// Gives the smallest power of two that is at least requested: 100 gives 128, and 1 or less gives
// 1. Doubling ends once maxBlockSize is reached; longer calls still work because process cuts them
// into chunks.
int32_t partitionFor(int32_t requested) noexcept
{
    int32_t partition = 1;
    while (partition < requested && partition < FFTConvolver<float, 1>::maxBlockSize)
        partition *= 2;
    return partition;
}

} // namespace

template <typename T, int Channels>
FFTConvolver<T, Channels>::FFTConvolver()
{
    setPartition(unitImpulseLength);
    loadUnitImpulse();
    initialise();
}

template <typename T, int Channels>
FFTConvolver<T, Channels>::FFTConvolver(const T* response, int32_t length, int32_t requestedBlockSize, T trimThreshold)
{
    setBlockSize(requestedBlockSize, false);
    // A null or empty response gives the unit impulse at the requested partition. For a block size
    // of 0 or less, setBlockSize has already chosen partition unitImpulseLength.
    if (response == nullptr || length <= 0 || requestedBlockSize <= 0) {
        loadUnitImpulse();
    } else {
        const T threshold = std::abs(trimThreshold);
        int32_t kept = length;
        // Only the quiet end goes: the loop stops at the last sample that reaches the threshold,
        // so quiet stretches before it stay. A response of unitImpulseLength samples or fewer is
        // kept whole.
        while (kept > unitImpulseLength && std::abs(response[kept - 1]) < threshold)
            --kept;
        impulseResponse.assign(response, response + kept);
        impulseResponseLength = kept;
    }
    initialise();
}

template <typename T, int Channels>
FFTConvolver<T, Channels>::~FFTConvolver() = default;

template <typename T, int Channels>
void FFTConvolver<T, Channels>::loadUnitImpulse()
{
    impulseResponse.assign(unitImpulse.begin(), unitImpulse.end());
    impulseResponseLength = unitImpulseLength;
}

// Zeroes the carried signal but leaves the spectra, the FFT size and segmentSize as they were, so
// initialise has to follow.
template <typename T, int Channels>
void FFTConvolver<T, Channels>::setPartition(int32_t partition)
{
    blockSize = partition;
    overlap.assign(static_cast<size_t>(partition), T(0));
    inputBuffer.assign(2 * static_cast<size_t>(partition), T(0));
    inputFill = 0;
    // The tail block stays in step with the partition's blocks, so no chunk straddles a tail block.
    std::fill(tailInput.begin(), tailInput.end(), T(0));
    std::fill(tailReady.begin(), tailReady.end(), T(0));
    tailFill = 0;
}

// A request of 0 or less also replaces the loaded response with the unit impulse; otherwise the
// response is kept and only cut differently. The constructor passes false because its response is
// not in place yet.
template <typename T, int Channels>
void FFTConvolver<T, Channels>::setBlockSize(int32_t requestedBlockSize, bool reinitialise)
{
    if (requestedBlockSize <= 0) {
        setPartition(unitImpulseLength);
        loadUnitImpulse();
    } else {
        setPartition(partitionFor(requestedBlockSize));
    }
    if (reinitialise)
        initialise();
}

template <typename T, int Channels>
void FFTConvolver<T, Channels>::initialise()
{
    segmentSize = 2 * blockSize;
    tailStage.reset();
    tailBlockSize = 0;
    int32_t headLength = impulseResponseLength;
    const int32_t tailPartition = blockSize * tailPartitionFactor;
    if (tailPartition <= maxBlockSize && impulseResponseLength > 4 * tailPartition) {
        // The head must be exactly as long as the tail stage's partition, since the tail's output
        // comes back one such block late. This needs tailPartition to be a power of two, which
        // partitionFor then leaves unchanged.
        headLength = tailPartition;
        // The tail keeps every sample: a threshold of 0 trims nothing.
        tailStage = std::make_unique<FFTConvolver>(impulseResponse.data() + headLength,
                                                   impulseResponseLength - headLength, tailPartition, T(0));
        tailBlockSize = tailStage->getBlockSize();
    }
    tailInput.assign(static_cast<size_t>(tailBlockSize), T(0));
    tailReady.assign(static_cast<size_t>(tailBlockSize), T(0));
    tailFill = 0;
    // In integers: a count rounded in single precision can fall one partition short for long responses.
    segmentCount = (headLength + blockSize - 1) / blockSize;
    // A real transform of 2 * blockSize samples has blockSize + 1 distinct bins: 65 at partition
    // 64, for which the stride below becomes 68.
    complexSize = blockSize + 1;

    // Whole groups of four bins, so every spectrum starts 16-byte aligned.
    spectrumStride = (complexSize + 3) / 4 * 4;
    const std::int64_t spectraLength = static_cast<std::int64_t>(segmentCount) * spectrumStride;
    inputSpectra.release();
    responseSpectra.release();
    inputSpectra.resize(spectraLength);
    responseSpectra.resize(spectraLength);

    fft.setSize(static_cast<std::uint64_t>(segmentSize));
    fftBuffer.assign(static_cast<size_t>(segmentSize), T(0));
    // Each partition fills the first half of the buffer and zeros the second, so the circular
    // convolution does not wrap: 64 input samples with 64 response samples give 127, which fit in
    // 128. The last partition may be shorter still.
    for (int32_t i = 0; i < segmentCount; ++i) {
        const int32_t start = i * blockSize;
        const int32_t count = std::min(blockSize, headLength - start);
        std::fill(fftBuffer.begin(), fftBuffer.end(), T(0));
        std::copy(impulseResponse.begin() + start, impulseResponse.begin() + start + count, fftBuffer.begin());
        const std::int64_t offset = static_cast<std::int64_t>(i) * spectrumStride;
        fft.forwardFloatSplit(fftBuffer.data(), responseSpectra.real() + offset, responseSpectra.imaginary() + offset);
    }
    std::fill(fftBuffer.begin(), fftBuffer.end(), T(0));

    preMultiplied.resize(complexSize);
    accumulator.resize(complexSize);
    std::fill(preMultiplied.real(), preMultiplied.real() + complexSize, T(0));
    std::fill(preMultiplied.imaginary(), preMultiplied.imaginary() + complexSize, T(0));
    std::fill(inputBuffer.begin(), inputBuffer.end(), T(0));
    currentSegment = 0;
    inputFill = 0;
}

template <typename T, int Channels>
void FFTConvolver<T, Channels>::process(const T* input, T* output, int32_t numSamples) noexcept
{
    if (numSamples <= 0)
        return;
    // After a partition change without initialise, the spectra and the FFT still have the old
    // size, so silence is written instead.
    if (segmentSize != 2 * blockSize || segmentCount == 0) {
        std::fill(output, output + numSamples, T(0));
        return;
    }
    T* const gathered = inputBuffer.data();
    T* const transformed = fftBuffer.data();
    T* const pending = overlap.data();
    while (numSamples > 0) {
        // A chunk ends at the partition's end at the latest. At partition 64 with an empty buffer,
        // a call of 100 samples runs as 64 and 36, and the next call's first chunk holds at most
        // 28.
        const int32_t count = std::min(numSamples, blockSize - inputFill);
        const bool blockBegins = inputFill == 0;
        std::copy(input, input + count, gathered + inputFill);

        const std::int64_t newest = static_cast<std::int64_t>(currentSegment) * spectrumStride;
        T* const newestRe = inputSpectra.real() + newest;
        T* const newestIm = inputSpectra.imaginary() + newest;
        // The block so far, padded with zeros, is transformed again at each chunk and overwrites
        // its own slot, which is final once the block is full. This gives output at once, at the
        // cost of repeated transforms when calls are shorter than the partition.
        fft.forwardFloatSplit(gathered, newestRe, newestIm);

        // The older partitions see only complete past blocks, so their sum holds for the whole block.
        if (blockBegins && segmentCount > 1) {
            T* const sumRe = preMultiplied.real();
            T* const sumIm = preMultiplied.imaginary();
            std::fill(sumRe, sumRe + complexSize, T(0));
            std::fill(sumIm, sumIm + complexSize, T(0));
            // Two products per pass and eight bins per step: wider choices measured no faster.
            constexpr int32_t termsPerPass = 2;
            constexpr int accumulatorQuads = 2;
            ProductTerm terms[termsPerPass];
            int32_t gatheredTerms = 0;
            for (int32_t j = 1; j < segmentCount; ++j) {
                // currentSegment steps downwards through a ring, so the block from j blocks ago
                // lies j slots above it. With 4 segments and currentSegment 3, the previous block
                // is in slot 0 and the one before in slot 1.
                int32_t slot = currentSegment + j;
                if (slot >= segmentCount)
                    slot -= segmentCount;
                const std::int64_t past = static_cast<std::int64_t>(slot) * spectrumStride;
                const std::int64_t part = static_cast<std::int64_t>(j) * spectrumStride;
                terms[gatheredTerms++] = {responseSpectra.real() + part, responseSpectra.imaginary() + part,
                                          inputSpectra.real() + past, inputSpectra.imaginary() + past};
                if (gatheredTerms == termsPerPass) {
                    multiplyAccumulate<termsPerPass, accumulatorQuads>(sumRe, sumIm, terms, complexSize);
                    gatheredTerms = 0;
                }
            }
            // An odd number of older partitions leaves one product over: 4 segments give three
            // products, one pair and this one.
            if (gatheredTerms == 1)
                multiplyAccumulate<1, accumulatorQuads>(sumRe, sumIm, terms, complexSize);
        }
        // With a single partition, preMultiplied still holds the zeros that initialise wrote, so
        // this is just the newest product.
        multiplyAdd(accumulator.real(), accumulator.imaginary(), preMultiplied.real(), preMultiplied.imaginary(),
                    responseSpectra.real(), responseSpectra.imaginary(), newestRe, newestIm, complexSize);
        fft.inverseFloatSplit(transformed, accumulator.real(), accumulator.imaginary());

        // Starts at inputFill because the earlier samples of the block have already gone out;
        // input that arrives later cannot change them.
        for (int32_t k = 0; k < count; ++k)
            output[k] = transformed[inputFill + k] + pending[inputFill + k];

        // Tail blocks are whole multiples of the partition, so a chunk never straddles one.
        if (tailStage != nullptr) {
            // This is the result for the previous tail block. The tail's response begins
            // tailBlockSize samples into the whole response, so playing it one tail block late
            // puts it in its exact place.
            const T* const ready = tailReady.data() + tailFill;
            for (int32_t k = 0; k < count; ++k)
                output[k] += ready[k];
            // Copied from gathered, not from input: if output is the same buffer, the loops above
            // have already overwritten the input.
            std::copy(gathered + inputFill, gathered + inputFill + count, tailInput.data() + tailFill);
            tailFill += count;
            if (tailFill == tailBlockSize) {
                // Runs only after the whole of tailReady has been played, because it overwrites
                // it. The call that completes a tail block carries the tail's entire work for that
                // block.
                tailStage->process(tailInput.data(), tailReady.data(), tailBlockSize);
                tailFill = 0;
            }
        }

        input += count;
        output += count;
        numSamples -= count;
        inputFill += count;
        if (inputFill == blockSize) {
            // Clearing the first half is enough, as input is never written to the second.
            std::fill(gathered, gathered + blockSize, T(0));
            inputFill = 0;
            // Saved only when the block is complete: earlier chunks still read the old overlap,
            // and their own second halves lack the rest of the input.
            std::copy(transformed + blockSize, transformed + segmentSize, pending);
            currentSegment = currentSegment == 0 ? segmentCount - 1 : currentSegment - 1;
        }
    }
}

// Takes over the response and partition but no signal history, and computes the spectra and the
// tail stage anew, so it allocates.
template <typename T, int Channels>
void FFTConvolver<T, Channels>::copyFrom(const FFTConvolver& source)
{
    if (&source != this) {
        setPartition(source.blockSize);
        impulseResponse = source.impulseResponse;
        impulseResponseLength = source.impulseResponseLength;
    }
    initialise();
    // Matters when source is this object: setPartition is skipped then, and initialise does not
    // touch overlap.
    clearOverlap();
}

// Drops only the output already computed for later blocks. Past input spectra stay, so the older
// partitions go on sounding.
template <typename T, int Channels>
void FFTConvolver<T, Channels>::clearOverlap() noexcept
{
    std::fill(overlap.begin(), overlap.end(), T(0));
    std::fill(tailReady.begin(), tailReady.end(), T(0));
    if (tailStage != nullptr)
        tailStage->clearOverlap();
}

template <typename T, int Channels>
void FFTConvolver<T, Channels>::clearHistory() noexcept
{
    clearOverlap();
    std::fill(inputBuffer.begin(), inputBuffer.end(), T(0));
    // At 0 the next chunk begins a block and computes preMultiplied again, so that sum needs no
    // clearing here. currentSegment can stay where it is, because the slots are all zeroed below.
    inputFill = 0;
    std::fill(inputSpectra.real(), inputSpectra.real() + inputSpectra.getLength(), T(0));
    std::fill(inputSpectra.imaginary(), inputSpectra.imaginary() + inputSpectra.getLength(), T(0));
    std::fill(tailInput.begin(), tailInput.end(), T(0));
    tailFill = 0;
    if (tailStage != nullptr)
        tailStage->clearHistory();
}

// The member bodies are visible only here, so another sample type or channel count needs its own
// instantiation, and the kernels above take float only.
template class FFTConvolver<float, 1>;

} // namespace Vantor
