/*
 * Measures the preamp of Amp 1 on synthetic guitar signals, first as whole rhythm and lead paths
 * and then with the two solvers of the lead path taken apart. The whole-path runs send blocks
 * through a preamp and its circuit filters and report time and solver iterations per sample. For
 * the separate runs the lead path is first played once, untimed, to record what each solver
 * receives, and fresh stages are then timed on those recordings.
 */
#include "dsp/IIRFilter.h"
#include "models/amp1/Amp1FXLoop.h"
#include "models/amp1/Amp1InputFilter.h"
#include "models/amp1/Amp1Preamp.h"
#include "models/amp1/Amp1Tonestack.h"

#include "bench/BlockLoop.h"
#include "bench/SyntheticGuitar.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

namespace {

using namespace Vantor;

constexpr double sampleRate = 176400.0;
// 512 samples last about 2.9 ms at 176400 Hz.
constexpr int blockSize = 512;

// The circuit filters at their constructed settings, as the processor runs them.
struct CircuitFilters
{
    Amp1InputFilter inputFilter{static_cast<float>(sampleRate)};
    Amp1Tonestack toneStack{12000.0, static_cast<float>(sampleRate)};
    Amp1FXLoop fxLoop{615.0533818820694, static_cast<float>(sampleRate)};
};

using Signal = bench::GuitarSignal;

std::vector<double> makeSignal(Signal kind, int length)
{
    return bench::makeGuitarSignal(kind, length, sampleRate);
}

// Sends one signal kind through one channel. The counters below treat 0 as rhythm and any other
// value as lead, while setChannel gets the number as it is, so pass only 0 or 1.
void runPath(benchmark::State& state, int channel)
{
    const auto kind = static_cast<Signal>(state.range(0));
    // Google Benchmark may call the function several times to settle on an iteration count. A new
    // preamp and new filters on each call let every attempt start from the same state.
    auto preamp = std::make_unique<Amp1Preamp>();
    preamp->setSampleRate(sampleRate);
    preamp->setChannel(channel);
    CircuitFilters filters;
    const std::vector<double> signal = makeSignal(kind, static_cast<int>(sampleRate * 3));
    std::vector<double> out(blockSize);
    // Read after set-up and subtracted later, so that iterations spent before the timed loop don't
    // count towards the channel's figure.
    const auto iterationsBefore = channel == 0 ? preamp->getRhythmStages().getSolver().getIterationCount()
                                               : preamp->getLeadStages().getSolver().getIterationCount();
    std::size_t position = 0;
    std::int64_t samples = 0;
    for (auto _ : state) {
        // Starts again when no full block is left. Of the 529200 samples, 1033 blocks cover
        // 528896; the next would end at 529408, so position returns to 0 and the last 304 samples
        // are never played. The preamp isn't reset at the jump.
        if (position + blockSize > signal.size())
            position = 0;
        preamp->processPreamp(signal.data() + position, out.data(), blockSize, filters);
        // Marks the output as used; otherwise the compiler could treat the buffer as dead and drop
        // work that only fills it.
        benchmark::DoNotOptimize(out.data());
        position += blockSize;
        samples += blockSize;
    }
    const std::uint64_t channelIterations = channel == 0 ? preamp->getRhythmStages().getSolver().getIterationCount()
                                                         : preamp->getLeadStages().getSolver().getIterationCount();
    const std::uint64_t channelFailures = channel == 0 ? preamp->getRhythmStages().getSolver().getFailureCount()
                                                       : preamp->getLeadStages().getSolver().getFailureCount();
    const auto& shared = preamp->getSharedStages().getSolver();
    state.SetItemsProcessed(samples);
    // The two flags together give elapsed seconds divided by samples: 1000000 samples in 0.05 s
    // give 5e-8, which the console prints with the suffix n, as 50n.
    state.counters["ns/sample"] =
        benchmark::Counter(static_cast<double>(samples), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["channel iterations/sample"] =
        static_cast<double>(channelIterations - iterationsBefore) / static_cast<double>(samples);
    state.counters["shared iterations/sample"] =
        static_cast<double>(shared.getIterationCount()) / static_cast<double>(samples);
    state.counters["failures"] = static_cast<double>(channelFailures + shared.getFailureCount());
    // Seconds of audio made per second of running time: 1764000 samples are 10 s of audio, and if
    // they take 0.5 s the factor is 20. Below 1 the path can't keep up.
    state.counters["real-time factor"] =
        benchmark::Counter(static_cast<double>(samples) / sampleRate, benchmark::Counter::kIsRate);
}

void BM_Amp1RhythmPath(benchmark::State& state)
{
    runPath(state, 0);
}

void BM_Amp1LeadPath(benchmark::State& state)
{
    runPath(state, 1);
}

BENCHMARK(BM_Amp1RhythmPath)->ArgName("signal")->DenseRange(0, 2); // silence, plucked, hard-driven
BENCHMARK(BM_Amp1LeadPath)->ArgName("signal")->DenseRange(0, 2);   // silence, plucked, hard-driven

} // namespace

namespace {

// The two solvers of the lead path alone, on the inputs they see in it: the four lead lanes on the filtered signal
// (lanes 1 to 3 fed as in the preamp), and the shared stages on the lead lanes' recorded output.
struct LeadPathInputs
{
    std::vector<double> leadInput;
    std::vector<double> sharedInput;
};

// Plays the lead path once and keeps the input of both solvers, sample for sample, so that each
// can later be timed without the other.
LeadPathInputs recordLeadPath(Signal kind, int length)
{
    LeadPathInputs inputs;
    inputs.leadInput = makeSignal(kind, length);
    CircuitFilters filters;
    // Filters in place: from here on leadInput holds the filtered signal that lane 0 receives, and
    // the raw one is gone.
    filters.inputFilter.processBlock(inputs.leadInput.data(), inputs.leadInput.data(), length);
    auto lead = std::make_unique<Amp1LeadStages>();
    lead->setSampleRate(static_cast<float>(sampleRate));
    inputs.sharedInput.resize(static_cast<std::size_t>(length));
    std::array<double, 4> lanes{};
    for (int i = 0; i < length; ++i) {
        // The outputs are read before processSample, so they belong to the sample before: at i =
        // 10, lane 1 gets output 0 of sample 9. What enters lane 0 at sample i is thus handed on
        // to lane 3 at i + 3. The casts round each handed-on value to single precision; without
        // them the solver would see slightly different inputs.
        lanes = {inputs.leadInput[static_cast<std::size_t>(i)],
                 static_cast<double>(static_cast<float>(lead->getOutput(0))),
                 static_cast<double>(static_cast<float>(lead->getOutput(1))),
                 static_cast<double>(static_cast<float>(lead->getOutput(2)))};
        lead->processSample(lanes.data());
        inputs.sharedInput[static_cast<std::size_t>(i)] = lead->getOutput(3);
    }
    return inputs;
}

// Times new lead stages, not those that made the recording, so the solver starts from its set-up
// state.
void BM_Amp1LeadStagesAlone(benchmark::State& state)
{
    const auto inputs = recordLeadPath(static_cast<Signal>(state.range(0)), static_cast<int>(sampleRate * 3));
    auto lead = std::make_unique<Amp1LeadStages>();
    lead->setSampleRate(static_cast<float>(sampleRate));
    bench::timeLoopedBlocks(state, inputs.leadInput, blockSize, [&](const double* in, double* out, int n) {
        for (int i = 0; i < n; ++i) {
            // Must match the feed in recordLeadPath, casts included, or the solver is timed on
            // other inputs than those recorded. These few reads and conversions are part of the
            // measured time.
            const double lanes[4] = {in[i], static_cast<double>(static_cast<float>(lead->getOutput(0))),
                                     static_cast<double>(static_cast<float>(lead->getOutput(1))),
                                     static_cast<double>(static_cast<float>(lead->getOutput(2)))};
            lead->processSample(lanes);
            out[i] = lead->getOutput(3);
        }
    });
    // Divides by 512 samples for each benchmark iteration, which holds as long as one iteration
    // processes one block.
    state.counters["iterations/sample"] = static_cast<double>(lead->getSolver().getIterationCount()) /
                                          static_cast<double>(state.iterations() * blockSize);
}

void BM_Amp1SharedStagesAlone(benchmark::State& state)
{
    // The lead solver runs only in this recording, ahead of the timed loop, so its cost stays out
    // of the shared stages' figure.
    const auto inputs = recordLeadPath(static_cast<Signal>(state.range(0)), static_cast<int>(sampleRate * 3));
    auto shared = std::make_unique<Amp1SharedStages>();
    shared->setSampleRate(static_cast<float>(sampleRate));
    bench::timeLoopedBlocks(state, inputs.sharedInput, blockSize, [&](const double* in, double* out, int n) {
        for (int i = 0; i < n; ++i)
            out[i] = shared->processSample(in[i]);
    });
    state.counters["iterations/sample"] = static_cast<double>(shared->getSolver().getIterationCount()) /
                                          static_cast<double>(state.iterations() * blockSize);
}

// Uses the same signal numbers as the whole paths, so a solver's result can be set beside the
// path's for the same signal.
BENCHMARK(BM_Amp1LeadStagesAlone)->ArgName("signal")->DenseRange(0, 2);
BENCHMARK(BM_Amp1SharedStagesAlone)->ArgName("signal")->DenseRange(0, 2);

} // namespace
