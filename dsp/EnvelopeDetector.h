#pragma once

#include <atomic>
#include <cstdint>

namespace Vantor {

/** One-pole envelope follower with one time constant, and the base of the other envelope followers.

    The rule is state <- state + (x - state) * c with c = 1 - exp(-1000 / (sampleRate * timeMs)), evaluated in T, so
    that a step is covered to 1 - 1/e after timeMs milliseconds. A subclass (the peak follower) replaces the rule by
    overriding the per-sample operations; the block operations here call the per-sample operation through the
    virtual table.

    Threads: processing, rate changes and reset belong to the thread that feeds the detector. The time constant and
    its coefficient may be written from another thread (a parameter hook) while the detector is used or its rate
    changes: rate, time and coefficient are relaxed atomics, written one after the other, so a reader may see the new
    time with the old coefficient for one sample, which does no harm. Nothing here allocates, locks or logs. Buffers of
   n samples may be processed in place.
*/
template <typename T>
class EnvelopeDetector
{
public:
    /** A follower at sampleRate Hz with a time constant of timeMs milliseconds and an envelope of 0. */
    explicit EnvelopeDetector(float sampleRate = 44100.0f, T timeMs = T(1)) noexcept;

    /** Copies rate, time, coefficient and envelope. */
    EnvelopeDetector(const EnvelopeDetector& other) noexcept;
    /** Copies rate, time, coefficient and envelope. */
    EnvelopeDetector& operator=(const EnvelopeDetector& other) noexcept;

    virtual ~EnvelopeDetector() = default;

    /** Stores the processing rate in Hz and recomputes the coefficient from the unchanged time constant. */
    virtual void setSampleRate(float sampleRate) noexcept;

    /** output[i] = processSample (input[i]) on the signed samples. */
    virtual void process(const T* input, T* output, std::int32_t n) noexcept;

    /** Applies the follower's rule to the outside variable state instead of the detector's own envelope, which is
        left untouched. */
    virtual void processSample(T x, T& state) noexcept;

    /** Applies the rule to the detector's envelope and returns the new envelope. */
    virtual T processSample(T x) noexcept;

    /** processSample of abs (x). */
    virtual T processSampleAbs(T x) noexcept;

    /** processSample of the absolute value of each of the n samples, writing no output. */
    virtual void analyse(const T* input, std::int32_t n) noexcept;

    /** output[i] = processSample (abs (input[i])). */
    virtual void processAbs(const T* input, T* output, std::int32_t n) noexcept;

    /** Sets the envelope to 0. */
    virtual void reset() noexcept;

    /** Sets the envelope to value. */
    virtual void setEnvelope(T value) noexcept;

    /** Stores the time constant in milliseconds and then its coefficient at the stored rate. Not virtual: the owner
        sets the time, the subclasses only change the rule. Any thread. */
    void setTime(T timeMs) noexcept;

    /** The time constant in milliseconds. Any thread. */
    T getTime() const noexcept { return timeMs.load(std::memory_order_relaxed); }

    /** The coefficient c of the rule. Any thread. */
    T getCoefficient() const noexcept { return coefficient.load(std::memory_order_relaxed); }

    /** The current envelope. */
    T getEnvelope() const noexcept { return state; }

    /** The processing rate in Hz. */
    float getSampleRate() const noexcept { return sampleRate.load(std::memory_order_relaxed); }

    /** 1 - exp(-1000 / (sampleRate * timeMs)) in T: the coefficient of a time constant at a rate. */
    static T coefficientFor(float sampleRate, T timeMs) noexcept;

protected:
    std::atomic<float> sampleRate;
    std::atomic<T> timeMs;
    std::atomic<T> coefficient;
    T state = T(0);
};

extern template class EnvelopeDetector<float>;
extern template class EnvelopeDetector<double>;

} // namespace Vantor
