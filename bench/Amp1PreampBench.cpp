#include "dsp/IIRFilter.h"
#include "models/amp1/Amp1FXLoop.h"
#include "models/amp1/Amp1InputFilter.h"
#include "models/amp1/Amp1Preamp.h"
#include "models/amp1/Amp1Tonestack.h"

#include "bench/SyntheticGuitar.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

namespace {

using namespace Vantor;

constexpr double sampleRate = 176400.0;
constexpr int blockSize = 512;


// The circuit filters at their constructed settings, as the processor runs them.
struct CircuitFilters
{
    Amp1InputFilter inputFilter{static_cast<float>(sampleRate)};
    Amp1Tonestack toneStack{12000.0, static_cast<float>(sampleRate)};
    Amp1FXLoop fxLoop{615.0533818820694, static_cast<float>(sampleRate)};
};

using Signal = bench::GuitarSignal;

std::vector<double> makeSignal(Signal kind, int length)
{
    return bench::makeGuitarSignal(kind, length, sampleRate);
}

void runPath(benchmark::State& state, int channel)
{
    const auto kind = static_cast<Signal>(state.range(0));
    auto preamp = std::make_unique<Amp1Preamp>();
    preamp->setSampleRate(sampleRate);
    preamp->setChannel(channel);
    CircuitFilters filters;
    const std::vector<double> signal = makeSignal(kind, static_cast<int>(sampleRate * 3));
    std::vector<double> out(blockSize);
    const auto iterationsBefore = channel == 0 ? preamp->getRhythmStages().getSolver().getIterationCount()
                                               : preamp->getLeadStages().getSolver().getIterationCount();
    std::size_t position = 0;
    std::int64_t samples = 0;
    for (auto _ : state) {
        if (position + blockSize > signal.size())
            position = 0;
        preamp->processPreamp(signal.data() + position, out.data(), blockSize, filters);
        benchmark::DoNotOptimize(out.data());
        position += blockSize;
        samples += blockSize;
    }
    const std::uint64_t channelIterations = channel == 0 ? preamp->getRhythmStages().getSolver().getIterationCount()
                                                         : preamp->getLeadStages().getSolver().getIterationCount();
    const std::uint64_t channelFailures = channel == 0 ? preamp->getRhythmStages().getSolver().getFailureCount()
                                                       : preamp->getLeadStages().getSolver().getFailureCount();
    const auto& shared = preamp->getSharedStages().getSolver();
    state.SetItemsProcessed(samples);
    state.counters["ns/sample"] =
        benchmark::Counter(static_cast<double>(samples), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["channel iterations/sample"] =
        static_cast<double>(channelIterations - iterationsBefore) / static_cast<double>(samples);
    state.counters["shared iterations/sample"] =
        static_cast<double>(shared.getIterationCount()) / static_cast<double>(samples);
    state.counters["failures"] = static_cast<double>(channelFailures + shared.getFailureCount());
    state.counters["real-time factor"] =
        benchmark::Counter(static_cast<double>(samples) / sampleRate, benchmark::Counter::kIsRate);
}

void BM_Amp1RhythmPath(benchmark::State& state)
{
    runPath(state, 0);
}

void BM_Amp1LeadPath(benchmark::State& state)
{
    runPath(state, 1);
}

BENCHMARK(BM_Amp1RhythmPath)->ArgName("signal")->DenseRange(0, 2); // silence, plucked, hard-driven
BENCHMARK(BM_Amp1LeadPath)->ArgName("signal")->DenseRange(0, 2); // silence, plucked, hard-driven

} // namespace
