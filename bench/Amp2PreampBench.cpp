/*
 * Times the clean, crunch and ultra preamp paths of Amp 2 one sample at a time at 176.4 kHz, each
 * with the real input filter in front. Channel, filters and a three-second signal are built before
 * the timed loop, which then works through the signal in 512-sample blocks and keeps all circuit
 * and filter state from block to block. Crunch and ultra share one driver that adds a 10 Hz
 * high-pass after the network. Once the loop ends, the solvers' iteration and failure counts
 * become per-sample counters.
 */
#include "dsp/IIRFilter.h"
#include "dsp/OnePoleHighPassFilter.h"
#include "models/amp2/Amp2CleanChannel.h"
#include "models/amp2/Amp2CrunchUltraPreamp.h"
#include "models/amp2/Amp2InputFilter.h"

#include "bench/SyntheticGuitar.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

namespace {

using namespace Vantor;

constexpr double benchRateHz = 176400.0;
constexpr int blockSize = 512;

// The input network at the drive resistance the processor uses, as the real filter class.
class InputFilter final : public Amp2InputFilter
{
public:
    InputFilter() : Amp2InputFilter(5000.0, static_cast<float>(benchRateHz)) {}
};

using Signal = bench::GuitarSignal;

std::vector<double> makeSignal(Signal kind, int length)
{
    return bench::makeGuitarSignal(kind, length, benchRateHz);
}

void reportCounters(benchmark::State& state, std::int64_t samples, std::uint64_t iterations, std::uint64_t failures)
{
    state.SetItemsProcessed(samples);
    // kIsRate divides the samples by the measured time and kInvert takes the reciprocal, so the
    // stored value is seconds per sample: 176400 samples in 0.0882 s give 5e-7, which the console
    // prints as 500n.
    state.counters["ns/sample"] =
        benchmark::Counter(static_cast<double>(samples), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["iterations/sample"] = static_cast<double>(iterations) / static_cast<double>(samples);
    state.counters["failures"] = static_cast<double>(failures);
    state.counters["real-time factor"] =
        benchmark::Counter(static_cast<double>(samples) / benchRateHz, benchmark::Counter::kIsRate);
}

void BM_Amp2CleanPath(benchmark::State& state)
{
    const auto kind = static_cast<Signal>(state.range(0));
    auto channel = std::make_unique<Amp2CleanChannel>();
    channel->setSampleRate(benchRateHz);
    // Every clean control at 0.5.
    auto& c1 = channel->getCircuit1();
    using C1 = Amp2CleanCircuit1Netlist;
    c1.setComponent(C1::bassPot, 0.09 * 250000.0 + 10000.0);
    c1.setComponent(C1::midPot, 25001.0);
    c1.setComponent(C1::trebleUpper, 125001.0);
    c1.setComponent(C1::trebleLower, 125001.0);
    // At 0.5 the volume track is split about 80 to 20, while the treble track above is split in
    // equal halves.
    c1.setComponent(C1::volumeUpper, 800001.0);
    c1.setComponent(C1::volumeLower, 200001.0);
    InputFilter input;
    const std::vector<double> signal = makeSignal(kind, static_cast<int>(benchRateHz * 3));
    std::vector<double> out(blockSize);
    std::size_t position = 0;
    std::int64_t samples = 0;
    for (auto _ : state) {
        // The signal has 529200 samples, so 1033 whole blocks fit and the last 304 samples are
        // never played. The jump back to the start does not reset the circuits.
        if (position + blockSize > signal.size())
            position = 0;
        // The clean channel gets the raw sample and the input filter itself, whereas the drive
        // path filters first and passes on the result.
        for (int i = 0; i < blockSize; ++i)
            out[static_cast<std::size_t>(i)] = channel->processCleanSample(signal[position + i], input);
        benchmark::DoNotOptimize(out.data());
        position += blockSize;
        samples += blockSize;
    }
    const auto& s1 = channel->getCircuit1().getSolver();
    const auto& s2 = channel->getCircuit2().getSolver();
    reportCounters(state, samples, s1.getIterationCount() + s2.getIterationCount(),
                   s1.getFailureCount() + s2.getFailureCount());
    // The shared counter adds both circuits; with this one the share of circuit 2 is the
    // difference, so 5 in total and 3 here leave 2.
    state.counters["circuit 1 iterations/sample"] =
        static_cast<double>(s1.getIterationCount()) / static_cast<double>(samples);
}

void runDrivePath(benchmark::State& state, Amp2CrunchUltraPreamp::Channel which)
{
    const auto kind = static_cast<Signal>(state.range(0));
    auto preamp = std::make_unique<Amp2CrunchUltraPreamp>(which);
    preamp->setSampleRate(static_cast<float>(benchRateHz));
    OnePoleHighPassFilter highPass;
    highPass.init(10.0, benchRateHz);
    // Starts the high-pass from the stored resting voltage of the plate, so that the step from
    // zero to that level does not run through the first samples as a slow decay.
    highPass.setState(Amp2CrunchUltraPreamp::storedInitialVoltages(2)[Amp2CrunchUltraCircuit::plateB], 0.0, true);
    InputFilter input;
    const std::vector<double> signal = makeSignal(kind, static_cast<int>(benchRateHz * 3));
    std::vector<double> out(blockSize);
    std::size_t position = 0;
    std::int64_t samples = 0;
    for (auto _ : state) {
        if (position + blockSize > signal.size())
            position = 0;
        for (int i = 0; i < blockSize; ++i) {
            // The order matters: solve the network for this sample, hand over the grid voltages
            // once, then read the output for the high-pass.
            preamp->processSample(input.processSample(signal[position + i]));
            preamp->handOverGridVoltages();
            out[static_cast<std::size_t>(i)] = highPass.process(preamp->getOutputVoltage());
        }
        benchmark::DoNotOptimize(out.data());
        position += blockSize;
        samples += blockSize;
    }
    const auto& solver = preamp->getSolver();
    reportCounters(state, samples, solver.getIterationCount(), solver.getFailureCount());
}

void BM_Amp2CrunchPath(benchmark::State& state)
{
    runDrivePath(state, Amp2CrunchUltraPreamp::Channel::crunch);
}

void BM_Amp2UltraPath(benchmark::State& state)
{
    runDrivePath(state, Amp2CrunchUltraPreamp::Channel::ultra);
}

BENCHMARK(BM_Amp2CleanPath)->ArgName("signal")->DenseRange(0, 2); // silence, plucked, hard-driven
BENCHMARK(BM_Amp2CrunchPath)->ArgName("signal")->DenseRange(0, 2); // silence, plucked, hard-driven
BENCHMARK(BM_Amp2UltraPath)->ArgName("signal")->DenseRange(0, 2); // silence, plucked, hard-driven

} // namespace
