/*
 * Turns a stream into overlapping windowed frames, hands their spectra to processSpectrum and
 * overlap-adds the results back into a stream. Blocks are cut into hop-sized chunks by the
 * chunker; processChunk does the analysis for one chunk and synthesiseChunk the way back, writing
 * over the same chunk. updateFraming rebuilds the transform, buffers and windows whenever a size
 * or window setting changes, which also clears the running stream. Two processors in the same
 * input state can run as a pair, where the follower reuses the leader's forward transform.
 */
#include "models/pedals_effects/FrequencySpectrumProcessor.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <stdexcept>

namespace Vantor {

namespace {

// The Gaussian width and the Kaiser β / π of both windows.
constexpr double windowShape = 3.0;

// n & (n - 1) clears the lowest set bit, so it leaves 0 when there was just one: 4096 & 4095 is 0,
// 6 & 5 is 4.
bool isPowerOfTwo(int64_t n) noexcept
{
    return n > 0 && (n & (n - 1)) == 0;
}

} // namespace

// Gives the factor by which frame, hop and zero padding grow with the rate: 1 below 88200 Hz, 2 at
// 96000 Hz, and 4 at 132300 Hz, where the ratio 3 is rounded up.
int32_t spectralRateScale(float rate) noexcept
{
    const double ratio = static_cast<double>(rate) / 44100.0;
    // Written as a negation so that a NaN rate also gives 1.
    if (!(ratio >= 2.0))
        return 1;
    // A scale that is not a power of two would make a transform size that is not one either. The cap keeps the
    // transform (4096 · d² points at the product's framing) within what the FFT can plan.
    const auto whole = static_cast<int64_t>(std::min(ratio, static_cast<double>(maximumSpectralRateScale)));
    int32_t scale = 1;
    while (scale < whole)
        scale *= 2;
    return scale;
}

template <typename T>
FrequencySpectrumProcessor<T>::FrequencySpectrumProcessor(int32_t baseFrameLength, int32_t baseHop,
                                                          int32_t baseZeroPadding, float rate)
    : sampleRate(rate), scale(spectralRateScale(rate))
{
    // The hop is tested first, since the remainder after it would otherwise divide by zero. The
    // product is formed in 64 bits so that it cannot overflow before the test.
    if (baseHop < 1 || baseFrameLength < baseHop || baseFrameLength % baseHop != 0 || baseZeroPadding < 1 ||
        !isPowerOfTwo(static_cast<int64_t>(baseFrameLength) * baseZeroPadding))
        throw std::invalid_argument("spectral framing: the frame must be a multiple of the hop and frame times "
                                    "zero padding a power of two");
    // Frame and zero padding both grow, so the transform grows with the square of the scale: 1024
    // x 4 points become 2048 x 8 at scale 2. The scale is a power of two, so the size remains one.
    frameLength = baseFrameLength * scale;
    hop = baseHop * scale;
    zeroPadding = baseZeroPadding * scale;
    updateFraming();
}

template <typename T>
void FrequencySpectrumProcessor<T>::updateFraming()
{
    const int32_t size = frameLength * zeroPadding;
    // The spectrum of a real signal is fully given by the bins from 0 to half the sample rate:
    // 4096 points need 2049.
    bins = size / 2 + 1;
    overlap = frameLength / hop;
    fft.setSize(static_cast<std::uint64_t>(size));
    if (fft.getSize() != static_cast<std::uint64_t>(size))
        throw std::bad_alloc();

    chunker.setChunkSize(hop);
    frames.resize(frameLength, hop, zeroPadding);
    frames.clear();

    frame.assign(static_cast<std::size_t>(size), T(0));
    analysisWindow.assign(static_cast<std::size_t>(frameLength), T(0));
    synthesisWindow.assign(static_cast<std::size_t>(frameLength), T(0));
    // Both windows are placed anew, because normaliseSynthesisWindow scales the synthesis window
    // in place and a changed analysis window needs the unscaled shape to start from.
    placeWindow(analysisWindow.data(), frameLength, analysisWindowScale, analysisWindowType, windowShape);
    placeWindow(synthesisWindow.data(), frameLength, synthesisWindowScale, synthesisWindowType, windowShape);

    for (SplitSpectrum<T>* spectrum : {&inputSpectrum, &outputSpectrum}) {
        spectrum->real.assign(static_cast<std::size_t>(bins), T(0));
        spectrum->imaginary.assign(static_cast<std::size_t>(bins), T(0));
    }
    normaliseSynthesisWindow();
    restartChunker();
}

template <typename T>
void FrequencySpectrumProcessor<T>::normaliseSynthesisWindow()
{
    // Every output sample is the sum of O frames' window products at the same position within a hop; dividing the
    // synthesis window by that sum makes the pair overlap-add to exactly 1. Positions no window pair covers stay 0.
    std::vector<T> reciprocal(static_cast<std::size_t>(hop), T(0));
    for (int32_t k = 0; k < hop; ++k) {
        T sum = T(0);
        // For a frame of 8 and a hop of 2, position 1 adds up the products at 1, 3, 5 and 7.
        for (int32_t m = 0; m < overlap; ++m)
            sum += analysisWindow[static_cast<std::size_t>(m * hop + k)] *
                   synthesisWindow[static_cast<std::size_t>(m * hop + k)];
        // A sum of 0 gives infinity, which would spread through the synthesis window, so it is
        // replaced by 0.
        const T r = T(1) / sum;
        reciprocal[static_cast<std::size_t>(k)] = std::isfinite(r) ? r : T(0);
    }
    for (int32_t m = 0; m < overlap; ++m)
        for (int32_t k = 0; k < hop; ++k)
            synthesisWindow[static_cast<std::size_t>(m * hop + k)] *= reciprocal[static_cast<std::size_t>(k)];
}

// Picks the delay from the prepared block size: with a hop of 256, blocks of 512 or 64 start
// without padding, while blocks of 100 get a full chunk of delay at once. A size of 0 ends at the
// first test, before the second could divide by it.
template <typename T>
void FrequencySpectrumProcessor<T>::restartChunker() noexcept
{
    chunker.clear();
    const int32_t n = preparedBlockSize;
    if (n % hop != 0 && hop % n != 0)
        chunker.delayByOneChunk();
}

template <typename T>
void FrequencySpectrumProcessor<T>::setSampleRate(float rate)
{
    if (rate == sampleRate)
        return;
    sampleRate = rate;
    const int32_t newScale = spectralRateScale(rate);
    if (newScale != scale) {
        // Dividing by the old scale recovers the base size exactly, as the sizes are multiples of
        // it. From 44100 to 96000 Hz all three double; from 44100 to 48000 Hz the scale stays 1
        // and the stream runs on.
        const int32_t newFrameLength = newScale * (frameLength / scale);
        const int32_t newHop = newScale * (hop / scale);
        const int32_t newZeroPadding = newScale * (zeroPadding / scale);
        scale = newScale;
        if (newFrameLength != frameLength || newHop != hop || newZeroPadding != zeroPadding) {
            frameLength = newFrameLength;
            hop = newHop;
            zeroPadding = newZeroPadding;
            updateFraming();
            // Called after the rebuild, so an override finds the new framing in place, and before
            // the sample-rate hook.
            onFramingChanged(frameLength, hop, zeroPadding);
        }
    }
    onSampleRateChanged(rate);
}

template <typename T>
void FrequencySpectrumProcessor<T>::setMaximumBlockSize(int32_t n)
{
    n = std::max<int32_t>(n, 1);
    inputCopy.resize(n);
    // Preparing the same size again keeps the stream running. The new size is stored before the
    // restart, which reads it to choose the delay.
    if (n != preparedBlockSize) {
        preparedBlockSize = n;
        restartChunker();
    }
    onBlockSizeChanged(n);
}

template <typename T>
void FrequencySpectrumProcessor<T>::reset() noexcept
{
    frames.clear();
    restartChunker();
    onReset();
}

template <typename T>
bool FrequencySpectrumProcessor<T>::setAnalysisWindow(int32_t type, double windowScale)
{
    // The negated comparison rejects NaN along with zero and negative scales. A rejected call
    // leaves the current window untouched.
    if (type < 0 || type >= windowTypeCount || !(windowScale > 0.0) || !std::isfinite(windowScale))
        return false;
    // updateFraming allocates and clears the stream, so it is skipped when the setting stays the
    // same; the call still counts as a success.
    if (type != analysisWindowType || windowScale != analysisWindowScale) {
        analysisWindowType = type;
        analysisWindowScale = windowScale;
        updateFraming();
    }
    return true;
}

template <typename T>
bool FrequencySpectrumProcessor<T>::setSynthesisWindow(int32_t type, double windowScale)
{
    if (type < 0 || type >= windowTypeCount || !(windowScale > 0.0) || !std::isfinite(windowScale))
        return false;
    if (type != synthesisWindowType || windowScale != synthesisWindowScale) {
        synthesisWindowType = type;
        synthesisWindowScale = windowScale;
        updateFraming();
    }
    return true;
}

// inputCopy holds one prepared block, so longer calls are split: 1200 samples at a prepared size
// of 512 run as 512, 512 and 176.
template <typename T>
void FrequencySpectrumProcessor<T>::processBlock(const T* in, T* out, int32_t n) noexcept
{
    while (n > preparedBlockSize) {
        processPiece(in, out, preparedBlockSize);
        in += preparedBlockSize;
        out += preparedBlockSize;
        n -= preparedBlockSize;
    }
    if (n > 0)
        processPiece(in, out, n);
}

template <typename T>
void FrequencySpectrumProcessor<T>::processPiece(const T* in, T* out, int32_t n) noexcept
{
    // A prepared block size that divides H starts with silent blocks by design; any other block that the waiting
    // output cannot fill would leave a gap, so the stream takes the delayed pattern instead.
    if (!chunker.fillsBlock(n) && (chunker.hasStarted() || n != preparedBlockSize))
        chunker.delayByOneChunk();

    // The input is copied before the output is zeroed, since the two may be the same buffer.
    // Zeroing matters where fewer than n samples are delivered: the rest stays silent.
    T* input = inputCopy.buffers[0];
    std::copy(in, in + n, input);
    std::fill(out, out + n, T(0));
    int32_t written = chunker.deliver(out, n);
    int32_t consumed = 0;
    // With hop 256 and a prepared size of 600, the stream starts with 256 samples of silence
    // waiting. The first block delivers those, then 256 and 88 from the two chunks it completes;
    // 168 output and 88 input samples are left, again one hop in total.
    while (consumed < n) {
        consumed += chunker.write(input + consumed, n - consumed);
        if (T* chunk = chunker.takeChunk()) {
            processChunk(chunk);
            written += chunker.deliver(out + written, n - written);
        }
    }
}

template <typename T>
void FrequencySpectrumProcessor<T>::processChunk(T* chunk) noexcept
{
    // The hook runs before the chunk enters the history, so changes it makes to the samples are
    // part of the analysis.
    onInputChunk(chunk, hop);
    frames.pushHistory(chunk);
    const T* history = frames.history();
    for (int32_t k = 0; k < frameLength; ++k)
        frame[static_cast<std::size_t>(k)] = history[k] * analysisWindow[static_cast<std::size_t>(k)];
    // The zero padding behind the windowed samples is the transform's own, and only the first N samples of the
    // inverse are ever read.
    const auto framed = static_cast<std::uint64_t>(frameLength);
    fft.forwardSplitPadded(frame.data(), framed, inputSpectrum.real.data(), inputSpectrum.imaginary.data());
    processSpectrum(inputSpectrum, outputSpectrum, bins);
    synthesiseChunk(chunk);
}

// Skips the window and the forward transform and uses the leader's input spectrum, so the leader
// must have processed the same chunk just before. The follower still updates its own history,
// which it needs for running alone later.
template <typename T>
void FrequencySpectrumProcessor<T>::processChunkAfter(const FrequencySpectrumProcessor& leader, T* chunk) noexcept
{
    onInputChunk(chunk, hop);
    frames.pushHistory(chunk);
    processSpectrumAfter(leader, leader.inputSpectrum, outputSpectrum, bins);
    synthesiseChunk(chunk);
}

template <typename T>
void FrequencySpectrumProcessor<T>::synthesiseChunk(T* chunk) noexcept
{
    T* output = frames.frameOutput();
    fft.inverseSplitPrefix(output, static_cast<std::uint64_t>(frameLength), outputSpectrum.real.data(),
                           outputSpectrum.imaginary.data());
    for (int32_t k = 0; k < frameLength; ++k)
        output[k] *= synthesisWindow[static_cast<std::size_t>(k)];
    // The finished hop goes into the chunk itself, which lies in the chunker's ring, where deliver
    // picks it up.
    frames.overlapAdd(chunk);
    onOutputChunk(chunk, hop);
}

template <typename T>
bool FrequencySpectrumProcessor<T>::inStepWith(const FrequencySpectrumProcessor& other) const noexcept
{
    // Compares what shapes the input spectrum and the timing. The synthesis window is left out, as
    // it acts after the shared transform and each processor applies its own. Equal sizes also make
    // the comparison of the histories valid.
    if (frameLength != other.frameLength || hop != other.hop || zeroPadding != other.zeroPadding ||
        bins != other.bins || preparedBlockSize != other.preparedBlockSize ||
        analysisWindowType != other.analysisWindowType || analysisWindowScale != other.analysisWindowScale ||
        !chunker.inStepWith(other.chunker))
        return false;
    return std::memcmp(frames.history(), other.frames.history(), static_cast<std::size_t>(frameLength) * sizeof(T)) ==
           0;
}

template <typename T>
void FrequencySpectrumProcessor<T>::processBlockPair(FrequencySpectrumProcessor& follower, const T* in, T* out,
                                                     T* followerOut, int32_t n) noexcept
{
    // Processors built alike and fed the same stream since their last reset stay in step; once one has run
    // alone (a voice frozen and resumed) they differ until both are reset.
    if (!inStepWith(follower)) {
        // Out of step, each processor does its own forward transform, so the result is right but
        // nothing is shared.
        processBlock(in, out, n);
        follower.processBlock(in, followerOut, n);
        return;
    }
    while (n > 0) {
        const int32_t piece = std::min(n, preparedBlockSize);
        processPiecePair(follower, in, out, followerOut, piece);
        in += piece;
        out += piece;
        followerOut += piece;
        n -= piece;
    }
}

template <typename T>
void FrequencySpectrumProcessor<T>::processPiecePair(FrequencySpectrumProcessor& follower, const T* in, T* out,
                                                     T* followerOut, int32_t n) noexcept
{
    // processPiece for both at once: the chunkers are in the same state and take the same input, so every
    // decision below is the same for both.
    if (!chunker.fillsBlock(n) && (chunker.hasStarted() || n != preparedBlockSize)) {
        chunker.delayByOneChunk();
        follower.chunker.delayByOneChunk();
    }
    T* input = inputCopy.buffers[0];
    std::copy(in, in + n, input);
    std::fill(out, out + n, T(0));
    std::fill(followerOut, followerOut + n, T(0));
    int32_t written = chunker.deliver(out, n);
    follower.chunker.deliver(followerOut, n);
    int32_t consumed = 0;
    while (consumed < n) {
        // The count is kept apart so that both writes start at the same offset; consumed moves on
        // afterwards.
        const int32_t taken = chunker.write(input + consumed, n - consumed);
        follower.chunker.write(input + consumed, n - consumed);
        consumed += taken;
        T* chunk = chunker.takeChunk();
        T* followerChunk = follower.chunker.takeChunk();
        if (chunk != nullptr && followerChunk != nullptr) {
            // The leader goes first, as it fills the spectrum the follower reads.
            processChunk(chunk);
            follower.processChunkAfter(*this, followerChunk);
            // Uses written before the leader's delivery below advances it, so both outputs are
            // filled from the same position.
            follower.chunker.deliver(followerOut + written, n - written);
            written += chunker.deliver(out + written, n - written);
        }
    }
}

template <typename T>
void FrequencySpectrumProcessor<T>::onInputChunk(T*, int32_t) noexcept
{}

template <typename T>
void FrequencySpectrumProcessor<T>::processSpectrumAfter(const FrequencySpectrumProcessor&,
                                                         const SplitSpectrum<T>& input, SplitSpectrum<T>& output,
                                                         int32_t numBins) noexcept
{
    // Without an override the follower does its full spectral work on the shared input; an
    // override can take results from the leader instead.
    processSpectrum(input, output, numBins);
}

template <typename T>
void FrequencySpectrumProcessor<T>::onOutputChunk(T*, int32_t) noexcept
{}

template <typename T>
void FrequencySpectrumProcessor<T>::onSampleRateChanged(float)
{}

template <typename T>
void FrequencySpectrumProcessor<T>::onBlockSizeChanged(int32_t)
{}

template <typename T>
void FrequencySpectrumProcessor<T>::onReset() noexcept
{}

template <typename T>
void FrequencySpectrumProcessor<T>::onFramingChanged(int32_t, int32_t, int32_t)
{}

// The member definitions are in this source file, so a further sample type needs its own
// instantiation here.
template class FrequencySpectrumProcessor<double>;

} // namespace Vantor
