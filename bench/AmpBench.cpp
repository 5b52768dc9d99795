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

#include "bench/SyntheticGuitar.h"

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

constexpr int blockSize = 128;
constexpr int factor = 4;
// The synthetic string is made at 0.2 V peak; the amplifier sees about 0.5 V from a guitar.
constexpr double pluckedGain = 2.5;

Array<PolyphaseIIRPrototype<double>> chainPrototypes()
{
    Array<PolyphaseIIRPrototype<double>> table;
    const std::pair<double, int> stages[] = {{0.02006229, 8}, {0.01809978, 4}, {0.05, 2}};
    for (const auto& [bandwidth, count] : stages) {
        PolyphaseIIRPrototype<double> p;
        p.transitionBandwidth = bandwidth;
        p.numCoefficients = count;
        table.addLast(p);
    }
    return table;
}

std::vector<double> makeInput(bench::GuitarSignal kind, double rate)
{
    std::vector<double> x = bench::makeGuitarSignal(kind, static_cast<int>(rate * 3.0), rate);
    if (kind == bench::GuitarSignal::plucked)
        for (double& v : x)
            v *= pluckedGain;
    return x;
}

// The default program's "Amplifier" values for Amp 1.
void applyAmp1DefaultProgram(Amp1& amp)
{
    const std::pair<int, float> values[] = {
        {Amp1::status, 1.0f},           {Amp1::channel, 1.0f},         {Amp1::inputMode, 1.0f},
        {Amp1::rhythmPreGain, 0.5f},    {Amp1::rhythmBright, 0.0f},    {Amp1::rhythmCrunch, 1.0f},
        {Amp1::leadPreGain, 0.393359f}, {Amp1::low, 0.639523f},        {Amp1::mid, 0.30029f},
        {Amp1::high, 0.45705f},         {Amp1::rhythmPostGain, 0.25f}, {Amp1::leadPostGain, 0.268773f},
        {Amp1::presence, 0.792711f},    {Amp1::resonance, 0.623f},     {Amp1::circuitMode, 0.0f},
        {Amp1::loadMix, 1.0f}};
    for (const auto& [index, value] : values)
        amp.setParameterValue(index, value);
}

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

// The chain's oversampler with one Amp 1 inside, prepared as the chain prepares it.
struct OversampledAmp1
{
    explicit OversampledAmp1(double rate) : wrapper(chainPrototypes(), 44100.0f)
    {
        amp = new Amp1(String("Amp 1"), 44100.0f);
        wrapper.getInnerProcessors().addLast(amp);
        amp->setSampleRate(44100.0f * static_cast<float>(wrapper.getOversamplingFactor()));
        wrapper.setOversamplingFactor(factor);
        wrapper.setSampleRate(static_cast<float>(rate));
        wrapper.setBlockSize(blockSize);
        applyAmp1DefaultProgram(*amp);
        wrapper.reset();
        // Past the crossfades that applying the program started, so the timed blocks run the steady state.
        std::vector<double> silence(blockSize, 0.0), out(blockSize);
        for (int i = 0; i < static_cast<int>(0.25 * rate) / blockSize; ++i)
            process(silence.data(), out.data());
    }

    void process(const double* in, double* out) noexcept { wrapper.processMonoDouble(in, out, blockSize); }

    PolyphaseIIROversamplerWrapper<double, 1> wrapper;
    Amp1* amp = nullptr; // owned by the wrapper
};

void reportAmp(benchmark::State& state, double rate, std::int64_t baseSamples, std::uint64_t iterations,
               std::uint64_t failures)
{
    const double oversampled = static_cast<double>(baseSamples) * factor;
    state.SetItemsProcessed(baseSamples);
    state.counters["real-time factor"] =
        benchmark::Counter(static_cast<double>(baseSamples) / rate, benchmark::Counter::kIsRate);
    state.counters["ns/oversampled sample"] =
        benchmark::Counter(oversampled * 1e-9, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["iterations/sample"] = static_cast<double>(iterations) / oversampled;
    state.counters["failures"] = static_cast<double>(failures);
}

// range(0): base rate in Hz; range(1): the signal (GuitarSignal); range(2): 1 keeps a reactive crossfade running by
// moving "Presence" whenever the previous crossfade has ended.
void BM_Amp1Oversampled(benchmark::State& state)
{
    const double rate = static_cast<double>(state.range(0));
    const auto kind = static_cast<bench::GuitarSignal>(state.range(1));
    const bool crossfading = state.range(2) != 0;
    auto chain = std::make_unique<OversampledAmp1>(rate);
    const std::vector<double> signal = makeInput(kind, rate);
    std::vector<double> out(blockSize);
    const std::uint64_t iterationsBefore = amp1Iterations(*chain->amp);
    const std::uint64_t failuresBefore = amp1Failures(*chain->amp);
    std::size_t position = 0;
    std::int64_t samples = 0;
    std::int64_t crossfadeBlocks = 0;
    bool presenceHigh = false;
    for (auto _ : state) {
        if (position + blockSize > signal.size())
            position = 0;
        if (crossfading) {
            if (chain->amp->getReactiveFilterA().crossfading)
                ++crossfadeBlocks;
            else {
                presenceHigh = !presenceHigh;
                chain->amp->setParameterValue(Amp1::presence, presenceHigh ? 0.9f : 0.2f);
            }
        }
        chain->process(signal.data() + position, out.data());
        benchmark::DoNotOptimize(out.data());
        position += blockSize;
        samples += blockSize;
    }
    reportAmp(state, rate, samples, amp1Iterations(*chain->amp) - iterationsBefore,
              amp1Failures(*chain->amp) - failuresBefore);
    if (crossfading)
        state.counters["crossfading share"] =
            static_cast<double>(crossfadeBlocks) / static_cast<double>(std::max<std::int64_t>(1, samples / blockSize));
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

// The chain's oversampler with one Amp 3 inside at its defaults (channel 2, mode 1) or on channel 3 in mode 2.
struct OversampledAmp3
{
    OversampledAmp3(double rate, bool channel3Mode2) : wrapper(chainPrototypes(), 44100.0f)
    {
        amp = new Amp3(String("Amp 3"), 44100.0f);
        wrapper.getInnerProcessors().addLast(amp);
        amp->setSampleRate(44100.0f * static_cast<float>(wrapper.getOversamplingFactor()));
        wrapper.setOversamplingFactor(factor);
        wrapper.setSampleRate(static_cast<float>(rate));
        wrapper.setBlockSize(blockSize);
        if (channel3Mode2) {
            amp->setParameterValue(Amp3::channel, 1.0f);
            amp->setParameterValue(Amp3::ch3Mode, 1.0f);
        }
        wrapper.reset();
        std::vector<double> silence(blockSize, 0.0), out(blockSize);
        for (int i = 0; i < static_cast<int>(0.25 * rate) / blockSize; ++i)
            process(silence.data(), out.data());
    }

    void process(const double* in, double* out) noexcept { wrapper.processMonoDouble(in, out, blockSize); }

    PolyphaseIIROversamplerWrapper<double, 1> wrapper;
    Amp3* amp = nullptr; // owned by the wrapper
};

// range(0): base rate in Hz; range(1): the signal (GuitarSignal); range(2): 1 plays channel 3 in mode 2. The Amp 3
// solvers keep no running iteration counts, so only the speed counters are reported.
void BM_Amp3Oversampled(benchmark::State& state)
{
    const double rate = static_cast<double>(state.range(0));
    const auto kind = static_cast<bench::GuitarSignal>(state.range(1));
    auto chain = std::make_unique<OversampledAmp3>(rate, state.range(2) != 0);
    const std::vector<double> signal = makeInput(kind, rate);
    std::vector<double> out(blockSize);
    std::size_t position = 0;
    std::int64_t samples = 0;
    for (auto _ : state) {
        if (position + blockSize > signal.size())
            position = 0;
        chain->process(signal.data() + position, out.data());
        benchmark::DoNotOptimize(out.data());
        position += blockSize;
        samples += blockSize;
    }
    state.SetItemsProcessed(samples);
    state.counters["real-time factor"] =
        benchmark::Counter(static_cast<double>(samples) / rate, benchmark::Counter::kIsRate);
    state.counters["ns/oversampled sample"] = benchmark::Counter(
        static_cast<double>(samples) * factor * 1e-9, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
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
    std::size_t position = 0;
    std::int64_t samples = 0;
    for (auto _ : state) {
        if (position + blockSize > signal.size())
            position = 0;
        wrapper.processMonoDouble(signal.data() + position, out.data(), blockSize);
        benchmark::DoNotOptimize(out.data());
        position += blockSize;
        samples += blockSize;
    }
    reportAmp(state, rate, samples, 0, 0);
}

BENCHMARK(BM_ChainOversamplerFrame)->ArgName("rate")->Arg(44100)->Arg(48000)->Unit(benchmark::kMicrosecond);

// The chain's oversampler with one Amp 2 inside at its parameter defaults (ultra channel, full amp).
struct OversampledAmp2
{
    explicit OversampledAmp2(double rate) : wrapper(chainPrototypes(), 44100.0f)
    {
        amp = new Amp2(String("Amp 2"), 44100.0f);
        wrapper.getInnerProcessors().addLast(amp);
        amp->setSampleRate(44100.0f * static_cast<float>(wrapper.getOversamplingFactor()));
        wrapper.setOversamplingFactor(factor);
        wrapper.setSampleRate(static_cast<float>(rate));
        wrapper.setBlockSize(blockSize);
        wrapper.reset();
        std::vector<double> silence(blockSize, 0.0), out(blockSize);
        for (int i = 0; i < static_cast<int>(0.25 * rate) / blockSize; ++i)
            process(silence.data(), out.data());
    }

    void process(const double* in, double* out) noexcept { wrapper.processMonoDouble(in, out, blockSize); }

    PolyphaseIIROversamplerWrapper<double, 1> wrapper;
    Amp2* amp = nullptr; // owned by the wrapper
};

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

// range(0): base rate in Hz; range(1): the signal (GuitarSignal); range(2): 1 keeps a reactive crossfade running by
// moving "Master" whenever the previous crossfade has ended.
void BM_Amp2Oversampled(benchmark::State& state)
{
    const double rate = static_cast<double>(state.range(0));
    const auto kind = static_cast<bench::GuitarSignal>(state.range(1));
    const bool crossfading = state.range(2) != 0;
    auto chain = std::make_unique<OversampledAmp2>(rate);
    const std::vector<double> signal = makeInput(kind, rate);
    std::vector<double> out(blockSize);
    const std::uint64_t iterationsBefore = amp2Iterations(*chain->amp);
    const std::uint64_t failuresBefore = amp2Failures(*chain->amp);
    std::size_t position = 0;
    std::int64_t samples = 0;
    std::int64_t crossfadeBlocks = 0;
    bool masterHigh = false;
    for (auto _ : state) {
        if (position + blockSize > signal.size())
            position = 0;
        if (crossfading) {
            if (chain->amp->getPreStageFilter().crossfading)
                ++crossfadeBlocks;
            else {
                masterHigh = !masterHigh;
                chain->amp->setParameterValue(Amp2::masterIndex, masterHigh ? 0.6f : 0.2f);
            }
        }
        chain->process(signal.data() + position, out.data());
        benchmark::DoNotOptimize(out.data());
        position += blockSize;
        samples += blockSize;
    }
    reportAmp(state, rate, samples, amp2Iterations(*chain->amp) - iterationsBefore,
              amp2Failures(*chain->amp) - failuresBefore);
    if (crossfading)
        state.counters["crossfading share"] =
            static_cast<double>(crossfadeBlocks) / static_cast<double>(std::max<std::int64_t>(1, samples / blockSize));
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
    explicit JuceReference(double rate)
        : oversampling(1, 2, juce::dsp::Oversampling<double>::filterHalfBandPolyphaseIIR, true, false)
    {
        juce::ignoreUnused(rate);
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
    JuceReference reference(rate);
    const std::vector<double> signal = makeInput(bench::GuitarSignal::plucked, rate);
    std::vector<double> buffer(blockSize);
    std::size_t position = 0;
    std::int64_t samples = 0;
    for (auto _ : state) {
        if (position + blockSize > signal.size())
            position = 0;
        std::copy_n(signal.data() + position, blockSize, buffer.data());
        reference.process(buffer.data());
        benchmark::DoNotOptimize(buffer.data());
        position += blockSize;
        samples += blockSize;
    }
    state.SetItemsProcessed(samples);
    state.counters["real-time factor"] =
        benchmark::Counter(static_cast<double>(samples) / rate, benchmark::Counter::kIsRate);
    state.counters["ns/oversampled sample"] = benchmark::Counter(
        static_cast<double>(samples) * factor * 1e-9, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

BENCHMARK(BM_OversampledTanhReference)->ArgName("rate")->Arg(44100)->Arg(48000)->Unit(benchmark::kMicrosecond);

// Both in one loop, alternating block by block on the same signal, so that the ratio compares like with like.
void BM_Amp1OverTanhReference(benchmark::State& state)
{
    using Clock = std::chrono::steady_clock;
    const double rate = static_cast<double>(state.range(0));
    auto chain = std::make_unique<OversampledAmp1>(rate);
    JuceReference reference(rate);
    const std::vector<double> signal = makeInput(bench::GuitarSignal::plucked, rate);
    std::vector<double> out(blockSize), buffer(blockSize);
    std::size_t position = 0;
    Clock::duration ampTime{}, referenceTime{};
    std::int64_t samples = 0;
    for (auto _ : state) {
        if (position + blockSize > signal.size())
            position = 0;
        const auto t0 = Clock::now();
        chain->process(signal.data() + position, out.data());
        const auto t1 = Clock::now();
        std::copy_n(signal.data() + position, blockSize, buffer.data());
        reference.process(buffer.data());
        const auto t2 = Clock::now();
        benchmark::DoNotOptimize(out.data());
        benchmark::DoNotOptimize(buffer.data());
        ampTime += t1 - t0;
        referenceTime += t2 - t1;
        position += blockSize;
        samples += blockSize;
    }
    const double oversampled = static_cast<double>(samples) * factor;
    const double ampNs = std::chrono::duration<double, std::nano>(ampTime).count();
    const double referenceNs = std::chrono::duration<double, std::nano>(referenceTime).count();
    state.counters["amp ns/oversampled sample"] = ampNs / oversampled;
    state.counters["reference ns/oversampled sample"] = referenceNs / oversampled;
    state.counters["amp/reference"] = referenceNs > 0.0 ? ampNs / referenceNs : 0.0;
}

BENCHMARK(BM_Amp1OverTanhReference)->ArgName("rate")->Arg(44100)->Arg(48000)->Unit(benchmark::kMicrosecond);

void BM_Amp2OverTanhReference(benchmark::State& state)
{
    using Clock = std::chrono::steady_clock;
    const double rate = static_cast<double>(state.range(0));
    auto chain = std::make_unique<OversampledAmp2>(rate);
    JuceReference reference(rate);
    const std::vector<double> signal = makeInput(bench::GuitarSignal::plucked, rate);
    std::vector<double> out(blockSize), buffer(blockSize);
    std::size_t position = 0;
    Clock::duration ampTime{}, referenceTime{};
    std::int64_t samples = 0;
    for (auto _ : state) {
        if (position + blockSize > signal.size())
            position = 0;
        const auto t0 = Clock::now();
        chain->process(signal.data() + position, out.data());
        const auto t1 = Clock::now();
        std::copy_n(signal.data() + position, blockSize, buffer.data());
        reference.process(buffer.data());
        const auto t2 = Clock::now();
        benchmark::DoNotOptimize(out.data());
        benchmark::DoNotOptimize(buffer.data());
        ampTime += t1 - t0;
        referenceTime += t2 - t1;
        position += blockSize;
        samples += blockSize;
    }
    const double oversampled = static_cast<double>(samples) * factor;
    const double ampNs = std::chrono::duration<double, std::nano>(ampTime).count();
    const double referenceNs = std::chrono::duration<double, std::nano>(referenceTime).count();
    state.counters["amp ns/oversampled sample"] = ampNs / oversampled;
    state.counters["reference ns/oversampled sample"] = referenceNs / oversampled;
    state.counters["amp/reference"] = referenceNs > 0.0 ? ampNs / referenceNs : 0.0;
}

BENCHMARK(BM_Amp2OverTanhReference)->ArgName("rate")->Arg(44100)->Arg(48000)->Unit(benchmark::kMicrosecond);

#endif

} // namespace
