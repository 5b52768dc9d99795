#pragma once

#include "dsp/OouraFFTProcessor.h"
#include "dsp/TemporaryBufferHolder.h"
#include "models/pedals_effects/FixedSizeBufferConverter.h"
#include "models/pedals_effects/OverlapAddBuffer.h"
#include "models/pedals_effects/SpectralWindows.h"

#include <cstdint>
#include <vector>

namespace Vantor {

/** A spectrum of a real frame in split form: bins real and imaginary values, X[k] = Σ x[m] e^(−j2πkm/M). */
template <typename T>
struct SplitSpectrum
{
    std::vector<T> real;
    std::vector<T> imaginary;
};

/** Short-time Fourier framework: cuts the stream into hops, keeps a sliding frame of the latest input, windows and
    zero-pads it, transforms it, lets the subclass turn the spectrum into an output spectrum (processSpectrum),
    transforms that back, windows it and overlap-adds it into the output stream.

    Geometry: frame length N, hop H, zero-padding factor Z, overlap O = N / H, transform size M = N · Z and
    bins = M / 2 + 1. All three lengths scale with the rate scale d (1 below 88.2 kHz, then the next power of two of
    trunc(rate / 44100), at most 16; see spectralRateScale), so M grows with d² and stays a power of two.

    Delay: the frames delay the stream by N − H samples. The hop chunker adds none for blocks that are multiples of H;
    H − n for blocks of n that divide H (after H / n − 1 silent blocks). Any other prepared block size is given a
    fixed extra delay of H (silence stands ready in front of the first output), so every block is filled completely;
    and a block that would leave part of its output empty in the prepared pattern (a shorter block of another size)
    switches the stream once to that delayed mode: silence is inserted in front of the output still waiting, until
    the extra delay is H; one discontinuity, never gaps, and every later block is filled whatever its size. reset
    and a change of framing return to the prepared pattern. Blocks longer than the prepared size are processed in
    pieces of that size.

    Threads and allocation: processBlock runs on the audio thread, never allocates and calls the subclass hooks
    there. The constructor, setSampleRate, setMaximumBlockSize and the window setters allocate and are called by
    the owner while it does not process; reset is audio-thread safe. Nothing locks.
*/
template <typename T>
class FrequencySpectrumProcessor
{
public:
    /** Framing of baseFrameLength, baseHop and baseZeroPadding (scaled by the rate scale of sampleRate, Hz) with Hann
        windows of scale 1 and a prepared block size of 512. The base frame length must be a positive multiple of
        the base hop and baseFrameLength · baseZeroPadding a power of two; otherwise throws std::invalid_argument.
        Allocates and plans the transforms. */
    FrequencySpectrumProcessor(int32_t baseFrameLength, int32_t baseHop, int32_t baseZeroPadding, float sampleRate);
    virtual ~FrequencySpectrumProcessor() = default;

    FrequencySpectrumProcessor(const FrequencySpectrumProcessor&) = delete;
    FrequencySpectrumProcessor& operator=(const FrequencySpectrumProcessor&) = delete;

    /** Stores a new rate (Hz); when its scale differs, rebuilds the framing (the stream restarts from silence) and
        calls onFramingChanged; then onSampleRateChanged. The same rate again does nothing. Allocates. */
    void setSampleRate(float rate);

    /** Sizes the input copy for blocks of up to n samples; a size other than the prepared one restarts the chunker
        in the pattern for blocks of n (what it held is dropped). Then calls onBlockSizeChanged. Allocates. */
    void setMaximumBlockSize(int32_t n);

    /** Returns the stream to silence (chunker, history, frame output, accumulator), in the prepared pattern, then
        calls onReset. Never allocates. */
    void reset() noexcept;

    /** Sets the analysis window (a WindowType number and the window length as a fraction of N) and rebuilds the
        framing when the pair changed. false, nothing changed, for a type outside 0 .. 15 or a scale that is not
        positive and finite. Allocates. */
    bool setAnalysisWindow(int32_t type, double scale);

    /** As setAnalysisWindow, for the synthesis window. */
    bool setSynthesisWindow(int32_t type, double scale);

    /** Processes n samples from in to out (which may be the same buffer); see the class comment for the delay.
        Audio thread; never allocates. */
    void processBlock(const T* in, T* out, int32_t n) noexcept;

    /** The same as processBlock (in, out, n) here and processBlock (in, followerOut, n) on follower, in and the
        outputs being three different buffers. When the two stand in step (the same framing, analysis window and
        prepared block size, and the same input history and chunker state) they run hop by hop together and the
        follower takes this processor's analysis of each frame instead of transforming the same frame again
        (processSpectrumAfter); otherwise each runs its own processBlock. Audio thread; never allocates. */
    void processBlockPair(FrequencySpectrumProcessor& follower, const T* in, T* out, T* followerOut,
                          int32_t n) noexcept;

    float getSampleRate() const noexcept { return sampleRate; }
    int32_t getScale() const noexcept { return scale; }
    int32_t getFrameLength() const noexcept { return frameLength; }
    int32_t getHop() const noexcept { return hop; }
    int32_t getZeroPadding() const noexcept { return zeroPadding; }
    int32_t getOverlap() const noexcept { return overlap; }
    int32_t getNumBins() const noexcept { return bins; }
    int32_t getMaximumBlockSize() const noexcept { return preparedBlockSize; }
    /** The delay the chunker currently adds, in samples (0 for blocks that are multiples of H). */
    int32_t getChunkerDelay() const noexcept { return chunker.getDelay(); }
    const std::vector<T>& getAnalysisWindow() const noexcept { return analysisWindow; }
    const std::vector<T>& getSynthesisWindow() const noexcept { return synthesisWindow; }

protected:
    /** Called with each input hop (H samples) before it is analysed. Audio thread. */
    virtual void onInputChunk(T* chunk, int32_t size) noexcept;
    /** Fills output (bins values each) from input; called once per hop. Audio thread; must not allocate. */
    virtual void processSpectrum(const SplitSpectrum<T>& input, SplitSpectrum<T>& output, int32_t numBins) noexcept = 0;
    /** processSpectrum for a frame that leader, running in step with this processor, has just analysed: input is
        its spectrum of the same frame, which this processor has not transformed. The default calls processSpectrum
        (input, output, numBins); a subclass may also take over what leader derived from the frame. Audio thread;
        must not allocate. */
    virtual void processSpectrumAfter(const FrequencySpectrumProcessor& leader, const SplitSpectrum<T>& input,
                                      SplitSpectrum<T>& output, int32_t numBins) noexcept;
    /** Called with each output hop after synthesis. Audio thread. */
    virtual void onOutputChunk(T* chunk, int32_t size) noexcept;
    /** Called at the end of setSampleRate when the rate changed. */
    virtual void onSampleRateChanged(float rate);
    /** Called at the end of setMaximumBlockSize. */
    virtual void onBlockSizeChanged(int32_t n);
    /** Called at the end of reset. Audio-thread safe; must not allocate. */
    virtual void onReset() noexcept;
    /** Called after setSampleRate changed the framing to frameLength, hop and zeroPadding; may allocate. */
    virtual void onFramingChanged(int32_t newFrameLength, int32_t newHop, int32_t newZeroPadding);

private:
    /** Rebuilds transforms, chunker, frame memory, windows and spectra for the stored geometry. Allocates. */
    void updateFraming();
    void normaliseSynthesisWindow();
    void restartChunker() noexcept;
    void processPiece(const T* in, T* out, int32_t n) noexcept;
    void processChunk(T* chunk) noexcept;
    bool inStepWith(const FrequencySpectrumProcessor& other) const noexcept;
    void processPiecePair(FrequencySpectrumProcessor& follower, const T* in, T* out, T* followerOut,
                          int32_t n) noexcept;
    void processChunkAfter(const FrequencySpectrumProcessor& leader, T* chunk) noexcept;
    void synthesiseChunk(T* chunk) noexcept;

    TemporaryBufferHolder<T, 1> inputCopy{512};
    FixedSizeBufferConverter<T, StandardAllocator> chunker;
    OverlapAddBuffer<T, StandardAllocator> frames;
    OouraFFTProcessor fft;
    float sampleRate = 0.0f;
    int32_t scale = 1;
    int32_t frameLength = 0;
    int32_t hop = 0;
    int32_t zeroPadding = 0;
    int32_t overlap = 0;
    int32_t bins = 0;
    int32_t preparedBlockSize = 512;
    std::vector<T> frame;
    std::vector<T> analysisWindow;
    std::vector<T> synthesisWindow;
    SplitSpectrum<T> inputSpectrum;
    SplitSpectrum<T> outputSpectrum;
    int32_t analysisWindowType = static_cast<int32_t>(WindowType::Hann);
    int32_t synthesisWindowType = static_cast<int32_t>(WindowType::Hann);
    double analysisWindowScale = 1.0;
    double synthesisWindowScale = 1.0;
};

/** The largest rate scale: rates above 16 · 44100 Hz keep the framing of that rate. */
constexpr int32_t maximumSpectralRateScale = 16;

/** The rate scale of a sample rate (Hz): 1 below 88.2 kHz (and for rates that are not numbers), else the next power
    of two not below trunc(rate / 44100), at most maximumSpectralRateScale. */
int32_t spectralRateScale(float rate) noexcept;

// Only double is built: the transforms and the octaver run in double precision.
extern template class FrequencySpectrumProcessor<double>;

} // namespace Vantor
