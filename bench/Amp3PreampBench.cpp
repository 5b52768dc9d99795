// Cost of Amp 3's three preamp channel paths at the oversampled rate, with the real input filter, on silence, a
// deterministic plucked string and the same string hard-driven. The tone filters are passed through so the
// figures show the networks and the input filter alone.

#include "models/amp3/Amp3InputFilter.h"
#include "models/amp3/Amp3Preamp.h"

#include "bench/SyntheticGuitar.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

namespace {

using namespace Vantor;

constexpr double benchRateHz = 176400.0;
constexpr int blockSize = 512;

struct PassThrough
{
    // Copies rather than doing nothing, because the output must hold the signal even when the two
    // buffers differ.
    void processBlock(const double* in, double* out, int n) noexcept { std::copy_n(in, n, out); }
};

// The bundle handed to processPreamp. It has no base class, so the preamp can reach the filters
// only through these member names and their call signatures; renaming one can break the build.
struct Filters
{
    Filters() : inputFilter(5000.0, static_cast<float>(benchRateHz)) {}
    Amp3InputFilter inputFilter;
    PassThrough channel1PresenceMaster, channel2Tonestack, channel3Tonestack;
};

using Signal = bench::GuitarSignal;

std::vector<double> makeSignal(Signal kind, int length)
{
    return bench::makeGuitarSignal(kind, length, benchRateHz);
}

// Adds to the totals instead of setting them, so a channel made of several networks can call it
// once for each.
template <typename Solver>
void addSolver(const Solver& solver, std::uint64_t& iterations, std::uint64_t& failures)
{
    iterations += solver.getIterationCount();
    failures += solver.getFailureCount();
}

// range(0): channel 0..2; range(1): signal.
void BM_Amp3PreampChannel(benchmark::State& state)
{
    // Counted from zero: 0 runs the two channel 1 networks, 1 the channel 2 network and 2 the
    // channel 3 network.
    const int channel = static_cast<int>(state.range(0));
    const auto kind = static_cast<Signal>(state.range(1));
    auto preamp = std::make_unique<Amp3Preamp>();
    preamp->setSampleRate(benchRateHz);
    // The supplies the processor applies.
    preamp->getChannel1FirstNetwork().setComponent(Channel1FirstCircuit::supplyVoltageA, 402.0);
    preamp->getChannel1FirstNetwork().setComponent(Channel1FirstCircuit::supplyVoltageB, 406.0);
    preamp->getChannel1SecondNetwork().setComponent(Channel1SecondCircuit::supplyVoltageA, 406.0);
    preamp->getChannel1SecondNetwork().setComponent(Channel1SecondCircuit::supplyVoltageB, 406.0);
    preamp->selectChannel(channel);
    // Lives outside the timed loop so that the input filter keeps its state from one block to the
    // next.
    Filters filters;
    const std::vector<double> signal = makeSignal(kind, static_cast<int>(benchRateHz * 3));
    std::vector<double> out(blockSize);
    std::size_t position = 0;
    std::int64_t samples = 0;
    for (auto _ : state) {
        // Wraps before a block would read past the end; the networks carry on from their present
        // state.
        if (position + blockSize > signal.size())
            position = 0;
        preamp->processPreamp(signal.data() + position, out.data(), blockSize, filters);
        benchmark::DoNotOptimize(out.data());
        position += blockSize;
        samples += blockSize;
    }
    std::uint64_t iterations = 0, failures = 0;
    // Channel 1 solves two networks, so its iterations per sample are a sum: 2 in the first and 3
    // in the second are reported as 5. Bear this in mind when comparing it with the single-network
    // channels.
    if (channel == 0) {
        addSolver(preamp->getChannel1FirstNetwork().getSolver(), iterations, failures);
        addSolver(preamp->getChannel1SecondNetwork().getSolver(), iterations, failures);
    } else {
        addSolver((channel == 1 ? preamp->getChannel2Network() : preamp->getChannel3Network()).getSolver(), iterations,
                  failures);
    }
    state.SetItemsProcessed(samples);
    state.counters["ns/sample"] =
        benchmark::Counter(static_cast<double>(samples), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["iterations/sample"] = static_cast<double>(iterations) / static_cast<double>(samples);
    state.counters["failures"] = static_cast<double>(failures);
    // Seconds of audio per second of measured time: 529200 samples are 3 s of audio, and working
    // through them in 0.25 s gives a factor of 12.
    state.counters["real-time factor"] =
        benchmark::Counter(static_cast<double>(samples) / benchRateHz, benchmark::Counter::kIsRate);
}

// Registers all nine pairs, the first list feeding range(0) and the second range(1); the pair 2, 0
// is channel 3 on silence.
BENCHMARK(BM_Amp3PreampChannel)->ArgsProduct({{0, 1, 2}, {0, 1, 2}}); // channel; silence, plucked, hard-driven

} // namespace
