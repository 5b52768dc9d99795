#pragma once

#include "core/Result.h"
#include "dsp/AudioComponent.h"

#include <atomic>
#include <cstdint>
#include <vector>

namespace Vantor {

/** What a processor outputs. The numbers are the ones passed wherever a mode travels as an int32. */
enum class ProcessingMode : int32_t
{
    Active = 10,   ///< the processor's own kernels
    Bypassed = 11, ///< a copy of the input
    Muted = 12,    ///< silence
    Settling = 13, ///< silence while the kernels run; after the settle time, the settle target mode
    Tail = 14      ///< dry input plus the kernels' response to silence; after the settle time, the target mode
};

/** Which channels a processor reads and writes. The numbers are the layout indices passed as int32. */
enum class ChannelLayout : int32_t
{
    Mono = 0,             ///< input monoInputChannel to output monoOutputChannel
    MonoToDualMono = 1,   ///< input monoInputChannel to outputs 0 and 1 (the mono result twice by default)
    MonoToStereo = 2,     ///< input monoInputChannel to a two-channel result on outputs 0 and 1
    Stereo = 3,           ///< inputs 0 and 1 to outputs 0 and 1
    StereoAlternative = 4 ///< a second stereo form; treated like Stereo unless a processor distinguishes it
};

/** Base of every signal processor: sample rate and block size with their hooks, channel counts and layout, the
    processing mode with settling and tail handling, tempo and transport, and block entry points in double and float.

    Dispatch works through installed routines: whenever the effective mode or the layout changes, one constant routine
    set (a whole-block routine and five per-layout routines for each precision) is published with a single atomic
    pointer store. A block loads that pointer once and runs entirely with that set, so a mode change from the control
    thread never splits a block between two modes, and no block tests the mode. Subclasses supply the kernels of the
    active mode; muting, bypassing, settling and tail processing are done here for every processor.

    Threads: blocks, tempo and transport changes and the automatic end of a settle or tail time run on the audio
    thread. Modes may be changed from any thread (they are relaxed atomics). Sample rate, block size, layout and
    channel counts are changed while the processor is not processing. Nothing here locks; only the configuration calls
    allocate (the channel records when the input count changes).

    Block arguments: buffers hold at least numSamples samples, numSamples never exceeds the block size last set, and
    an input may be the same buffer as an output (every kernel must allow that).
*/
class AudioProcessor : public AudioComponent
{
public:
    /** A per-input-channel record that the framework stores, copies and forwards without giving it a meaning. */
    struct ChannelInfo
    {
        int64_t id = 0;
        int32_t index = -1;
        float value = -1.0f;
        bool flag = false;
    };

    /** Starts Active in layout Mono with no override, tempo 120 and a settle time of 250 ms at sampleRate (Hz).
        Negative channel counts are taken as 0. Allocates the channel records. */
    AudioProcessor(int32_t numInputs, int32_t numOutputs, float sampleRate);

    virtual ~AudioProcessor();

    AudioProcessor(const AudioProcessor&) = delete;
    AudioProcessor& operator=(const AudioProcessor&) = delete;

    // Configuration (never while processing)

    /** Converts the settle time to rate (always, even when the rate is unchanged or then rejected); then, for a new
        rate that validateSampleRate accepts, stores it and calls prepareSampleRate and sampleRateChanged. */
    virtual void setSampleRate(float rate);

    /** For a new size that validateBlockSize accepts: stores it, then calls prepareBlockSize and blockSizeChanged. */
    virtual void setBlockSize(int32_t size);

    /** Clears the processing state through resetState. Audio thread allowed; allocates nothing. */
    virtual void reset() noexcept;

    /** Takes over other's processing state (delay contents and positions) through doCopyState. */
    virtual void copyStateFrom(const AudioProcessor& other);

    /** Takes over other's buffer contents (without positions) through doCopyBuffers. */
    virtual void copyBuffersFrom(const AudioProcessor& other);

    // Whole-block entry points (audio thread; allocate nothing)

    /** Runs one block of double samples with the routines installed for the current mode and layout. Only the
        channels the layout uses are read and written; a layout whose channels are not all among the numInputs and
        numOutputs given, or that the processor does not support, writes silence to every output. */
    virtual void processDouble(const double* const* inputs, double* const* outputs, int32_t numInputs,
                               int32_t numOutputs, int32_t numSamples) noexcept;

    /** As processDouble, in float. */
    virtual void processFloat(const float* const* inputs, float* const* outputs, int32_t numInputs, int32_t numOutputs,
                              int32_t numSamples) noexcept;

    // Per-layout entry points (audio thread; allocate nothing). Each runs the installed routine of its layout and
    // precision, whatever layout is selected; callers ask getLayoutSupport first.

    virtual void processMonoDouble(const double* input, double* output, int32_t numSamples) noexcept;
    virtual void processMonoFloat(const float* input, float* output, int32_t numSamples) noexcept;
    virtual void processMonoToDualMonoDouble(const double* input, double* output0, double* output1,
                                             int32_t numSamples) noexcept;
    virtual void processMonoToDualMonoFloat(const float* input, float* output0, float* output1,
                                            int32_t numSamples) noexcept;
    virtual void processMonoToStereoDouble(const double* input, double* output0, double* output1,
                                           int32_t numSamples) noexcept;
    virtual void processMonoToStereoFloat(const float* input, float* output0, float* output1,
                                          int32_t numSamples) noexcept;
    virtual void processStereoDouble(const double* inputL, const double* inputR, double* outputL, double* outputR,
                                     int32_t numSamples) noexcept;
    virtual void processStereoFloat(const float* inputL, const float* inputR, float* outputL, float* outputR,
                                    int32_t numSamples) noexcept;
    virtual void processStereoAlternativeDouble(const double* inputL, const double* inputR, double* outputL,
                                                double* outputR, int32_t numSamples) noexcept;
    virtual void processStereoAlternativeFloat(const float* inputL, const float* inputR, float* outputL, float* outputR,
                                               int32_t numSamples) noexcept;

    // Queries

    /** Whether the channel counts allow the layout: none with 0 inputs or outputs; Mono always otherwise; the
        mono-input two-output layouts need 2 outputs; the stereo layouts 2 inputs and 2 outputs; other indices none. */
    virtual bool getLayoutSupport(int32_t layout) const;

    /** The bypass latency when the override or the own mode is Bypassed, else the processing latency, in samples. */
    virtual float getLatency() const;

    /** The record of input channel index, or null for an index outside the input count. */
    virtual const ChannelInfo* getChannelInfo(int32_t index) const;

    /** Latency of the active kernels in samples; 0 in the base. */
    virtual float getProcessingLatency() const;

    /** Latency while bypassed in samples; 0 in the base. */
    virtual float getBypassLatency() const;

    // Non-virtual control

    /** Stores the layout index and, unless the own mode is Bypassed or Muted, installs its whole-block routines and
        calls layoutChanged. An index outside 0..4, or one getLayoutSupport refuses, installs whole-block silence. */
    void setChannelLayout(int32_t layout) noexcept;
    void setChannelLayout(ChannelLayout layout) noexcept { setChannelLayout(static_cast<int32_t>(layout)); }

    /** Changes the own mode: modeWillChange, store, install routines, modeChanged. Nothing when unchanged; a value
        outside 10..14 is stored but installs nothing. Any thread; allocates nothing. */
    void setProcessingMode(int32_t mode) noexcept;
    void setProcessingMode(ProcessingMode m) noexcept { setProcessingMode(static_cast<int32_t>(m)); }

    /** Changes the override mode (10 = none): overrideModeWillChange, store, then install routines when force is set
        or the own mode is neither Settling nor Tail, then overrideModeChanged. Nothing when unchanged. Any thread. */
    void setOverrideMode(int32_t mode, bool force) noexcept;
    void setOverrideMode(ProcessingMode m, bool force) noexcept { setOverrideMode(static_cast<int32_t>(m), force); }

    /** Sets the settle time in milliseconds at the current settle rate, rounded up to whole samples, and the mode
        taken when it runs out; restart starts the count again. A negative or non-finite time counts as 0. */
    void setSettleTime(float milliseconds, int32_t targetMode, bool restart) noexcept;

    /** The settle time in milliseconds: how long the Settling and Tail modes last before the target mode. Any
        thread; allocates nothing. */
    float getSettleTimeMs() const noexcept;

    /** A turn of the effective mode from Active to Bypassed or back (own or override mode) crossfades, over this
        time, between the kernels' output and the input copy instead of switching at once: the kernels keep running
        while the fade lasts, and nothing is added once it is over. A fade turned back halfway returns from where it
        is. 0 (the default), negative or non-finite switches at once. Allocates the input copies for the block size
        (they only grow); outside processing. */
    void setSwitchFadeTime(float milliseconds);
    float getSwitchFadeTimeMs() const noexcept { return switchFadeMs; }
    /** Whether a crossfade between Active and Bypassed is running. Any thread. */
    bool isSwitchFading() const noexcept;

    /** Changes the input count (negative values are ignored): one input makes monoInputChannel 0; the channel
        records become n default records; then allocateInputScratch, and the current layout is installed again (or
        silence, when the new count cannot serve it) without calling layoutChanged. Nothing when unchanged. Allocates.
     */
    void setNumInputs(int32_t n);

    /** Changes the output count (negative values are ignored): one output makes monoOutputChannel 0; then
        allocateOutputScratch, and the current layout is installed again as for setNumInputs. Nothing when unchanged. */
    void setNumOutputs(int32_t n);

    /** Stores a tempo in BPM that differs from the current one (NaN always differs) and calls tempoChanged. */
    void setTempo(float bpm) noexcept;

    /** Stores a transport value that differs from the current one and calls transportChanged. */
    void setTransportState(int64_t value) noexcept;

    /** Copies the record into entry index (ignored outside the input count), then calls channelInfoChanged. */
    void setChannelInfo(int32_t index, const ChannelInfo& info);

    float getSampleRate() const noexcept { return sampleRate; }
    int32_t getBlockSize() const noexcept { return blockSize; }
    int32_t getProcessingMode() const noexcept { return mode.load(std::memory_order_relaxed); }
    int32_t getOverrideMode() const noexcept { return overrideMode.load(std::memory_order_relaxed); }
    int32_t getChannelLayout() const noexcept { return layout.load(std::memory_order_relaxed); }
    int32_t getNumInputs() const noexcept { return numInputs; }
    int32_t getNumOutputs() const noexcept { return numOutputs; }
    float getTempo() const noexcept { return tempo.load(std::memory_order_relaxed); }

protected:
    // Hooks of configuration

    /** Decides whether a new sample rate is taken; "OK" in the base. */
    virtual Result validateSampleRate(float rate);
    /** Decides whether a new block size is taken; "OK" in the base. */
    virtual Result validateBlockSize(int32_t size);
    virtual void sampleRateChanged(float oldRate, float newRate);
    /** Called with the new rate already stored, before sampleRateChanged; the place to recompute coefficients. */
    virtual void prepareSampleRate(float rate);
    virtual void blockSizeChanged(int32_t oldSize, int32_t newSize);
    /** Called with the new size already stored, before blockSizeChanged; the place to size scratch memory. */
    virtual void prepareBlockSize(int32_t size);
    /** Clears delay lines and filter states. Audio thread allowed. */
    virtual void resetState() noexcept;
    /** Copies contents and read/write positions of delay lines from other. */
    virtual void doCopyState(const AudioProcessor& other);
    /** Copies buffer contents alone from other; the base copies the whole state through doCopyState. */
    virtual void doCopyBuffers(const AudioProcessor& other);

    // Notifications. The mode and layout hooks may run on the audio thread (the end of a settle time).

    virtual void tempoChanged(float bpm) noexcept;
    virtual void transportChanged(int64_t value) noexcept;
    /** Runs before the override is stored; may set the own mode (for example to Tail) first. */
    virtual void overrideModeWillChange(int32_t newMode, bool force) noexcept;
    virtual void overrideModeChanged(int32_t newMode) noexcept;
    virtual void modeWillChange(int32_t newMode) noexcept;
    virtual void modeChanged(int32_t newMode) noexcept;
    virtual void layoutChanged(int32_t layout) noexcept;
    /** Called by setNumInputs with the new count; the specialised processors add conversion buffers here. */
    virtual void allocateInputScratch(int32_t channels);
    /** Called by setNumOutputs with the new count. */
    virtual void allocateOutputScratch(int32_t channels);
    virtual void channelInfoChanged(int32_t index, const ChannelInfo& info);

    // Kernels of the active mode. processMono, processStereo and processStereoAlternative are empty in the base;
    // processMonoToStereo and processMonoToDualMono run processMono into output0 and copy it to output1.

    virtual void processMono(const double* input, double* output, int32_t numSamples) noexcept;
    virtual void processMono(const float* input, float* output, int32_t numSamples) noexcept;
    virtual void processMonoToStereo(const double* input, double* output0, double* output1,
                                     int32_t numSamples) noexcept;
    virtual void processMonoToStereo(const float* input, float* output0, float* output1, int32_t numSamples) noexcept;
    virtual void processMonoToDualMono(const double* input, double* output0, double* output1,
                                       int32_t numSamples) noexcept;
    virtual void processMonoToDualMono(const float* input, float* output0, float* output1, int32_t numSamples) noexcept;
    virtual void processStereo(const double* inputL, const double* inputR, double* outputL, double* outputR,
                               int32_t numSamples) noexcept;
    virtual void processStereo(const float* inputL, const float* inputR, float* outputL, float* outputR,
                               int32_t numSamples) noexcept;
    virtual void processStereoAlternative(const double* inputL, const double* inputR, double* outputL, double* outputR,
                                          int32_t numSamples) noexcept;
    virtual void processStereoAlternative(const float* inputL, const float* inputR, float* outputL, float* outputR,
                                          int32_t numSamples) noexcept;

    // Kernels of the other modes, implemented by the base. Muted: outputs zeroed, kernels not run. Bypassed: input
    // copied to every output of the layout. Settling: active kernel, then outputs zeroed, then the settle count
    // advances. Tail: dry input plus the active kernel's response to silence, run in 32-sample frames, then the count
    // advances. When the count reaches the settle time and the own mode is not the target, the own mode changes to it.

    virtual void processMonoMuted(const double* input, double* output, int32_t numSamples) noexcept;
    virtual void processMonoMuted(const float* input, float* output, int32_t numSamples) noexcept;
    virtual void processMonoToDualMonoMuted(const double* input, double* output0, double* output1,
                                            int32_t numSamples) noexcept;
    virtual void processMonoToDualMonoMuted(const float* input, float* output0, float* output1,
                                            int32_t numSamples) noexcept;
    virtual void processMonoToStereoMuted(const double* input, double* output0, double* output1,
                                          int32_t numSamples) noexcept;
    virtual void processMonoToStereoMuted(const float* input, float* output0, float* output1,
                                          int32_t numSamples) noexcept;
    virtual void processStereoMuted(const double* inputL, const double* inputR, double* outputL, double* outputR,
                                    int32_t numSamples) noexcept;
    virtual void processStereoMuted(const float* inputL, const float* inputR, float* outputL, float* outputR,
                                    int32_t numSamples) noexcept;
    virtual void processStereoAlternativeMuted(const double* inputL, const double* inputR, double* outputL,
                                               double* outputR, int32_t numSamples) noexcept;
    virtual void processStereoAlternativeMuted(const float* inputL, const float* inputR, float* outputL, float* outputR,
                                               int32_t numSamples) noexcept;

    virtual void processMonoSettling(const double* input, double* output, int32_t numSamples) noexcept;
    virtual void processMonoSettling(const float* input, float* output, int32_t numSamples) noexcept;
    virtual void processMonoToDualMonoSettling(const double* input, double* output0, double* output1,
                                               int32_t numSamples) noexcept;
    virtual void processMonoToDualMonoSettling(const float* input, float* output0, float* output1,
                                               int32_t numSamples) noexcept;
    virtual void processMonoToStereoSettling(const double* input, double* output0, double* output1,
                                             int32_t numSamples) noexcept;
    virtual void processMonoToStereoSettling(const float* input, float* output0, float* output1,
                                             int32_t numSamples) noexcept;
    virtual void processStereoSettling(const double* inputL, const double* inputR, double* outputL, double* outputR,
                                       int32_t numSamples) noexcept;
    virtual void processStereoSettling(const float* inputL, const float* inputR, float* outputL, float* outputR,
                                       int32_t numSamples) noexcept;
    virtual void processStereoAlternativeSettling(const double* inputL, const double* inputR, double* outputL,
                                                  double* outputR, int32_t numSamples) noexcept;
    virtual void processStereoAlternativeSettling(const float* inputL, const float* inputR, float* outputL,
                                                  float* outputR, int32_t numSamples) noexcept;

    virtual void processMonoTail(const double* input, double* output, int32_t numSamples) noexcept;
    virtual void processMonoTail(const float* input, float* output, int32_t numSamples) noexcept;
    virtual void processMonoToDualMonoTail(const double* input, double* output0, double* output1,
                                           int32_t numSamples) noexcept;
    virtual void processMonoToDualMonoTail(const float* input, float* output0, float* output1,
                                           int32_t numSamples) noexcept;
    virtual void processMonoToStereoTail(const double* input, double* output0, double* output1,
                                         int32_t numSamples) noexcept;
    virtual void processMonoToStereoTail(const float* input, float* output0, float* output1,
                                         int32_t numSamples) noexcept;
    virtual void processStereoTail(const double* inputL, const double* inputR, double* outputL, double* outputR,
                                   int32_t numSamples) noexcept;
    virtual void processStereoTail(const float* inputL, const float* inputR, float* outputL, float* outputR,
                                   int32_t numSamples) noexcept;
    virtual void processStereoAlternativeTail(const double* inputL, const double* inputR, double* outputL,
                                              double* outputR, int32_t numSamples) noexcept;
    virtual void processStereoAlternativeTail(const float* inputL, const float* inputR, float* outputL, float* outputR,
                                              int32_t numSamples) noexcept;

    virtual void processMonoBypassed(const double* input, double* output, int32_t numSamples) noexcept;
    virtual void processMonoBypassed(const float* input, float* output, int32_t numSamples) noexcept;
    virtual void processMonoToDualMonoBypassed(const double* input, double* output0, double* output1,
                                               int32_t numSamples) noexcept;
    virtual void processMonoToDualMonoBypassed(const float* input, float* output0, float* output1,
                                               int32_t numSamples) noexcept;
    virtual void processMonoToStereoBypassed(const double* input, double* output0, double* output1,
                                             int32_t numSamples) noexcept;
    virtual void processMonoToStereoBypassed(const float* input, float* output0, float* output1,
                                             int32_t numSamples) noexcept;
    virtual void processStereoBypassed(const double* inputL, const double* inputR, double* outputL, double* outputR,
                                       int32_t numSamples) noexcept;
    virtual void processStereoBypassed(const float* inputL, const float* inputR, float* outputL, float* outputR,
                                       int32_t numSamples) noexcept;
    virtual void processStereoAlternativeBypassed(const double* inputL, const double* inputR, double* outputL,
                                                  double* outputR, int32_t numSamples) noexcept;
    virtual void processStereoAlternativeBypassed(const float* inputL, const float* inputR, float* outputL,
                                                  float* outputR, int32_t numSamples) noexcept;

    /** The five per-layout routines of one precision; each calls one kernel of the processor it is given. */
    template <typename Sample>
    struct LayoutRoutines
    {
        void (*mono)(AudioProcessor&, const Sample*, Sample*, int32_t) noexcept;
        void (*monoToDualMono)(AudioProcessor&, const Sample*, Sample*, Sample*, int32_t) noexcept;
        void (*monoToStereo)(AudioProcessor&, const Sample*, Sample*, Sample*, int32_t) noexcept;
        void (*stereo)(AudioProcessor&, const Sample*, const Sample*, Sample*, Sample*, int32_t) noexcept;
        void (*stereoAlternative)(AudioProcessor&, const Sample*, const Sample*, Sample*, Sample*, int32_t) noexcept;
    };

    template <typename Sample>
    using BlockRoutine = void (*)(AudioProcessor&, const Sample* const*, Sample* const*, int32_t, int32_t,
                                  int32_t) noexcept;

    /** One constant set of installed routines: what a block runs. */
    struct RoutineSet
    {
        BlockRoutine<double> doubleBlock;
        BlockRoutine<float> floatBlock;
        LayoutRoutines<double> doubleLayouts;
        LayoutRoutines<float> floatLayouts;
        int8_t kernelGroup; ///< which kernels the per-layout routines call (active, bypassed, muted, settling, tail)
        int8_t blockKind;   ///< which whole-block routine (layout 0..4, copy, zeroing)
    };

    /** The routine set of the block being processed, or the installed one when called outside a whole-block entry
        point. Audio thread; used by entry points that convert and then run the installed routine. */
    const RoutineSet& currentRoutines() const noexcept;

    float sampleRate;
    int32_t blockSize = 0;
    std::atomic<int32_t> overrideMode{10};
    std::atomic<int32_t> mode{10};
    std::atomic<int32_t> layout{0};
    int32_t numInputs;
    int32_t numOutputs;
    std::atomic<float> tempo{120.0f};
    std::atomic<int32_t> settleCount{0};
    std::atomic<int32_t> settleTargetMode{10};
    std::atomic<int32_t> settleSamples{0};
    float settleRate;
    int32_t monoInputChannel = 0;
    int32_t monoOutputChannel = 0;
    std::atomic<int64_t> transportState{0};
    std::vector<ChannelInfo> channelInfos;

private:
    struct Dispatch;

    void selectRoutines() noexcept;
    void installBlockRoutineForLayout() noexcept;
    int8_t blockKindForLayout(int32_t layoutIndex) const noexcept;
    void publish(int kernelGroup, int blockKind) noexcept;
    void advanceSettleCount(int32_t numSamples) noexcept;
    bool startSwitchFade(const RoutineSet* previous, bool towardActive) noexcept;
    void finishSwitchFade(bool towardActive) noexcept;
    void allocateSwitchFade();
    template <typename S>
    S* switchFadeDry() noexcept
    {
        if constexpr (sizeof(S) == sizeof(double))
            return switchFadeDryDouble.data();
        else
            return switchFadeDryFloat.data();
    }

    std::atomic<const RoutineSet*> routines{nullptr};
    const RoutineSet* blockRoutines = nullptr; // audio thread only: the set of the block in progress
    float switchFadeMs = 0.0f;
    std::atomic<int32_t> switchFadeSamples{0};
    std::atomic<int32_t> switchFadePosition{0};
    int32_t switchFadeCapacity = 0;
    std::vector<double> switchFadeDryDouble;
    std::vector<float> switchFadeDryFloat;
};

} // namespace Vantor
