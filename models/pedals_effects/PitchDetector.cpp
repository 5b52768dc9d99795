/*
 * Finds the period of a window by looking for the lag at which the signal differs least from
 * itself. The FFT leaves the autocorrelation in work, detect turns it into a weighted difference
 * in the same buffer, and the search then runs on a normalised copy kept in head. These scratch
 * buffers belong to the object, so every call overwrites the results of the one before.
 */
#include "models/pedals_effects/PitchDetector.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

namespace Vantor {

namespace {

bool isUsableWindowSize(int32_t n) noexcept
{
    // Clearing the lowest set bit leaves zero only for a power of two: 8 & 7 is 0, but 12 & 11 is
    // 8.
    return n >= 4 && (n & (n - 1)) == 0;
}

} // namespace

template <typename T>
PitchDetector<T>::PitchDetector(int32_t size, float rate)
    : fft(isUsableWindowSize(size) ? static_cast<std::uint64_t>(size) * 2 : 0), sampleRate(rate), windowSize(size)
{
    if (isUsable()) {
        const auto n = static_cast<std::size_t>(size);
        // The spectrum of 2N real samples has N + 1 complex bins, so 2N + 2 values must fit; for N
        // = 4 that is 10 of the 16 made here.
        work.assign(4 * n, T(0));
        head.assign(n / 2, T(0));
        tail.assign(n / 2, T(0));
    }
}

template <typename T>
PitchDetector<T>::~PitchDetector() = default;

template <typename T>
void PitchDetector<T>::computeAutocorrelation(const T* window) noexcept
{
    const std::size_t n = static_cast<std::size_t>(windowSize);
    T* buffer = work.data();
    std::copy_n(window, n, buffer);
    std::fill(buffer + n, buffer + 2 * n + 2, T(0));
    fft.forwardInPlace(buffer);
    // The power spectrum's inverse is the circular autocorrelation of the padded window; with N zeros of padding no
    // lag wraps around, so it equals the linear one.
    for (std::size_t k = 0; k <= n; ++k) {
        const T re = buffer[2 * k];
        const T im = buffer[2 * k + 1];
        buffer[2 * k] = re * re + im * im;
        buffer[2 * k + 1] = T(0);
    }
    fft.inverseInPlace(buffer);
}

template <typename T>
void PitchDetector<T>::autocorrelate(const T* window, T* out) noexcept
{
    if (!isUsable()) {
        std::fill_n(out, std::max<int32_t>(windowSize, 0), T(0));
        return;
    }
    computeAutocorrelation(window);
    std::copy_n(work.data(), windowSize, out);
}

template <typename T>
int32_t PitchDetector<T>::detect(const T* window, int32_t method, Estimate& estimate) noexcept
{
    estimate = Estimate{};
    if (method != differenceMethod || !isUsable())
        return 0;

    const int32_t n = windowSize;
    const int32_t half = n / 2;
    computeAutocorrelation(window);
    T* d = work.data(); // r(t) first, then the weighted difference in place for t >= 1

    T energy = T(0);
    for (int32_t j = 0; j < n; ++j)
        energy += window[j] * window[j];
    head[0] = energy;
    tail[0] = energy;
    // Each step drops one squared sample, from the end for head and from the start for tail. For
    // the window 1, 2, 3, 4 the energy is 30, so head[1] = 14 and tail[1] = 29; with r(1) = 20 the
    // difference is 3, the sum of the three squared steps.
    for (int32_t t = 1; t < half; ++t) {
        head[static_cast<std::size_t>(t)] = head[static_cast<std::size_t>(t - 1)] - window[n - t] * window[n - t];
        tail[static_cast<std::size_t>(t)] = tail[static_cast<std::size_t>(t - 1)] - window[t - 1] * window[t - 1];
    }

    // The weight's coefficients are the single-precision constants the tuner was calibrated with.
    const T w1 = static_cast<T>(0.5528f);
    const T w2 = static_cast<T>(0.0152f);
    const T w3 = static_cast<T>(0.4624f);
    const T step = T(1) / static_cast<T>(half);
    T u = T(0);
    for (int32_t t = 1; t < half; ++t) {
        // u is t / half; at u = 0.5 the weight is about 1.33, so longer lags must match better to
        // win.
        u += step;
        const auto i = static_cast<std::size_t>(t);
        d[i] = (head[i] + tail[i] - T(2) * d[i]) * (T(1) + w1 * u - w2 * u * u + w3 * u * u * u);
    }

    // The normalised difference D reuses the head energies, which are no longer needed.
    T* normalised = head.data();
    normalised[0] = T(1);
    T sum = T(0);
    for (int32_t t = 1; t < half; ++t) {
        sum += d[t];
        normalised[t] = d[t] * static_cast<T>(t) / sum;
    }

    // NaN entries (a zero running sum) fail every comparison and so never count as a minimum.
    T best = T(1);
    int32_t lag = 1;
    // Stopping before half - 1 keeps the read of normalised[k + 1] in range.
    int32_t bound = half - 1;
    const T goodEnough = static_cast<T>(0.1f);
    for (int32_t k = 1; k < bound;) {
        const T before = normalised[k - 1];
        const T here = normalised[k];
        const T after = normalised[k + 1];
        if (before > here && here <= after) {
            const T h = (after - before) / T(4);
            // This is the lowest value of the parabola through the three points: 0.5, 0.2, 0.3
            // give h = -0.05 and m = 0.1875.
            const T m = here - h * h / ((before + after) / T(2) - here);
            if (m < best) {
                lag = k;
                best = m;
                // A good dip at k = 100 lowers the bound to 121, so a slightly deeper one close by
                // can still replace it, but one at twice the lag cannot.
                if (m < goodEnough)
                    bound = std::min(bound, k + 1 + k / 5);
            }
            // The next entry is not below this one, so it cannot be a minimum and is skipped.
            k += 2;
        } else {
            k += 1;
        }
    }

    const T yBefore = d[lag - 1];
    const T yHere = d[lag];
    const T yAfter = d[lag + 1];
    const T h = (yAfter - yBefore) / T(4);
    const T g = (yAfter + yBefore) / T(2) - yHere;
    // The test keeps the shift under one sample and also catches g = 0, which would divide by
    // zero. Values 5, 2, 3 give h = -0.5, g = 2 and a shift of 0.25.
    const T offset = std::abs(h) >= std::abs(g) ? T(0) : -h / g;

    estimate.normalisedFrequency = static_cast<double>(T(1) / (static_cast<T>(lag) + offset));
    estimate.confidence = static_cast<double>(std::clamp(T(1) - best, T(0), T(1)));
    return lag;
}

template class PitchDetector<double>;

} // namespace Vantor
