#pragma once

#include "cabinet/RadialIR4DCabinetProcessor.h"
#include "dsp/ProgrammableSpecializedAudioProcessor.h"
#include "dsp/SpecializedAudioProcessorCrossfader.h"

#include <atomic>
#include <cstdint>
#include <memory>

namespace Vantor {

/** The built-in cabinet processor of one channel: a cabinet's measured responses with a movable microphone.

    Two identical cores (Azimut4::Core: radial cabinet, late reflections, three peaks, panner) run under a
    crossfader, so that a microphone move is heard as a 200 ms linear crossfade from the old placement to the new one.
    X, Y, Z and W go through the crossfader's change queue: at a block start the idle core takes the newest values,
    which posts its response rebuild to the rebuild worker, and the fade starts at the first later block at which
    that response is in force (normally the next block). At the end of the fade the cores swap roles, the former
    running core takes the new values (its rebuild posted) and is reset; a move that waited starts once that core's
    response is in force as well. Every other parameter reaches both cores at once.

    A cabinet change (setIRHandler) goes to both cores' mailboxes. The running core takes it at its next block and
    switches responses at the first block after its rebuild, without a crossfade; the idle core takes it when it is
    woken for a move, and that fade waits for the rebuild too.

    Parameters (25, the same in each core): "Status", "X", "Y", "Z", "W", "Resonance", "HPF", three peaks of
    "Peak n Status", "Peak n Freq", "Peak n Gain", "Peak n Q", "LPF", "Delay", "Phase", "Level", "Panning", "Late
    Reflections". Latency 0; processing in place allowed; nothing on the audio thread allocates (moves, cabinet
    changes and resets included) unless rebuilds run inline for offline rendering (setRebuildsInline).

    Threads: blocks and resets on the audio thread; setIRHandler from the thread that applies program metadata (one
    writer); parameter values from any one control thread besides the audio thread; rate, block size and ranges
    while the audio thread does not process.
*/
class Azimut4 : public ProgrammableSpecializedAudioProcessor<float>
{
public:
    using IRHandler = RadialIR4DCabinetProcessor::IRHandler;
    class Core;

    /** Parameter indices. */
    static constexpr int32_t statusIndex = 0;
    static constexpr int32_t xIndex = 1;
    static constexpr int32_t yIndex = 2;
    static constexpr int32_t zIndex = 3;
    static constexpr int32_t wIndex = 4;
    static constexpr int32_t resonanceIndex = 5;
    static constexpr int32_t highPassIndex = 6;
    static constexpr int32_t peak1StatusIndex = 7;
    static constexpr int32_t peak1FrequencyIndex = 8;
    static constexpr int32_t peak1GainIndex = 9;
    static constexpr int32_t peak1QIndex = 10;
    static constexpr int32_t parametersPerPeak = 4;
    static constexpr int32_t numPeaks = 3;
    static constexpr int32_t lowPassIndex = 19;
    static constexpr int32_t delayIndex = 20;
    static constexpr int32_t phaseIndex = 21;
    static constexpr int32_t levelIndex = 22;
    static constexpr int32_t panningIndex = 23;
    static constexpr int32_t lateReflectionsIndex = 24;
    static constexpr int32_t numParameters = 25;

    /** Length of a microphone-move crossfade, milliseconds. */
    static constexpr float crossfadeMs = 200.0f;

    /** One input, two outputs at sampleRate (Hz), named "Azimut4", both cores built with the handler of a cabinet
        (not owned; may be null, which sounds as the unit impulse) and every default applied. Allocates; not on the
        audio thread. */
    Azimut4(const IRHandler* handler, float sampleRate);

    ~Azimut4() override;

    /** Hands a new handler to both cores (running core first); each takes it when it next runs. Never blocks, never
        waits for the audio thread; allocates nothing. One writer thread. */
    void setIRHandler(const IRHandler* handler) noexcept;

    /** Makes the cabinet ready for a first block: ends any microphone fade, gives both cores the newest microphone
        position and the handler last handed over, and builds their responses on the calling thread. While the audio
        thread does not process (after preparation); locks and allocates. */
    void settle();

    /** Whether the next block sounds the handler last handed over with its response built: no microphone fade waits
        or runs, and the running core builds from that handler with its response in force. While the audio thread
        does not process. */
    bool isSettled() const noexcept;

    /** Offline rendering (true): every response rebuild runs at once on the thread that needs it, the audio thread
        included, so that each block sounds the responses its changes ask for whatever the timing; real time
        (false): rebuilds go to the rebuild worker. Any thread. */
    void setRebuildsInline(bool inlineRebuilds) noexcept;

    /** The handler last handed over. Any thread. */
    const IRHandler* getIRHandler() const noexcept { return lastHandler.load(std::memory_order_relaxed); }

    /** Sets the range of parameter index here and in both cores. Message thread, while not processing. */
    void setParameterRange(int index, const ParameterRange<float>& range) override;

    /** The core heard now and the other one. Their roles swap on the audio thread at the end of a fade. */
    Core& getRunningCore() noexcept;
    Core& getIdleCore() noexcept;

    /** Whether a crossfade runs, and whether a move waits for the idle core's response before it fades. Audio
        thread (or while not processing). */
    bool isFading() const noexcept { return fader.isFading(); }
    bool isWaitingToFade() const noexcept { return fader.isWaitingToFade(); }

    /** Crossfade length in samples at the current rate: ceil(200 ms x rate). */
    int32_t getCrossfadeLength() const noexcept { return fader.getLength(); }

protected:
    void applyParameterValue(int index, float value) noexcept override;
    void prepareSampleRate(float rate) override;
    void prepareBlockSize(int32_t size) override;
    void resetState() noexcept override;
    void processMono(const float* input, float* output, int32_t numSamples) noexcept override;
    void processMonoToStereo(const float* input, float* output0, float* output1, int32_t numSamples) noexcept override;
    using ProgrammableSpecializedAudioProcessor<float>::processMono;
    using ProgrammableSpecializedAudioProcessor<float>::processMonoToStereo;

private:
    Azimut4(std::unique_ptr<Core> firstCore, const IRHandler* handler, float sampleRate);

    // The crossfader with the cores' readiness: a core is ready when its response is in force.
    class Fader final : public SpecializedAudioProcessorCrossfader<float>
    {
    public:
        using SpecializedAudioProcessorCrossfader<float>::SpecializedAudioProcessorCrossfader;

    protected:
        bool isCopyReady(Inner& copy) noexcept override;
        void copyWillTakeChanges(Inner& copy) noexcept override;

    private:
        // Set when the idle core takes new values, so its readiness is asked again from the next block on only:
        // a rebuild the worker happens to finish within the same block would otherwise start the fade a block
        // early, at random.
        bool justWoken = false;
    };

    Fader fader;
    std::atomic<const IRHandler*> lastHandler;
    // Both cores, whatever their roles; they never move.
    Core* cores[2] = {};
};

} // namespace Vantor
