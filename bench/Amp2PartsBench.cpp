// Where Amp 2's time goes: the whole processor at the oversampled rate in each variant, and every power-amp stage and
// the drive channel's tone stack alone, each fed the signal the stage before it actually produces (the preamp's
// output recorded from the same plucked string the amplifier benchmark plays). Counter: nanoseconds per sample at
// 176.4 kHz, the rate the chain runs the amplifier at.

#include "dsp/InterleavedSteps.h"
#include "models/amp2/Amp2.h"

#include "bench/BlockLoop.h"
#include "bench/SyntheticGuitar.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <vector>

namespace {

using namespace Vantor;

constexpr double rateHz = 176400.0;
constexpr int blockSize = 512;
constexpr double pluckedGain = 2.5;

std::unique_ptr<Amp2> makeAmp(Amp2::Variant variant)
{
    auto amp = std::make_unique<Amp2>(String("Amp 2"), static_cast<float>(rateHz));
    amp->setProcessingVariant(variant);
    return amp;
}

std::vector<double> pluckedString()
{
    std::vector<double> x = bench::makeGuitarSignal(bench::GuitarSignal::plucked, static_cast<int>(rateHz * 2), rateHz);
    for (double& v : x)
        v *= pluckedGain;
    return x;
}

// Runs `step` over the signal in whole blocks (the tail that does not fill a block is dropped), in place on out.
template <typename Step>
void runOver(const std::vector<double>& in, std::vector<double>& out, Step step)
{
    out.assign(in.size(), 0.0);
    for (std::size_t p = 0; p + blockSize <= in.size(); p += blockSize)
        step(in.data() + p, out.data() + p);
}

// The signal entering each power-amp stage: the preamp's output (the preamp variant's gain undone), then after the
// pre-stage, after the pre-stage filter and the gain of 0.5, after the push-pull stage.
struct PowerAmpSignals
{
    std::vector<double> preampOut, preStageOut, preFilterOut, pushPullOut;
};

const PowerAmpSignals& powerAmpSignals()
{
    static const PowerAmpSignals signals = [] {
        PowerAmpSignals s;
        auto preamp = makeAmp(Amp2::Variant::PreampOnly);
        runOver(pluckedString(), s.preampOut, [&](const double* in, double* out) {
            preamp->processMonoDouble(in, out, blockSize);
            for (int i = 0; i < blockSize; ++i)
                out[i] /= 0.5;
        });
        auto amp = makeAmp(Amp2::Variant::PowerAmpOnly);
        runOver(s.preampOut, s.preStageOut,
                [&](const double* in, double* out) { amp->getTriodePreStage().processBlock(in, out, blockSize); });
        runOver(s.preStageOut, s.preFilterOut, [&](const double* in, double* out) {
            amp->getPreStageFilter().processBlock(in, out, blockSize);
            for (int i = 0; i < blockSize; ++i)
                out[i] *= 0.5;
        });
        runOver(s.preFilterOut, s.pushPullOut,
                [&](const double* in, double* out) { amp->getPushPullStages().processBlock(in, out, blockSize); });
        return s;
    }();
    return signals;
}

template <typename Step>
void timeBlocks(benchmark::State& state, const std::vector<double>& signal, Step step)
{
    bench::timeLoopedBlocks(state, signal, blockSize, [&](const double* in, double* out, int) { step(in, out); });
}

// range(0): the variant (0 full amp, 1 preamp only, 2 power amp only), on the plucked string; the power amp alone is
// fed the recorded preamp output.
void BM_Amp2Variant(benchmark::State& state)
{
    const auto variant = static_cast<Amp2::Variant>(state.range(0));
    auto amp = makeAmp(variant);
    const std::vector<double> signal =
        variant == Amp2::Variant::PowerAmpOnly ? powerAmpSignals().preampOut : pluckedString();
    timeBlocks(state, signal, [&](const double* in, double* out) { amp->processMonoDouble(in, out, blockSize); });
}

BENCHMARK(BM_Amp2Variant)->ArgName("variant")->DenseRange(0, 2);

void BM_Amp2TriodePreStage(benchmark::State& state)
{
    auto amp = makeAmp(Amp2::Variant::PowerAmpOnly);
    timeBlocks(state, powerAmpSignals().preampOut,
               [&](const double* in, double* out) { amp->getTriodePreStage().processBlock(in, out, blockSize); });
}

BENCHMARK(BM_Amp2TriodePreStage);

void BM_Amp2PreStageFilter(benchmark::State& state)
{
    auto amp = makeAmp(Amp2::Variant::PowerAmpOnly);
    timeBlocks(state, powerAmpSignals().preStageOut,
               [&](const double* in, double* out) { amp->getPreStageFilter().processBlock(in, out, blockSize); });
}

BENCHMARK(BM_Amp2PreStageFilter);

// The pre-stage filter with a crossfade always running: "Master" moves between 0.2 and 0.6 whenever the previous
// crossfade has ended.
void BM_Amp2PreStageFilterCrossfading(benchmark::State& state)
{
    auto amp = makeAmp(Amp2::Variant::PowerAmpOnly);
    Amp2::ReactiveWrapper& filter = amp->getPreStageFilter();
    bool atHigh = false;
    timeBlocks(state, powerAmpSignals().preStageOut, [&](const double* in, double* out) {
        if (!filter.crossfading) {
            atHigh = !atHigh;
            filter.setParameter(0, atHigh ? 0.6f : 0.2f);
        }
        filter.processBlock(in, out, blockSize);
    });
}

BENCHMARK(BM_Amp2PreStageFilterCrossfading);

void BM_Amp2PushPullStage(benchmark::State& state)
{
    auto amp = makeAmp(Amp2::Variant::PowerAmpOnly);
    timeBlocks(state, powerAmpSignals().preFilterOut,
               [&](const double* in, double* out) { amp->getPushPullStages().processBlock(in, out, blockSize); });
}

BENCHMARK(BM_Amp2PushPullStage);

void BM_Amp2PostStageFilter(benchmark::State& state)
{
    auto amp = makeAmp(Amp2::Variant::PowerAmpOnly);
    timeBlocks(state, powerAmpSignals().pushPullOut,
               [&](const double* in, double* out) { amp->getPostStageFilter().processBlock(in, out, blockSize); });
}

BENCHMARK(BM_Amp2PostStageFilter);

// The ultra tone stack as the drive channel runs it, on whole blocks of the preamp's output with its DC removed
// (what the 10 Hz high-pass hands it).
void BM_Amp2UltraToneStack(benchmark::State& state)
{
    auto amp = makeAmp(Amp2::Variant::PreampOnly);
    std::vector<double> signal = powerAmpSignals().preampOut;
    double mean = 0.0;
    for (double v : signal)
        mean += v;
    mean /= static_cast<double>(signal.size());
    for (double& v : signal)
        v -= mean;
    Amp2::ToneStackWrapper& toneStack = amp->getUltraToneStack();
    timeBlocks(state, signal, [&](const double* in, double* out) { toneStack.processBlock(in, out, blockSize); });
}

BENCHMARK(BM_Amp2UltraToneStack);

} // namespace

namespace {

// The drive channel's four-lane solve and the triode pre-stage on their own inputs: one after the other per sample,
// and interleaved step by step as the full amp runs them, so the gain of the interleaving shows on its own.
template <bool interleaved>
[[gnu::target("avx2")]] void runPreampAndPreStage(Amp2CrunchUltraPreamp& preamp, TriodeStage& preStage,
                                                  const double* preampIn, const double* preStageIn, double* out,
                                                  int n) noexcept
{
    for (int i = 0; i < n; ++i) {
        Amp2CrunchUltraPreamp::SampleProgress a;
        TriodeStage::SampleProgress b;
        preamp.beginSample(preampIn[i], a);
        preStage.beginInlineSample(preStageIn[i], b);
        if constexpr (interleaved) {
            runStepsTogether([&] { return preamp.advanceSample(a); }, [&] { return preStage.advanceInlineSample(b); });
        } else {
            while (!preamp.advanceSample(a)) {
            }
            while (!preStage.advanceInlineSample(b)) {
            }
        }
        preamp.handOverGridVoltages();
        out[i] = preamp.getOutputVoltage() + b.output;
    }
}

template <bool interleaved>
void BM_Amp2PreampWithPreStage(benchmark::State& state)
{
    auto amp = makeAmp(Amp2::Variant::FullAmp);
    const std::vector<double> plucked = pluckedString();
    const std::vector<double>& preStageIn = powerAmpSignals().preampOut;
    auto preamp = std::make_unique<Amp2CrunchUltraPreamp>(Amp2CrunchUltraPreamp::Channel::ultra);
    preamp->setSampleRate(static_cast<float>(rateHz));
    std::size_t position = 0;
    std::int64_t samples = 0;
    std::vector<double> out(blockSize);
    for (auto _ : state) {
        if (position + blockSize > std::min(plucked.size(), preStageIn.size()))
            position = 0;
        runPreampAndPreStage<interleaved>(*preamp, amp->getTriodePreStage(), plucked.data() + position,
                                          preStageIn.data() + position, out.data(), blockSize);
        benchmark::DoNotOptimize(out.data());
        position += blockSize;
        samples += blockSize;
    }
    state.counters["ns/sample"] =
        benchmark::Counter(static_cast<double>(samples), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

BENCHMARK(BM_Amp2PreampWithPreStage<false>);
BENCHMARK(BM_Amp2PreampWithPreStage<true>);

} // namespace
