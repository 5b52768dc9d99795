// Measures an LV2 cabinet plug-in the way the built-in cabinets are measured (impulse response at 48 kHz, 1/12
// octave, relative to the mean level from 500 to 3000 Hz), as an open reference for their figures:
//   measure_lv2_cabinet <plugin URI> <model port symbol> <first value> <last value>
// e.g. measure_lv2_cabinet http://guitarix.sourceforge.net/plugins/gx_cabinet#CABINET c_model 0 17
// Every other control port keeps its default; a worker the plug-in schedules runs at once on the calling thread.
#include "tools/cabinets/CabinetMeasurement.h"

#include <lilv/lilv.h>
#include <lv2/atom/atom.h>
#include <lv2/buf-size/buf-size.h>
#include <lv2/options/options.h>
#include <lv2/urid/urid.h>
#include <lv2/worker/worker.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace {

constexpr double rate = 48000.0;
// Frames per run call. The audio buffers have this size and the options announce it as both the
// least and the greatest block length, so the three have to agree.
constexpr uint32_t block = 256;

std::map<std::string, LV2_URID> uris;

// Hands out IDs in order of first request, starting at 1 because LV2 reserves 0 for "no ID". A
// known URI keeps its number, as emplace leaves an existing entry alone: the first URI gets 1, the
// second 2, and the first asked again still 1. The table outlives the instances, so IDs hold
// across all models.
LV2_URID map(LV2_URID_Map_Handle, const char* uri)
{
    const auto [it, added] = uris.emplace(uri, static_cast<LV2_URID>(uris.size() + 1));
    return it->second;
}

// Connects the plug-in's worker calls to this program. One object serves all models, because the
// schedule feature points at it; `handle` and `interface` are set anew for each instance.
struct Worker
{
    const LV2_Worker_Interface* interface = nullptr;
    LV2_Handle handle = nullptr;
    // Copies of the scheduled messages, waiting for runWorker.
    std::vector<std::vector<unsigned char>> requests;
};

// Called by the plug-in from within its run call. It only copies the message, whose memory belongs
// to the plug-in and need not last beyond this call; the work itself is done once run has
// returned.
LV2_Worker_Status schedule(LV2_Worker_Schedule_Handle handle, uint32_t size, const void* data)
{
    auto* worker = static_cast<Worker*>(handle);
    const auto* bytes = static_cast<const unsigned char*>(data);
    worker->requests.emplace_back(bytes, bytes + size);
    return LV2_WORKER_SUCCESS;
}

// Passes the answer straight on. No queue is needed, because runWorker is called between two run
// calls on the same thread.
LV2_Worker_Status respond(LV2_Worker_Respond_Handle handle, uint32_t size, const void* data)
{
    auto* worker = static_cast<Worker*>(handle);
    return worker->interface->work_response(worker->handle, size, data);
}

// Works through the queue until a pass schedules nothing more. Each batch is swapped out first, so
// that a request made during the work lands in the emptied queue instead of changing the list
// being iterated; the loop then picks it up. Does nothing for a plug-in without a worker
// interface.
void runWorker(Worker& worker)
{
    while (worker.interface != nullptr && !worker.requests.empty()) {
        std::vector<std::vector<unsigned char>> pending;
        pending.swap(worker.requests);
        for (const auto& request : pending)
            worker.interface->work(worker.handle, respond, &worker, static_cast<uint32_t>(request.size()),
                                   request.data());
        if (worker.interface->end_run != nullptr)
            worker.interface->end_run(worker.handle);
    }
}

std::string fixed(double value)
{
    char text[32];
    std::snprintf(text, sizeof(text), "%.1f", value);
    return text;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 5) {
        std::fprintf(stderr, "usage: %s <plugin URI> <model port symbol> <first value> <last value>\n", argv[0]);
        return 2;
    }
    LilvWorld* world = lilv_world_new();
    // Finds the installed bundles; the lookup by URI below has nothing to search before this.
    lilv_world_load_all(world);
    LilvNode* uri = lilv_new_uri(world, argv[1]);
    const LilvPlugin* plugin = lilv_plugins_get_by_uri(lilv_world_get_all_plugins(world), uri);
    if (plugin == nullptr) {
        std::fprintf(stderr, "no plug-in %s\n", argv[1]);
        return 1;
    }

    LV2_URID_Map mapper{nullptr, map};
    const LV2_Feature mapFeature{LV2_URID__map, &mapper};
    Worker worker;
    LV2_Worker_Schedule scheduler{&worker, schedule};
    const LV2_Feature scheduleFeature{LV2_WORKER__schedule, &scheduler};
    const LV2_Feature boundedFeature{LV2_BUF_SIZE__boundedBlockLength, nullptr};
    // The options carry a pointer to this value, so it must be a 32-bit integer, as their type
    // says, and must live as long as the instances do.
    const int32_t blockLength = block;
    // The entry of zeros ends the list, as the null pointer ends the list of features below.
    const LV2_Options_Option options[] = {{LV2_OPTIONS_INSTANCE, 0, map(nullptr, LV2_BUF_SIZE__minBlockLength),
                                           sizeof(int32_t), map(nullptr, LV2_ATOM__Int), &blockLength},
                                          {LV2_OPTIONS_INSTANCE, 0, map(nullptr, LV2_BUF_SIZE__maxBlockLength),
                                           sizeof(int32_t), map(nullptr, LV2_ATOM__Int), &blockLength},
                                          {LV2_OPTIONS_INSTANCE, 0, 0, 0, 0, nullptr}};
    const LV2_Feature optionsFeature{LV2_OPTIONS__options, const_cast<LV2_Options_Option*>(options)};
    const LV2_Feature* features[] = {&mapFeature, &scheduleFeature, &boundedFeature, &optionsFeature, nullptr};

    const uint32_t numPorts = lilv_plugin_get_num_ports(plugin);
    std::vector<float> minimum(numPorts), maximum(numPorts), defaults(numPorts);
    // A port without a default gets NaN here, which the control ports replace by 0 when they are
    // connected.
    lilv_plugin_get_port_ranges_float(plugin, minimum.data(), maximum.data(), defaults.data());
    LilvNode* audioClass = lilv_new_uri(world, LV2_CORE__AudioPort);
    LilvNode* controlClass = lilv_new_uri(world, LV2_CORE__ControlPort);
    LilvNode* inputClass = lilv_new_uri(world, LV2_CORE__InputPort);
    LilvNode* atomClass = lilv_new_uri(world, LV2_ATOM__AtomPort);

    std::string table = "| Model | 20 Hz | 40 Hz | 100 Hz | low peak | 8 kHz | 12 kHz | deepest notch |\n"
                        "|---|---|---|---|---|---|---|---|\n";
    // Both ends are included, so 0 to 17 gives 18 rows. Each model gets a fresh instance, so that
    // no filter state or loaded response carries over from the one before.
    for (int model = std::atoi(argv[3]); model <= std::atoi(argv[4]); ++model) {
        LilvInstance* instance = lilv_plugin_instantiate(plugin, rate, features);
        if (instance == nullptr) {
            std::fprintf(stderr, "cannot instantiate %s\n", argv[1]);
            return 1;
        }
        worker.handle = lilv_instance_get_handle(instance);
        // Null when the plug-in has no worker. It has to be set before the first run, after which
        // runWorker uses it.
        worker.interface =
            static_cast<const LV2_Worker_Interface*>(lilv_instance_get_extension_data(instance, LV2_WORKER__interface));

        // The instance keeps raw pointers into these vectors, so they must not be resized while it
        // exists. All audio inputs share one buffer and all audio outputs another.
        std::vector<float> controls(numPorts, 0.0f);
        std::vector<float> input(block, 0.0f), output(block, 0.0f);
        // 64-bit elements give the 8-byte alignment that atoms require; the output buffer is 8192
        // bytes.
        std::vector<uint64_t> atomIn(64), atomOut(1024);
        int32_t inputAudio = -1, outputAudio = -1;
        for (uint32_t p = 0; p < numPorts; ++p) {
            const LilvPort* port = lilv_plugin_get_port_by_index(plugin, p);
            const std::string symbol = lilv_node_as_string(lilv_port_get_symbol(plugin, port));
            const bool isInput = lilv_port_is_a(plugin, port, inputClass);
            if (lilv_port_is_a(plugin, port, audioClass)) {
                (isInput ? inputAudio : outputAudio) = static_cast<int32_t>(p);
                lilv_instance_connect_port(instance, p, isInput ? input.data() : output.data());
            } else if (lilv_port_is_a(plugin, port, atomClass)) {
                // An input holds a sequence with a body but no events. An output is offered as a
                // chunk whose size tells the plug-in how much it may write: 8192 - 8 = 8184 bytes.
                auto* sequence = reinterpret_cast<LV2_Atom_Sequence*>(isInput ? atomIn.data() : atomOut.data());
                sequence->atom.type = map(nullptr, isInput ? LV2_ATOM__Sequence : LV2_ATOM__Chunk);
                sequence->atom.size = isInput ? sizeof(LV2_Atom_Sequence_Body)
                                              : static_cast<uint32_t>(atomOut.size() * 8 - sizeof(LV2_Atom));
                lilv_instance_connect_port(instance, p, sequence);
            } else if (lilv_port_is_a(plugin, port, controlClass)) {
                controls[p] = std::isnan(defaults[p]) ? 0.0f : defaults[p];
                // The tested value replaces the default of the port with the given symbol. If no
                // port has that symbol, each row measures the plug-in at its defaults.
                if (symbol == argv[2])
                    controls[p] = static_cast<float>(model);
                if (symbol == "BYPASS")
                    controls[p] = 1.0f; // the plug-in's "enabled" port: 1 processes
                lilv_instance_connect_port(instance, p, &controls[p]);
            }
        }
        lilv_instance_activate(instance);
        // Let the plug-in set up its response through the worker before the impulse.
        for (int b = 0; b < 64; ++b) {
            // The plug-in overwrites this size with what it wrote, so the full capacity is
            // restored before each run.
            reinterpret_cast<LV2_Atom_Sequence*>(atomOut.data())->atom.size =
                static_cast<uint32_t>(atomOut.size() * 8 - sizeof(LV2_Atom));
            lilv_instance_run(instance, block);
            runWorker(worker);
        }
        std::vector<float> response;
        // Records 128 x 256 = 32768 samples, about 0.68 s. The impulse is the first sample of the
        // first block; clearing the input each time keeps it from repeating.
        for (int b = 0; b < 128; ++b) {
            std::fill(input.begin(), input.end(), 0.0f);
            if (b == 0)
                input[0] = 1.0f;
            reinterpret_cast<LV2_Atom_Sequence*>(atomOut.data())->atom.size =
                static_cast<uint32_t>(atomOut.size() * 8 - sizeof(LV2_Atom));
            lilv_instance_run(instance, block);
            runWorker(worker);
            // Appended at once, as the next run overwrites the buffer.
            response.insert(response.end(), output.begin(), output.end());
        }
        lilv_instance_deactivate(instance);
        lilv_instance_free(instance);
        // The interface belongs to the instance just freed, so it is dropped until the next one
        // supplies its own.
        worker.interface = nullptr;

        const Vantor::cabinets::Figures f = Vantor::cabinets::figuresOf(response, rate);
        table += "| " + std::to_string(model) + " | " + fixed(f.at20Hz) + " | " + fixed(f.at40Hz) + " | " +
                 fixed(f.at100Hz) + " | " + fixed(f.lowPeakDb) + " at " + fixed(f.lowPeakHz) + " Hz | " +
                 fixed(f.at8kHz) + " | " + fixed(f.at12kHz) + " | " + fixed(f.deepestNotchDb) + " at " +
                 fixed(f.deepestNotchHz) + " Hz |\n";
        (void)inputAudio;
        (void)outputAudio;
    }
    // Printed only after the last model, so a failed instantiation leaves standard output empty.
    std::fputs(table.c_str(), stdout);
    // The nodes were created in this world, so they are released before it.
    lilv_node_free(audioClass);
    lilv_node_free(controlClass);
    lilv_node_free(inputClass);
    lilv_node_free(atomClass);
    lilv_node_free(uri);
    lilv_world_free(world);
    return 0;
}
