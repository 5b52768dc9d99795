// The post effects on a plucked-string signal at 48 kHz in 128-sample blocks: the equaliser (mono) and the delay
// (stereo, ping-pong and modulation on), each beside a plain reference doing the bare arithmetic of the same path
// (seven direct-form biquads; two crossed ring buffers). Counter: nanoseconds per sample (per stereo frame).

#include "bench/BlockLoop.h"
#include "bench/SyntheticGuitar.h"
#include "models/pedals_effects/FilteredPingPongDelayEffect.h"
#include "models/pedals_effects/ParametricEqV2.h"

#include <benchmark/benchmark.h>

#include <array>
#include <cstdint>
#include <vector>

namespace {

constexpr float sampleRate = 48000.0f;
constexpr int blockSize = 128;

const std::vector<double>& signal()
{
    static const std::vector<double> x =
        Vantor::bench::makeGuitarSignal(Vantor::bench::GuitarSignal::plucked, 48000 * 4, sampleRate);
    return x;
}

void equaliser(benchmark::State& state)
{
    Vantor::ParametricEqV2 eq(Vantor::String("Parametric Eq"), 44100.0f);
    eq.setSampleRate(sampleRate);
    eq.setBlockSize(blockSize);
    eq.setParameterValue(Vantor::ParametricEqV2::peak2GainIndex, 0.8f);
    eq.setParameterValue(Vantor::ParametricEqV2::lsfGainIndex, 0.3f);
    Vantor::bench::timeLoopedBlocks(state, signal(), blockSize,
                                    [&](const double* in, double* out, int n) { eq.processMonoDouble(in, out, n); });
}
BENCHMARK(equaliser);

// Seven direct-form-I biquads run stage by stage over the block, with fixed stable coefficients.
void equaliserReference(benchmark::State& state)
{
    struct Biquad
    {
        double b0 = 0.9, b1 = -1.6, b2 = 0.72, a1 = -1.62, a2 = 0.73, x1 = 0, x2 = 0, y1 = 0, y2 = 0;
    };
    std::array<Biquad, 7> stages{};
    Vantor::bench::timeLoopedBlocks(state, signal(), blockSize, [&](const double* in, double* out, int n) {
        const double* from = in;
        for (Biquad& s : stages) {
            for (int i = 0; i < n; ++i) {
                const double x = from[i];
                const double y = s.b0 * x + s.b1 * s.x1 + s.b2 * s.x2 - s.a1 * s.y1 - s.a2 * s.y2;
                s.x2 = s.x1;
                s.x1 = x;
                s.y2 = s.y1;
                s.y1 = y;
                out[i] = y;
            }
            from = out;
        }
    });
}
BENCHMARK(equaliserReference);

void pingPongDelay(benchmark::State& state)
{
    using Delay = Vantor::FilteredPingPongDelayEffect<double, Vantor::DelayLine>;
    Delay delay(Vantor::String("Digital Delay"), 1.0, 2000.0, 44100.0f);
    delay.setSampleRate(sampleRate);
    delay.setBlockSize(blockSize);
    delay.setChannelLayout(Vantor::ChannelLayout::Stereo);
    delay.setParameterValue(Delay::pingPongIndex, 1.0f);
    delay.setParameterValue(Delay::modulationDepthIndex, 0.7f);
    delay.setParameterValue(Delay::modulationRateIndex, 0.3f);
    std::vector<double> right(blockSize);
    Vantor::bench::timeLoopedBlocks(state, signal(), blockSize, [&](const double* in, double* out, int n) {
        delay.processStereoDouble(in, in, out, right.data(), n);
    });
}
BENCHMARK(pingPongDelay);

// Two ring buffers crossing their feedback, one integer read each, no filters and no modulation.
void pingPongDelayReference(benchmark::State& state)
{
    const int length = 48000;
    std::vector<double> left(static_cast<size_t>(length)), right(static_cast<size_t>(length));
    std::vector<double> outRight(blockSize);
    int position = 0;
    Vantor::bench::timeLoopedBlocks(state, signal(), blockSize, [&](const double* in, double* out, int n) {
        for (int i = 0; i < n; ++i) {
            const double tapL = left[static_cast<size_t>(position)];
            const double tapR = right[static_cast<size_t>(position)];
            left[static_cast<size_t>(position)] = in[i] + 0.5 * tapR;
            right[static_cast<size_t>(position)] = in[i] + 0.5 * tapL;
            if (++position == length)
                position = 0;
            out[i] = in[i] + 0.5 * tapL;
            outRight[static_cast<size_t>(i)] = in[i] + 0.5 * tapR;
        }
        benchmark::DoNotOptimize(outRight.data());
    });
}
BENCHMARK(pingPongDelayReference);

} // namespace
