// The amplifiers as the chain runs them: alone inside the chain's oversampler at factor 4, 128-sample blocks, one
// thread, the full-amp variant at the default program's settings. Counters: real-time factor (audio seconds per
// wall second at the base rate), nanoseconds per oversampled sample, Newton iterations per oversampled sample and
// failed samples. Beside it: the chain's oversampler with nothing inside (the frame alone) and, with JUCE, a
// reference: JUCE's polyphase IIR oversampler at factor 4 around a std::tanh stage, and the ratio of the amplifier's
// cost to it.

#include "core/Array.h"
#include "dsp/PolyphaseIIROversamplerWrapper.h"
#include "dsp/PolyphaseIIRPrototype.h"
#include "dsp/SpecializedAudioProcessor.h"
#include "models/amp1/Amp1.h"
#include "models/amp2/Amp2.h"
#include "models/amp3/Amp3.h"

#include "bench/AmpChains.h"

#include <benchmark/benchmark.h>

#if VANTOR_BENCH_JUCE_REFERENCE
#include <juce_dsp/juce_dsp.h>
#endif

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

namespace {

using namespace Vantor;
using namespace Vantor::bench;

std::uint64_t amp1Iterations(const Amp1& amp)
{
    const Amp1Preamp& p = amp.getPreamp();
    return p.getRhythmStages().getSolver().getIterationCount() + p.getLeadStages().getSolver().getIterationCount() +
           p.getSharedStages().getSolver().getIterationCount();
}

std::uint64_t amp1Failures(const Amp1& amp)
{
    const Amp1Preamp& p = amp.getPreamp();
    return p.getRhythmStages().getSolver().getFailureCount() + p.getLeadStages().getSolver().getFailureCount() +
           p.getSharedStages().getSolver().getFailureCount();
}

// Runs blocks of the looping signal for as long as the benchmark asks, calling step(input block) for each, and
// answers the number of base-rate samples processed.
template <typename Step>
std::int64_t runBlocks(benchmark::State& state, const std::vector<double>& signal, Step step)
{
    std::size_t position = 0;
    std::int64_t samples = 0;
    for (auto _ : state) {
        if (position + blockSize > signal.size())
            position = 0;
        step(signal.data() + position);
        position += blockSize;
        samples += blockSize;
    }
    return samples;
}

void reportSpeed(benchmark::State& state, double rate, std::int64_t baseSamples)
{
    state.SetItemsProcessed(baseSamples);
    state.counters["real-time factor"] =
        benchmark::Counter(static_cast<double>(baseSamples) / rate, benchmark::Counter::kIsRate);
    state.counters["ns/oversampled sample"] = benchmark::Counter(
        static_cast<double>(baseSamples) * factor * 1e-9, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void reportAmp(benchmark::State& state, double rate, std::int64_t baseSamples, std::uint64_t iterations,
               std::uint64_t failures)
{
    const double oversampled = static_cast<double>(baseSamples) * factor;
    reportSpeed(state, rate, baseSamples);
    state.counters["iterations/sample"] = static_cast<double>(iterations) / oversampled;
    state.counters["failures"] = static_cast<double>(failures);
}

std::uint64_t amp2Iterations(const Amp2& amp)
{
    const Amp2CleanChannel& clean = amp.getCleanChannel();
    return amp.getCrunchPreamp().getSolver().getIterationCount() +
           amp.getUltraPreamp().getSolver().getIterationCount() + clean.getCircuit1().getSolver().getIterationCount() +
           clean.getCircuit2().getSolver().getIterationCount();
}

std::uint64_t amp2Failures(Amp2& amp)
{
    const Amp2CleanChannel& clean = amp.getCleanChannel();
    return amp.getCrunchPreamp().getSolver().getFailureCount() + amp.getUltraPreamp().getSolver().getFailureCount() +
           clean.getCircuit1().getSolver().getFailureCount() + clean.getCircuit2().getSolver().getFailureCount() +
           amp.getTriodePreStage().getFailedSolveCount();
}

// Runs the amplifier on its signal; with `crossfading`, moves one reactive control (`control` between `low` and
// `high`) whenever the previous crossfade of `isCrossfading` has ended, so a crossfade keeps running.
template <typename Amp, typename Crossfading, typename Iterations, typename Failures>
void runAmp(benchmark::State& state, OversampledAmp<Amp>& chain, bool crossfading, Crossfading isCrossfading,
            int control, float low, float high, Iterations iterations, Failures failures)
{
    const double rate = static_cast<double>(state.range(0));
    const std::vector<double> signal = makeInput(static_cast<bench::GuitarSignal>(state.range(1)), rate);
    std::vector<double> out(blockSize);
    const std::uint64_t iterationsBefore = iterations(*chain.amp);
    const std::uint64_t failuresBefore = failures(*chain.amp);
    std::int64_t crossfadeBlocks = 0;
    bool atHigh = false;
    const std::int64_t samples = runBlocks(state, signal, [&](const double* in) {
        if (crossfading) {
            if (isCrossfading(*chain.amp))
                ++crossfadeBlocks;
            else {
                atHigh = !atHigh;
                chain.amp->setParameterValue(control, atHigh ? high : low);
            }
        }
        chain.process(in, out.data());
        benchmark::DoNotOptimize(out.data());
    });
    reportAmp(state, rate, samples, iterations(*chain.amp) - iterationsBefore, failures(*chain.amp) - failuresBefore);
    if (crossfading)
        state.counters["crossfading share"] =
            static_cast<double>(crossfadeBlocks) / static_cast<double>(std::max<std::int64_t>(1, samples / blockSize));
}

// range(0): base rate in Hz; range(1): the signal (GuitarSignal); range(2): 1 keeps a reactive crossfade running by
// moving "Presence" whenever the previous crossfade has ended.
void BM_Amp1Oversampled(benchmark::State& state)
{
    auto chain = makeAmp1(static_cast<double>(state.range(0)));
    runAmp<Amp1>(
        state, *chain, state.range(2) != 0, [](const Amp1& amp) { return amp.getReactiveFilterA().crossfading; },
        Amp1::presence, 0.2f, 0.9f, amp1Iterations, amp1Failures);
}

constexpr int silence = static_cast<int>(bench::GuitarSignal::silence);
constexpr int plucked = static_cast<int>(bench::GuitarSignal::plucked);
constexpr int hardDriven = static_cast<int>(bench::GuitarSignal::hardDriven);

BENCHMARK(BM_Amp1Oversampled)
    ->ArgNames({"rate", "signal", "crossfade"})
    ->Args({44100, plucked, 0})
    ->Args({48000, plucked, 0})
    ->Args({44100, silence, 0})
    ->Args({48000, silence, 0})
    ->Args({44100, hardDriven, 0})
    ->Args({48000, hardDriven, 0})
    ->Args({44100, plucked, 1})
    ->Args({48000, plucked, 1})
    ->Unit(benchmark::kMicrosecond);

// range(0): base rate in Hz; range(1): the signal (GuitarSignal); range(2): 1 plays channel 3 in mode 2. The Amp 3
// solvers keep no running iteration counts, so only the speed counters are reported.
void BM_Amp3Oversampled(benchmark::State& state)
{
    const double rate = static_cast<double>(state.range(0));
    auto chain = makeAmp3(rate, state.range(2) != 0);
    const std::vector<double> signal = makeInput(static_cast<bench::GuitarSignal>(state.range(1)), rate);
    std::vector<double> out(blockSize);
    const std::int64_t samples = runBlocks(state, signal, [&](const double* in) {
        chain->process(in, out.data());
        benchmark::DoNotOptimize(out.data());
    });
    reportSpeed(state, rate, samples);
}

BENCHMARK(BM_Amp3Oversampled)
    ->ArgNames({"rate", "signal", "channel3mode2"})
    ->Args({44100, plucked, 0})
    ->Args({48000, plucked, 0})
    ->Args({44100, plucked, 1})
    ->Args({48000, plucked, 1})
    ->Args({44100, silence, 0})
    ->Args({44100, hardDriven, 0})
    ->Args({48000, hardDriven, 1})
    ->Unit(benchmark::kMicrosecond);

// Passes its input through, so that the chain's oversampler around it costs the frame alone.
class PassThrough : public SpecializedAudioProcessor<double>
{
public:
    explicit PassThrough(float rate) : SpecializedAudioProcessor<double>(1, 1, rate) {}

protected:
    using AudioProcessor::processMono;
    void processMono(const double* in, double* out, std::int32_t n) noexcept override { std::copy_n(in, n, out); }
};

// The chain's oversampler at factor 4 with nothing inside: what the frame costs without an amplifier.
void BM_ChainOversamplerFrame(benchmark::State& state)
{
    const double rate = static_cast<double>(state.range(0));
    PolyphaseIIROversamplerWrapper<double, 1> wrapper(chainPrototypes(), 44100.0f);
    wrapper.getInnerProcessors().addLast(new PassThrough(44100.0f * 8.0f));
    wrapper.setOversamplingFactor(factor);
    wrapper.setSampleRate(static_cast<float>(rate));
    wrapper.setBlockSize(blockSize);
    const std::vector<double> signal = makeInput(bench::GuitarSignal::plucked, rate);
    std::vector<double> out(blockSize);
    const std::int64_t samples = runBlocks(state, signal, [&](const double* in) {
        wrapper.processMonoDouble(in, out.data(), blockSize);
        benchmark::DoNotOptimize(out.data());
    });
    reportAmp(state, rate, samples, 0, 0);
}

BENCHMARK(BM_ChainOversamplerFrame)->ArgName("rate")->Arg(44100)->Arg(48000)->Unit(benchmark::kMicrosecond);

// range(0): base rate in Hz; range(1): the signal (GuitarSignal); range(2): 1 keeps a reactive crossfade running by
// moving "Master" whenever the previous crossfade has ended.
void BM_Amp2Oversampled(benchmark::State& state)
{
    auto chain = makeAmp2(static_cast<double>(state.range(0)));
    runAmp<Amp2>(
        state, *chain, state.range(2) != 0, [](Amp2& amp) { return amp.getPreStageFilter().crossfading; },
        Amp2::masterIndex, 0.2f, 0.6f, amp2Iterations, amp2Failures);
}

BENCHMARK(BM_Amp2Oversampled)
    ->ArgNames({"rate", "signal", "crossfade"})
    ->Args({44100, plucked, 0})
    ->Args({48000, plucked, 0})
    ->Args({44100, silence, 0})
    ->Args({48000, silence, 0})
    ->Args({44100, hardDriven, 0})
    ->Args({48000, hardDriven, 0})
    ->Args({44100, plucked, 1})
    ->Args({48000, plucked, 1})
    ->Unit(benchmark::kMicrosecond);

#if VANTOR_BENCH_JUCE_REFERENCE

// JUCE's polyphase IIR oversampler at factor 4 around std::tanh, mono, 128-sample blocks.
struct JuceReference
{
    JuceReference() : oversampling(1, 2, juce::dsp::Oversampling<double>::filterHalfBandPolyphaseIIR, true, false)
    {
        oversampling.initProcessing(blockSize);
        oversampling.reset();
    }

    void process(double* buffer) noexcept
    {
        double* channels[] = {buffer};
        juce::dsp::AudioBlock<double> block(channels, 1, blockSize);
        juce::dsp::AudioBlock<double> up = oversampling.processSamplesUp(block);
        double* data = up.getChannelPointer(0);
        for (std::size_t i = 0; i < up.getNumSamples(); ++i)
            data[i] = std::tanh(data[i]);
        oversampling.processSamplesDown(block);
    }

    juce::dsp::Oversampling<double> oversampling;
};

void BM_OversampledTanhReference(benchmark::State& state)
{
    const double rate = static_cast<double>(state.range(0));
    JuceReference reference;
    const std::vector<double> signal = makeInput(bench::GuitarSignal::plucked, rate);
    std::vector<double> buffer(blockSize);
    const std::int64_t samples = runBlocks(state, signal, [&](const double* in) {
        std::copy_n(in, blockSize, buffer.data());
        reference.process(buffer.data());
        benchmark::DoNotOptimize(buffer.data());
    });
    reportSpeed(state, rate, samples);
}

BENCHMARK(BM_OversampledTanhReference)->ArgName("rate")->Arg(44100)->Arg(48000)->Unit(benchmark::kMicrosecond);

// The amplifier and the reference in one loop, alternating block by block on the same signal, so that the ratio
// compares like with like.
template <typename Chain>
void compareWithReference(benchmark::State& state, Chain& chain)
{
    using Clock = std::chrono::steady_clock;
    JuceReference reference;
    const std::vector<double> signal = makeInput(bench::GuitarSignal::plucked, static_cast<double>(state.range(0)));
    std::vector<double> out(blockSize), buffer(blockSize);
    Clock::duration ampTime{}, referenceTime{};
    const std::int64_t samples = runBlocks(state, signal, [&](const double* in) {
        const auto t0 = Clock::now();
        chain.process(in, out.data());
        const auto t1 = Clock::now();
        std::copy_n(in, blockSize, buffer.data());
        reference.process(buffer.data());
        const auto t2 = Clock::now();
        benchmark::DoNotOptimize(out.data());
        benchmark::DoNotOptimize(buffer.data());
        ampTime += t1 - t0;
        referenceTime += t2 - t1;
    });
    const double oversampled = static_cast<double>(samples) * factor;
    const double ampNs = std::chrono::duration<double, std::nano>(ampTime).count();
    const double referenceNs = std::chrono::duration<double, std::nano>(referenceTime).count();
    state.counters["amp ns/oversampled sample"] = ampNs / oversampled;
    state.counters["reference ns/oversampled sample"] = referenceNs / oversampled;
    state.counters["amp/reference"] = referenceNs > 0.0 ? ampNs / referenceNs : 0.0;
}

void BM_Amp1OverTanhReference(benchmark::State& state)
{
    compareWithReference(state, *makeAmp1(static_cast<double>(state.range(0))));
}

BENCHMARK(BM_Amp1OverTanhReference)->ArgName("rate")->Arg(44100)->Arg(48000)->Unit(benchmark::kMicrosecond);

void BM_Amp2OverTanhReference(benchmark::State& state)
{
    compareWithReference(state, *makeAmp2(static_cast<double>(state.range(0))));
}

BENCHMARK(BM_Amp2OverTanhReference)->ArgName("rate")->Arg(44100)->Arg(48000)->Unit(benchmark::kMicrosecond);

#endif

} // namespace
