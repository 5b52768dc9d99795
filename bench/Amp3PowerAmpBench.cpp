// Cost of Amp 3's power-amp section at the oversampled rate: both reactive filters, the push-pull stages and the
// output shelf on a plucked string at preamp-output level, with the reactive cascades steady and while they
// crossfade after a speaker-load change.

#include "models/amp3/Amp3PowerAmp.h"

#include "bench/SyntheticGuitar.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <vector>

namespace {

using namespace Vantor;

constexpr double benchRateHz = 176400.0;
constexpr int blockSize = 512;
// The preamp hands the power amp signals of some volts; the string is scaled to about 10 V peak.
constexpr double driveScale = 50.0;

constexpr double cabinetLoad[11] = {32.0, 4.1, 117.5, 117.5, 1e-12, 14382.0, 0.0105, 0.0002, 0.000135, 0.0135, 1.0};
constexpr double transparentLoad[11] = {0.0, 4.0, 0.001, 0.001, 0.001, 14382.0, 0.0105, 1e-12, 1e-12, 1e-12, 1e-12};

std::vector<double> makeSignal()
{
    std::vector<double> x =
        bench::makeGuitarSignal(bench::GuitarSignal::plucked, static_cast<int>(benchRateHz * 3), benchRateHz);
    for (double& v : x)
        v *= driveScale;
    return x;
}

// range(0): 0 steady cascades, 1 always inside a 150 ms crossfade (the load flips whenever one ends).
void BM_Amp3PowerAmp(benchmark::State& state)
{
    const bool crossfading = state.range(0) != 0;
    auto amp = std::make_unique<Amp3PowerAmp>(static_cast<float>(benchRateHz));
    amp->setSpeakerLoad(cabinetLoad);
    const std::vector<double> signal = makeSignal();
    std::vector<double> out(blockSize);
    for (int b = 0; b < 400; ++b)
        amp->processPowerAmp(signal.data(), out.data(), blockSize);

    bool transparent = false;
    std::size_t position = 0;
    std::int64_t samples = 0, crossfadeSamples = 0;
    for (auto _ : state) {
        if (crossfading && !amp->getPowerAmpFilterA().crossfading) {
            transparent = !transparent;
            amp->setSpeakerLoad(transparent ? transparentLoad : cabinetLoad);
        }
        if (position + blockSize > signal.size())
            position = 0;
        amp->processPowerAmp(signal.data() + position, out.data(), blockSize);
        benchmark::DoNotOptimize(out.data());
        if (amp->getPowerAmpFilterA().crossfading)
            crossfadeSamples += blockSize;
        position += blockSize;
        samples += blockSize;
    }
    state.SetItemsProcessed(samples);
    state.counters["ns/sample"] =
        benchmark::Counter(static_cast<double>(samples), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["crossfading share"] = static_cast<double>(crossfadeSamples) / static_cast<double>(samples);
    state.counters["real-time factor"] =
        benchmark::Counter(static_cast<double>(samples) / benchRateHz, benchmark::Counter::kIsRate);
}

BENCHMARK(BM_Amp3PowerAmp)->Arg(0)->Arg(1);

} // namespace
