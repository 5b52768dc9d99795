// Where the time of Amp 1 and Amp 3 goes outside their Newton solvers: each circuit filter, the factorized tone and
// reactive cascades (steady) and the two power amps on their own, at the oversampled rate, 128-sample blocks, on a
// plucked string at about the level each part sees in the amplifier. The solvers' own cost is in the preamp
// benchmarks.

#include "dsp/FilterFactorizerWrapper.h"
#include "models/amp1/Amp1FXLoop.h"
#include "models/amp1/Amp1InputFilter.h"
#include "models/amp1/Amp1PowerAmp.h"
#include "models/amp1/Amp1PowerAmpReactive.h"
#include "models/amp1/Amp1Tonestack.h"
#include "models/amp3/Amp3Ch1PresenceMaster.h"
#include "models/amp3/Amp3Ch2Ch3Tonestack.h"
#include "models/amp3/Amp3InputFilter.h"
#include "models/amp3/Amp3PowerAmp.h"

#include "bench/BlockLoop.h"
#include "bench/SyntheticGuitar.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <vector>

namespace {

using namespace Vantor;

// 176400 Hz is 4 x 44100 Hz. It is kept in double for the signal maker and Amp1PowerAmp; the float
// below holds the same value exactly, as whole numbers up to 2^24 fit a float.
constexpr double benchRateHz = 176400.0;
constexpr float benchRate = static_cast<float>(benchRateHz);
// 128 samples last about 0.73 ms at this rate.
constexpr int blockSize = 128;

using Amp1Reactive = FilterFactorizerWrapper<double, Amp1PowerAmpReactive, Amp1PowerAmpReactive::order>;
using Amp1ToneStack = FilterFactorizerWrapper<double, Amp1Tonestack, Amp1Tonestack::order>;
using Amp3Tonestack = FilterFactorizerWrapper<double, Amp3Ch2Ch3Tonestack, Amp3Ch2Ch3Tonestack::order>;
using Amp3PresenceMaster = FilterFactorizerWrapper<double, Amp3Ch1PresenceMaster, Amp3Ch1PresenceMaster::order>;

// Makes three seconds, 3 x 176400 = 529200 samples, and multiplies them by scale afterwards, so
// the benchmarks differ in level but not in the notes played.
std::vector<double> makeSignal(double scale)
{
    std::vector<double> x =
        bench::makeGuitarSignal(bench::GuitarSignal::plucked, static_cast<int>(benchRateHz * 3), benchRateHz);
    for (double& v : x)
        v *= scale;
    return x;
}

// Works for any type with processBlock(in, out, n). The signal is made before any loop over state
// starts, which keeps its cost out of the timing. The filter is captured by reference, so its
// state runs on from block to block as in continuous playing.
template <typename Filter>
void runFilter(benchmark::State& state, Filter& filter, double scale)
{
    const std::vector<double> signal = makeSignal(scale);
    bench::timeLoopedBlocks(state, signal, blockSize,
                            [&](const double* in, double* out, int n) { filter.processBlock(in, out, n); });
}

// Uses the same five settings for each factorized filter, so their timings differ by the filter
// and not by the wrapper's set-up. A std::unique_ptr can't be copied, so passing inner by name
// works only because the wrapper's constructor takes it by reference.
template <typename Wrapper, typename Inner>
std::unique_ptr<Wrapper> wrap(std::unique_ptr<Inner> inner)
{
    return std::make_unique<Wrapper>(inner, 1, 0, 0, 1, 1000.0);
}

void BM_Amp1InputFilter(benchmark::State& state)
{
    Amp1InputFilter filter(benchRate);
    runFilter(state, filter, 2.5);
}

void BM_Amp1ToneStack(benchmark::State& state)
{
    auto filter = wrap<Amp1ToneStack>(std::make_unique<Amp1Tonestack>(12000.0, benchRate));
    runFilter(state, *filter, 20.0);
}

void BM_Amp1FXLoop(benchmark::State& state)
{
    // This filter is timed directly, without the factorizer wrapper that the tone stack and the
    // reactive filters go through.
    Amp1FXLoop filter(615.0533818820694, benchRate);
    runFilter(state, filter, 20.0);
}

// range(0): stage 0 (ahead of the push-pull stages) or 2 (behind them).
void BM_Amp1Reactive(benchmark::State& state)
{
    // The stage number comes from the registration below and reaches the filter's constructor
    // unchanged, so only stages that the filter knows may be registered.
    auto filter = wrap<Amp1Reactive>(
        std::make_unique<Amp1PowerAmpReactive>(static_cast<int>(state.range(0)), 32567.049808429118, benchRate));
    runFilter(state, *filter, 20.0);
}

void BM_Amp1PowerAmp(benchmark::State& state)
{
    // processPowerAmp accepts this local struct, so it must be a template that takes the filters
    // by their member names; renaming reactiveA or reactiveB here can break the call.
    struct Filters
    {
        std::unique_ptr<Amp1Reactive> reactiveAOwner =
            wrap<Amp1Reactive>(std::make_unique<Amp1PowerAmpReactive>(0, 32567.049808429118, benchRate));
        std::unique_ptr<Amp1Reactive> reactiveBOwner =
            wrap<Amp1Reactive>(std::make_unique<Amp1PowerAmpReactive>(2, 32567.049808429118, benchRate));
        // Members are initialised in the order of declaration, so the owners must stay above the
        // references: moved below, they would be dereferenced before they hold a filter.
        Amp1Reactive& reactiveA = *reactiveAOwner;
        Amp1Reactive& reactiveB = *reactiveBOwner;
    } filters;
    auto amp = std::make_unique<Amp1PowerAmp>(benchRateHz);
    const std::vector<double> signal = makeSignal(20.0);
    // The amplifier and both reactive filters live outside the lambda and keep their state between
    // blocks. The figure covers the two filters as well as the push-pull stages.
    bench::timeLoopedBlocks(state, signal, blockSize,
                            [&](const double* in, double* out, int n) { amp->processPowerAmp(in, out, n, filters); });
}

void BM_Amp3InputFilter(benchmark::State& state)
{
    Amp3InputFilter filter(5000.0, benchRate);
    runFilter(state, filter, 2.5);
}

void BM_Amp3Tonestack(benchmark::State& state)
{
    auto filter = wrap<Amp3Tonestack>(std::make_unique<Amp3Ch2Ch3Tonestack>(2720.9246327955693, benchRate));
    runFilter(state, *filter, 20.0);
}

void BM_Amp3PresenceMaster(benchmark::State& state)
{
    auto filter = wrap<Amp3PresenceMaster>(std::make_unique<Amp3Ch1PresenceMaster>(68152.86624203822, benchRate));
    runFilter(state, *filter, 20.0);
}

void BM_Amp3PowerAmpSteady(benchmark::State& state)
{
    // This amplifier takes no filters from outside, so its whole cost is in the one call. No
    // setting changes during the run.
    auto amp = std::make_unique<Amp3PowerAmp>(benchRate);
    const std::vector<double> signal = makeSignal(50.0);
    bench::timeLoopedBlocks(state, signal, blockSize,
                            [&](const double* in, double* out, int n) { amp->processPowerAmp(in, out, n); });
}

BENCHMARK(BM_Amp1InputFilter);
BENCHMARK(BM_Amp1ToneStack);
BENCHMARK(BM_Amp1FXLoop);
// Registers two runs, shown as stage:0 and stage:2, the same two stages that BM_Amp1PowerAmp uses
// together.
BENCHMARK(BM_Amp1Reactive)->ArgName("stage")->Arg(0)->Arg(2);
BENCHMARK(BM_Amp1PowerAmp);
BENCHMARK(BM_Amp3InputFilter);
BENCHMARK(BM_Amp3Tonestack);
BENCHMARK(BM_Amp3PresenceMaster);
BENCHMARK(BM_Amp3PowerAmpSteady);

} // namespace
