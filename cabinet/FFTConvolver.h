#pragma once

#include "dsp/AlignedBufferPair.h"
#include "dsp/OouraFFTProcessor.h"

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

namespace Vantor {

/** Number of samples of the unit impulse. */
inline constexpr int32_t unitImpulseLength = 64;

/** The response that stands for "no impulse response": 1 followed by 63 zeros. A convolver holding it passes its
    input through unchanged apart from rounding. */
inline constexpr std::array<float, unitImpulseLength> unitImpulse{1.0f};

/** Trim threshold for responses read from files: trailing samples below it in magnitude are dropped. */
inline constexpr float fileResponseTrimThreshold = 1e-6f;

/** Zero-latency convolution of one channel with an impulse response of any length.

    Partitioned overlap-add in the frequency domain: the response is cut into partitions of one block, each
    transformed once when the response is loaded; the spectra of the latest input blocks sit in a ring. Every call
    transforms the part of the current block gathered so far, so each input sample's output comes out in the same
    call. A full block costs one forward and one inverse transform of twice the partition plus one complex
    multiply-accumulate over the response's partitions.

    A response longer than tailPartitionFactor * 4 partitions keeps only its first tailPartitionFactor partitions at
    the block's partition; the rest runs in a second convolver of tailPartitionFactor times larger partitions (and,
    when long enough, so on), fed whole tail blocks. Its output for one tail block is heard during the next, which is
    exactly when the delayed taps it holds are due, so the result is still zero-latency direct convolution; the
    multiply-accumulate per sample shrinks by about the partition ratio.

    A convolver is used by one thread at a time. Building, loading and changing the partition allocate and plan the
    FFT (building thread); process, clearOverlap and clearHistory never allocate, lock or log (audio thread). It is
    rebuilt, never patched: every change of partition is followed by initialise or made through copyFrom.

    Only the single-precision mono convolver, FFTConvolver<float, 1>, is built.
*/
template <typename T, int Channels>
class FFTConvolver
{
    static_assert(Channels == 1, "only the mono convolver exists");

public:
    /** Largest partition in samples; a larger requested block is served by several partitions per block. */
    static constexpr int32_t maxBlockSize = 8192;

    /** Ratio of the tail stage's partition to the partition before it. */
    static constexpr int32_t tailPartitionFactor = 8;

    /** The unit impulse at partition 64, with empty history. Allocates and plans the FFT. */
    FFTConvolver();

    /** Loads length samples of response at the partition for blockSize (see setBlockSize). A response of more than
        64 samples loses its trailing samples whose magnitude is strictly below |trimThreshold|, but never gets
        shorter than 64; 64 samples or fewer are kept whole. A null or empty response loads the unit impulse; so does a
        block size of 0 or below, at partition 64. Building thread; allocates and plans the FFT. */
    FFTConvolver(const T* response, int32_t length, int32_t blockSize, T trimThreshold);

    virtual ~FFTConvolver();

    FFTConvolver(const FFTConvolver&) = delete;
    FFTConvolver& operator=(const FFTConvolver&) = delete;

    /** Sets the partition to the smallest power of two at or above blockSize (at most maxBlockSize) and empties the
        overlap and the gathered input. A block size of 0 or below loads the unit impulse at partition 64. With
        reinitialise the response is transformed again at once; without it, process outputs silence until initialise
        is called. Building thread; allocates. */
    void setBlockSize(int32_t blockSize, bool reinitialise);

    /** Rebuilds the partition spectra, the FFT plans (when the transform length changes) and the work buffers from
        the stored response at the current partition, and empties the input ring and the gathered input. The overlap
        is left as it is. Building thread; allocates. */
    void initialise();

    /** Convolves numSamples samples of input into output (the same buffer is fine); any count of 0 or more, cut any
        way, gives the same result. Audio thread; no allocation. */
    void process(const T* input, T* output, int32_t numSamples) noexcept;

    /** Becomes a copy of source's response at source's partition, with empty history. Building thread; allocates and
        plans the FFT when the transform length changes. */
    void copyFrom(const FFTConvolver& source);

    /** Zeroes the overlap: the output of past blocks still to be added (the rest of the last block's transform, and
        for a long response the tail stage's pending output). Audio thread; no allocation. */
    void clearOverlap() noexcept;

    /** Forgets every past input: zeroes the overlap, the gathered input and its count and the input-spectrum ring, so
        the next output depends on the next input only (a block of non-finite input leaves no trace). Audio thread; no
        allocation. */
    void clearHistory() noexcept;

    /** The stored response, after trimming (getImpulseResponseLength samples). Owner's thread. */
    const T* getImpulseResponse() const noexcept { return impulseResponse.data(); }

    /** Samples in the stored response (1 or more). */
    int32_t getImpulseResponseLength() const noexcept { return impulseResponseLength; }

    /** The partition in samples, a power of two. */
    int32_t getBlockSize() const noexcept { return blockSize; }

    /** Transform length in samples, twice the partition, as of the last initialise. */
    int32_t getSegmentSize() const noexcept { return segmentSize; }

    /** Partitions of the response at getBlockSize, as of the last initialise (for a long response, those before the
        tail stage). */
    int32_t getSegmentCount() const noexcept { return segmentCount; }

    /** Bins per spectrum, the partition plus one, as of the last initialise. */
    int32_t getComplexSize() const noexcept { return complexSize; }

private:
    void loadUnitImpulse();
    void setPartition(int32_t partition);

    std::vector<T> impulseResponse;
    int32_t impulseResponseLength = 0;
    int32_t blockSize = 0;
    int32_t segmentSize = 0;
    int32_t segmentCount = 0;
    int32_t complexSize = 0;
    int32_t currentSegment = 0;
    int32_t inputFill = 0;
    // The ring of input-block spectra and the spectra of the response partitions, each spectrum spectrumStride
    // entries after the previous one in one pair of arrays: the multiply-accumulate then walks a few long runs of
    // memory, which the processor prefetches, instead of many short ones.
    int32_t spectrumStride = 0;
    AlignedBufferPair<T> inputSpectra;
    AlignedBufferPair<T> responseSpectra;
    std::vector<T> fftBuffer;
    OouraFFTProcessor fft;
    AlignedBufferPair<T> preMultiplied;
    AlignedBufferPair<T> accumulator;
    std::vector<T> overlap;
    // Twice the partition: the gathered input, zero beyond inputFill, followed by the zero padding of the transform.
    std::vector<T> inputBuffer;
    // For a long response: the taps from tailBlockSize on, at tailBlockSize partitions; the input of the current tail
    // block, tailFill samples so far; and the tail's output for the previous tail block, heard during this one.
    std::unique_ptr<FFTConvolver> tailStage;
    int32_t tailBlockSize = 0;
    int32_t tailFill = 0;
    std::vector<T> tailInput;
    std::vector<T> tailReady;
};

extern template class FFTConvolver<float, 1>;

} // namespace Vantor
