#include "dsp/PolyphaseIIROversampler.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

std::vector<Vantor::PolyphaseIIRPrototype<double>> prototypes()
{
    std::vector<Vantor::PolyphaseIIRPrototype<double>> p(3);
    p[0].transitionBandwidth = 0.02006229;
    p[0].numCoefficients = 8;
    p[1].transitionBandwidth = 0.01809978;
    p[1].numCoefficients = 4;
    p[2].transitionBandwidth = 0.05;
    p[2].numCoefficients = 2;
    return p;
}

// Up and down through the stages of the factor with a copying inner process, 128-sample blocks at 48 kHz;
// the counter is nanoseconds per input sample.
void upAndDownMono(benchmark::State& state)
{
    constexpr std::int32_t blockSize = 128;
    Vantor::PolyphaseIIROversampler<double> oversampler(prototypes());
    oversampler.setOversamplingFactor(static_cast<std::int32_t>(state.range(0)));
    oversampler.prepare(blockSize);
    std::vector<double> input(blockSize), output(blockSize);
    for (std::int32_t i = 0; i < blockSize; ++i)
        input[static_cast<std::size_t>(i)] = std::sin(0.05 * i);
    auto identity = [](int, const double* in, double* out, std::int32_t n) { std::copy(in, in + n, out); };
    for (auto _ : state) {
        oversampler.processMono(input.data(), output.data(), blockSize, identity);
        benchmark::DoNotOptimize(output.data());
    }
    state.counters["ns_per_sample"] = benchmark::Counter(static_cast<double>(state.iterations()) * blockSize * 1e-9,
                                                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    // Share of a 48 kHz real-time budget one mono channel uses.
    state.counters["realtime_share"] = benchmark::Counter(static_cast<double>(state.iterations()) * blockSize / 48000.0,
                                                          benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

} // namespace

BENCHMARK(upAndDownMono)->Arg(2)->Arg(4)->Arg(8);
