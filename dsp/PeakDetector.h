#pragma once

#include "dsp/EnvelopeDetector.h"

#include <cstdint>

namespace Vantor {

/** Peak follower with instant attack and exponential release, behind the level meters.

    A sample above the envelope replaces it at once; any other sample (an equal one too) pulls the envelope towards
    itself by the release coefficient 1 - exp(-1000 / (releaseTime * sampleRate)), evaluated in T: the one-pole
    follower's time constant and coefficient serve as the release. Instantiated for float and double; nothing
    allocates, every call belongs to the feeding thread.
*/
template <typename T>
class PeakDetector : public EnvelopeDetector<T>
{
public:
    /** A detector at sampleRate Hz with a release time constant of releaseTimeMs milliseconds and an envelope of 0.
        The defaults give the meters' coefficient 0.0224206. */
    explicit PeakDetector(float sampleRate = 44100.0f, T releaseTimeMs = T(1)) noexcept;

    void process(const T* input, T* output, std::int32_t n) noexcept override;
    void processSample(T x, T& state) noexcept override;
    T processSample(T x) noexcept override;
    void analyse(const T* input, std::int32_t n) noexcept override;
    void processAbs(const T* input, T* output, std::int32_t n) noexcept override;

    /** The release coefficient in use. */
    T getReleaseCoefficient() const noexcept { return this->getCoefficient(); }

    /** The release time constant in milliseconds. */
    T getReleaseTime() const noexcept { return this->getTime(); }

private:
    static T follow(T x, T state, T coefficient) noexcept { return x > state ? x : state + (x - state) * coefficient; }
};

} // namespace Vantor
