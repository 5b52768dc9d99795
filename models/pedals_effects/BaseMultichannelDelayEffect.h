#pragma once

#include "dsp/DelayLine.h"
#include "dsp/ProgrammableSpecializedAudioProcessor.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <utility>

namespace Vantor {

/** The generic part of a multichannel echo: one delay line per channel, the delay time in milliseconds or as a note
    value of the processor's tempo, feedback, dry and wet levels, and the tail that lets the echoes ring out when the
    effect is switched off with "Tail Spillover". Subclasses add the kernels.

    Parameters 0 to 7 ("Status", "Delay Time", "Delay Tempo", "BPM Sync", "Feedback", "Dry Level", "Wet Level",
    "Tail Spillover") are registered here; a subclass registers the rest.

    Threads: parameter values and the tempo may arrive on any thread. Levels and feedback are relaxed atomics, and so is
    the delay: the kernels bring the lines to the delay last set at the start of each block (call syncLines), so the
    lines are only ever touched by the audio thread while processing. Capacity for the longest reachable delay is
    reserved in the constructor and in prepareSampleRate; nothing grows afterwards. A reset asked for on another thread
    is carried out by the audio thread at the start of the next block.
*/
template <typename T, int Channels, template <typename> class Line>
class BaseMultichannelDelayEffect : public ProgrammableSpecializedAudioProcessor<T>
{
public:
    static constexpr int32_t statusIndex = 0;
    static constexpr int32_t delayTimeIndex = 1;
    static constexpr int32_t delayTempoIndex = 2;
    static constexpr int32_t bpmSyncIndex = 3;
    static constexpr int32_t feedbackIndex = 4;
    static constexpr int32_t dryLevelIndex = 5;
    static constexpr int32_t wetLevelIndex = 6;
    static constexpr int32_t tailSpilloverIndex = 7;
    static constexpr int32_t numBaseParameters = 8;

    /** Rows of "Delay Tempo": note values in whole notes. */
    static constexpr int32_t tempoTableLength = 21;

    /** Longest tempo-synced delay (ms); longer note values are clamped to it. */
    static constexpr float maximumSyncedDelayMs = 8000.0f;

    /** Longest tail (ms). */
    static constexpr float maximumTailMs = 120000.0f;

    /** Channels inputs and outputs at sampleRate (Hz), numParameters in all; "Delay Time" spans minimumDelayMs to
        maximumDelayMs. Registers parameters 0 to 7 and applies every value. Message thread; allocates. */
    BaseMultichannelDelayEffect(const String& name, int32_t numParameters, double minimumDelayMs, double maximumDelayMs,
                                float sampleRate);

    ~BaseMultichannelDelayEffect() override;

    /** The delay last set, in samples: the lines take it at the start of the next block. Any thread. */
    int32_t getDelaySamples() const noexcept { return delayTarget.load(std::memory_order_relaxed); }

    /** The current tail time in milliseconds and the echo count it was computed from. Any thread. */
    float getTailLengthMs() const noexcept { return tailLengthMs.load(std::memory_order_relaxed); }
    int32_t getTailCount() const noexcept { return tailCount.load(std::memory_order_relaxed); }

    double getMinimumDelayMs() const noexcept { return minimumDelayMs; }
    double getMaximumDelayMs() const noexcept { return maximumDelayMs; }

protected:
    /** Sets the delay of every line to max(n, 0) samples (at most the reserved capacity) from the next block on, the
        stored millisecond delay to match, then updates the tail and calls delaySamplesChanged. Any thread; no
        allocation. */
    virtual void setDelaySamples(int32_t n) noexcept;

    /** Recomputes the tail time from the wet level, the feedback and the delay and hands it to the settle time,
        keeping the running count. Any thread; no allocation. */
    virtual void updateTailLength() noexcept;

    /** A subclass may take a base parameter itself by returning true; false here. */
    virtual bool interceptParameterValue(int index, float value) noexcept;

    /** Called after every setDelaySamples with the samples asked for; empty here. */
    virtual void delaySamplesChanged(int32_t n) noexcept;

    void applyParameterValue(int index, float value) noexcept override;

    /** Converts the stored millisecond delay to the new rate, reserves capacity for the longest reachable delay at
        that rate (which empties the lines) and gives the lines the rate. Not while processing; allocates. */
    void prepareSampleRate(float rate) override;

    /** Asks for the lines (and the subclass's state, through clearState) to be cleared at the next block. Any thread;
        no allocation. */
    void resetState() noexcept override;

    /** Each line takes the other's most recent samples, with or without its positions. Not while processing. */
    void doCopyState(const AudioProcessor& other) override;
    void doCopyBuffers(const AudioProcessor& other) override;

    /** With "BPM Sync" on, a tempo above 0 sets the tempo delay; other tempos keep the current delay. */
    void tempoChanged(float bpm) noexcept override;

    /** A bypass override rings out as a tail with "Tail Spillover" on (unless forced), returning to the mode held
        before it; otherwise it clears. Leaving the override ends such a tail at once. */
    void overrideModeWillChange(int32_t newMode, bool force) noexcept override;

    /** Clears the subclass's own processing state; called by the audio thread where a reset is carried out. */
    virtual void clearState() noexcept {}

    /** The start of every kernel: carries out a pending reset and brings the lines to the delay last set. Audio
        thread; no allocation. */
    void syncLines() noexcept;

    /** The millisecond delay of "Delay Time" in samples at the processor's rate. */
    int32_t millisecondDelaySamples() const noexcept;

    /** The tempo delay of "Delay Tempo" at the stored tempo in samples, or -1 when the tempo is not above 0. */
    int32_t tempoDelaySamples() const noexcept;

    void copyLines(const AudioProcessor& other, bool withPositions) noexcept;
    void reserveCapacity(float rate);
    void startTail(int32_t target) noexcept;

    std::array<Line<T>, Channels> lines;
    alignas(16) std::array<float, tempoTableLength> tempoTable;
    std::atomic<double> feedback{0.5};
    std::atomic<double> wetLevel{0.5};
    std::atomic<double> dryLevel{1.0};
    std::atomic<bool> bpmSync{false};

private:
    template <size_t... I>
    static std::array<Line<T>, Channels> makeLines(float rate, std::index_sequence<I...>)
    {
        return {((void)I, Line<T>(rate, 44100))...};
    }

    double minimumDelayMs;
    double maximumDelayMs;
    std::atomic<int32_t> delayTarget{0};
    std::atomic<double> delayTargetMs{0.0};
    int32_t capacityLimit = 0; ///< longest delay the reserved lines hold, in samples
    std::atomic<bool> clearRequested{false};
    std::atomic<float> tailLengthMs{0.0f};
    std::atomic<int32_t> tailCount{1};
    std::atomic<int32_t> tailTarget{static_cast<int32_t>(ProcessingMode::Bypassed)};
};

extern template class BaseMultichannelDelayEffect<double, 2, DelayLine>;

} // namespace Vantor
