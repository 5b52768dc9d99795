// Cost of the application's always-running stages: the noise gate and the compressor pedal per sample (beside a
// plain loop of the same law without the processor contract, virtual calls or atomics), and the tuner per
// 1024-sample hop with its real-time factor at 48 kHz (beside the two 8192-point FFTs every analysis makes, the least
// an analysis can cost). All at 48 kHz in 128-sample blocks on a plucked guitar signal.
#include "bench/BlockLoop.h"
#include "bench/SyntheticGuitar.h"
#include "dsp/OouraFFTProcessor.h"
#include "models/pedals_effects/GuitarTuner.h"
#include "models/pedals_effects/NoiseGate.h"
#include "models/pedals_effects/SimpleCompressor.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

constexpr float sampleRate = 48000.0f;
constexpr int blockSize = 128;
constexpr int signalLength = 48000;

const std::vector<double>& guitar()
{
    static const std::vector<double> signal =
        Vantor::bench::makeGuitarSignal(Vantor::bench::GuitarSignal::plucked, signalLength, sampleRate);
    return signal;
}

double coefficient(double ms)
{
    return 1.0 - std::exp(-1000.0 / (static_cast<double>(sampleRate) * ms));
}

void BM_NoiseGate(benchmark::State& state)
{
    Vantor::NoiseGate gate(Vantor::String("Noise Gate"), sampleRate);
    gate.setBlockSize(blockSize);
    gate.setParameterValue(1, 0.5f); // -45 dB, so the plucked string opens and closes it
    Vantor::bench::timeLoopedBlocks(state, guitar(), blockSize,
                                    [&](const double* in, double* out, int n) { gate.processMonoDouble(in, out, n); });
}
BENCHMARK(BM_NoiseGate);

void BM_ReferencePlainGateLoop(benchmark::State& state)
{
    const double threshold = std::pow(10.0, -45.0 / 20.0);
    const double attack = coefficient(10.0);
    const double release = coefficient(100.0);
    double gain = 0.0;
    Vantor::bench::timeLoopedBlocks(state, guitar(), blockSize, [&](const double* in, double* out, int n) {
        for (int i = 0; i < n; ++i) {
            const double target = threshold < std::abs(in[i]) ? 1.0 : 0.0;
            gain += (target - gain) * (target > gain ? attack : release);
            out[i] = gain * in[i];
        }
    });
}
BENCHMARK(BM_ReferencePlainGateLoop);

void BM_SimpleCompressor(benchmark::State& state)
{
    Vantor::SimpleCompressor pedal(Vantor::String("Basic Compressor"), sampleRate);
    pedal.setBlockSize(blockSize);
    pedal.setParameterValue(1, 0.2f); // -18 dB: the string's attacks are compressed
    Vantor::bench::timeLoopedBlocks(state, guitar(), blockSize,
                                    [&](const double* in, double* out, int n) { pedal.processMonoDouble(in, out, n); });
}
BENCHMARK(BM_SimpleCompressor);

void BM_ReferencePlainCompressorLoop(benchmark::State& state)
{
    const double threshold = -18.0;
    const double slope = 0.4;
    const double attack = coefficient(20.0);
    const double release = coefficient(500.0);
    double overshootState = 0.0;
    Vantor::bench::timeLoopedBlocks(state, guitar(), blockSize, [&](const double* in, double* out, int n) {
        for (int i = 0; i < n; ++i) {
            const double excess = 20.0 * std::log10(std::abs(in[i])) - threshold;
            const double overshoot = excess > 0.0 ? excess : 0.0;
            overshootState += (overshoot - overshootState) * (overshoot > overshootState ? attack : release);
            out[i] = overshootState > 0.0 ? in[i] * std::pow(10.0, (slope - 1.0) * overshootState * 0.05) : in[i];
        }
    });
}
BENCHMARK(BM_ReferencePlainCompressorLoop);

// One iteration is one hop: eight 128-sample stereo blocks, holding exactly one hop of the window. Argument 1: a view
// reads the result before every block, so each hop runs the detector; 0: nothing reads, so the window is only fed.
void BM_GuitarTunerHop(benchmark::State& state)
{
    const bool read = state.range(0) != 0;
    Vantor::GuitarTuner tuner(Vantor::String("Guitar Tuner"), sampleRate);
    tuner.setBlockSize(blockSize);
    tuner.setChannelLayout(Vantor::ChannelLayout::Stereo);
    const std::vector<double>& signal = guitar();
    std::vector<double> outL(blockSize), outR(blockSize);
    for (int start = 0; start < Vantor::GuitarTuner::windowSize; start += blockSize)
        tuner.processStereoDouble(signal.data() + start, signal.data() + start, outL.data(), outR.data(), blockSize);
    int position = 0;
    for (auto _ : state) {
        for (int b = 0; b < Vantor::GuitarTuner::hopSize / blockSize; ++b) {
            if (position + blockSize > signalLength)
                position = 0;
            const double* in = signal.data() + position;
            if (read)
                benchmark::DoNotOptimize(tuner.getFrequency());
            tuner.processStereoDouble(in, in, outL.data(), outR.data(), blockSize);
            position += blockSize;
        }
        benchmark::DoNotOptimize(outL.data());
    }
    state.counters["hop"] = benchmark::Counter(static_cast<double>(state.iterations()),
                                               benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["realtime_x"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * Vantor::GuitarTuner::hopSize / sampleRate,
                           benchmark::Counter::kIsRate);
}
BENCHMARK(BM_GuitarTunerHop)->ArgName("read")->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond);

void BM_ReferenceTwoFFTs8192(benchmark::State& state)
{
    constexpr int n = 2 * Vantor::GuitarTuner::windowSize;
    Vantor::OouraFFTProcessor fft(n);
    std::vector<double> buffer(n + 2, 0.0);
    const std::vector<double>& signal = guitar();
    for (auto _ : state) {
        std::copy_n(signal.data(), n / 2, buffer.data());
        std::fill(buffer.begin() + n / 2, buffer.end(), 0.0);
        fft.forwardInPlace(buffer.data());
        fft.inverseInPlace(buffer.data());
        benchmark::DoNotOptimize(buffer.data());
    }
}
BENCHMARK(BM_ReferenceTwoFFTs8192)->Unit(benchmark::kMicrosecond);

} // namespace
