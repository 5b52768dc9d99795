#pragma once

#include "models/pedals_effects/BaseDynamicProcessor.h"

#include <cmath>
#include <cstdint>

namespace Vantor {

/** A per-sample gate: the gain follows an open/closed decision taken anew on every sample from the key's
    instantaneous magnitude, smoothed by one pole with the attack coefficient while opening and the release
    coefficient while closing. No hysteresis, hold or look-ahead.

    Only a magnitude strictly above the linear threshold opens. Built closed (gain 0) with the base's construction
    values, a dry factor of 0 and a wet factor of 1, so the output is gain * x. A non-finite key never opens the gate
    and a non-finite input never reaches the gain, so the gain stays finite whatever arrives. Threads as the base.
*/
template <typename T>
class Gate : public BaseDynamicProcessor<T>
{
public:
    /** A closed gate at sampleRate (Hz) with the base's construction values. */
    explicit Gate(float sampleRate) noexcept;

    /** Decides on key, updates the gain and returns gain * x * wet + x * dry. Audio thread; allocates nothing. */
    virtual T processSample(T key, T x) noexcept
    {
        const T target = this->getThresholdLinear() < std::abs(key) ? T(1) : T(0);
        const T c = target > gainState ? this->getAttackCoefficient() : this->getReleaseCoefficient();
        gainState += (target - gainState) * c;
        lastGain = gainState;
        return gainState * x * wetFactor + x * dryFactor;
    }

    /** Both follower envelopes and the gain to 0: the gate is closed afterwards. Audio thread. */
    void reset() noexcept override;
    /** output[i] = processSample (input[i]); in place allowed. Audio thread. */
    void processBlock(const T* input, T* output, std::int32_t n) noexcept override;
    /** processSample (x, x). Audio thread. */
    T processSample(T x) noexcept override { return processSample(x, x); }

    /** The smoothed gain, 0 closed to 1 open. Audio thread. */
    T getGain() const noexcept { return gainState; }
    /** The gain applied to the last sample. Audio thread. */
    T getLastGain() const noexcept { return lastGain; }

private:
    T gainState = T(0);
    T lastGain = T(1);
    T dryFactor = T(0);
    T wetFactor = T(1);
};

extern template class Gate<double>;

} // namespace Vantor
