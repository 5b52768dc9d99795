#pragma once

#include <cstdint>
#include <vector>

namespace Vantor {

/** A convolver whose response is velvet noise: one pulse of +1 or -1 per segment of Td = ceil(rate / density)
    samples, at a random place inside its segment, normalised to a sum of magnitudes of 100 and shaped by an
    exponential decay.

    The noise comes from two MT19937 generators with their standard seeding, the position generator seeded with seed
    and the sign generator with seed + 1, and each uniform draw is made by hand from two outputs, so the response is
    the same on every run and every platform. Subclasses choose the convolution engine; the owner writes the
    settings, then calls generate.

    Threads: the settings, setSampleRate, setBlockSize and generate on the preparing thread (they allocate); reset on
    the audio thread.
*/
template <typename T>
class AbstractVelvetNoiseConvolver
{
public:
    /** Processing rate, Hz. */
    float sampleRate = 44100.0f;
    /** Pulses per second. */
    int32_t density = 16000;
    /** Length of the response, milliseconds. */
    float lengthMs = 400.0f;
    /** Time constant of the decay as a fraction of the length; 0 or less leaves the pulses undecayed. */
    float decay = 0.23f;
    /** Seed of the position generator; the sign generator takes seed + 1. */
    int32_t seed = 1;

    /** Stores the rate (Hz) and generates the response again. Preparing thread; allocates. */
    virtual void setSampleRate(float rate) = 0;

    /** Re-partitions the response for processing blocks of up to blockSize samples. Preparing thread; allocates. */
    virtual void setBlockSize(int32_t blockSize) = 0;

    /** Forgets every past input. Audio thread; allocates nothing. */
    virtual void reset() noexcept = 0;

    /** Builds the response from the settings and loads it. Preparing thread; allocates. */
    virtual void generate() = 0;

    /** The response of the settings: N = ceil(lengthMs x rate / 1000) samples (0 when that is not a positive int32),
        N / Td pulses, each scaled by 100 / (the number of pulses) and by exp(-k / (N x decay)) at sample k. A length
        shorter than one segment has no pulse and stays all zeros. Any thread; allocates. */
    static std::vector<T> makeResponse(float sampleRate, int32_t density, float lengthMs, float decay, int32_t seed);

    /** Td: samples per segment, ceil(rate / density), at least 1. */
    static int32_t pulseSpacing(float sampleRate, int32_t density) noexcept;

protected:
    AbstractVelvetNoiseConvolver() = default;
    ~AbstractVelvetNoiseConvolver() = default;
    AbstractVelvetNoiseConvolver(const AbstractVelvetNoiseConvolver&) = delete;
    AbstractVelvetNoiseConvolver& operator=(const AbstractVelvetNoiseConvolver&) = delete;
};

extern template class AbstractVelvetNoiseConvolver<float>;

} // namespace Vantor
