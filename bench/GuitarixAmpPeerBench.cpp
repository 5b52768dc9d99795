// Each amplifier beside Guitarix's gx_amp LV2 plug-in (loaded through lilv, every control at its default), on the
// same signal at 48 kHz in 128-sample blocks, alternating block by block in one loop on one thread: the
// amplifier as the chain runs it (inside the chain's oversampler at factor 4, at the default program's settings for
// Amp 1 and the parameter defaults for Amp 2 and Amp 3), then gx_amp on the same block. Each side's time is the
// thread's CPU time (CLOCK_THREAD_CPUTIME_ID), so time the thread spends descheduled on a busy machine counts for
// neither. Counters: each side's real-time factor and the amplifier's speed as a fraction of gx_amp's. Argument: the
// signal, the plucked string (1) or silence (0); on silence every Newton solve converges in its first iteration, so
// that row is the amplifier's floor at its circuit rate. Run it pinned to one core: taskset -c N GuitarixAmpPeerBench.

#include "bench/AmpChains.h"
#include "bench/GuitarixPeer.h"

#include <benchmark/benchmark.h>

#include <sched.h>
#include <time.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

using namespace Vantor;
using namespace Vantor::bench;

constexpr double rateHz = 48000.0;
constexpr const char* gxAmpUri = "http://guitarix.sourceforge.net/plugins/gx_amp#GUITARIX";

std::int64_t threadNanoseconds() noexcept
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<std::int64_t>(t.tv_sec) * 1000000000 + t.tv_nsec;
}

bool pinnedToOneCore()
{
    cpu_set_t set;
    CPU_ZERO(&set);
    return sched_getaffinity(0, sizeof(set), &set) == 0 && CPU_COUNT(&set) == 1;
}

template <typename Chain>
void compareWithGxAmp(benchmark::State& state, Chain& chain)
{
    GuitarixPeer peer(gxAmpUri, rateHz, blockSize);
    if (!peer.isLoaded()) {
        state.SkipWithError(peer.getError().c_str());
        return;
    }
    if (!pinnedToOneCore())
        state.SetLabel("not pinned: run under taskset -c N");

    const std::vector<double> signal = makeInput(static_cast<GuitarSignal>(state.range(0)), rateHz);
    std::vector<float> signalFloat(signal.begin(), signal.end());
    std::vector<double> ampOut(blockSize);
    std::vector<float> peerOut(blockSize);

    // Half a second of both before timing: gx_amp's worker finishes the set-up it schedules at activation.
    std::size_t position = 0;
    const auto nextBlock = [&] {
        if (position + blockSize > signal.size())
            position = 0;
        const std::size_t at = position;
        position += blockSize;
        return at;
    };
    for (int i = 0; i < static_cast<int>(0.5 * rateHz) / blockSize; ++i) {
        const std::size_t at = nextBlock();
        chain.process(signal.data() + at, ampOut.data());
        peer.process(signalFloat.data() + at, peerOut.data(), blockSize);
        peer.serviceWorker();
    }
    const std::int64_t jobsBefore = peer.getScheduledJobs();

    std::int64_t ampNs = 0, peerNs = 0, samples = 0;
    for (auto _ : state) {
        const std::size_t at = nextBlock();
        const std::int64_t t0 = threadNanoseconds();
        chain.process(signal.data() + at, ampOut.data());
        const std::int64_t t1 = threadNanoseconds();
        peer.process(signalFloat.data() + at, peerOut.data(), blockSize);
        const std::int64_t t2 = threadNanoseconds();
        benchmark::DoNotOptimize(ampOut.data());
        benchmark::DoNotOptimize(peerOut.data());
        peer.serviceWorker();
        ampNs += t1 - t0;
        peerNs += t2 - t1;
        samples += blockSize;
    }
    const double audioNs = static_cast<double>(samples) / rateHz * 1e9;
    state.counters["amp real-time factor"] = ampNs > 0 ? audioNs / static_cast<double>(ampNs) : 0.0;
    state.counters["gx_amp real-time factor"] = peerNs > 0 ? audioNs / static_cast<double>(peerNs) : 0.0;
    // Speed ratio: the amplifier's speed over gx_amp's, i.e. gx_amp's time over the amplifier's.
    state.counters["speed vs gx_amp"] = ampNs > 0 ? static_cast<double>(peerNs) / static_cast<double>(ampNs) : 0.0;
    state.counters["gx_amp worker jobs"] = static_cast<double>(peer.getScheduledJobs() - jobsBefore);
}

void BM_Amp1VsGxAmp(benchmark::State& state)
{
    compareWithGxAmp(state, *makeAmp1(rateHz));
}

void BM_Amp2VsGxAmp(benchmark::State& state)
{
    compareWithGxAmp(state, *makeAmp2(rateHz));
}

void BM_Amp3VsGxAmp(benchmark::State& state)
{
    compareWithGxAmp(state, *makeAmp3(rateHz, false));
}

// Ten seconds of audio per amplifier and round; repetitions interleave the three comparisons over time.
constexpr int timedBlocks = static_cast<int>(10.0 * rateHz) / blockSize;

constexpr int plucked = static_cast<int>(GuitarSignal::plucked);
constexpr int silence = static_cast<int>(GuitarSignal::silence);

BENCHMARK(BM_Amp1VsGxAmp)
    ->ArgName("signal")
    ->Arg(plucked)
    ->Arg(silence)
    ->Iterations(timedBlocks)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Amp2VsGxAmp)
    ->ArgName("signal")
    ->Arg(plucked)
    ->Arg(silence)
    ->Iterations(timedBlocks)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Amp3VsGxAmp)
    ->ArgName("signal")
    ->Arg(plucked)
    ->Arg(silence)
    ->Iterations(timedBlocks)
    ->Unit(benchmark::kMillisecond);

} // namespace
