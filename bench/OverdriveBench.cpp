// The two overdrive pedals as the chain runs them: alone at the oversampled rate (176.4 kHz behind a 44.1 kHz host,
// 192 kHz behind 48 and 96 kHz), 512-sample blocks (128 at the host rate), one thread, on a strummed chord that
// decays over two seconds, at three drive settings. Counters: nanoseconds per sample; Newton steps per sample of each
// solve (mean and the most one sample took); samples whose clipper solve took 100 steps or more (the boutique
// pedal's clipper gives up at 999) and the failures and non-convergences counted. Beside it: the stereo pair at
// 192 kHz as a real-time factor (host-rate audio seconds per wall second), and a reference of the same shape and
// rate made of std parts: a one-pole high-pass, a std::tanh stage and a one-pole low-pass.

#include "models/pedals_effects/Grelvane.h"
#include "models/pedals_effects/Ostrovel.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace Vantor;

constexpr int blockSize = 512;
constexpr float driveSettings[] = {0.0f, 0.5f, 1.0f};

// An open E major chord strummed once, decaying over about two seconds; peak about `peakVolts`.
std::vector<double> decayingChord(double rate, double peakVolts)
{
    const int length = static_cast<int>(2.0 * rate);
    std::vector<double> x(static_cast<std::size_t>(length));
    const double notes[] = {82.41, 123.47, 164.81, 207.65, 246.94, 329.63};
    double largest = 0.0;
    for (int n = 0; n < length; ++n) {
        const double t = n / rate;
        double v = 0.0;
        for (int s = 0; s < 6; ++s) {
            const double onset = 0.012 * s; // the strum reaches one string after the other
            if (t < onset)
                continue;
            for (int h = 1; h <= 5; ++h)
                v += std::sin(2.0 * M_PI * notes[s] * h * (t - onset)) * std::exp(-(1.5 + 0.8 * h) * (t - onset)) / h;
        }
        x[static_cast<std::size_t>(n)] = v;
        largest = std::max(largest, std::fabs(v));
    }
    for (double& v : x)
        v *= peakVolts / largest;
    return x;
}

void report(benchmark::State& state, const char* name, const NewtonStatistics& s)
{
    const std::string prefix(name);
    state.counters[prefix + " steps/sample"] = s.getMeanSteps();
    state.counters[prefix + " max steps"] = static_cast<double>(s.getMaximumSteps());
    state.counters[prefix + " failed"] = static_cast<double>(s.getFailureCount());
    state.counters[prefix + " not converged"] = static_cast<double>(s.getNonConvergenceCount());
}

// Runs the chord through the pedal in blocks, starting over at the chord's beginning, once per iteration.
template <typename Pedal>
void runPedal(benchmark::State& state, Pedal& pedal, const std::vector<double>& signal)
{
    std::vector<double> out(blockSize);
    std::size_t position = 0;
    std::int64_t samples = 0;
    for (auto _ : state) {
        if (position + blockSize > signal.size())
            position = 0;
        pedal.processMonoDouble(signal.data() + position, out.data(), blockSize);
        benchmark::DoNotOptimize(out.data());
        position += blockSize;
        samples += blockSize;
    }
    state.counters["ns/sample"] =
        benchmark::Counter(static_cast<double>(samples), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

template <typename Pedal>
std::unique_ptr<Pedal> makePedal(float rate, int driveIndex)
{
    auto pedal = std::make_unique<Pedal>(String("Bench"), 44100.0f);
    pedal->setSampleRate(rate);
    pedal->setBlockSize(blockSize);
    pedal->setParameterValue(1, driveSettings[driveIndex]);
    return pedal;
}

// range(0): rate in Hz; range(1): drive setting 0, 1, 2 (0, 0.5, 1); range(2): chord peak in millivolts.
void BM_Grelvane(benchmark::State& state)
{
    const float rate = static_cast<float>(state.range(0));
    const double peakVolts = static_cast<double>(state.range(2)) / 1000.0;
    auto pedal = makePedal<Grelvane>(rate, static_cast<int>(state.range(1)));
    const std::vector<double> signal = decayingChord(rate, peakVolts);
    runPedal(state, *pedal, signal);
    report(state, "input buffer", pedal->getInputBuffer().getStatistics());
    report(state, "clipper", pedal->getClipper().getStatistics());
    report(state, "output buffer", pedal->getOutputBuffer().getStatistics());
    state.counters["clipper solves of 100+ steps"] =
        static_cast<double>(pedal->getClipper().getStatistics().getLongSolveCount());
}

void BM_Ostrovel(benchmark::State& state)
{
    const float rate = static_cast<float>(state.range(0));
    const double peakVolts = static_cast<double>(state.range(2)) / 1000.0;
    auto pedal = makePedal<Ostrovel>(rate, static_cast<int>(state.range(1)));
    const std::vector<double> signal = decayingChord(rate, peakVolts);
    runPedal(state, *pedal, signal);
    report(state, "clipper", pedal->getClipper().getStatistics());
}

// Two instances, as the chain runs a stompbox on a stereo signal, at 192 kHz behind a 48 kHz host.
template <typename Pedal>
void BM_StereoPair192k(benchmark::State& state)
{
    constexpr float rate = 192000.0f;
    auto left = makePedal<Pedal>(rate, static_cast<int>(state.range(0)));
    auto right = makePedal<Pedal>(rate, static_cast<int>(state.range(0)));
    const std::vector<double> signal = decayingChord(rate, 0.3);
    std::vector<double> outL(blockSize), outR(blockSize);
    std::size_t position = 0;
    std::int64_t samples = 0;
    for (auto _ : state) {
        if (position + blockSize > signal.size())
            position = 0;
        left->processMonoDouble(signal.data() + position, outL.data(), blockSize);
        right->processMonoDouble(signal.data() + position, outR.data(), blockSize);
        benchmark::DoNotOptimize(outL.data());
        benchmark::DoNotOptimize(outR.data());
        position += blockSize;
        samples += blockSize;
    }
    state.counters["real-time factor"] =
        benchmark::Counter(static_cast<double>(samples) / static_cast<double>(rate), benchmark::Counter::kIsRate);
}

// The reference: a waveshaping overdrive of std parts at the same rate and on the same chord.
void BM_TanhReference(benchmark::State& state)
{
    const double rate = static_cast<double>(state.range(0));
    const std::vector<double> signal = decayingChord(rate, 0.3);
    const double hp = 1.0 / (1.0 + 2.0 * M_PI * 720.0 / rate);
    const double lp = 1.0 - std::exp(-2.0 * M_PI * 5000.0 / rate);
    double x1 = 0.0, y1 = 0.0, z1 = 0.0;
    std::vector<double> out(blockSize);
    std::size_t position = 0;
    std::int64_t samples = 0;
    for (auto _ : state) {
        if (position + blockSize > signal.size())
            position = 0;
        for (int i = 0; i < blockSize; ++i) {
            const double x = signal[position + static_cast<std::size_t>(i)];
            y1 = hp * (y1 + x - x1);
            x1 = x;
            z1 += lp * (std::tanh(20.0 * y1) - z1);
            out[static_cast<std::size_t>(i)] = z1;
        }
        benchmark::DoNotOptimize(out.data());
        position += blockSize;
        samples += blockSize;
    }
    state.counters["ns/sample"] =
        benchmark::Counter(static_cast<double>(samples), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void pedalArguments(benchmark::internal::Benchmark* b)
{
    b->ArgNames({"rate", "drive", "peak mV"});
    for (std::int64_t rate : {176400, 192000})
        for (std::int64_t drive : {0, 1, 2})
            b->Args({rate, drive, 300});
    // A loud signal at full drive, for the clipper's longest solves.
    b->Args({192000, 2, 3000});
}

BENCHMARK(BM_Grelvane)->Apply(pedalArguments);
BENCHMARK(BM_Ostrovel)->Apply(pedalArguments);
BENCHMARK(BM_StereoPair192k<Grelvane>)->ArgName("drive")->DenseRange(0, 2);
BENCHMARK(BM_StereoPair192k<Ostrovel>)->ArgName("drive")->DenseRange(0, 2);
BENCHMARK(BM_TanhReference)->ArgName("rate")->Arg(176400)->Arg(192000);

} // namespace
