#include "cabinet/ConcurrentFFTConvolver.h"
#include "cabinet/FFTConvolver.h"
#include "cabinet/ResampleImpulseResponse.h"

#include <benchmark/benchmark.h>
#include <zita-convolver.h>

#include <sched.h>
#include <time.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

// The convolver against a widely used non-uniformly partitioned reference, set up the usual zero-latency way
// (quantum = smallest partition = 128, largest partition 8192, synchronous process), on the same response and
// input: a mono 48 kHz stream in 128-sample blocks. The reference moves its longer partitions to worker threads, so
// both are timed by the CPU time of the whole process. Counters: each real-time factor (seconds of audio per CPU
// second) and ratio = reference CPU time / our CPU time (above 1: ours is cheaper).

namespace {

constexpr int blockSize = 128;
constexpr double sampleRate = 48000.0;
constexpr int blocksPerBatch = 375; // one second of audio

double processCpuSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + 1e-9 * static_cast<double>(now.tv_nsec);
}

// White noise under an exponential decay that reaches -60 dB at the end.
std::vector<float> decayingNoiseBurst(int length)
{
    std::mt19937 random(1234);
    std::uniform_real_distribution<float> noise(-1.0f, 1.0f);
    std::vector<float> response(static_cast<size_t>(length));
    for (int i = 0; i < length; ++i)
        response[static_cast<size_t>(i)] =
            noise(random) * std::exp(-6.9078f * static_cast<float>(i) / static_cast<float>(length));
    return response;
}

std::vector<float> noiseInput(int length)
{
    std::mt19937 random(99);
    std::uniform_real_distribution<float> noise(-0.5f, 0.5f);
    std::vector<float> input(static_cast<size_t>(length));
    for (float& x : input)
        x = noise(random);
    return input;
}

class Reference
{
public:
    Reference(std::vector<float>& response)
    {
        const auto length = static_cast<uint32_t>(response.size());
        convolver.set_options(Convproc::OPT_FFTW_MEASURE);
        ok = convolver.configure(1, 1, length, blockSize, blockSize, Convproc::MAXPART, 0.0f) == 0 &&
             convolver.impdata_create(0, 0, 1, response.data(), 0, static_cast<int32_t>(length)) == 0 &&
             convolver.start_process(0, SCHED_OTHER) == 0;
    }

    ~Reference()
    {
        convolver.stop_process();
        convolver.cleanup();
    }

    void process(const float* input, float* output)
    {
        std::copy(input, input + blockSize, convolver.inpdata(0));
        convolver.process(true);
        std::copy(convolver.outdata(0), convolver.outdata(0) + blockSize, output);
    }

    bool ok = false;

private:
    Convproc convolver;
};

void convolverAgainstReference(benchmark::State& state)
{
    const int length = static_cast<int>(state.range(0));
    std::vector<float> response = decayingNoiseBurst(length);
    Vantor::FFTConvolver<float, 1> ours(response.data(), length, blockSize, 0.0f);
    Reference reference(response);
    if (!reference.ok) {
        state.SkipWithError("the reference convolver could not be set up");
        return;
    }

    // Both must do the same work: their responses to an impulse should agree up to rounding over the whole response,
    // and the largest difference is reported. The reference's worker levels may miss their first cycles right after
    // start_process, so both run a second of silence first; even then a level of the reference occasionally returned
    // a wrong block in runs here, so the difference is reported rather than enforced.
    float maxDifference = 0.0f;
    {
        std::vector<float> impulse(blockSize, 0.0f), silence(blockSize, 0.0f), a(blockSize), b(blockSize);
        impulse[0] = 1.0f;
        for (int block = 0; block < blocksPerBatch; ++block) {
            ours.process(silence.data(), a.data(), blockSize);
            reference.process(silence.data(), b.data());
        }
        for (int block = 0; block < length / blockSize + 2; ++block) {
            const float* in = block == 0 ? impulse.data() : silence.data();
            ours.process(in, a.data(), blockSize);
            reference.process(in, b.data());
            for (int k = 0; k < blockSize; ++k)
                maxDifference =
                    std::max(maxDifference, std::abs(a[static_cast<size_t>(k)] - b[static_cast<size_t>(k)]));
        }
    }

    const std::vector<float> input = noiseInput(blocksPerBatch * blockSize);
    std::vector<float> output(blockSize);
    double ourSeconds = 0.0, referenceSeconds = 0.0, audioSeconds = 0.0;
    for (auto _ : state) {
        const double start = processCpuSeconds();
        for (int block = 0; block < blocksPerBatch; ++block) {
            ours.process(input.data() + block * blockSize, output.data(), blockSize);
            benchmark::DoNotOptimize(output.data());
        }
        const double middle = processCpuSeconds();
        for (int block = 0; block < blocksPerBatch; ++block) {
            reference.process(input.data() + block * blockSize, output.data());
            benchmark::DoNotOptimize(output.data());
        }
        const double end = processCpuSeconds();
        ourSeconds += middle - start;
        referenceSeconds += end - middle;
        audioSeconds += blocksPerBatch * blockSize / sampleRate;
    }
    state.counters["ourRtf"] = audioSeconds / ourSeconds;
    state.counters["referenceRtf"] = audioSeconds / referenceSeconds;
    state.counters["ratio"] = referenceSeconds / ourSeconds;
    state.counters["maxDifference"] = maxDifference;
}
BENCHMARK(convolverAgainstReference)
    ->Arg(2048)
    ->Arg(4096)
    ->Arg(8192)
    ->Arg(20000)
    ->MeasureProcessCPUTime()
    ->Unit(benchmark::kMillisecond)
    ->MinTime(2.0);

// One publication of a 20000-sample response on the building thread: trimming, the transforms of every partition
// and the copy into the free cell.
void publishLongResponse(benchmark::State& state)
{
    const std::vector<float> response = decayingNoiseBurst(20000);
    Vantor::ConcurrentObject<Vantor::FFTConvolver<float, 1>> handOver;
    handOver.republishAtBlockSize(blockSize);
    for (auto _ : state) {
        handOver.publish(response.data(), static_cast<int32_t>(response.size()), Vantor::fileResponseTrimThreshold);
        benchmark::DoNotOptimize(&handOver);
    }
}
BENCHMARK(publishLongResponse)->Unit(benchmark::kMillisecond);

// One conversion of a 20000-sample response from 44.1 kHz to 48 kHz.
void resampleLongResponse(benchmark::State& state)
{
    const std::vector<float> response = decayingNoiseBurst(20000);
    const int32_t outputLength = static_cast<int32_t>(20000.0 * 48000.0 / 44100.0) + 1;
    std::vector<float> output(static_cast<size_t>(outputLength));
    for (auto _ : state) {
        const Vantor::Result result = Vantor::resampleImpulseResponse(
            response.data(), static_cast<int32_t>(response.size()), output.data(), outputLength, 44100.0f, 48000.0f);
        benchmark::DoNotOptimize(output.data());
        if (!result.wasOk())
            state.SkipWithError("resampling failed");
    }
}
BENCHMARK(resampleLongResponse)->Unit(benchmark::kMillisecond);

} // namespace
