/*
 * Times a forward transform followed by its inverse, once through the project's processor and once
 * through bare FFTW plans, in double and in single precision. Set-up, allocation and the sine fill
 * come before the timed loop, so an iteration holds just the two transforms. The input is not
 * refilled between iterations: each pass works on the buffers the previous one left.
 */
#include "dsp/OouraFFTProcessor.h"

#include <benchmark/benchmark.h>
#include <fftw3.h>

#include <cmath>
#include <vector>

namespace {

// Forward then inverse of the packed form, against FFTW's own r2c + c2r plans of the same size on its own aligned
// buffers: the ratio of the two is the cost of the layout conversion and copies.
void ourDoubleRoundTrip(benchmark::State& state)
{
    const auto n = static_cast<std::size_t>(state.range(0));
    Vantor::OouraFFTProcessor fft(n);
    // A real transform of n samples has n/2 + 1 complex bins, so the in-place spectrum needs two
    // doubles more than the samples: 256 samples give 129 bins, or 258 doubles.
    std::vector<double> buffer(n + 2);
    for (std::size_t j = 0; j < n; ++j)
        buffer[j] = std::sin(0.1 * static_cast<double>(j));
    for (auto _ : state) {
        fft.forwardInPlace(buffer.data());
        fft.inverseInPlace(buffer.data());
        benchmark::DoNotOptimize(buffer.data());
    }
}

void rawFftwDoubleRoundTrip(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0));
    double* samples = fftw_alloc_real(static_cast<std::size_t>(n));
    fftw_complex* spectrum = fftw_alloc_complex(static_cast<std::size_t>(n / 2 + 1));
    fftw_plan forward = fftw_plan_dft_r2c_1d(n, samples, spectrum, FFTW_MEASURE);
    fftw_plan inverse = fftw_plan_dft_c2r_1d(n, spectrum, samples, FFTW_MEASURE);
    // The fill must follow the planning, because FFTW_MEASURE runs trial transforms on these
    // arrays and overwrites their contents.
    for (int j = 0; j < n; ++j)
        samples[j] = std::sin(0.1 * j);
    for (auto _ : state) {
        fftw_execute(forward);
        // A multi-bin c2r transform may destroy its input, which is harmless here because the next
        // forward pass rebuilds the spectrum.
        fftw_execute(inverse);
        benchmark::DoNotOptimize(samples);
    }
    fftw_destroy_plan(forward);
    fftw_destroy_plan(inverse);
    fftw_free(samples);
    fftw_free(spectrum);
}

void ourFloatSplitRoundTrip(benchmark::State& state)
{
    const auto n = static_cast<std::size_t>(state.range(0));
    Vantor::OouraFFTProcessor fft(n);
    // Real and imaginary parts sit in separate arrays of n/2 + 1 bins, whereas the raw FFTW
    // counterpart keeps them interleaved.
    std::vector<float> samples(n), re(n / 2 + 1), im(n / 2 + 1);
    for (std::size_t j = 0; j < n; ++j)
        samples[j] = std::sin(0.1f * static_cast<float>(j));
    for (auto _ : state) {
        fft.forwardFloatSplit(samples.data(), re.data(), im.data());
        fft.inverseFloatSplit(samples.data(), re.data(), im.data());
        benchmark::DoNotOptimize(samples.data());
    }
}

void rawFftwFloatRoundTrip(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0));
    float* samples = fftwf_alloc_real(static_cast<std::size_t>(n));
    fftwf_complex* spectrum = fftwf_alloc_complex(static_cast<std::size_t>(n / 2 + 1));
    fftwf_plan forward = fftwf_plan_dft_r2c_1d(n, samples, spectrum, FFTW_MEASURE);
    fftwf_plan inverse = fftwf_plan_dft_c2r_1d(n, spectrum, samples, FFTW_MEASURE);
    // Filled after planning, as in the double version, since measuring overwrites the array.
    for (int j = 0; j < n; ++j)
        samples[j] = std::sin(0.1f * static_cast<float>(j));
    for (auto _ : state) {
        fftwf_execute(forward);
        fftwf_execute(inverse);
        benchmark::DoNotOptimize(samples);
    }
    fftwf_destroy_plan(forward);
    fftwf_destroy_plan(inverse);
    fftwf_free(samples);
    fftwf_free(spectrum);
}

} // namespace

// All four share the sizes 256, 512, 1024, 2048, 4096 and 8192, so rows can be compared size by
// size.
BENCHMARK(ourDoubleRoundTrip)->RangeMultiplier(2)->Range(256, 8192);
BENCHMARK(rawFftwDoubleRoundTrip)->RangeMultiplier(2)->Range(256, 8192);
BENCHMARK(ourFloatSplitRoundTrip)->RangeMultiplier(2)->Range(256, 8192);
BENCHMARK(rawFftwFloatRoundTrip)->RangeMultiplier(2)->Range(256, 8192);
