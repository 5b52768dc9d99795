#pragma once

#include <algorithm>
#include <cstdint>

namespace Vantor {

/** The shortest glide of a level control: 5 ms, enough that an automation sweep's steps are not heard. */
inline constexpr double levelGlideSeconds = 0.005;

/** A gain a control may change at any block, applied so that the change is heard as a move and not as a step: after
    a new target the gain runs along a straight line, per sample, to the target over at least the block that brings
    it and at least a given number of samples. At rest it multiplies by the bare target, sample for sample what a
    constant gain gives. The first target taken is applied at once. Audio thread only; no allocation. */
struct LinearGainGlide
{
    float current = 1.0f;
    float target = 1.0f;
    float step = 0.0f;
    std::int32_t remaining = 0;
    bool started = false;

    /** Takes the target for the next `blockLength` samples; a changed target starts a glide over the longer of the
        block and `minimumLength` samples from where the gain stands. */
    void retarget(float newTarget, std::int32_t blockLength, std::int32_t minimumLength) noexcept
    {
        if (!started) {
            snap(newTarget);
        } else if (newTarget != target) {
            target = newTarget;
            remaining = std::max({blockLength, minimumLength, std::int32_t{1}});
            step = (newTarget - current) / static_cast<float>(remaining);
        }
    }

    /** Stands at `newTarget` at once, without a glide. */
    void snap(float newTarget) noexcept
    {
        current = target = newTarget;
        step = 0.0f;
        remaining = 0;
        started = true;
    }

    /** Multiplies n samples in place by the gliding gain times `sign` (+1 or -1) and advances the glide. */
    template <typename T>
    void apply(T* x, std::int32_t n, T sign = T(1)) noexcept
    {
        const T atRest = sign * static_cast<T>(target);
        if (remaining == 0) {
            for (std::int32_t i = 0; i < n; ++i)
                x[i] *= atRest;
            return;
        }
        const std::int32_t moving = std::min(n, remaining);
        float gain = current;
        for (std::int32_t i = 0; i < moving; ++i) {
            gain += step;
            x[i] *= sign * static_cast<T>(gain);
        }
        for (std::int32_t i = moving; i < n; ++i)
            x[i] *= atRest;
        remaining -= moving;
        current = remaining == 0 ? target : gain;
    }
};

} // namespace Vantor
