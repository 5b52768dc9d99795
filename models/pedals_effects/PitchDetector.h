#pragma once

#include "dsp/OouraFFTProcessor.h"

#include <cstdint>
#include <vector>

namespace Vantor {

/** Fundamental-period estimation of one window of N samples by the cumulative-mean-normalised difference function.

    The linear autocorrelation comes from one forward and one inverse real FFT of size 2N over the zero-padded
    window; the difference function d(t) = head(t) + tail(t) - 2 r(t) (head and tail being the energies of the
    overlapping parts) is weighted by a cubic in t / (N/2), normalised by its running mean, and searched for the first
    local minimum well below the rest (an interpolated value under 0.1 bounds the search shortly after it). The lag
    is refined by a parabola through the weighted differences around it. Lags 1 to N/2 - 1 are examined.

    Method 3 is the only method; any other number gives lag 0 and an estimate of zeros. N must be a power of two of
    at least 4; with any other size detect gives the same zeros. All buffers are made by the constructor; detect
    allocates nothing. One detect at a time.
*/
template <typename T>
class PitchDetector
{
public:
    /** The result of one detection. */
    struct Estimate
    {
        /** Cycles per sample: 1 / refined lag. */
        double normalisedFrequency = 0.0;
        /** 1 - the interpolated normalised difference at the lag, limited to 0..1. */
        double confidence = 0.0;
    };

    /** The one detection method. */
    static constexpr int32_t differenceMethod = 3;

    /** A detector for windows of windowSize samples; the rate (Hz) is kept but not used by detection. Allocates. */
    PitchDetector(int32_t windowSize, float sampleRate);

    virtual ~PitchDetector();

    PitchDetector(const PitchDetector&) = delete;
    PitchDetector& operator=(const PitchDetector&) = delete;

    /** Analyses window[0..N-1] (oldest first), fills estimate and returns the chosen lag. Allocates nothing. */
    int32_t detect(const T* window, int32_t method, Estimate& estimate) noexcept;

    /** The first step of detect on its own: out[t] = sum over j = 0..N-1-t of window[j] window[j+t] for t = 0..N-1,
        through the FFT. With an unusable size out is zeroed. Allocates nothing. */
    void autocorrelate(const T* window, T* out) noexcept;

    /** The window size N. */
    int32_t getWindowSize() const noexcept { return windowSize; }

    /** The rate given at construction (Hz). */
    float getSampleRate() const noexcept { return sampleRate; }

private:
    bool isUsable() const noexcept { return fft.getSize() != 0; }
    void computeAutocorrelation(const T* window) noexcept;

    OouraFFTProcessor fft;
    float sampleRate;
    int32_t windowSize;
    std::vector<T> work;
    std::vector<T> head;
    std::vector<T> tail;
};

extern template class PitchDetector<double>;

} // namespace Vantor
