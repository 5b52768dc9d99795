#pragma once

#include <cstdint>

namespace Vantor {

/** Interface of the real-input FFT of power-of-two length n.

    Two spectrum forms exist, for k = 0 … n/2 with X[k] = sum_j x[j] exp(-2 pi i j k / n):
    - split: real[k] = Re X[k], imaginary[k] = Im X[k] (n/2 + 1 entries each; imaginary[0] = imaginary[n/2] = 0);
    - packed (n + 2 values): position 2k = Re X[k], position 2k + 1 = -Im X[k] (the sine sum), so positions 1 and
      n + 1 are 0 and position n is Re X[n/2]. The packed form is the complex conjugate of the standard spectrum.
    Each inverse expects the sign of its own form and returns the n samples unscaled (forward then inverse gives the
    input back). One processor runs one transform at a time; transforms never allocate, lock or log.
*/
class BaseFFTProcessor
{
public:
    virtual ~BaseFFTProcessor() = default;

    /** Prepares every table for length n (a power of two, at least 2; 0 releases them). Nothing happens when n is
        the current length. Allocates; call it off the audio thread. */
    virtual void setSize(std::uint64_t n) = 0;

    /** Split spectrum of n samples into real and imaginary (n/2 + 1 each). Real-time safe. */
    virtual void forwardSplit(const double* input, double* real, double* imaginary) noexcept = 0;

    /** Packed spectrum (n + 2 values) of n samples. Real-time safe. */
    virtual void forward(const double* input, double* output) noexcept = 0;

    /** Packed spectrum in place: buffer holds n + 2 values, the first n being the input. Real-time safe. */
    virtual void forwardInPlace(double* buffer) noexcept = 0;

    /** Float twin of forwardSplit. Real-time safe. */
    virtual void forwardFloatSplit(const float* input, float* real, float* imaginary) noexcept = 0;

    /** Float twin of forward. Real-time safe. */
    virtual void forwardFloat(const float* input, float* output) noexcept = 0;

    /** Float twin of forwardInPlace. Real-time safe. */
    virtual void forwardFloatInPlace(float* buffer) noexcept = 0;

    /** n real samples from a split spectrum (n/2 + 1 entries each). Real-time safe. */
    virtual void inverseSplit(double* output, const double* real, const double* imaginary) noexcept = 0;

    /** Float twin of inverseSplit. Real-time safe. */
    virtual void inverseFloatSplit(float* output, const float* real, const float* imaginary) noexcept = 0;
};

} // namespace Vantor
