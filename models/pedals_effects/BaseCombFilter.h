#pragma once

#include "dsp/DelayLine.h"

#include <atomic>
#include <cstdint>

namespace Vantor {

/** A delay line with the coefficients of a comb or all-pass filter: the base of the plate reverb's diffusers.

    The line is made for a length in milliseconds at a rate and re-timed in whole samples when the rate changes.
    The coefficient g is a relaxed atomic, so a parameter thread may set it while the audio thread filters; the
    other members belong to the audio thread or to preparation outside processing.
*/
template <typename T>
class BaseCombFilter
{
public:
    /** A line of ceil(lengthMs x sampleRate / 1000) samples (capacity twice that), coefficient g, second coefficient
        and delayed-path gain 1. Allocates. */
    BaseCombFilter(float sampleRate, double lengthMs, T coefficient);

    /** Stores the rate (Hz) and re-times the line to keep its duration, rounded up to whole samples of the new rate
        (the duration is then re-derived from that count). Allocates when the line grows; outside processing. */
    void setSampleRate(float rate);

    /** The coefficient g. Any thread. */
    T getCoefficient() const noexcept { return coefficient.load(std::memory_order_relaxed); }
    /** Sets g from the next sample on. Any thread; allocates nothing. */
    void setCoefficient(T g) noexcept { coefficient.store(g, std::memory_order_relaxed); }

    /** The second coefficient (kept for the comb family; the all-pass does not read it). */
    T getSecondCoefficient() const noexcept { return secondCoefficient; }
    void setSecondCoefficient(T value) noexcept { secondCoefficient = value; }

    /** Clears the line (zeros, read index 0, write index at the delay). Audio thread or outside processing. */
    void reset() noexcept { line.clear(); }

    /** Copies the other filter's samples and positions (both lines must have the same capacity). */
    void copyStateFrom(const BaseCombFilter& other) noexcept { line.copyFrom(other.line, true); }

    DelayLine<T> line;
    float sampleRate;
    std::atomic<T> coefficient;
    T secondCoefficient = T(1);
    /** Gain of the delayed path added to the output. */
    T delayedGain = T(1);
};

/** Sample count ceil(ms x rate / 1000), or 0 when that is not in 1..2^31 - 1. */
int32_t durationToSamples(double milliseconds, double rate) noexcept;

/** Re-times a line made for a duration: when its rate differs from rate, the delay becomes the duration in whole
    samples of the new rate, rounded up, the line grows when it must, and the stored duration is re-derived from the
    count in single precision. Allocates when growing; outside processing. */
template <typename T>
void retimeDelayLine(DelayLine<T>& line, float rate);

extern template class BaseCombFilter<double>;

} // namespace Vantor
