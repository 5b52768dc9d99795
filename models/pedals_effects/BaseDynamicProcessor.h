#pragma once

#include "dsp/EnvelopeDetector.h"

#include <atomic>
#include <cstdint>

namespace Vantor {

/** The common part of the gate and the compressor: a threshold and two envelope followers whose coefficients serve
    as the attack and the release coefficient of the subclass's law (their own envelopes are cleared by reset but
    not used).

    Built with a threshold of 0 dB (linear 1), an attack of 10 ms and a release of 100 ms at the given rate.
    Threads: processing, reset and rate changes belong to the audio thread. The setters of threshold and times may
    run on another thread while processing; each writes a pair of relaxed atomics (dB and linear threshold, time and
    coefficient) one after the other, so one sample may see half an update, which is harmless. Nothing allocates.
*/
template <typename T>
class BaseDynamicProcessor
{
public:
    /** Threshold 0 dB, attack 10 ms and release 100 ms at sampleRate (Hz). */
    explicit BaseDynamicProcessor(float sampleRate) noexcept;

    virtual ~BaseDynamicProcessor() = default;

    /** Attack time in ms and its coefficient 1 - exp(-1000 / (rate * ms)). Any thread. */
    virtual void setAttackTime(T ms) noexcept;
    /** The attack time in ms. Any thread. */
    virtual T getAttackTime() const noexcept;
    /** Release time in ms and its coefficient. Any thread. */
    virtual void setReleaseTime(T ms) noexcept;
    /** The release time in ms. Any thread. */
    virtual T getReleaseTime() const noexcept;
    /** setAttackTime, then setReleaseTime. Any thread. */
    virtual void setTimes(T attackMs, T releaseMs) noexcept;
    /** Threshold in dB and its linear value 10^(dB / 20). Any thread. */
    virtual void setThreshold(T dB) noexcept;
    /** The threshold in dB. Any thread. */
    virtual T getThreshold() const noexcept;
    /** Stores the rate (Hz) in both followers and recomputes both coefficients from the times in ms. */
    virtual void setSampleRate(float sampleRate) noexcept;
    /** Clears the state of the law (see the subclasses). Audio thread. */
    virtual void reset() noexcept = 0;
    /** output[i] = processSample (input[i]); in place allowed. Audio thread. */
    virtual void processBlock(const T* input, T* output, std::int32_t n) noexcept;
    /** One sample through the law, keyed by itself. Audio thread. */
    virtual T processSample(T x) noexcept = 0;

    /** The linear threshold. Any thread. */
    T getThresholdLinear() const noexcept { return thresholdLinear.load(std::memory_order_relaxed); }
    /** The attack coefficient. Any thread. */
    T getAttackCoefficient() const noexcept { return attackDetector.getCoefficient(); }
    /** The release coefficient. Any thread. */
    T getReleaseCoefficient() const noexcept { return releaseDetector.getCoefficient(); }

protected:
    /** Both followers' envelopes to 0. */
    void resetDetectors() noexcept;

    std::atomic<T> thresholdLinear{T(1)};
    std::atomic<T> thresholdDb{T(0)};
    EnvelopeDetector<T> attackDetector;
    EnvelopeDetector<T> releaseDetector;
};

extern template class BaseDynamicProcessor<double>;

} // namespace Vantor
