// The speed of one LV2 plug-in found through lilv, as a peer for HostedProgramRun: the plug-in runs on the calling
// thread at 48 kHz in 128-sample blocks on the same synthetic guitar, with every control at its default, and the
// speed is audio seconds per CPU second of that thread (CLOCK_THREAD_CPUTIME_ID). A tool run by hand, e.g.
//   taskset -c 3 build/release/bench/LilvPluginSpeed --seconds 60
//   http://guitarix.sourceforge.net/plugins/gx_amp#GUITARIX
// The plug-in is hosted by the peer benchmarks' lilv host; the worker jobs it schedules run after each block, inside
// the timing, so a plug-in that schedules work pays for it as it would with a worker that is never late.

#include "bench/GuitarixPeer.h"
#include "bench/SyntheticGuitar.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

namespace {

constexpr double rateHz = 48000.0;
constexpr int blockSize = 128;

double threadCpuSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + 1e-9 * static_cast<double>(now.tv_nsec);
}

} // namespace

int main(int argc, char** argv)
{
    double seconds = 60.0;
    std::string uri;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--seconds") == 0 && i + 1 < argc)
            seconds = std::max(1.0, std::atof(argv[++i]));
        else
            uri = argv[i];
    }
    if (uri.empty()) {
        std::fprintf(stderr, "usage: %s [--seconds N] PLUGIN_URI\n", argv[0]);
        return 2;
    }

    Vantor::bench::GuitarixPeer peer(uri, rateHz, blockSize);
    if (!peer.isLoaded()) {
        std::fprintf(stderr, "cannot load %s: %s\n", uri.c_str(), peer.getError().c_str());
        return 1;
    }

    const int length = static_cast<int>(2.0 * rateHz);
    const std::vector<double> guitar =
        Vantor::bench::makeGuitarSignal(Vantor::bench::GuitarSignal::plucked, length, rateHz);
    const std::vector<float> input(guitar.begin(), guitar.end());
    std::vector<float> output(blockSize);
    const int blocks = static_cast<int>(seconds * rateHz / blockSize);
    int position = 0;
    double outputEnergy = 0.0;
    const double start = threadCpuSeconds();
    for (int block = 0; block < blocks; ++block) {
        if (position + blockSize > length)
            position = 0;
        peer.process(input.data() + position, output.data(), blockSize);
        peer.serviceWorker();
        outputEnergy += static_cast<double>(output[blockSize / 2]) * output[blockSize / 2];
        position += blockSize;
    }
    const double cpu = threadCpuSeconds() - start;
    const double audioSeconds = blocks * blockSize / rateHz;
    // One sample a block: enough to see that the plug-in makes sound, and too little to weigh on the timing.
    std::printf("output   rms %.4f (one sample per block)\n", std::sqrt(outputEnergy / std::max(blocks, 1)));
    std::printf("speed    %.2fx real time over %.1f s of audio (audio seconds per thread CPU second)\n",
                audioSeconds / cpu, audioSeconds);
    std::printf("worker   %lld jobs scheduled\n", static_cast<long long>(peer.getScheduledJobs()));
    return 0;
}
