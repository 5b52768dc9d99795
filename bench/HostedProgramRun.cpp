// Runs the built VST3 bundle the way a host does, with no editor, on a thread of its own at 48 kHz in 128-sample
// blocks: the default program as shipped (or with every stompbox and effect switched on), in Mono or Stereo
// routing, for a given length of audio. Reports the audio thread's CPU time per block (CLOCK_THREAD_CPUTIME_ID, so
// that other processes on a busy machine do not count): the worst block, where it fell, its 99.9th percentile and
// the median, the real-time factor over the whole run, and the process's resident memory (VmHWM and VmRSS) after
// loading one instance, after its first minute of audio, at the end, and after loading a second instance.
//
// A tool, not a test: it is built with the benchmarks and run by hand, e.g.
//   taskset -c 3 build/release/bench/HostedProgramRun --seconds 300 --routing mono
// Options: --seconds N (default 300), --routing mono|stereo, --all-on, --second-instance, --bundle PATH, and
// --reset-every S, which resets the instance between two blocks every S seconds (outside the timing), as a host
// does when its transport restarts, so that the first block after a reset is measured too.
// --signal loud plays the same string at 2 V peak instead of 0.2 V; --peer runs Guitarix's gx_amp LV2 plug-in
// (through the peer benchmarks' lilv host, when lilv is found) on the same thread, block by block after each of ours
// on the same input, timed apart, and reports the program's speed as a ratio to gx_amp's; --write-output PATH writes
// the first output channel of the first 10 s as raw 32-bit floats, for comparing two builds' sound; --offline renders
// as a host's export does (the host says it is not real time), so that the cabinets' rebuilds and MIDI program
// changes land in the same block on every run.
//
// --control-loop runs a fixed integer loop (about 200 us, its length set once at the start) after every block on the
// same thread and times it the same way. The loop touches no memory and takes no lock, so its worst shows what the
// machine itself adds to a block (interrupts, the kernel's own work, a neighbour sharing the core's caches), apart
// from what the program costs. --worst N lists the N slowest blocks with their wall time, system time, page faults,
// context switches and their CLOCK_MONOTONIC start (to find them in `perf record -k CLOCK_MONOTONIC`), and the
// control loop's beside them. --lock-memory calls mlockall before loading, to tell page faults of the program
// from those of the machine.

#include "bench/SyntheticGuitar.h"
#if VANTOR_BENCH_LILV
#include "bench/GuitarixPeer.h"
#endif

#include <juce_audio_processors/juce_audio_processors.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <memory>
#include <string>
#include <sys/mman.h>
#include <sys/resource.h>
#include <thread>
#include <utility>
#include <vector>

namespace {

constexpr double rateHz = 48000.0;
constexpr int blockSize = 128;
constexpr double budgetMs = 1000.0 * blockSize / rateHz;

struct Options
{
    double seconds = 300.0;
    bool stereo = false;
    bool allOn = false;
    bool secondInstance = false;
    double resetEverySeconds = 0.0;
    bool loud = false;
    bool peer = false;
    bool offline = false;
    std::string outputPath;
    bool controlLoop = false;
    double memoryControlMiB = 0.0;
    bool lockMemory = false;
    int worstListed = 0;
    juce::String bundle = VANTOR_VST3_BUNDLE;
};

Options parse(int argc, char** argv)
{
    Options options;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        const bool hasValue = i + 1 < argc;
        if (arg == "--seconds" && hasValue)
            options.seconds = std::max(1.0, std::atof(argv[++i]));
        else if (arg == "--routing" && hasValue)
            options.stereo = std::string(argv[++i]) == "stereo";
        else if (arg == "--all-on")
            options.allOn = true;
        else if (arg == "--reset-every" && hasValue)
            options.resetEverySeconds = std::max(0.0, std::atof(argv[++i]));
        else if (arg == "--second-instance")
            options.secondInstance = true;
        else if (arg == "--control-loop")
            options.controlLoop = true;
        else if (arg == "--memory-control" && hasValue)
            options.memoryControlMiB = std::max(0.0, std::atof(argv[++i]));
        else if (arg == "--lock-memory")
            options.lockMemory = true;
        else if (arg == "--worst" && hasValue)
            options.worstListed = std::max(0, std::atoi(argv[++i]));
        else if (arg == "--bundle" && hasValue)
            options.bundle = argv[++i];
        else if (arg == "--signal" && hasValue)
            options.loud = std::string(argv[++i]) == "loud";
        else if (arg == "--peer")
            options.peer = true;
        else if (arg == "--write-output" && hasValue)
            options.outputPath = argv[++i];
        else if (arg == "--offline")
            options.offline = true;
        else {
            std::fprintf(stderr,
                         "usage: %s [--seconds N] [--routing mono|stereo] [--all-on] [--second-instance] "
                         "[--reset-every SECONDS] [--control-loop] [--memory-control MIB] [--worst N] [--lock-memory] "
                         "[--bundle PATH] [--signal plucked|loud] [--peer] [--write-output PATH] [--offline]\n",
                         argv[0]);
            std::exit(2);
        }
    }
    return options;
}

/** VmHWM and VmRSS of this process in MiB, from /proc/self/status. */
struct Resident
{
    double peakMiB = 0.0;
    double nowMiB = 0.0;
    double anonymousMiB = 0.0;
    double fileMiB = 0.0;
};

Resident readResident()
{
    Resident resident;
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmHWM:", 0) == 0)
            resident.peakMiB = std::atof(line.c_str() + 6) / 1024.0;
        else if (line.rfind("VmRSS:", 0) == 0)
            resident.nowMiB = std::atof(line.c_str() + 6) / 1024.0;
        else if (line.rfind("RssAnon:", 0) == 0)
            resident.anonymousMiB = std::atof(line.c_str() + 8) / 1024.0;
        else if (line.rfind("RssFile:", 0) == 0)
            resident.fileMiB = std::atof(line.c_str() + 8) / 1024.0;
    }
    return resident;
}

void printResident(const char* when)
{
    const Resident resident = readResident();
    std::printf("memory %-34s VmHWM %7.1f MiB  VmRSS %7.1f MiB (anonymous %7.1f, files %6.1f)\n", when,
                resident.peakMiB, resident.nowMiB, resident.anonymousMiB, resident.fileMiB);
}

double threadCpuSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + 1e-9 * static_cast<double>(now.tv_nsec);
}

std::unique_ptr<juce::AudioPluginInstance> loadInstance(juce::VST3PluginFormat& format, const juce::String& bundle)
{
    juce::OwnedArray<juce::PluginDescription> found;
    format.findAllTypesForFile(found, bundle);
    if (found.isEmpty()) {
        std::fprintf(stderr, "no plug-in found in %s\n", bundle.toRawUTF8());
        return nullptr;
    }
    juce::String error;
    std::unique_ptr<juce::AudioPluginInstance> instance =
        format.createInstanceFromDescription(*found[0], rateHz, blockSize, error);
    if (instance == nullptr)
        std::fprintf(stderr, "cannot load %s: %s\n", bundle.toRawUTF8(), error.toRawUTF8());
    return instance;
}

/** The component's state is the program's JSON text inside JUCE's host XML; the routing is a program metadata
    value, so it is set by editing that text and handing the state back, as a host restoring a session does. */
bool setRouting(juce::AudioPluginInstance& instance, const juce::String& routing)
{
    juce::MemoryBlock state;
    instance.getStateInformation(state);
    std::unique_ptr<juce::XmlElement> xml =
        juce::AudioProcessor::getXmlFromBinary(state.getData(), static_cast<int>(state.getSize()));
    juce::XmlElement* component = xml != nullptr ? xml->getChildByName("IComponent") : nullptr;
    if (component == nullptr)
        return false;
    juce::MemoryBlock bytes;
    if (!bytes.fromBase64Encoding(component->getAllSubText()))
        return false;
    const char* text = static_cast<const char*>(bytes.getData());
    const size_t length = strnlen(text, bytes.getSize());
    juce::var root = juce::JSON::parse(juce::String::fromUTF8(text, static_cast<int>(length)));
    juce::DynamicObject* metadata = root["Metadata"].getDynamicObject();
    if (metadata == nullptr)
        return false;
    metadata->setProperty("Routing", routing);
    const juce::String edited = juce::JSON::toString(root, true);
    juce::MemoryBlock editedBytes(edited.toRawUTF8(), edited.getNumBytesAsUTF8() + 1);
    component->deleteAllTextElements();
    component->addTextElement(editedBytes.toBase64Encoding());
    juce::MemoryBlock editedState;
    juce::AudioProcessor::copyXmlToBinary(*xml, editedState);
    instance.setStateInformation(editedState.getData(), static_cast<int>(editedState.getSize()));
    return true;
}

/** Switches on the status parameter (P1) of every stompbox and effect slot. */
int switchAllOn(juce::AudioPluginInstance& instance)
{
    int switched = 0;
    for (juce::AudioProcessorParameter* parameter : instance.getParameters()) {
        const juce::String name = parameter->getName(64);
        if ((name.startsWith("SBX") || name.startsWith("EFX")) && name.endsWith(" P1")) {
            parameter->setValueNotifyingHost(1.0f);
            ++switched;
        }
    }
    return switched;
}

/** What getrusage counts for the calling thread so far. */
struct ThreadUsage
{
    long minorFaults = 0;
    long majorFaults = 0;
    long voluntarySwitches = 0;
    long involuntarySwitches = 0;
    double systemSeconds = 0.0;
};

ThreadUsage threadUsage()
{
    rusage usage{};
    getrusage(RUSAGE_THREAD, &usage);
    return {usage.ru_minflt, usage.ru_majflt, usage.ru_nvcsw, usage.ru_nivcsw,
            static_cast<double>(usage.ru_stime.tv_sec) + 1e-6 * static_cast<double>(usage.ru_stime.tv_usec)};
}

/** gx_amp beside the program: run on the same input block right after each of ours, timed apart. */
struct PeerSide
{
#if VANTOR_BENCH_LILV
    std::unique_ptr<Vantor::bench::GuitarixPeer> peer;
#endif
    std::vector<float> output = std::vector<float>(static_cast<size_t>(blockSize));
    double cpuSeconds = 0.0;

    bool active() const noexcept
    {
#if VANTOR_BENCH_LILV
        return peer != nullptr;
#else
        return false;
#endif
    }

    void process(const float* input) noexcept
    {
#if VANTOR_BENCH_LILV
        if (peer == nullptr)
            return;
        const double before = threadCpuSeconds();
        peer->process(input, output.data(), blockSize);
        cpuSeconds += threadCpuSeconds() - before;
        peer->serviceWorker();
#else
        (void)input;
#endif
    }
};

double monotonicSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<double>(now.tv_sec) + 1e-9 * static_cast<double>(now.tv_nsec);
}

/** The control loop: integer arithmetic on registers only, so that no cache, lock, allocation or denormal can make
    one turn slower than another; only the machine can. */
std::uint64_t controlWork(std::uint64_t state, long iterations) noexcept
{
    for (long i = 0; i < iterations; ++i) {
        state ^= state << 13;
        state ^= state >> 7;
        state ^= state << 17;
    }
    return state;
}

volatile std::uint64_t controlSink = 1;

/** The control loop's length for about `targetMs` of CPU time, from the fastest of a few trial turns. */
long calibrateControlLoop(double targetMs)
{
    constexpr long trialIterations = 200000;
    double fastest = 1e9;
    for (int trial = 0; trial < 20; ++trial) {
        const double before = threadCpuSeconds();
        controlSink = controlWork(controlSink, trialIterations);
        fastest = std::min(fastest, 1000.0 * (threadCpuSeconds() - before));
    }
    return std::max(1L, static_cast<long>(static_cast<double>(trialIterations) * targetMs / fastest));
}

/** The memory control: a chase through one random cycle of the cache lines of a fixed buffer, a fixed number of
    lines a turn. Its every step waits for memory, so its worst shows what the machine's caches and memory add to a
    block that reads memory, which the register-only loop cannot see. */
class MemoryControl
{
public:
    static constexpr std::size_t lineWords = 8;
    static constexpr long linesPerTurn = 4096;

    explicit MemoryControl(double mebibytes)
        : words(static_cast<std::size_t>(mebibytes * 1024.0 * 1024.0) / sizeof(std::uint64_t) / lineWords * lineWords)
    {
        const std::size_t lines = words.size() / lineWords;
        std::vector<std::size_t> order(lines);
        for (std::size_t i = 0; i < lines; ++i)
            order[i] = i;
        std::uint64_t state = 88172645463325252ull;
        for (std::size_t i = lines; i > 1; --i) {
            state ^= state << 13;
            state ^= state >> 7;
            state ^= state << 17;
            std::swap(order[i - 1], order[static_cast<std::size_t>(state % i)]);
        }
        for (std::size_t i = 0; i < lines; ++i)
            words[order[i] * lineWords] = order[(i + 1) % lines] * lineWords;
    }

    bool isActive() const noexcept { return !words.empty(); }

    void turn() noexcept
    {
        std::uint64_t at = position;
        for (long i = 0; i < linesPerTurn; ++i)
            at = words[static_cast<std::size_t>(at)];
        position = at;
    }

private:
    std::vector<std::uint64_t> words;
    std::uint64_t position = 0;
};

/** One block as measured: the program's CPU time and what the kernel counted while it ran, then the control loop's
    turn after it (0 without one). */
struct BlockRecord
{
    double cpuMs = 0.0;
    double wallMs = 0.0;
    double systemMs = 0.0;
    double startSeconds = 0.0;
    int minorFaults = 0;
    int majorFaults = 0;
    int voluntarySwitches = 0;
    int involuntarySwitches = 0;
    double controlMs = 0.0;
    double memoryControlMs = 0.0;
};

/** Runs blocks `first` to `end` (excluded) on the calling thread, recording each block's CPU time in milliseconds
    and what the kernel counted for it (a first touch of memory is paid by the block that touches it); with
    `controlIterations` > 0 the control loop takes a turn after each block. */
void runBlocks(juce::AudioPluginInstance& instance, const std::vector<float>& input, int numChannels, int first,
               int end, std::vector<BlockRecord>& records, double& totalCpuSeconds, std::atomic<int>& done,
               int resetEveryBlocks = 0, long controlIterations = 0, MemoryControl* memoryControl = nullptr,
               PeerSide* peer = nullptr, std::vector<float>* recorded = nullptr)
{
    juce::AudioBuffer<float> buffer(numChannels, blockSize);
    juce::MidiBuffer midi;
    const int length = static_cast<int>(input.size());
    int position = static_cast<int>((static_cast<long long>(first) * blockSize) % (length - length % blockSize));
    double excludedSeconds = 0.0;
    const double start = threadCpuSeconds();
    for (int block = first; block < end; ++block) {
        if (position + blockSize > length)
            position = 0;
        if (resetEveryBlocks > 0 && block > 0 && block % resetEveryBlocks == 0) {
            const double pause = threadCpuSeconds();
            instance.reset();
            excludedSeconds += threadCpuSeconds() - pause;
        }
        for (int channel = 0; channel < numChannels; ++channel)
            buffer.copyFrom(channel, 0, input.data() + position, blockSize);
        BlockRecord& record = records[static_cast<size_t>(block)];
        const ThreadUsage usageBefore = threadUsage();
        const double wallBefore = monotonicSeconds();
        const double before = threadCpuSeconds();
        instance.processBlock(buffer, midi);
        const double after = threadCpuSeconds();
        const double wallAfter = monotonicSeconds();
        const ThreadUsage usageAfter = threadUsage();
        record.cpuMs = 1000.0 * (after - before);
        record.wallMs = 1000.0 * (wallAfter - wallBefore);
        record.startSeconds = wallBefore;
        record.systemMs = 1000.0 * (usageAfter.systemSeconds - usageBefore.systemSeconds);
        record.minorFaults = static_cast<int>(usageAfter.minorFaults - usageBefore.minorFaults);
        record.majorFaults = static_cast<int>(usageAfter.majorFaults - usageBefore.majorFaults);
        record.voluntarySwitches = static_cast<int>(usageAfter.voluntarySwitches - usageBefore.voluntarySwitches);
        record.involuntarySwitches = static_cast<int>(usageAfter.involuntarySwitches - usageBefore.involuntarySwitches);
        if (controlIterations > 0) {
            const double controlBefore = threadCpuSeconds();
            controlSink = controlWork(controlSink, controlIterations);
            const double controlAfter = threadCpuSeconds();
            record.controlMs = 1000.0 * (controlAfter - controlBefore);
            excludedSeconds += controlAfter - after;
        }
        if (memoryControl != nullptr && memoryControl->isActive()) {
            const double memoryBefore = threadCpuSeconds();
            memoryControl->turn();
            const double memoryAfter = threadCpuSeconds();
            record.memoryControlMs = 1000.0 * (memoryAfter - memoryBefore);
            excludedSeconds += memoryAfter - memoryBefore;
        }
        if (peer != nullptr)
            peer->process(input.data() + position);
        if (recorded != nullptr && static_cast<size_t>(block + 1) * blockSize <= recorded->size())
            std::copy_n(buffer.getReadPointer(0), blockSize, recorded->data() + static_cast<size_t>(block) * blockSize);
        position += blockSize;
        done.store(block + 1, std::memory_order_relaxed);
    }
    totalCpuSeconds += threadCpuSeconds() - start - excludedSeconds;
}

double percentile(std::vector<double> values, double fraction)
{
    if (values.empty())
        return 0.0;
    const auto index = static_cast<size_t>(fraction * static_cast<double>(values.size() - 1));
    std::nth_element(values.begin(), values.begin() + static_cast<std::ptrdiff_t>(index), values.end());
    return values[index];
}

/** The whole run, driven from the message thread: loading, preparing and deleting instances there, as a host does,
    and the blocks on an audio thread of their own while the message loop keeps dispatching. */
class Run
{
public:
    explicit Run(const Options& options) : options(options) {}

    /** Message thread: loads and prepares the instance and starts the audio thread. */
    void start()
    {
        printResident("before loading");
        instance = loadInstance(format, options.bundle);
        if (instance == nullptr)
            return finish(1);
        instance->enableAllBuses();
        instance->setNonRealtime(options.offline);
        instance->prepareToPlay(rateHz, blockSize);
        if (!setRouting(*instance, options.stereo ? "Stereo" : "Mono")) {
            std::fprintf(stderr, "cannot set the routing through the state\n");
            return finish(1);
        }
        switched = options.allOn ? switchAllOn(*instance) : 0;
        printResident("one instance loaded and prepared");

        const int length = static_cast<int>(2.0 * rateHz);
        const std::vector<double> guitar = Vantor::bench::makeGuitarSignal(
            options.loud ? Vantor::bench::GuitarSignal::hardDriven : Vantor::bench::GuitarSignal::plucked, length,
            rateHz);
        input.assign(guitar.begin(), guitar.end());
        if (options.peer) {
#if VANTOR_BENCH_LILV
            peer.peer = std::make_unique<Vantor::bench::GuitarixPeer>(
                "http://guitarix.sourceforge.net/plugins/gx_amp#GUITARIX", rateHz, blockSize);
            if (!peer.peer->isLoaded()) {
                std::fprintf(stderr, "cannot load gx_amp: %s\n", peer.peer->getError().c_str());
                return finish(1);
            }
#else
            std::fprintf(stderr, "--peer needs lilv, which this build did not find\n");
            return finish(1);
#endif
        }
        if (!options.outputPath.empty())
            recorded.assign(static_cast<size_t>(10.0 * rateHz), 0.0f);
        audio = std::thread([this] { runAudio(); });
    }

    int getStatus() const noexcept
    {
        return status;
    }

private:
    void runAudio()
    {
        const int blocks = static_cast<int>(options.seconds * rateHz / blockSize);
        const int firstMinuteBlocks = static_cast<int>(60.0 * rateHz / blockSize);
        std::vector<BlockRecord> records(static_cast<size_t>(blocks));
        double totalCpuSeconds = 0.0;
        std::atomic<int> done{0};
        const long controlIterations = options.controlLoop ? calibrateControlLoop(controlTargetMs) : 0;
        MemoryControl memoryControl(options.memoryControlMiB);
        // The first minute, then the rest: the resident memory is read between the two, outside any timed block.
        const int firstPart = std::min(blocks, firstMinuteBlocks);
        double firstCpu = 0.0;
        const int resetEvery = static_cast<int>(options.resetEverySeconds * rateHz / blockSize);
        PeerSide* peerSide = peer.active() ? &peer : nullptr;
        std::vector<float>* record = recorded.empty() ? nullptr : &recorded;
        runBlocks(*instance, input, numChannels, 0, firstPart, records, firstCpu, done, resetEvery, controlIterations,
                  &memoryControl, peerSide, record);
        if (firstPart < blocks)
            printResident("after the first minute of audio");
        double restCpu = 0.0;
        runBlocks(*instance, input, numChannels, firstPart, blocks, records, restCpu, done, resetEvery,
                  controlIterations, &memoryControl, peerSide, record);
        totalCpuSeconds = firstCpu + restCpu;
        printResident("at the end of the run");

        std::vector<double> blockMs(records.size());
        std::vector<double> controlMs(records.size());
        std::vector<double> memoryControlMs(records.size());
        for (size_t i = 0; i < records.size(); ++i) {
            blockMs[i] = records[i].cpuMs;
            controlMs[i] = records[i].controlMs;
            memoryControlMs[i] = records[i].memoryControlMs;
        }
        const auto worst = std::max_element(blockMs.begin(), blockMs.end());
        const size_t worstIndex = static_cast<size_t>(worst - blockMs.begin());
        const double audioSeconds = blocks * blockSize / rateHz;
        std::printf("program  %s routing, %s, %d stompbox/effect switches set%s\n", options.stereo ? "Stereo" : "Mono",
                    options.allOn ? "every stompbox and effect on" : "default program", switched,
                    options.lockMemory ? ", memory locked" : "");
        std::printf("blocks   %d (%.1f s of audio), budget %.3f ms\n", blocks, audioSeconds, budgetMs);
        std::printf("worst    %.3f ms (%.1f %% of budget) at block %zu (%.2f s)\n", *worst, 100.0 * *worst / budgetMs,
                    worstIndex, static_cast<double>(worstIndex) * blockSize / rateHz);
        long totalFaults = 0;
        int faultingBlocks = 0;
        for (const BlockRecord& record : records) {
            const int faults = record.minorFaults + record.majorFaults;
            totalFaults += faults;
            faultingBlocks += faults > 0 ? 1 : 0;
        }
        std::printf("faults   %ld page faults in %d blocks, %d in the worst block\n", totalFaults, faultingBlocks,
                    records[worstIndex].minorFaults + records[worstIndex].majorFaults);
        std::printf("p99.9    %.3f ms\n", percentile(blockMs, 0.999));
        std::printf("median   %.3f ms\n", percentile(blockMs, 0.5));
        std::printf("first    %.3f ms, then %.3f ms, %.3f ms\n", blockMs[0], blocks > 1 ? blockMs[1] : 0.0,
                    blocks > 2 ? blockMs[2] : 0.0);
        std::printf("speed    %.2fx real time (audio seconds per audio-thread CPU second)\n",
                    audioSeconds / totalCpuSeconds);
        std::printf("signal   plucked string, %s peak\n", options.loud ? "2 V" : "0.2 V");
        if (peerSide != nullptr)
            std::printf("gx_amp   %.2fx real time on the same blocks; ratio to gx_amp %.3f\n",
                        audioSeconds / peer.cpuSeconds, peer.cpuSeconds / totalCpuSeconds);
        if (record != nullptr) {
            std::FILE* file = std::fopen(options.outputPath.c_str(), "wb");
            const bool written = file != nullptr &&
                                 std::fwrite(recorded.data(), sizeof(float), recorded.size(), file) == recorded.size();
            if (file != nullptr)
                std::fclose(file);
            std::printf("output   %s %s\n", written ? "written to" : "could not be written to",
                        options.outputPath.c_str());
        }
        if (options.controlLoop) {
            const double controlWorst = *std::max_element(controlMs.begin(), controlMs.end());
            const double controlMedian = percentile(controlMs, 0.5);
            const double machineShare = controlWorst - controlMedian;
            std::printf("control  %ld iterations: worst %.3f ms, p99.9 %.3f ms, median %.3f ms; the machine added "
                        "up to %.3f ms\n",
                        controlIterations, controlWorst, percentile(controlMs, 0.999), controlMedian, machineShare);
            std::printf("verdict  worst block %.3f ms %s half the budget (%.3f ms) + the machine's %.3f ms\n", *worst,
                        *worst <= 0.5 * budgetMs + machineShare ? "within" : "BEYOND", 0.5 * budgetMs, machineShare);
        }
        if (memoryControl.isActive()) {
            const double memoryWorst = *std::max_element(memoryControlMs.begin(), memoryControlMs.end());
            const double memoryMedian = percentile(memoryControlMs, 0.5);
            std::printf("memory control  %ld lines of %.0f MiB: worst %.3f ms (%.1fx its median), p99.9 %.3f ms, "
                        "median %.3f ms\n",
                        MemoryControl::linesPerTurn, options.memoryControlMiB, memoryWorst,
                        memoryMedian > 0.0 ? memoryWorst / memoryMedian : 0.0, percentile(memoryControlMs, 0.999),
                        memoryMedian);
        }
        if (options.worstListed > 0) {
            std::vector<size_t> order(records.size());
            for (size_t i = 0; i < order.size(); ++i)
                order[i] = i;
            const size_t listed = std::min(order.size(), static_cast<size_t>(options.worstListed));
            std::partial_sort(order.begin(), order.begin() + static_cast<std::ptrdiff_t>(listed), order.end(),
                              [&](size_t a, size_t b) { return records[a].cpuMs > records[b].cpuMs; });
            std::printf("slowest  block      cpu ms   wall ms    sys ms  minflt majflt  vcsw ivcsw  control ms  "
                        "memory ms  monotonic s\n");
            for (size_t k = 0; k < listed; ++k) {
                const BlockRecord& r = records[order[k]];
                std::printf("         %7zu  %8.3f  %8.3f  %8.3f  %6d %6d %5d %5d  %10.3f  %9.3f  %.6f\n", order[k],
                            r.cpuMs, r.wallMs, r.systemMs, r.minorFaults, r.majorFaults, r.voluntarySwitches,
                            r.involuntarySwitches, r.controlMs, r.memoryControlMs, r.startSeconds);
            }
        }
        std::fflush(stdout);
        juce::MessageManager::callAsync([this] { afterRun(); });
    }

    /** Message thread: the second instance, if asked for, then the end. */
    void afterRun()
    {
        audio.join();
        if (options.secondInstance) {
            const Resident one = readResident();
            std::unique_ptr<juce::AudioPluginInstance> second = loadInstance(format, options.bundle);
            if (second == nullptr)
                return finish(1);
            second->enableAllBuses();
            second->prepareToPlay(rateHz, blockSize);
            const int blocks = static_cast<int>(rateHz / blockSize);
            std::vector<BlockRecord> secondRecords(static_cast<size_t>(blocks));
            double secondCpu = 0.0;
            std::atomic<int> secondDone{0};
            runBlocks(*second, input, numChannels, 0, blocks, secondRecords, secondCpu, secondDone);
            const Resident two = readResident();
            printResident("second instance loaded and run 1 s");
            std::printf("second   +%.1f MiB peak resident, +%.1f MiB resident\n", two.peakMiB - one.peakMiB,
                        two.nowMiB - one.nowMiB);
            second->releaseResources();
        }
        finish(0);
    }

    void finish(int result)
    {
        status = result;
        if (instance != nullptr)
            instance->releaseResources();
        instance.reset();
        juce::MessageManager::getInstance()->stopDispatchLoop();
    }

    static constexpr int numChannels = 2;
    static constexpr double controlTargetMs = 0.2;
    Options options;
    juce::VST3PluginFormat format;
    std::unique_ptr<juce::AudioPluginInstance> instance;
    std::vector<float> input;
    std::vector<float> recorded;
    PeerSide peer;
    std::thread audio;
    int switched = 0;
    int status = 0;
};

} // namespace

int main(int argc, char** argv)
{
    Options options = parse(argc, argv);
    if (options.lockMemory && mlockall(MCL_CURRENT | MCL_FUTURE) != 0) {
        std::perror("mlockall");
        options.lockMemory = false;
    }

    // An empty home: the plug-in finds only what its bundle ships, and writes nothing into the real one.
    const juce::File home = juce::File::createTempFile("hosted-program-home");
    home.createDirectory();
    ::setenv("MIRELUNE_HOME", home.getFullPathName().toRawUTF8(), 1);

    int status = 0;
    {
        juce::ScopedJuceInitialiser_GUI juce;
        Run run(options);
        juce::MessageManager::callAsync([&run] { run.start(); });
        juce::MessageManager::getInstance()->runDispatchLoop();
        status = run.getStatus();
    }
    home.deleteRecursively();
    return status;
}
