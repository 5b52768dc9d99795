#include "cabinet/Azimut4.h"
#include "cabinet/Azimut4Core.h"
#include "cabinet/FFTConvolver.h"
#include "cabinet/VelvetNoiseReverbProcessor.h"
#include "tools/cabinets/CabinetPackageGenerator.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <memory>
#include <random>
#include <vector>

// The built-in cabinet processor in mono at 48 kHz with 128-sample blocks on the default synthetic cabinet (3 x 2 x
// 3 x 2 grid of 2048-sample responses at 48 kHz), beside a bare convolver on one of its responses: the real-time
// factor (seconds of audio per second of processing) with one core running, and while a microphone move fades
// between both cores (only fading blocks are timed; a new move is made whenever the last one has ended). The late
// reflections are timed block by block, beside one convolver holding the same 400 ms response: the mean block,
// the mean of each block position in the 16-block cycle of the 2048-sample tail block, and which position is the
// slowest (the one that runs the tail block inline).

namespace {

constexpr int blockSize = 128;
constexpr float sampleRate = 48000.0f;
using Clock = std::chrono::steady_clock;

std::vector<float> noiseInput(size_t length)
{
    std::mt19937 random(99);
    std::uniform_real_distribution<float> noise(-0.5f, 0.5f);
    std::vector<float> input(length);
    for (float& x : input)
        x = noise(random);
    return input;
}

// The default synthetic package's cells in a handler; the cells own the samples and live as long as the process.
const Vantor::RadialIR4DCabinetProcessor::IRHandler& defaultCabinet()
{
    static const Vantor::cabinets::PackageSettings settings;
    static const Vantor::cabinets::Package package = Vantor::cabinets::generatePackage(settings);
    static const auto handler = [] {
        auto h = std::make_unique<Vantor::RadialIR4DCabinetProcessor::IRHandler>(
            settings.numCircles, settings.numAngles, settings.numDistances, settings.numRotations, settings.length,
            static_cast<float>(settings.sampleRate));
        for (const Vantor::cabinets::Cell& cell : package.cells)
            h->setResponse(cell.samples.data(), cell.circle, cell.angle, cell.distance, cell.rotation);
        h->distanceDelay = settings.distanceDelay;
        h->zMin = static_cast<float>(settings.zMinMetres);
        h->zMax = static_cast<float>(settings.zMaxMetres);
        h->rGainLaw = static_cast<float>(settings.rGainLawDb);
        h->zGainLaw = static_cast<float>(settings.zGainLawDb);
        h->wGainLaw = static_cast<float>(settings.wGainLawDb);
        return h;
    }();
    return *handler;
}

std::unique_ptr<Vantor::Azimut4> makeCabinet()
{
    auto cabinet = std::make_unique<Vantor::Azimut4>(&defaultCabinet(), sampleRate);
    cabinet->setBlockSize(blockSize);
    cabinet->getRunningCore().getRadial().runPendingRebuild();
    cabinet->getIdleCore().getRadial().runPendingRebuild();
    return cabinet;
}

void reportRealTimeFactor(benchmark::State& state, int64_t samples)
{
    state.counters["rtf"] = benchmark::Counter(static_cast<double>(samples) / sampleRate, benchmark::Counter::kIsRate);
}

void BM_Azimut4Idle(benchmark::State& state)
{
    auto cabinet = makeCabinet();
    cabinet->setParameterValue(Vantor::Azimut4::xIndex, 0.8f);
    const std::vector<float> input = noiseInput(blockSize);
    std::vector<float> output(blockSize);
    // Let the move settle, so that only one core runs while timing.
    cabinet->processMonoFloat(input.data(), output.data(), blockSize);
    while (cabinet->isFading() || cabinet->isWaitingToFade() || !cabinet->getIdleCore().isResponseCurrent() ||
           !cabinet->getRunningCore().isResponseCurrent())
        cabinet->processMonoFloat(input.data(), output.data(), blockSize);
    cabinet->processMonoFloat(input.data(), output.data(), blockSize);
    int64_t samples = 0;
    for (auto _ : state) {
        cabinet->processMonoFloat(input.data(), output.data(), blockSize);
        benchmark::DoNotOptimize(output.data());
        samples += blockSize;
    }
    if (cabinet->isFading())
        state.SkipWithError("a fade ran while the idle figure was measured");
    reportRealTimeFactor(state, samples);
}
BENCHMARK(BM_Azimut4Idle);

void BM_Azimut4Fading(benchmark::State& state)
{
    auto cabinet = makeCabinet();
    const std::vector<float> input = noiseInput(blockSize);
    std::vector<float> output(blockSize);
    const std::array<float, 2> positions = {0.2f, 0.8f};
    int next = 0;
    int64_t samples = 0;
    for (auto _ : state) {
        // Blocks that do not fade are run untimed until one does.
        for (;;) {
            if (!cabinet->isFading() && !cabinet->isWaitingToFade())
                cabinet->setParameterValue(Vantor::Azimut4::xIndex, positions[static_cast<size_t>(next++ % 2)]);
            if (cabinet->isFading())
                break;
            cabinet->processMonoFloat(input.data(), output.data(), blockSize);
        }
        const Clock::time_point start = Clock::now();
        cabinet->processMonoFloat(input.data(), output.data(), blockSize);
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
        benchmark::DoNotOptimize(output.data());
        samples += blockSize;
    }
    reportRealTimeFactor(state, samples);
}
BENCHMARK(BM_Azimut4Fading)->UseManualTime();

// Reference: one convolver on one of the cabinet's responses, the work of one core's convolution alone.
void BM_ReferenceConvolver(benchmark::State& state)
{
    const Vantor::RadialIR4DCabinetProcessor::IRHandler& handler = defaultCabinet();
    Vantor::FFTConvolver<float, 1> convolver(handler.getResponse(1, 0, 1, 0), handler.length, blockSize, 1e-6f);
    const std::vector<float> input = noiseInput(blockSize);
    std::vector<float> output(blockSize);
    int64_t samples = 0;
    for (auto _ : state) {
        convolver.process(input.data(), output.data(), blockSize);
        benchmark::DoNotOptimize(output.data());
        samples += blockSize;
    }
    reportRealTimeFactor(state, samples);
}
BENCHMARK(BM_ReferenceConvolver);

// Times each block of process(in, out) and reports the mean block, the mean per position in the tail cycle and the
// slowest position.
template <typename Process>
void timeBlocksInTailCycle(benchmark::State& state, int cycle, Process process)
{
    const std::vector<float> input = noiseInput(blockSize);
    std::vector<float> output(blockSize);
    std::vector<double> seconds(static_cast<size_t>(cycle), 0.0);
    std::vector<int64_t> counts(static_cast<size_t>(cycle), 0);
    int64_t block = 0;
    for (auto _ : state) {
        const Clock::time_point start = Clock::now();
        process(input.data(), output.data());
        const double elapsed = std::chrono::duration<double>(Clock::now() - start).count();
        state.SetIterationTime(elapsed);
        benchmark::DoNotOptimize(output.data());
        seconds[static_cast<size_t>(block % cycle)] += elapsed;
        ++counts[static_cast<size_t>(block % cycle)];
        ++block;
    }
    double total = 0.0, worst = 0.0;
    int worstPosition = 0;
    for (int i = 0; i < cycle; ++i) {
        total += seconds[static_cast<size_t>(i)];
        const double mean = counts[static_cast<size_t>(i)] > 0 ? seconds[static_cast<size_t>(i)] / counts[i] : 0.0;
        if (mean > worst) {
            worst = mean;
            worstPosition = i;
        }
    }
    state.counters["mean_block_us"] = 1e6 * total / static_cast<double>(std::max<int64_t>(block, 1));
    state.counters["worst_block_us"] = 1e6 * worst;
    state.counters["worst_block_position"] = worstPosition;
    reportRealTimeFactor(state, block * blockSize);
}

void BM_LateReflections(benchmark::State& state)
{
    Vantor::VelvetNoiseReverbProcessor<float> late(Vantor::String("Late"), sampleRate);
    late.setBlockSize(blockSize);
    // Position 15 of the cycle is the block that completes a tail block and runs it.
    timeBlocksInTailCycle(state, 2048 / blockSize,
                          [&](const float* in, float* out) { late.processMonoFloat(in, out, blockSize); });
}
BENCHMARK(BM_LateReflections)->UseManualTime();

void BM_LateReflectionsReferenceConvolver(benchmark::State& state)
{
    const std::vector<float> response =
        Vantor::AbstractVelvetNoiseConvolver<float>::makeResponse(sampleRate, 16000, 400.0f, 0.23f, 1);
    Vantor::FFTConvolver<float, 1> convolver(response.data(), static_cast<int32_t>(response.size()), blockSize, 0.0f);
    timeBlocksInTailCycle(state, 2048 / blockSize,
                          [&](const float* in, float* out) { convolver.process(in, out, blockSize); });
}
BENCHMARK(BM_LateReflectionsReferenceConvolver)->UseManualTime();

} // namespace
