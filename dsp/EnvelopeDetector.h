#pragma once

#include <cstdint>

namespace Vantor {

/** Interface of envelope followers on float or double samples.

    Every operation runs on the thread that feeds the detector; none allocates, locks or logs. Buffers of n samples
    may be processed in place (input and output the same).
*/
template <typename T>
class EnvelopeDetector
{
public:
    virtual ~EnvelopeDetector() = default;

    /** Stores the processing rate in Hz and recomputes the rate-dependent coefficients. */
    virtual void setSampleRate(float sampleRate) noexcept = 0;

    /** output[i] = processSample (input[i]) on the signed samples. */
    virtual void process(const T* input, T* output, std::int32_t n) noexcept = 0;

    /** Applies the follower's rule to the outside variable state instead of the detector's own envelope, which is
        left untouched. */
    virtual void processSample(T x, T& state) noexcept = 0;

    /** Applies the rule to the detector's envelope and returns the new envelope. */
    virtual T processSample(T x) noexcept = 0;

    /** processSample of abs (x). */
    virtual T processSampleAbs(T x) noexcept = 0;

    /** processSample of the absolute value of each of the n samples, writing no output. */
    virtual void analyse(const T* input, std::int32_t n) noexcept = 0;

    /** output[i] = processSample (abs (input[i])). */
    virtual void processAbs(const T* input, T* output, std::int32_t n) noexcept = 0;

    /** Sets the envelope to 0. */
    virtual void reset() noexcept = 0;

    /** Sets the envelope to value. */
    virtual void setEnvelope(T value) noexcept = 0;
};

} // namespace Vantor
