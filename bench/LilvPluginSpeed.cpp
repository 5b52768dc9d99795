// The speed of one LV2 plug-in found through lilv, as a peer for HostedProgramRun: the plug-in runs on the calling
// thread at 48 kHz in 128-sample blocks on the same synthetic guitar, with every control at its default, and the
// speed is audio seconds per CPU second of that thread (CLOCK_THREAD_CPUTIME_ID). A tool run by hand, e.g.
//   taskset -c 3 build/release/bench/LilvPluginSpeed --seconds 60
//   http://guitarix.sourceforge.net/plugins/gx_amp#GUITARIX
// The host offers what such plug-ins ask for: URID mapping, bounded block lengths with the options that state them,
// and a worker whose jobs run at once on the same thread (outside no timing: a plug-in that schedules work pays for
// it in its block, as it would with a worker that is never late).

#include "bench/SyntheticGuitar.h"

#include <lilv/lilv.h>
#include <lv2/atom/atom.h>
#include <lv2/buf-size/buf-size.h>
#include <lv2/options/options.h>
#include <lv2/urid/urid.h>
#include <lv2/worker/worker.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace {

constexpr double rateHz = 48000.0;
constexpr int blockSize = 128;
constexpr size_t atomCapacity = 8192;

std::map<std::string, LV2_URID> uridTable;

LV2_URID mapUri(LV2_URID_Map_Handle, const char* uri)
{
    const auto found = uridTable.find(uri);
    if (found != uridTable.end())
        return found->second;
    const auto id = static_cast<LV2_URID>(uridTable.size() + 1);
    uridTable.emplace(uri, id);
    return id;
}

struct Worker
{
    const LV2_Worker_Interface* interface = nullptr;
    LV2_Handle handle = nullptr;
    std::vector<std::vector<char>> responses;
};

LV2_Worker_Status respond(LV2_Worker_Respond_Handle handle, uint32_t size, const void* data)
{
    auto* worker = static_cast<Worker*>(handle);
    const auto* bytes = static_cast<const char*>(data);
    worker->responses.emplace_back(bytes, bytes + size);
    return LV2_WORKER_SUCCESS;
}

LV2_Worker_Status scheduleWork(LV2_Worker_Schedule_Handle handle, uint32_t size, const void* data)
{
    auto* worker = static_cast<Worker*>(handle);
    if (worker->interface == nullptr || worker->interface->work == nullptr)
        return LV2_WORKER_ERR_UNKNOWN;
    return worker->interface->work(worker->handle, respond, worker, size, data);
}

void deliverResponses(Worker& worker)
{
    if (worker.interface == nullptr)
        return;
    for (const std::vector<char>& response : worker.responses)
        if (worker.interface->work_response != nullptr)
            worker.interface->work_response(worker.handle, static_cast<uint32_t>(response.size()), response.data());
    worker.responses.clear();
    if (worker.interface->end_run != nullptr)
        worker.interface->end_run(worker.handle);
}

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

    LilvWorld* world = lilv_world_new();
    lilv_world_load_all(world);
    LilvNode* uriNode = lilv_new_uri(world, uri.c_str());
    const LilvPlugin* plugin = lilv_plugins_get_by_uri(lilv_world_get_all_plugins(world), uriNode);
    if (plugin == nullptr) {
        std::fprintf(stderr, "no LV2 plug-in %s\n", uri.c_str());
        return 1;
    }

    LV2_URID_Map map{nullptr, mapUri};
    Worker worker;
    LV2_Worker_Schedule schedule{&worker, scheduleWork};
    const int32_t minBlock = blockSize;
    const int32_t maxBlock = blockSize;
    const float sampleRate = static_cast<float>(rateHz);
    const LV2_URID intType = mapUri(nullptr, LV2_ATOM__Int);
    const LV2_URID floatType = mapUri(nullptr, LV2_ATOM__Float);
    LV2_Options_Option options[] = {
        {LV2_OPTIONS_INSTANCE, 0, mapUri(nullptr, LV2_BUF_SIZE__minBlockLength), sizeof(int32_t), intType, &minBlock},
        {LV2_OPTIONS_INSTANCE, 0, mapUri(nullptr, LV2_BUF_SIZE__maxBlockLength), sizeof(int32_t), intType, &maxBlock},
        {LV2_OPTIONS_INSTANCE, 0, mapUri(nullptr, "http://lv2plug.in/ns/ext/parameters#sampleRate"), sizeof(float),
         floatType, &sampleRate},
        {LV2_OPTIONS_INSTANCE, 0, 0, 0, 0, nullptr}};
    LV2_Feature mapFeature{LV2_URID__map, &map};
    LV2_Feature scheduleFeature{LV2_WORKER__schedule, &schedule};
    LV2_Feature boundedFeature{LV2_BUF_SIZE__boundedBlockLength, nullptr};
    LV2_Feature optionsFeature{LV2_OPTIONS__options, options};
    const LV2_Feature* features[] = {&mapFeature, &scheduleFeature, &boundedFeature, &optionsFeature, nullptr};

    LilvInstance* instance = lilv_plugin_instantiate(plugin, rateHz, features);
    if (instance == nullptr) {
        std::fprintf(stderr, "cannot instantiate %s\n", uri.c_str());
        return 1;
    }
    worker.handle = lilv_instance_get_handle(instance);
    worker.interface =
        static_cast<const LV2_Worker_Interface*>(lilv_instance_get_extension_data(instance, LV2_WORKER__interface));

    LilvNode* audioClass = lilv_new_uri(world, LILV_URI_AUDIO_PORT);
    LilvNode* controlClass = lilv_new_uri(world, LILV_URI_CONTROL_PORT);
    LilvNode* inputClass = lilv_new_uri(world, LILV_URI_INPUT_PORT);
    LilvNode* atomClass = lilv_new_uri(world, LV2_ATOM__AtomPort);
    const uint32_t numPorts = lilv_plugin_get_num_ports(plugin);
    std::vector<float> defaults(numPorts, 0.0f);
    lilv_plugin_get_port_ranges_float(plugin, nullptr, nullptr, defaults.data());
    std::vector<float> controls(numPorts, 0.0f);
    std::vector<std::vector<float>> audio;
    std::vector<float*> audioInputs;
    const float* firstOutput = nullptr;
    std::vector<std::vector<uint64_t>> atoms;
    std::vector<std::pair<LV2_Atom_Sequence*, bool>> atomPorts;
    const LV2_URID sequenceType = mapUri(nullptr, LV2_ATOM__Sequence);
    const LV2_URID chunkType = mapUri(nullptr, LV2_ATOM__Chunk);
    audio.reserve(numPorts);
    atoms.reserve(numPorts);
    int numAudioOutputs = 0;
    for (uint32_t i = 0; i < numPorts; ++i) {
        const LilvPort* port = lilv_plugin_get_port_by_index(plugin, i);
        const bool isInput = lilv_port_is_a(plugin, port, inputClass);
        if (lilv_port_is_a(plugin, port, audioClass)) {
            audio.emplace_back(blockSize, 0.0f);
            lilv_instance_connect_port(instance, i, audio.back().data());
            if (isInput)
                audioInputs.push_back(audio.back().data());
            else if (numAudioOutputs++ == 0)
                firstOutput = audio.back().data();
        } else if (lilv_port_is_a(plugin, port, atomClass)) {
            atoms.emplace_back(atomCapacity / sizeof(uint64_t), 0);
            auto* sequence = reinterpret_cast<LV2_Atom_Sequence*>(atoms.back().data());
            atomPorts.emplace_back(sequence, isInput);
            lilv_instance_connect_port(instance, i, sequence);
        } else {
            controls[i] = std::isnan(defaults[i]) ? 0.0f : defaults[i];
            lilv_instance_connect_port(instance, i, &controls[i]);
        }
    }
    std::printf("plug-in  %s: %zu audio inputs, %d audio outputs, %zu atom ports\n", uri.c_str(), audioInputs.size(),
                numAudioOutputs, atomPorts.size());

    const int length = static_cast<int>(2.0 * rateHz);
    const std::vector<double> guitar =
        Vantor::bench::makeGuitarSignal(Vantor::bench::GuitarSignal::plucked, length, rateHz);
    lilv_instance_activate(instance);
    const int blocks = static_cast<int>(seconds * rateHz / blockSize);
    int position = 0;
    double outputEnergy = 0.0;
    const double start = threadCpuSeconds();
    for (int block = 0; block < blocks; ++block) {
        if (position + blockSize > length)
            position = 0;
        for (float* inputBuffer : audioInputs)
            for (int n = 0; n < blockSize; ++n)
                inputBuffer[n] = static_cast<float>(guitar[static_cast<size_t>(position + n)]);
        for (auto& [sequence, isInput] : atomPorts) {
            sequence->atom.type = isInput ? sequenceType : chunkType;
            sequence->atom.size =
                isInput ? sizeof(LV2_Atom_Sequence_Body) : static_cast<uint32_t>(atomCapacity - sizeof(LV2_Atom));
            sequence->body.unit = 0;
            sequence->body.pad = 0;
        }
        lilv_instance_run(instance, blockSize);
        deliverResponses(worker);
        if (firstOutput != nullptr)
            outputEnergy += static_cast<double>(firstOutput[blockSize / 2]) * firstOutput[blockSize / 2];
        position += blockSize;
    }
    const double cpu = threadCpuSeconds() - start;
    const double audioSeconds = blocks * blockSize / rateHz;
    // One sample a block: enough to see that the plug-in makes sound, and too little to weigh on the timing.
    std::printf("output   rms %.4f (one sample per block of the first output)\n",
                std::sqrt(outputEnergy / std::max(blocks, 1)));
    std::printf("speed    %.2fx real time over %.1f s of audio (audio seconds per thread CPU second)\n",
                audioSeconds / cpu, audioSeconds);

    lilv_instance_deactivate(instance);
    lilv_instance_free(instance);
    for (LilvNode* node : {audioClass, controlClass, inputClass, atomClass, uriNode})
        lilv_node_free(node);
    lilv_world_free(world);
    return 0;
}
