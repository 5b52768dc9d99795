#pragma once

#include "dsp/ProgrammableSpecializedAudioProcessor.h"
#include "models/pedals_effects/Tuner.h"

#include <atomic>
#include <cstdint>
#include <limits>

namespace Vantor {

/** The chromatic tuner the application runs on every block ahead of the noise gates. It analyses the first input
    channel (the latest 4096 samples, every 1024 samples) and passes the audio on, or silences it while "Mute" is on.
    The editor reads the detected frequency, its note window and a smoothed needle position, and may move the
    reference pitch.

    Three parameters (index, name, plain range, normalised default), all linear: 0 "Status" 0..1 1.0 (below 0.5
    bypassed: no analysis, audio passes), 1 "Mute" 0..1 0.0 (from 0.5, with "Status" on, the outputs are silent while
    the analysis goes on), 2 "Sensitivity" 200..800 Hz 0.5 (cut-off of the needle smoothing). The constructor applies
    them. Silencing needs the per-layout entry points (as the application uses them): the whole-block entries of the
    processor contract zero a muted block without running any kernel.

    The pitch detection runs only while something reads the result: each of getTuningState,
    getSmoothedTuningPosition and getFrequency counts as a read, and the detector runs at every hop for one second of
    audio after the latest read. The window is fed (and the hops counted) all the time, so when reading starts again
    the next block detects on the latest 4096 samples at once instead of waiting for its hop.

    Threads: the kernels run on the audio thread, reset and rate changes on the application's reset and prepare
    paths; parameter hooks on any thread. The latest result is an atomic 64-bit value written at each analysis. The
    four editor calls belong to the message thread, which alone uses the window table; the smoothing coefficient,
    rates and smoothed position are relaxed atomics. Nothing allocates after construction.
*/
class GuitarTuner : public ProgrammableSpecializedAudioProcessor<double>
{
public:
    /** What the editor shows. */
    struct TuningState
    {
        /** Position 0..1 within the note window (unsmoothed). */
        double position = 0.0;
        /** Detected frequency in Hz. */
        double frequency = 0.0;
        /** Note window 0..87. */
        int32_t noteIndex = 0;
        /** Note class 0 (C) .. 11 (B). */
        int32_t noteClass = 0;
    };

    /** The number of parameters. */
    static constexpr int32_t numParameters = 3;
    /** Parameter indices. */
    enum Parameter : int32_t
    {
        status,
        mute,
        sensitivity
    };
    /** Analysis window and hop in samples (at every rate), and the detection method. */
    static constexpr int32_t windowSize = 4096;
    static constexpr int32_t hopSize = 1024;
    static constexpr int32_t detectionMethod = 3;
    /** The window table is built for 220 Hz and read back through referenceScale, so the reference reads 440 Hz. */
    static constexpr double constructionReference = 220.0;
    static constexpr double referenceScale = 0.5;

    /** 2 inputs and 2 outputs at sampleRate (Hz), the analysis and window table, the three parameters registered and
        applied. Message thread; allocates. */
    GuitarTuner(const String& name, float sampleRate);

    /** The latest result: frequency, its window (looked up at single precision), note class and unsmoothed position.
        Message thread; allocates nothing. */
    void getTuningState(TuningState& out) const noexcept;
    /** One smoothing step towards the current position, a x p + (1 - a) x previous, and its result. Each call is one
        step. Message thread; allocates nothing. */
    double getSmoothedTuningPosition() noexcept;
    /** The reference pitch in Hz (440 at construction). Message thread. */
    double getReferenceFrequency() const noexcept;
    /** Moves the window table to the reference pitch hz (the editor limits it to 200..600); a value that is not a
        positive number is ignored. Message thread; allocates nothing. */
    void setReferenceFrequency(double hz) noexcept;

    /** The smoothing coefficient a. Any thread. */
    double getSmoothingCoefficient() const noexcept { return smoothingCoefficient.load(std::memory_order_relaxed); }
    /** Samples covered by the analyses since construction or reset (see BufferedAccumulator). Any thread. */
    int64_t getAnalysedSampleCount() const noexcept { return tuner.getAnalysedSampleCount(); }
    /** The latest detected frequency in Hz; counts as a read. Any thread. */
    double getFrequency() const noexcept
    {
        noteRead();
        return tuner.getFrequency();
    }
    /** Whether the detector runs at the hops of the blocks now being processed. Audio thread (tests). */
    bool isDetecting() const noexcept { return tuner.isDetecting(); }

    /** "Status" and "Mute" set the processing mode, "Sensitivity" the smoothing coefficient. Any thread; allocates
        nothing. */
    void applyParameterValue(int index, float value) noexcept override;

protected:
    /** The tuner's rate; the smoothing coefficient is rescaled to keep its cut-off. */
    void prepareSampleRate(float rate) override;
    /** Clears window, counters, result and smoothed position. Audio thread allowed. */
    void resetState() noexcept override;
    /** Feeds the input to the analysis and copies it to the output. Audio thread; allocates nothing. */
    void processMono(const double* input, double* output, int32_t numSamples) noexcept override;
    /** Feeds the left input to the analysis and copies both inputs. Audio thread; allocates nothing. */
    void processStereo(const double* inputL, const double* inputR, double* outputL, double* outputR,
                       int32_t numSamples) noexcept override;
    /** Feeds the input to the analysis and writes silence. Audio thread; allocates nothing. */
    void processMonoMuted(const double* input, double* output, int32_t numSamples) noexcept override;
    /** Feeds the left input to the analysis and writes silence to both outputs. Audio thread; allocates nothing. */
    void processStereoMuted(const double* inputL, const double* inputR, double* outputL, double* outputR,
                            int32_t numSamples) noexcept override;
    using ProgrammableSpecializedAudioProcessor<double>::processMono;
    using ProgrammableSpecializedAudioProcessor<double>::processStereo;
    using ProgrammableSpecializedAudioProcessor<double>::processMonoMuted;
    using ProgrammableSpecializedAudioProcessor<double>::processStereoMuted;

private:
    static double coefficientFor(double cutoffHz, float rate) noexcept;
    void noteRead() const noexcept { reads.fetch_add(1, std::memory_order_relaxed); }
    // Feeds one block of the analysed channel, running the detector only within a second of the latest read.
    void feed(const double* input, int32_t numSamples) noexcept;
    void updateMode() noexcept;
    Tuner<double>::Location locateCurrent() const noexcept;

    Tuner<double> tuner;
    std::atomic<double> smoothingCoefficient;
    std::atomic<double> smoothedPosition{0.0};
    std::atomic<float> smoothingSampleRate;
    // Reads counted by the readers; the audio thread compares them with the count it last saw.
    mutable std::atomic<std::uint32_t> reads{0};
    std::uint32_t seenReads = 0;
    // Audio samples since the audio thread last saw a new read; it starts beyond the lease, so nothing is detected
    // until something reads.
    int64_t samplesSinceRead = std::numeric_limits<int64_t>::max() / 2;
};

} // namespace Vantor
