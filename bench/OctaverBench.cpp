// The octaver with both voices on, as a stompbox slot runs it: one instance per channel, blocks of 128 samples (256
// at rate scale 4, so every block is a whole number of hops), a plucked-string signal. Rates 44.1, 48, 96, 176.4 and
// 192 kHz. Counters: real-time factor (audio seconds per wall second; 1 is the real-time limit on one core) and
// nanoseconds per sample.
//
// Beside it, in the same run, Guitarix's octaver gx_oc_2 (Debian's guitarix-lv2, loaded through lilv) on the same
// signal in the same blocks at 48 kHz, mono, with its default controls: the peer whose real-time factor ours is
// compared with. It is left out when lilv or the plug-in is missing.
//
// Per hop, split: the forward and inverse transform of one voice (our FFT beside FFTW's own plans of the same size),
// the spectral work of one voice (peaks, regions, shifting) on a guitar frame, and one whole hop of one voice
// through the frame processor. Counter: microseconds per hop, and the share of the hop's real-time budget.

#include "dsp/OouraFFTProcessor.h"
#include "models/pedals_effects/Bioctaver.h"
#include "models/pedals_effects/PhaseLockedVocoder.h"

#include "bench/SyntheticGuitar.h"

#include <benchmark/benchmark.h>
#include <fftw3.h>

#if VANTOR_BENCH_LILV
#include "bench/GuitarixPeer.h"
#endif

#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

namespace {

const float rates[] = {44100.0f, 48000.0f, 96000.0f, 176400.0f, 192000.0f};

float rateOf(const benchmark::State& state)
{
    return rates[static_cast<std::size_t>(state.range(0))];
}

int32_t scaleOf(float rate)
{
    return Vantor::spectralRateScale(rate);
}

int32_t blockSizeOf(float rate)
{
    return scaleOf(rate) >= 4 ? 256 : 128;
}

void reportRealTime(benchmark::State& state, double rate, std::int64_t samples)
{
    state.counters["real-time factor"] =
        benchmark::Counter(static_cast<double>(samples) / rate, benchmark::Counter::kIsRate);
    state.counters["ns/sample"] = benchmark::Counter(static_cast<double>(samples) * 1e-9,
                                                     benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void reportHop(benchmark::State& state, float rate)
{
    const double hopSeconds = 64.0 * scaleOf(rate) / static_cast<double>(rate);
    state.counters["us/hop"] = benchmark::Counter(static_cast<double>(state.iterations()) * 1e-6,
                                                  benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    // Wall time per hop over the hop's audio duration: above 1 a single voice cannot keep up.
    state.counters["hop budget share"] = benchmark::Counter(static_cast<double>(state.iterations()) * hopSeconds,
                                                            benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// Both voices at their default gains (0.5), dry 0.5: one instance per channel.
void BM_Octaver(benchmark::State& state)
{
    const float rate = rateOf(state);
    const auto channels = static_cast<std::size_t>(state.range(1));
    const int32_t block = blockSizeOf(rate);
    std::vector<std::unique_ptr<Vantor::Bioctaver>> octavers;
    for (std::size_t c = 0; c < channels; ++c) {
        octavers.push_back(std::make_unique<Vantor::Bioctaver>(Vantor::String("Sovrelle"), 44100.0f));
        octavers.back()->setSampleRate(rate);
        octavers.back()->setBlockSize(block);
        octavers.back()->reset();
    }
    const std::vector<double> signal =
        Vantor::bench::makeGuitarSignal(Vantor::bench::GuitarSignal::plucked, static_cast<int>(rate), rate);
    std::vector<double> out(static_cast<std::size_t>(block));
    std::size_t position = 0;
    std::int64_t samples = 0;
    for (auto _ : state) {
        if (position + static_cast<std::size_t>(block) > signal.size())
            position = 0;
        for (auto& octaver : octavers)
            octaver->processMonoDouble(signal.data() + position, out.data(), block);
        benchmark::DoNotOptimize(out.data());
        position += static_cast<std::size_t>(block);
        samples += block;
    }
    reportRealTime(state, rate, samples);
}
BENCHMARK(BM_Octaver)
    ->ArgNames({"rate", "channels"})
    ->ArgsProduct({{0, 1, 2, 3, 4}, {1, 2}})
    ->Unit(benchmark::kMicrosecond);

#if VANTOR_BENCH_LILV
// The peer: gx_oc_2 on the same plucked string in blocks of 128 at 48 kHz.
void BM_PeerOctaverGxOc2(benchmark::State& state)
{
    constexpr float rate = 48000.0f;
    constexpr int block = 128;
    Vantor::bench::GuitarixPeer peer("http://guitarix.sourceforge.net/plugins/gx_oc_2_#_oc_2_", rate, block);
    if (!peer.isLoaded()) {
        state.SkipWithError(("gx_oc_2 could not be loaded (guitarix-lv2): " + peer.getError()).c_str());
        return;
    }
    const std::vector<double> signal =
        Vantor::bench::makeGuitarSignal(Vantor::bench::GuitarSignal::plucked, static_cast<int>(rate), rate);
    const std::vector<float> signalFloat(signal.begin(), signal.end());
    std::vector<float> out(block);
    std::size_t position = 0;
    std::int64_t samples = 0;
    for (auto _ : state) {
        if (position + block > signalFloat.size())
            position = 0;
        peer.process(signalFloat.data() + position, out.data(), block);
        benchmark::DoNotOptimize(out.data());
        position += block;
        samples += block;
    }
    reportRealTime(state, rate, samples);
}
BENCHMARK(BM_PeerOctaverGxOc2)->Unit(benchmark::kMicrosecond);
#endif

// The forward and inverse transform one voice runs per hop, through our wrapper.
void BM_HopTransforms(benchmark::State& state)
{
    const float rate = rateOf(state);
    const auto size = static_cast<std::size_t>(4096 * scaleOf(rate) * scaleOf(rate));
    Vantor::OouraFFTProcessor fft(size);
    std::vector<double> frame(size, 0.0), re(size / 2 + 1), im(size / 2 + 1);
    const std::vector<double> signal =
        Vantor::bench::makeGuitarSignal(Vantor::bench::GuitarSignal::plucked, static_cast<int>(size / 4), rate);
    std::copy(signal.begin(), signal.end(), frame.begin());
    for (auto _ : state) {
        fft.forwardSplit(frame.data(), re.data(), im.data());
        fft.inverseSplit(frame.data(), re.data(), im.data());
        benchmark::DoNotOptimize(frame.data());
    }
    reportHop(state, rate);
}
BENCHMARK(BM_HopTransforms)->ArgNames({"rate"})->DenseRange(0, 4)->Unit(benchmark::kMicrosecond);

// The reference: FFTW's r2c and c2r plans of the same size on its own aligned buffers.
void BM_HopTransformsRawFftw(benchmark::State& state)
{
    const float rate = rateOf(state);
    const int size = 4096 * scaleOf(rate) * scaleOf(rate);
    double* samples = fftw_alloc_real(static_cast<std::size_t>(size));
    fftw_complex* spectrum = fftw_alloc_complex(static_cast<std::size_t>(size / 2 + 1));
    fftw_plan forward = fftw_plan_dft_r2c_1d(size, samples, spectrum, FFTW_MEASURE);
    fftw_plan inverse = fftw_plan_dft_c2r_1d(size, spectrum, samples, FFTW_MEASURE);
    for (int j = 0; j < size; ++j)
        samples[j] = j < size / 4 ? std::sin(0.05 * j) : 0.0;
    for (auto _ : state) {
        fftw_execute(forward);
        fftw_execute(inverse);
        benchmark::DoNotOptimize(samples);
    }
    fftw_destroy_plan(forward);
    fftw_destroy_plan(inverse);
    fftw_free(samples);
    fftw_free(spectrum);
    reportHop(state, rate);
}
BENCHMARK(BM_HopTransformsRawFftw)->ArgNames({"rate"})->DenseRange(0, 4)->Unit(benchmark::kMicrosecond);

// A vocoder that keeps the spectrum of its last frame, so the spectral work can be timed on its own.
class CapturingVoice : public Vantor::PhaseLockedVocoder<double>
{
public:
    using PhaseLockedVocoder<double>::PhaseLockedVocoder;
    Vantor::SplitSpectrum<double> captured;

    void processSpectrum(const Vantor::SplitSpectrum<double>& input, Vantor::SplitSpectrum<double>& output,
                         int32_t numBins) noexcept override
    {
        captured.real = input.real; // benchmark set-up only: allocates
        captured.imaginary = input.imaginary;
        PhaseLockedVocoder<double>::processSpectrum(input, output, numBins);
    }
};

std::unique_ptr<CapturingVoice> makeVoice(float rate, double ratio)
{
    auto voice = std::make_unique<CapturingVoice>(1024, 64, 4, 44100.0f);
    voice->setMaxRegions(250);
    voice->setAnalysisWindow(static_cast<int32_t>(Vantor::WindowType::Lanczos), 1.0);
    voice->setSynthesisWindow(static_cast<int32_t>(Vantor::WindowType::Lanczos), 1.0);
    voice->setRatio(ratio);
    voice->setSampleRate(rate);
    voice->setMaximumBlockSize(64 * scaleOf(rate));
    return voice;
}

// Peaks, regions and shifting of one voice (the up voice) for one hop, on a frame of plucked string.
void BM_HopSpectralWork(benchmark::State& state)
{
    const float rate = rateOf(state);
    auto voice = makeVoice(rate, 2.0);
    const std::vector<double> signal =
        Vantor::bench::makeGuitarSignal(Vantor::bench::GuitarSignal::plucked, static_cast<int>(rate / 2), rate);
    std::vector<double> out(signal.size());
    voice->processBlock(signal.data(), out.data(), static_cast<int32_t>(signal.size()));
    const Vantor::SplitSpectrum<double> input = voice->captured;
    Vantor::SplitSpectrum<double> output = input;
    const int32_t bins = voice->getNumBins();
    for (auto _ : state) {
        voice->Vantor::PhaseLockedVocoder<double>::processSpectrum(input, output, bins);
        benchmark::DoNotOptimize(output.real.data());
    }
    reportHop(state, rate);
}
BENCHMARK(BM_HopSpectralWork)->ArgNames({"rate"})->DenseRange(0, 4)->Unit(benchmark::kMicrosecond);

// One whole hop of one voice through the frame processor: chunking, windows, both transforms, the spectral work
// and the overlap-add.
void BM_HopWholeVoice(benchmark::State& state)
{
    const float rate = rateOf(state);
    auto voice = std::make_unique<Vantor::PhaseLockedVocoder<double>>(1024, 64, 4, 44100.0f);
    voice->setMaxRegions(250);
    voice->setAnalysisWindow(static_cast<int32_t>(Vantor::WindowType::Lanczos), 1.0);
    voice->setSynthesisWindow(static_cast<int32_t>(Vantor::WindowType::Lanczos), 1.0);
    voice->setRatio(2.0);
    voice->setSampleRate(rate);
    const int32_t hop = voice->getHop();
    voice->setMaximumBlockSize(hop);
    const std::vector<double> signal =
        Vantor::bench::makeGuitarSignal(Vantor::bench::GuitarSignal::plucked, static_cast<int>(rate), rate);
    std::vector<double> out(static_cast<std::size_t>(hop));
    std::size_t position = 0;
    for (auto _ : state) {
        if (position + static_cast<std::size_t>(hop) > signal.size())
            position = 0;
        voice->processBlock(signal.data() + position, out.data(), hop);
        benchmark::DoNotOptimize(out.data());
        position += static_cast<std::size_t>(hop);
    }
    reportHop(state, rate);
}
BENCHMARK(BM_HopWholeVoice)->ArgNames({"rate"})->DenseRange(0, 4)->Unit(benchmark::kMicrosecond);

} // namespace
