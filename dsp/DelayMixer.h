#pragma once

#include "dsp/DelayLine.h"

#include <atomic>
#include <cstdint>

namespace Vantor {

/** Delays a mono signal by a whole number of samples and blends the delayed signal with the input.

    The mixer is no processor: its owner (usually a ProcessorCrossfader, which fades delay changes in) drives it one
    sample at a time through processFunction. Parameter types: 0 the delay time in milliseconds, 1 the delay in
    samples, 2 the mix (weight of the delayed signal: 1 only the delayed signal, 0 only the input; stored unlimited).

    Growth: a delay that does not fit the line replaces its buffer by a larger zero-filled one, which allocates. An
    owner that changes delays on the audio thread first calls reserveDelayMs outside processing; from then on the
    line never reallocates while processing and longer delays are limited to the reserved length.

    Threads: processing, setParameter, clear and copyStateFrom on the audio thread (setParameter allocation-free
    only once reserved); construction, reserveDelayMs and setSampleRate outside processing. mix may be stored from
    another thread; it is a relaxed atomic.
*/
template <typename T>
class DelayMixer
{
public:
    /** The per-sample routine: called with the mixer and one input sample, returns one output sample. */
    using ProcessFunction = T (*)(DelayMixer&, T) noexcept;

    /** A 10 ms delay (rate / 100 samples, rounded down: 441 at 44100 Hz) in a line of twice that, mix 1. Rates
        below 100 Hz give a delay of 0 samples. Allocates. */
    explicit DelayMixer(float sampleRate);

    /** The per-sample step: stores x, reads the delayed sample d (x itself for a delay of 0) and returns
        (1 - mix) x + mix d. Audio thread; allocates nothing. */
    static T processSample(DelayMixer& mixer, T x) noexcept;

    /** Changes the rate keeping the delay's duration (delayMs); a rate equal to the current one changes nothing.
        The reported delay time (parameter 0) is left as last set. May grow the line; outside processing. */
    void setSampleRate(float rate);

    /** Type 0 sets the delay from milliseconds (rounded up to whole samples at the current rate), type 1 from a
        sample count (truncated; negative counts as 0), type 2 stores the mix; other types are ignored. A time or
        count that gives no count in [1, 2^31 - 1] sets a delay of 0. Allocates only when the delay outgrows an
        unreserved line. */
    void setParameter(int32_t type, T value);

    /** Type 0 the delay time as last set (at least one sample's duration), type 1 that time in samples at the
        current rate, type 2 the mix; 0 for other types. */
    T getParameter(int32_t type) const noexcept;

    /** Makes room for delays up to maximumMs at the current rate and at every later rate (setSampleRate keeps the
        reservation), and from then on never reallocates on a delay change: longer delays are limited to the
        reserved length. Allocates; outside processing. */
    void reserveDelayMs(float maximumMs);

    /** Zeroes the line and restarts its positions; delay, time and mix stay. Audio thread; allocates nothing. */
    void clear() noexcept;

    /** Takes the other mixer's positions and line contents (as much as fits); delay, time and mix stay. */
    void copyStateFrom(const DelayMixer& other) noexcept;

    /** The line, for owners and tests that read its fields. */
    const DelayLine<T>& getDelayLine() const noexcept { return delayLine; }

    /** The rate of the line in Hz. */
    float getSampleRate() const noexcept { return delayLine.sampleRate; }

    DelayLine<T> delayLine;
    std::atomic<T> mix{T(1)};
    T delayTime;
    ProcessFunction processFunction = &DelayMixer::processSample;

private:
    void applyDelay(int32_t n);
    void reserveForCurrentRate();

    float reservedMs = -1.0f; // negative: no reservation, the line grows on demand
};

extern template class DelayMixer<float>;

} // namespace Vantor
