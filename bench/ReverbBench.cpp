// The "Digital Reverb" effect at its defaults, on 128-sample blocks of a plucked signal, in its three layouts and
// at three host rates. "xRealTime" is the real-time factor on one core: seconds of audio per second of processing.

#include "bench/SyntheticGuitar.h"
#include "models/pedals_effects/PlateReverb.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <vector>

namespace {

constexpr int32_t blockSize = 128;

// The values travel through the benchmark library as int64_t arguments and are cast back in the
// run, so the enum shares that underlying type. Reports show the number, for example layout:1 for
// MonoToStereo.
enum Layout : int64_t
{
    Mono = 0,
    MonoToStereo = 1,
    Stereo = 2
};

void BM_PlateReverb(benchmark::State& state)
{
    const auto rate = static_cast<float>(state.range(0));
    const auto layout = static_cast<Layout>(state.range(1));
    Vantor::PlateReverb reverb(Vantor::String("Reverb"), 44100.0f);
    reverb.setSampleRate(rate);
    reverb.setBlockSize(blockSize);
    reverb.setChannelLayout(layout == Mono           ? Vantor::ChannelLayout::Mono
                            : layout == MonoToStereo ? Vantor::ChannelLayout::MonoToStereo
                                                     : Vantor::ChannelLayout::Stereo);
    reverb.reset();

    // Two seconds of input are built before the timed loop. At 44100 Hz that is 88200 samples, or
    // 689 whole blocks with 8 samples left over.
    const std::vector<double> signal =
        Vantor::bench::makeGuitarSignal(Vantor::bench::GuitarSignal::plucked, static_cast<int>(2 * rate), rate);
    std::vector<double> outL(blockSize), outR(blockSize);
    size_t position = 0;
    int64_t samples = 0;
    for (auto _ : state) {
        // Rewinding before a block would pass the end keeps the read in bounds; the leftover tail
        // shorter than a block is not played.
        if (position + blockSize > signal.size())
            position = 0;
        const double* in = signal.data() + position;
        switch (layout) {
        case Mono:
            reverb.processMonoDouble(in, outL.data(), blockSize);
            break;
        case MonoToStereo:
            reverb.processMonoToStereoDouble(in, outL.data(), outR.data(), blockSize);
            break;
        case Stereo:
            reverb.processStereoDouble(in, in, outL.data(), outR.data(), blockSize);
            break;
        }
        benchmark::DoNotOptimize(outL.data());
        benchmark::DoNotOptimize(outR.data());
        position += blockSize;
        samples += blockSize;
    }
    // samples / rate is the audio time produced, and kIsRate divides it by the measured time:
    // 48000 samples at 48 kHz handled in 0.01 s give 100.
    state.counters["xRealTime"] = benchmark::Counter(static_cast<double>(samples) / rate, benchmark::Counter::kIsRate);
    // kInvert turns samples per second into seconds per sample, so a block of 128 taking 2.56
    // microseconds gives 2e-8, that is 20 ns.
    state.counters["ns/sample"] =
        benchmark::Counter(static_cast<double>(samples), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

BENCHMARK(BM_PlateReverb)
    ->ArgNames({"rate", "layout"})
    ->ArgsProduct({{44100, 48000, 96000}, {Mono, MonoToStereo, Stereo}})
    ->Unit(benchmark::kMicrosecond);

} // namespace
