#include "dsp/FilterFactorizerWrapper.h"
#include "dsp/ParametricIIRFilter.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <complex>
#include <memory>
#include <numbers>
#include <vector>

namespace {

constexpr float benchRateHz = 48000.0f;
constexpr int blockSize = 128;
constexpr double twoPi = 2.0 * std::numbers::pi;

using Filter = Vantor::ParametricIIRFilter<double, 9, 1, Vantor::TDFII, 0>;
using Wrapper = Vantor::FilterFactorizerWrapper<double, Filter, 9>;

// prod (s - root) into ascending coefficients.
void expand(const std::complex<double>* roots, int count, std::array<double, 10>& out)
{
    std::array<std::complex<double>, 10> p{};
    p[0] = 1.0;
    for (int d = 1; d <= count; ++d)
        for (int k = d; k >= 0; --k)
            p[k] = (k > 0 ? p[k - 1] : std::complex<double>(0.0)) - roots[d - 1] * p[k];
    for (int k = 0; k < 10; ++k)
        out[k] = p[k].real();
}

// Order-9 circuit-like filter whose roots all move with the control; allPolesReal gives nine first-order sections
// (the most sections and the most state carry-over), otherwise four resonant pairs and a real pole.
class MovingFilter : public Filter
{
public:
    explicit MovingFilter(bool allPolesReal) : Filter(benchRateHz), realPoles(allPolesReal) { updateCoefficients(); }

    void updateCoefficients() override
    {
        const double c = 1.0 + parameters[0];
        std::array<std::complex<double>, 9> poles{}, zeros{};
        for (int k = 0; k < 9; ++k) {
            const double w = twoPi * 40.0 * c * std::pow(2.1, k);
            if (realPoles || k == 8) {
                poles[k] = -w;
            } else {
                const std::complex<double> p = std::polar(w, std::numbers::pi * (0.75 + 0.05 * (k % 2)));
                poles[k] = p;
                poles[k + 1] = std::conj(p);
                ++k;
            }
        }
        for (int k = 0; k < 7; ++k)
            zeros[k] = -twoPi * 25.0 * c * std::pow(2.7, k);
        expand(poles.data(), 9, analogDenominator);
        expand(zeros.data(), 7, analogNumerator);
        updateDigitalCoefficients();
    }

private:
    bool realPoles;
};

std::unique_ptr<Wrapper> makeWrapper(bool allPolesReal, int crossfadeMode, double threshold)
{
    std::unique_ptr<Filter> filter = std::make_unique<MovingFilter>(allPolesReal);
    return std::make_unique<Wrapper>(filter, 1, 0, 0, crossfadeMode, threshold);
}

// Time of the processing call that takes a new control, recomputes and publishes the set and refactorizes, in
// microseconds; only storing the control is not timed. Reports the mean and the worst case.
void BM_RefactorizeOrder9(benchmark::State& state)
{
    const bool allPolesReal = state.range(0) != 0;
    auto wrapper = makeWrapper(allPolesReal, 0, 1000.0);
    double worstSeconds = 0.0;
    long step = 0;
    for (auto _ : state) {
        wrapper->setParameter(0, static_cast<float>(step++ % 17) / 16.0f);
        const auto start = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(wrapper->processSample(0.25));
        const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
        worstSeconds = std::max(worstSeconds, elapsed.count());
        state.SetIterationTime(elapsed.count());
    }
    state.counters["worst_us"] = worstSeconds * 1e6;
    state.counters["sections"] = wrapper->activeSectionCount;
}
BENCHMARK(BM_RefactorizeOrder9)->Arg(0)->Arg(1)->UseManualTime()->Unit(benchmark::kMicrosecond);

void reportPerSample(benchmark::State& state)
{
    // Seconds per sample, printed with an SI prefix (n for nanoseconds).
    state.counters["per_sample"] = benchmark::Counter(static_cast<double>(state.iterations()) * blockSize,
                                                      benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// The running cascade over 128-sample blocks, steady (arg 0) or inside a crossfade that never ends (arg 1), where
// both cascades run sample by sample.
void BM_CascadeBlockOrder9(benchmark::State& state)
{
    const bool fading = state.range(0) != 0;
    auto wrapper = makeWrapper(false, 1, 0.0);
    std::vector<double> input(blockSize), output(blockSize);
    for (int i = 0; i < blockSize; ++i)
        input[i] = std::sin(0.01 * i);
    if (fading) {
        wrapper->crossfadeLength = 1 << 30;
        wrapper->setParameter(0, 1.0f);
        wrapper->processBlock(input.data(), output.data(), blockSize);
    }
    for (auto _ : state) {
        wrapper->processBlock(input.data(), output.data(), blockSize);
        benchmark::DoNotOptimize(output.data());
        benchmark::ClobberMemory();
    }
    if (fading && !wrapper->crossfading)
        state.SkipWithError("the crossfade ended");
    reportPerSample(state);
}
BENCHMARK(BM_CascadeBlockOrder9)->Arg(0)->Arg(1);

// Per-sample entry, steady (arg 0) or fading (arg 1).
void BM_CascadeSampleOrder9(benchmark::State& state)
{
    const bool fading = state.range(0) != 0;
    auto wrapper = makeWrapper(false, 1, 0.0);
    if (fading) {
        wrapper->crossfadeLength = 1 << 30;
        wrapper->setParameter(0, 1.0f);
        wrapper->processSample(0.0);
    }
    double x = 0.1;
    for (auto _ : state) {
        for (int i = 0; i < blockSize; ++i)
            x = wrapper->processSample(x * -0.5 + 0.1);
        benchmark::DoNotOptimize(x);
    }
    if (fading && !wrapper->crossfading)
        state.SkipWithError("the crossfade ended");
    reportPerSample(state);
}
BENCHMARK(BM_CascadeSampleOrder9)->Arg(0)->Arg(1);

// Reference: the same function in the filter's own order-9 transposed direct form II.
void BM_DirectFormOrder9(benchmark::State& state)
{
    MovingFilter filter(false);
    std::vector<double> input(blockSize), output(blockSize);
    for (int i = 0; i < blockSize; ++i)
        input[i] = std::sin(0.01 * i);
    for (auto _ : state) {
        filter.processBlock(input.data(), output.data(), blockSize);
        benchmark::DoNotOptimize(output.data());
        benchmark::ClobberMemory();
    }
    reportPerSample(state);
}
BENCHMARK(BM_DirectFormOrder9);

} // namespace
