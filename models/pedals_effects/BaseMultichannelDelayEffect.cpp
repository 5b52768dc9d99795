/*
 * Implements the control side of a multichannel echo whose delay comes from a time in milliseconds
 * or from the tempo. Parameter changes leave the delay lines alone: they store the wanted delay
 * and levels in atomics, and syncLines later brings the lines up to date. A reset likewise just
 * requests a clear. Preparation and state copying write the lines directly. Switching off either
 * drops the echoes or, with spillover, starts a tail whose length is estimated from wet level,
 * feedback and delay.
 */
#include "models/pedals_effects/BaseMultichannelDelayEffect.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace Vantor {

namespace {

// Integer forms of the modes, because the mode queries, overrideModeWillChange and tailTarget work
// with int32_t.
constexpr int32_t activeMode = static_cast<int32_t>(ProcessingMode::Active);
constexpr int32_t bypassedMode = static_cast<int32_t>(ProcessingMode::Bypassed);
constexpr int32_t tailMode = static_cast<int32_t>(ProcessingMode::Tail);

// A sample count in 1 .. 2^31 - 1, or 0 for anything else (NaN included).
int32_t toDelaySamples(double samples) noexcept
{
    // Written as a negated range so that NaN fails it as well. The upper limit is exact in double,
    // so the cast below cannot overflow. The cast truncates, which is why callers round up first.
    if (!(samples >= 1.0 && samples <= static_cast<double>(std::numeric_limits<int32_t>::max())))
        return 0;
    return static_cast<int32_t>(samples);
}

ParameterRange<float> linear(float min, float max)
{
    return {min, max, 0, 0.0f, 0.0f};
}

} // namespace

template <typename T, int Channels, template <typename> class Line>
BaseMultichannelDelayEffect<T, Channels, Line>::BaseMultichannelDelayEffect(const String& name, int32_t numParameters,
                                                                            double minimumDelayMs_,
                                                                            double maximumDelayMs_, float sampleRate)
    : ProgrammableSpecializedAudioProcessor<T>(Channels, Channels, sampleRate, name, numParameters),
      lines(makeLines(sampleRate, std::make_index_sequence<Channels>())),
      tempoTable{1.0f / 48.0f, 1.0f / 32.0f, 3.0f / 64.0f, 1.0f / 24.0f, 1.0f / 16.0f, 3.0f / 32.0f, 1.0f / 12.0f,
                 1.0f / 8.0f,  3.0f / 16.0f, 1.0f / 6.0f,  1.0f / 4.0f,  3.0f / 8.0f,  1.0f / 3.0f,  1.0f / 2.0f,
                 3.0f / 4.0f,  2.0f / 3.0f,  1.0f,         3.0f / 2.0f,  4.0f / 3.0f,  2.0f,         3.0f},
      minimumDelayMs(minimumDelayMs_), maximumDelayMs(maximumDelayMs_)
{
    // Has to come first, since it sets capacityLimit, which the next statement and every later
    // setDelaySamples clamp to.
    reserveCapacity(sampleRate);
    // The lines start at the longest delay of the time parameter: 2000 ms at 44100 Hz, for
    // example, would be 88200 samples.
    const int32_t longest =
        std::min(toDelaySamples(std::ceil(static_cast<double>(sampleRate) * maximumDelayMs / 1000.0)), capacityLimit);
    delayTarget.store(longest, std::memory_order_relaxed);
    delayTargetMs.store(std::max(0.0f, static_cast<float>(longest) / sampleRate * 1000.0f), std::memory_order_relaxed);
    syncLines();

    this->addParameter(statusIndex, String("Status"), 1.0f, linear(0.0f, 1.0f));
    this->addParameter(delayTimeIndex, String("Delay Time"), 0.5f,
                       linear(static_cast<float>(minimumDelayMs), static_cast<float>(maximumDelayMs)));
    this->addParameter(delayTempoIndex, String("Delay Tempo"), 0.5f, linear(0.0f, 1.0f));
    this->addParameter(bpmSyncIndex, String("BPM Sync"), 0.0f, linear(0.0f, 1.0f));
    this->addParameter(feedbackIndex, String("Feedback"), 0.5f, linear(0.0f, 1.0f));
    this->addParameter(dryLevelIndex, String("Dry Level"), 1.0f, linear(0.0f, 1.0f));
    this->addParameter(wetLevelIndex, String("Wet Level"), 0.5f, linear(0.0f, 1.0f));
    this->addParameter(tailSpilloverIndex, String("Tail Spillover"), 0.0f, linear(0.0f, 1.0f));
    // Comes after all parameters are added, because applying one reads others, such as spillover
    // for the status. During this constructor virtual calls end in this class, so a subclass's
    // interceptParameterValue is not asked yet.
    this->applyAllValues();
}

template <typename T, int Channels, template <typename> class Line>
BaseMultichannelDelayEffect<T, Channels, Line>::~BaseMultichannelDelayEffect() = default;

template <typename T, int Channels, template <typename> class Line>
void BaseMultichannelDelayEffect<T, Channels, Line>::reserveCapacity(float rate)
{
    // Every delay the parameters and the tempo can reach fits, so nothing grows while processing.
    const double longestMs = std::max(maximumDelayMs, static_cast<double>(maximumSyncedDelayMs));
    const int32_t longest = toDelaySamples(std::ceil(static_cast<double>(rate) * longestMs / 1000.0));
    for (Line<T>& line : lines)
        line.ensureCapacity(longest);
    // One less than the size, because in a ring buffer a delay of the full size would put the read
    // position onto the write position. The first line speaks for all, as each was given the same
    // capacity.
    capacityLimit = lines[0].size - 1;
}

// Carries waiting requests into the lines. It changes buffers and positions, so it must not run
// while another thread uses the lines.
template <typename T, int Channels, template <typename> class Line>
void BaseMultichannelDelayEffect<T, Channels, Line>::syncLines() noexcept
{
    // The exchange takes the request exactly once, and several resets since the last call become a
    // single clear. Acquire pairs with the release store in resetState.
    if (clearRequested.exchange(false, std::memory_order_acquire)) {
        for (Line<T>& line : lines)
            line.clear();
        clearState();
    }
    const int32_t target = delayTarget.load(std::memory_order_relaxed);
    // Checking the first line is enough, because all lines are given the same delay.
    if (target != lines[0].delaySamples) {
        const double ms = delayTargetMs.load(std::memory_order_relaxed);
        for (Line<T>& line : lines) {
            line.setDelay(target);
            // Recorded along with the positions; without it the comparison above would find a
            // difference on every call.
            line.delaySamples = target;
            line.delayMs = ms;
        }
    }
}

template <typename T, int Channels, template <typename> class Line>
void BaseMultichannelDelayEffect<T, Channels, Line>::setDelaySamples(int32_t n) noexcept
{
    // Negative requests become 0 and long ones the capacity limit, so the lines never have to grow
    // for a delay change.
    const int32_t m = std::min(std::max(n, 0), capacityLimit);
    const float rate = lines[0].sampleRate;
    delayTargetMs.store(std::max(0.0f, static_cast<float>(m) / rate * 1000.0f), std::memory_order_relaxed);
    delayTarget.store(m, std::memory_order_relaxed);
    // Must follow the store of delayTarget, from which the tail length is calculated.
    updateTailLength();
    // The hook receives the count as requested, not the clamped one.
    delaySamplesChanged(n);
}

template <typename T, int Channels, template <typename> class Line>
int32_t BaseMultichannelDelayEffect<T, Channels, Line>::millisecondDelaySamples() const noexcept
{
    const float ms = this->getParameterPlainValue(delayTimeIndex);
    return toDelaySamples(std::ceil(static_cast<double>(ms * this->getSampleRate() / 1000.0f)));
}

// Returns -1 when there is no usable tempo, so that callers can keep the present delay; 0 would be
// taken as a delay.
template <typename T, int Channels, template <typename> class Line>
int32_t BaseMultichannelDelayEffect<T, Channels, Line>::tempoDelaySamples() const noexcept
{
    const float bpm = this->getTempo();
    if (!(bpm > 0.0f) || !std::isfinite(bpm))
        return -1;
    // Spreads the parameter over 21 table rows: 0.5 gives 10.5 and so row 10, a quarter of a whole
    // note. A value of 1 gives 21 and is held at the last row, 20.
    const int32_t row = std::min(static_cast<int32_t>(21.0f * this->getParameterValue(delayTempoIndex)), 20);
    // Length of a whole note, four beats: at 120 bpm it is 2000 ms, so row 10 means 500 ms, or
    // 24000 samples at 48000 Hz.
    const float wholeMs = (60000.0f / bpm) * 4.0f;
    // The cap is the same limit that reserveCapacity allows for, so even a very slow tempo fits
    // into the lines.
    const double ms =
        std::min(static_cast<double>(wholeMs) * static_cast<double>(tempoTable[static_cast<size_t>(std::max(row, 0))]),
                 static_cast<double>(maximumSyncedDelayMs));
    return toDelaySamples(std::ceil(static_cast<double>(this->getSampleRate()) * ms / 1000.0));
}

// Estimates how long the echoes ring by counting repeats until the level is down to 1e-6, or -120
// dB. Wet level 0.5 and feedback 0.5 need 19 multiplications by 0.495, so count is 20. With a
// delay of 500 ms that makes 500 * 20 * 4 = 40000 ms before the cap.
template <typename T, int Channels, template <typename> class Line>
void BaseMultichannelDelayEffect<T, Channels, Line>::updateTailLength() noexcept
{
    float e = static_cast<float>(wetLevel.load(std::memory_order_relaxed));
    // The factor 0.99 keeps decay below 1 at full feedback; otherwise the level would never fall
    // and the loop would not end.
    const float decay = this->getParameterValue(feedbackIndex) * 0.99f;
    // Starts at 1, so a wet level of 0 skips the loop and still counts one repeat.
    int32_t count = 1;
    while (e > 1e-6f) {
        e *= decay;
        ++count;
    }
    const double delayMs = std::max(0.0, static_cast<double>(delayTarget.load(std::memory_order_relaxed)) /
                                             this->getSampleRate() * 1000.0);
    const float tail = static_cast<float>(std::min(delayMs * count * 4.0, static_cast<double>(maximumTailMs)));
    tailCount.store(count, std::memory_order_relaxed);
    tailLengthMs.store(tail, std::memory_order_relaxed);
    this->setSettleTime(tail, tailTarget.load(std::memory_order_relaxed), false);
}

// By default no value is intercepted. An override that returns true takes the value over
// completely, and applyParameterValue then does nothing more with it.
template <typename T, int Channels, template <typename> class Line>
bool BaseMultichannelDelayEffect<T, Channels, Line>::interceptParameterValue(int, float) noexcept
{
    return false;
}

template <typename T, int Channels, template <typename> class Line>
void BaseMultichannelDelayEffect<T, Channels, Line>::delaySamplesChanged(int32_t) noexcept
{}

template <typename T, int Channels, template <typename> class Line>
void BaseMultichannelDelayEffect<T, Channels, Line>::startTail(int32_t target) noexcept
{
    // Stored before updateTailLength, which passes the target on with the settle time; the mode
    // changes last, when both are in place.
    tailTarget.store(target, std::memory_order_relaxed);
    updateTailLength();
    this->setProcessingMode(ProcessingMode::Tail);
}

template <typename T, int Channels, template <typename> class Line>
void BaseMultichannelDelayEffect<T, Channels, Line>::applyParameterValue(int index, float value) noexcept
{
    if (interceptParameterValue(index, value))
        return;
    const bool spillover = this->getParameterValue(tailSpilloverIndex) >= 0.5f;
    switch (index) {
    case statusIndex:
        if (value >= 0.5f) {
            // A tail that a section bypass started keeps running until it ends or the section returns; it now only
            // needs to come back active.
            if (this->getProcessingMode() == tailMode && this->getOverrideMode() == bypassedMode) {
                tailTarget.store(activeMode, std::memory_order_relaxed);
                updateTailLength();
            } else {
                // Also ends a tail that is still running when no section bypass is in force.
                this->setProcessingMode(ProcessingMode::Active);
            }
        } else if (spillover) {
            // Under a section bypass nothing is heard that could ring out, unless a tail already runs.
            if (this->getOverrideMode() == bypassedMode && this->getProcessingMode() != tailMode)
                this->setProcessingMode(ProcessingMode::Bypassed);
            else
                startTail(bypassedMode);
        } else {
            // Without spillover the echoes are dropped at once, so none of them are heard when the
            // effect is switched on again.
            this->setProcessingMode(ProcessingMode::Bypassed);
            this->reset();
        }
        break;
    case delayTimeIndex:
        // While synced, a new time has no effect yet. It is picked up when sync is switched off,
        // because that case reads the time parameter again.
        if (!bpmSync.load(std::memory_order_relaxed))
            setDelaySamples(millisecondDelaySamples());
        break;
    case delayTempoIndex:
        if (bpmSync.load(std::memory_order_relaxed)) {
            const int32_t n = tempoDelaySamples();
            if (n >= 0)
                setDelaySamples(n);
        }
        break;
    case bpmSyncIndex: {
        const bool sync = value >= 0.5f;
        bpmSync.store(sync, std::memory_order_relaxed);
        const int32_t n = sync ? tempoDelaySamples() : millisecondDelaySamples();
        // Switching sync on without a usable tempo keeps the present delay until tempoChanged
        // brings one.
        if (n >= 0)
            setDelaySamples(n);
        break;
    }
    case feedbackIndex:
        feedback.store(this->getParameterPlainValue(index), std::memory_order_relaxed);
        updateTailLength();
        break;
    case dryLevelIndex:
        dryLevel.store(this->getParameterPlainValue(index), std::memory_order_relaxed);
        break;
    case wetLevelIndex:
        // Stored before the tail update, which starts from this level.
        wetLevel.store(this->getParameterPlainValue(index), std::memory_order_relaxed);
        updateTailLength();
        break;
    // Tail Spillover lands here: it needs no action, since its value is read whenever a switch-off
    // or bypass is decided.
    default:
        break;
    }
}

template <typename T, int Channels, template <typename> class Line>
void BaseMultichannelDelayEffect<T, Channels, Line>::tempoChanged(float bpm) noexcept
{
    // The argument is just checked. The delay is calculated from getTempo, so the new tempo must
    // already be stored when this is called.
    if (!bpmSync.load(std::memory_order_relaxed) || !(bpm > 0.0f) || !std::isfinite(bpm))
        return;
    const int32_t n = tempoDelaySamples();
    if (n >= 0)
        setDelaySamples(n);
}

template <typename T, int Channels, template <typename> class Line>
void BaseMultichannelDelayEffect<T, Channels, Line>::overrideModeWillChange(int32_t newMode, bool force) noexcept
{
    const int32_t own = this->getProcessingMode();
    if (newMode == bypassedMode) {
        // A forced bypass, or one without spillover, leaves nothing to ring out.
        if (force || this->getParameterValue(tailSpilloverIndex) < 0.5f) {
            this->reset();
            return;
        }
        // A tail that already runs is not started again, so it keeps its length and the mode it
        // ends in. A new tail remembers whether the effect was on, and so whether it returns
        // active or bypassed.
        if (own != tailMode)
            startTail(this->getParameterValue(statusIndex) >= 0.5f ? activeMode : bypassedMode);
        return;
    }
    // The section is back while its tail still rings: the effect resumes with the echoes that remain.
    if (own == tailMode && tailTarget.load(std::memory_order_relaxed) == activeMode)
        this->setProcessingMode(ProcessingMode::Active);
}

template <typename T, int Channels, template <typename> class Line>
void BaseMultichannelDelayEffect<T, Channels, Line>::prepareSampleRate(float rate)
{
    ProgrammableSpecializedAudioProcessor<T>::prepareSampleRate(rate);
    // The delay keeps its duration in milliseconds; the lines restart empty at the new rate.
    const double ms = delayTargetMs.load(std::memory_order_relaxed);
    // Must run before the clamp below, since the new rate changes capacityLimit.
    reserveCapacity(rate);
    const int32_t n = std::min(toDelaySamples(std::ceil(ms * rate / 1000.0)), capacityLimit);
    const double nMs = std::max(0.0f, static_cast<float>(n) / rate * 1000.0f);
    delayTarget.store(n, std::memory_order_relaxed);
    delayTargetMs.store(nMs, std::memory_order_relaxed);
    for (Line<T>& line : lines) {
        line.sampleRate = rate;
        // Set before clear, which places the write position according to the delay. It also
        // matches delayTarget, so the next syncLines has nothing to move.
        line.delaySamples = n;
        line.delayMs = nMs;
        line.clear();
    }
}

template <typename T, int Channels, template <typename> class Line>
void BaseMultichannelDelayEffect<T, Channels, Line>::resetState() noexcept
{
    // Just raises a flag; the buffers are zeroed in syncLines, so a reset never writes to lines
    // that are being processed.
    clearRequested.store(true, std::memory_order_release);
}

template <typename T, int Channels, template <typename> class Line>
void BaseMultichannelDelayEffect<T, Channels, Line>::copyLines(const AudioProcessor& other, bool withPositions) noexcept
{
    // Gives null for any other processor type, including this template with other arguments, and
    // then nothing is copied.
    const auto* source = dynamic_cast<const BaseMultichannelDelayEffect*>(&other);
    if (source == nullptr || source == this)
        return;
    // Settles waiting requests first. A clear still pending would otherwise wipe the copied
    // samples at the next syncLines.
    syncLines();
    for (int c = 0; c < Channels; ++c) {
        Line<T>& to = lines[static_cast<size_t>(c)];
        const Line<T>& from = source->lines[static_cast<size_t>(c)];
        // Copying the buffer as a whole needs equal sizes and the source's positions. Without the
        // positions the samples are realigned one by one, as the write positions may differ.
        if (withPositions && to.size == from.size) {
            to.copyFrom(from, true);
        } else {
            // The most recent samples the two have in common, each as many samples back from this line's write
            // position as in the source, the older rest silent; so the echoes come at the same times as there.
            const int32_t common = std::min(to.size, from.size);
            std::fill(to.buffer.get(), to.buffer.get() + to.size, T(0));
            for (int32_t k = 1; k <= common; ++k) {
                // Steps back k samples around the ring: with size 8, write position 2 and k = 3
                // the result is -1, which wraps to 7.
                int32_t i = to.writeIndex - k;
                if (i < 0)
                    i += to.size;
                int32_t j = from.writeIndex - k;
                if (j < 0)
                    j += from.size;
                to.buffer[static_cast<size_t>(i)] = from.buffer[static_cast<size_t>(j)];
            }
            if (withPositions)
                to.setDelay(std::min(from.delaySamples, to.size - 1));
        }
        if (withPositions) {
            to.delaySamples = from.delaySamples;
            to.delayMs = from.delayMs;
        }
    }
    if (withPositions) {
        // The targets follow the copied delay, or the next syncLines would set the lines back to
        // the old one.
        delayTarget.store(lines[0].delaySamples, std::memory_order_relaxed);
        delayTargetMs.store(lines[0].delayMs, std::memory_order_relaxed);
    }
}

template <typename T, int Channels, template <typename> class Line>
void BaseMultichannelDelayEffect<T, Channels, Line>::doCopyState(const AudioProcessor& other)
{
    // Takes over the delay and positions along with the samples, so this effect continues just
    // where the other one stands.
    copyLines(other, true);
}

template <typename T, int Channels, template <typename> class Line>
void BaseMultichannelDelayEffect<T, Channels, Line>::doCopyBuffers(const AudioProcessor& other)
{
    // Takes over the echoes alone; this effect keeps its own delay and write positions.
    copyLines(other, false);
}

// The method bodies are in this source file, so another sample type, channel count or line type
// needs its own instantiation here.
template class BaseMultichannelDelayEffect<double, 2, DelayLine>;

} // namespace Vantor
