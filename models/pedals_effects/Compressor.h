#pragma once

#include "models/pedals_effects/BaseDynamicProcessor.h"

#include <atomic>
#include <cmath>
#include <cstdint>
#include <limits>

namespace Vantor {

/** A per-sample feed-forward compressor with a hard knee. The key's instantaneous peak level in dB is compared with
    the threshold; the overshoot above it is smoothed in dB by one pole (attack coefficient while it rises, release
    while it falls), and the gain reduces the level by (1 - slope) times the smoothed overshoot. No make-up gain.

    Built with the base's construction values, slope 0.25, overshoot 0 and last gain 1. A key that is not finite
    counts as no overshoot, so the smoothed overshoot stays finite whatever arrives; reset clears it in any case.
    Threads as the base; setSlope may run on any thread (a relaxed atomic). Nothing allocates.
*/
template <typename T>
class Compressor : public BaseDynamicProcessor<T>
{
public:
    /** A compressor at sampleRate (Hz) with the construction values above. */
    explicit Compressor(float sampleRate) noexcept;

    /** Stores the slope unchanged; callers pass 1 / ratio. Any thread. */
    virtual void setSlope(T value) noexcept { slope.store(value, std::memory_order_relaxed); }
    /** The linear gain of the last sample processed through a recording operation. Audio thread. */
    virtual T getLastGain() const noexcept { return lastGain; }
    /** output[i] = processSample (key[i], input[i]). Audio thread. */
    virtual void processBlock(const T* key, const T* input, T* output, std::int32_t n) noexcept;
    /** compress (key, x) with the last gain as the gain output. Audio thread. */
    virtual T processSample(T key, T x) noexcept { return compress(key, x, lastGain); }
    /** Per sample processSample (key[i], input[i], gains + i). Audio thread. */
    virtual void processBlock(const T* key, const T* input, T* output, T* gains, std::int32_t n) noexcept;
    /** Per sample processSample (input[i], gains + i). Audio thread. */
    virtual void processBlock(const T* input, T* output, T* gains, std::int32_t n) noexcept;
    /** compress, then the last gain becomes *gain. Audio thread. */
    virtual T processSample(T key, T x, T* gain) noexcept
    {
        const T result = compress(key, x, *gain);
        lastGain = *gain;
        return result;
    }
    /** processSample (x, x, gain). Audio thread. */
    virtual T processSample(T x, T* gain) noexcept { return processSample(x, x, gain); }

    /** The compressor law: updates the smoothed overshoot from key, writes the linear gain to gain and returns
        x * gain. Audio thread; allocates nothing. */
    virtual T compress(T key, T x, T& gain) noexcept
    {
        const T threshold = this->thresholdDb.load(std::memory_order_relaxed);
        const T excess = T(20) * std::log10(std::abs(key)) - threshold;
        // Written so that a non-finite key (NaN or an infinite level) counts as no overshoot, as silence does.
        const T overshoot = excess > T(0) && excess < std::numeric_limits<T>::infinity() ? excess : T(0);
        const T c = overshoot > overshootState ? this->getAttackCoefficient() : this->getReleaseCoefficient();
        overshootState += (overshoot - overshootState) * c;
        if (overshootState > T(0)) {
            const T s = slope.load(std::memory_order_relaxed);
            // 10^(dB / 20) as e^(dB · ln 10 / 20): the exponential costs half the power function, and the product's
            // rounding moves the gain by an ulp or so.
            gain =
                std::exp(((s * overshootState + threshold) - (threshold + overshootState)) * T(0.11512925464970228420));
        } else {
            gain = T(1);
        }
        return x * gain;
    }

    /** Both follower envelopes and the overshoot to 0, the last gain to 1. Audio thread. */
    void reset() noexcept override;
    /** processBlock (input, input, output, n). Audio thread. */
    void processBlock(const T* input, T* output, std::int32_t n) noexcept override;
    /** processSample (x, x). Audio thread. */
    T processSample(T x) noexcept override { return processSample(x, x); }

    /** The slope (1 / ratio). Any thread. */
    T getSlope() const noexcept { return slope.load(std::memory_order_relaxed); }
    /** The smoothed overshoot in dB. Audio thread. */
    T getOvershoot() const noexcept { return overshootState; }

private:
    T overshootState = T(0);
    std::atomic<T> slope{T(0.25)};
    T lastGain = T(1);
};

extern template class Compressor<double>;

} // namespace Vantor
