#include "cabinet/FFTConvolver.h"
#include "cabinet/RadialIR4DCabinetProcessor.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <memory>
#include <random>
#include <thread>
#include <vector>

// How long one response rebuild of the radial cabinet takes (blend of 16 responses, optional conversion to the
// processing rate, convolver set-up) on a 3 x 2 x 3 x 2 grid of 2048-sample responses, processing at 48 kHz in
// 128-sample blocks, with the microphone moving between two placements. "OnCallingThread" builds through the test
// hook; "ThroughWorker" posts the move and waits until the worker has published it, wake-up included. Reference: the
// convolver set-up alone for a response of the same length, which every rebuild must pay; counters: convolverShare =
// reference time / rebuild time, and blocksPerRebuild = rebuild time in 128-sample blocks of real time (below 1: a
// move is heard at the next block).

namespace {

using Radial = Vantor::RadialIR4DCabinetProcessor;

constexpr float processingRate = 48000.0f;
constexpr int blockSize = 128;
constexpr int responseLength = 2048;

struct Grid
{
    std::unique_ptr<Radial::IRHandler> handler;
    std::vector<std::vector<float>> responses;
};

Grid makeGrid(float sourceRate)
{
    Grid grid;
    grid.handler = std::make_unique<Radial::IRHandler>(3, 2, 3, 2, responseLength, sourceRate);
    std::mt19937 random(42);
    std::uniform_real_distribution<float> noise(-1.0f, 1.0f);
    for (int c = 0; c < 3; ++c)
        for (int a = 0; a < (c == 0 ? 1 : 2); ++a)
            for (int d = 0; d < 3; ++d)
                for (int r = 0; r < 2; ++r) {
                    std::vector<float>& response = grid.responses.emplace_back(responseLength);
                    for (int i = 0; i < responseLength; ++i)
                        response[static_cast<size_t>(i)] =
                            noise(random) * std::exp(-6.9f * static_cast<float>(i) / responseLength);
                    grid.handler->setResponse(response.data(), c, a, d, r);
                }
    return grid;
}

double convolverSetUpSeconds(int length)
{
    std::vector<float> response(static_cast<size_t>(length));
    for (int i = 0; i < length; ++i)
        response[static_cast<size_t>(i)] = std::exp(-6.9f * static_cast<float>(i) / length) * ((i % 3) - 1.0f);
    std::vector<double> times;
    for (int run = 0; run < 41; ++run) {
        const auto start = std::chrono::steady_clock::now();
        Vantor::FFTConvolver<float, 1> convolver(response.data(), length, blockSize, Vantor::fileResponseTrimThreshold);
        benchmark::DoNotOptimize(&convolver);
        times.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    std::nth_element(times.begin(), times.begin() + 20, times.end());
    return times[20];
}

void move(Radial& processor, bool toggle)
{
    processor.padX = toggle ? 120.0f : 310.0f;
    processor.padY = toggle ? 90.0f : 260.0f;
    processor.z = toggle ? 0.3f : 0.8f;
    processor.w = toggle ? 0.6f : 0.1f;
    processor.updatePosition();
}

void report(benchmark::State& state, double totalSeconds, double referenceSeconds)
{
    const double perRebuild =
        totalSeconds / static_cast<double>(std::max<benchmark::IterationCount>(state.iterations(), 1));
    state.counters["convolverShare"] = referenceSeconds / perRebuild;
    state.counters["blocksPerRebuild"] = perRebuild * processingRate / blockSize;
}

double secondsSince(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void BM_RebuildOnCallingThread(benchmark::State& state)
{
    const float sourceRate = static_cast<float>(state.range(0));
    const Grid grid = makeGrid(sourceRate);
    Radial processor(grid.handler.get(), processingRate);
    processor.setBlockSize(blockSize);
    processor.runPendingRebuild();
    bool toggle = false;
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        move(processor, toggle = !toggle);
        processor.runPendingRebuild();
    }
    const double total = secondsSince(start);
    report(state, total, convolverSetUpSeconds(processor.getLastBuild().length));
}

void BM_RebuildThroughWorker(benchmark::State& state)
{
    const float sourceRate = static_cast<float>(state.range(0));
    const Grid grid = makeGrid(sourceRate);
    Radial processor(grid.handler.get(), processingRate);
    processor.setBlockSize(blockSize);
    while (!processor.isResponseCurrent())
        std::this_thread::yield();
    bool toggle = false;
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        move(processor, toggle = !toggle);
        while (!processor.isResponseCurrent())
            std::this_thread::sleep_for(std::chrono::microseconds(20));
    }
    const double total = secondsSince(start);
    processor.runPendingRebuild();
    report(state, total, convolverSetUpSeconds(processor.getLastBuild().length));
}

} // namespace

BENCHMARK(BM_RebuildOnCallingThread)->Arg(48000)->Arg(44100)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_RebuildThroughWorker)->Arg(48000)->Arg(44100)->Unit(benchmark::kMicrosecond)->UseRealTime();
