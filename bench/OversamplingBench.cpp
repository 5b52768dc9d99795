#include "dsp/PolyphaseIIROversampler.h"
#include "dsp/PolyphaseIIROversamplerWrapper.h"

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

// Passes its input through unchanged, so the wrapper's figure is the cost of the stages and its dispatch.
class IdentityProcessor : public Vantor::SpecializedAudioProcessor<double>
{
public:
    explicit IdentityProcessor(float rate) : SpecializedAudioProcessor<double>(1, 1, rate) {}

protected:
    using AudioProcessor::processMono;
    void processMono(const double* in, double* out, std::int32_t n) noexcept override { std::copy(in, in + n, out); }
};

// The processor wrapper around identity inner processors, driven through the mono or stereo entry point as a host
// would, 128-sample blocks at 48 kHz; the counter is nanoseconds per input sample (per channel pair in stereo).
void wrapperAroundIdentity(benchmark::State& state)
{
    constexpr std::int32_t blockSize = 128;
    const bool stereo = state.range(1) != 0;
    Vantor::Array<Vantor::PolyphaseIIRPrototype<double>> table;
    for (const auto& prototype : prototypes())
        table.addLast(prototype);
    Vantor::PolyphaseIIROversamplerWrapper<double, 1> wrapper(table, 48000.0f);
    wrapper.getInnerProcessors().addLast(new IdentityProcessor(48000.0f * 8.0f));
    wrapper.getInnerProcessors().addLast(new IdentityProcessor(48000.0f * 8.0f));
    wrapper.setOversamplingFactor(static_cast<int>(state.range(0)));
    wrapper.setBlockSize(blockSize);
    std::vector<double> left(blockSize), right(blockSize), outLeft(blockSize), outRight(blockSize);
    for (std::int32_t i = 0; i < blockSize; ++i) {
        left[static_cast<std::size_t>(i)] = std::sin(0.05 * i);
        right[static_cast<std::size_t>(i)] = std::cos(0.05 * i);
    }
    for (auto _ : state) {
        if (stereo)
            wrapper.processStereoDouble(left.data(), right.data(), outLeft.data(), outRight.data(), blockSize);
        else
            wrapper.processMonoDouble(left.data(), outLeft.data(), blockSize);
        benchmark::DoNotOptimize(outLeft.data());
        benchmark::DoNotOptimize(outRight.data());
    }
    state.counters["ns_per_sample"] = benchmark::Counter(static_cast<double>(state.iterations()) * blockSize * 1e-9,
                                                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

} // namespace

BENCHMARK(upAndDownMono)->Arg(2)->Arg(4)->Arg(8);
BENCHMARK(wrapperAroundIdentity)->ArgNames({"factor", "stereo"})->ArgsProduct({{2, 4, 8}, {0, 1}});
