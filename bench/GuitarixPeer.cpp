/*
 * Hosts one LV2 plug-in through lilv so that a benchmark can run it like any other block
 * processor. Loading finds the plug-in by URI, instantiates it with the host's features, connects
 * each port to memory the Host owns and activates it. process() then refreshes the atom buffers,
 * copies audio in, runs the plug-in and copies audio out. Jobs the plug-in schedules are only
 * queued until serviceWorker() runs them. The port buffers are connected once, so they must not
 * move or be resized while the instance lives.
 */
#include "bench/GuitarixPeer.h"

#include <lilv/lilv.h>
#include <lv2/atom/atom.h>
#include <lv2/buf-size/buf-size.h>
#include <lv2/core/lv2.h>
#include <lv2/options/options.h>
#include <lv2/parameters/parameters.h>
#include <lv2/urid/urid.h>
#include <lv2/worker/worker.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace Vantor::bench {

namespace {

constexpr std::size_t atomCapacity = 8192;

// An atom port's buffer, aligned as LV2 requires (8 bytes).
struct AtomBuffer
{
    // Storing 64-bit words rather than bytes gives the 8-byte alignment: 8192 / 8 = 1024 words,
    // all zero at first.
    std::vector<std::uint64_t> words = std::vector<std::uint64_t>(atomCapacity / sizeof(std::uint64_t));
    LV2_Atom_Sequence* sequence() noexcept { return reinterpret_cast<LV2_Atom_Sequence*>(words.data()); }
};

} // namespace

// Everything the plug-in may point at while it lives. The feature structs below hold this object's
// address, so a Host must stay where it was built; the owner's unique_ptr sees to that.
struct GuitarixPeer::Host
{
    LilvWorld* world = nullptr;
    LilvInstance* instance = nullptr;
    std::string error;

    // The URID map: a URI's id is its index + 1.
    std::vector<std::string> uris;
    LV2_URID_Map map{this, &Host::mapUri};
    LV2_URID_Unmap unmap{this, &Host::unmapUri};
    LV2_Worker_Schedule schedule{this, &Host::scheduleWork};
    const LV2_Worker_Interface* worker = nullptr;
    std::vector<std::vector<char>> pendingJobs, pendingResponses;
    std::int64_t scheduledJobs = 0;

    // The options array points at these three fields, so they need their values before the plug-in
    // is instantiated.
    std::int32_t minBlock = 1, maxBlock = 0;
    float rate = 0.0f;
    std::vector<LV2_Options_Option> options;

    std::vector<float> controls;
    std::vector<std::string> controlSymbols;
    std::vector<bool> controlIsInput;
    std::vector<AtomBuffer> atomInputs, atomOutputs;
    std::vector<std::vector<float>> spare;
    std::vector<float> input, output;
    LV2_URID sequenceUrid = 0, chunkUrid = 0;

    // Looks the URI up linearly and appends it when new, so equal URIs get equal ids. Ids start at
    // 1 because LV2 reserves 0 for "no URID": load() maps the sequence type first, which gets 1,
    // then the chunk type, which gets 2.
    static LV2_URID mapUri(LV2_URID_Map_Handle handle, const char* uri)
    {
        auto& table = static_cast<Host*>(handle)->uris;
        const auto found = std::find(table.begin(), table.end(), uri);
        if (found != table.end())
            return static_cast<LV2_URID>(found - table.begin() + 1);
        table.emplace_back(uri);
        return static_cast<LV2_URID>(table.size());
    }

    static const char* unmapUri(LV2_URID_Unmap_Handle handle, LV2_URID urid)
    {
        const auto& table = static_cast<Host*>(handle)->uris;
        // Id 0 and ids not handed out yet answer null; with four URIs in the table, 5 is out of
        // range.
        return urid >= 1 && urid <= table.size() ? table[urid - 1].c_str() : nullptr;
    }

    static LV2_Worker_Status scheduleWork(LV2_Worker_Schedule_Handle handle, std::uint32_t size, const void* data)
    {
        Host& self = *static_cast<Host*>(handle);
        const char* bytes = static_cast<const char*>(data);
        // The bytes are copied because the job runs later, when the plug-in may already have
        // reused its own buffer.
        self.pendingJobs.emplace_back(bytes, bytes + size);
        ++self.scheduledJobs;
        return LV2_WORKER_SUCCESS;
    }

    // Called by the plug-in from inside its work(). It only queues a copy; serviceWorker()
    // delivers the responses once the whole batch of jobs has run.
    static LV2_Worker_Status respond(LV2_Worker_Respond_Handle handle, std::uint32_t size, const void* data)
    {
        Host& self = *static_cast<Host*>(handle);
        const char* bytes = static_cast<const char*>(data);
        self.pendingResponses.emplace_back(bytes, bytes + size);
        return LV2_WORKER_SUCCESS;
    }

    LV2_URID urid(const char* uri) { return mapUri(this, uri); }

    void load(const std::string& uri, double rateHz, int blockLimit);
    void connectPorts(const LilvPlugin* plugin);
};

// Each failure leaves a message in error and returns early, with instance still null. What was
// created up to then is released by GuitarixPeer's destructor.
void GuitarixPeer::Host::load(const std::string& uri, double rateHz, int blockLimit)
{
    world = lilv_world_new();
    lilv_world_load_all(world);
    LilvNode* uriNode = lilv_new_uri(world, uri.c_str());
    const LilvPlugin* plugin = lilv_plugins_get_by_uri(lilv_world_get_all_plugins(world), uriNode);
    lilv_node_free(uriNode);
    if (plugin == nullptr) {
        error = "no LV2 plug-in " + uri + " on the LV2 path (scripts/install-deps.sh installs guitarix-lv2)";
        return;
    }

    // Set before connectPorts(), which sizes the audio buffers from maxBlock.
    maxBlock = blockLimit;
    rate = static_cast<float>(rateHz);
    sequenceUrid = urid(LV2_ATOM__Sequence);
    chunkUrid = urid(LV2_ATOM__Chunk);
    const LV2_URID intType = urid(LV2_ATOM__Int), floatType = urid(LV2_ATOM__Float);
    // The nominal length is given as the maximum, and the zeroed last entry ends the list, which
    // carries no count. The array is a member, so it outlives this call.
    options = {
        {LV2_OPTIONS_INSTANCE, 0, urid(LV2_BUF_SIZE__minBlockLength), sizeof(std::int32_t), intType, &minBlock},
        {LV2_OPTIONS_INSTANCE, 0, urid(LV2_BUF_SIZE__maxBlockLength), sizeof(std::int32_t), intType, &maxBlock},
        {LV2_OPTIONS_INSTANCE, 0, urid(LV2_BUF_SIZE__nominalBlockLength), sizeof(std::int32_t), intType, &maxBlock},
        {LV2_OPTIONS_INSTANCE, 0, urid(LV2_PARAMETERS__sampleRate), sizeof(float), floatType, &rate},
        {LV2_OPTIONS_INSTANCE, 0, 0, 0, 0, nullptr},
    };
    const LV2_Feature mapFeature{LV2_URID__map, &map};
    const LV2_Feature unmapFeature{LV2_URID__unmap, &unmap};
    const LV2_Feature scheduleFeature{LV2_WORKER__schedule, &schedule};
    const LV2_Feature optionsFeature{LV2_OPTIONS__options, options.data()};
    // This feature has no data; its presence promises that each run stays within the minimum and
    // maximum lengths given in the options.
    const LV2_Feature boundedFeature{LV2_BUF_SIZE__boundedBlockLength, nullptr};
    const LV2_Feature* features[] = {&mapFeature,     &unmapFeature,   &scheduleFeature,
                                     &optionsFeature, &boundedFeature, nullptr};

    instance = lilv_plugin_instantiate(plugin, rateHz, features);
    if (instance == nullptr) {
        error = "could not instantiate " + uri;
        return;
    }
    // Null when the plug-in offers no worker interface, which serviceWorker() checks for.
    worker =
        static_cast<const LV2_Worker_Interface*>(lilv_instance_get_extension_data(instance, LV2_WORKER__interface));
    // Ports must be connected before the first run. Activation follows even if connectPorts()
    // reports an error, so the destructor can deactivate any instance that exists.
    connectPorts(plugin);
    lilv_instance_activate(instance);
}

void GuitarixPeer::Host::connectPorts(const LilvPlugin* plugin)
{
    LilvNode* audioClass = lilv_new_uri(world, LV2_CORE__AudioPort);
    LilvNode* controlClass = lilv_new_uri(world, LV2_CORE__ControlPort);
    LilvNode* atomClass = lilv_new_uri(world, LV2_ATOM__AtomPort);
    LilvNode* inputClass = lilv_new_uri(world, LV2_CORE__InputPort);

    const std::uint32_t portCount = lilv_plugin_get_num_ports(plugin);
    // These three arrays are indexed by port number. Ports that are not controls keep false in
    // controlIsInput, so setControl() can't match them.
    controls.assign(portCount, 0.0f);
    controlSymbols.assign(portCount, std::string());
    controlIsInput.assign(portCount, false);
    // Reserved up front: the ports keep pointers into these.
    atomInputs.reserve(portCount);
    atomOutputs.reserve(portCount);
    spare.reserve(portCount);
    input.assign(static_cast<std::size_t>(maxBlock), 0.0f);
    output.assign(static_cast<std::size_t>(maxBlock), 0.0f);
    // Only the first audio input and the first audio output get the main buffers. With two
    // outputs, the second goes to a spare buffer and process() does not copy it out.
    bool audioInConnected = false, audioOutConnected = false;

    for (std::uint32_t index = 0; index < portCount; ++index) {
        const LilvPort* port = lilv_plugin_get_port_by_index(plugin, index);
        const bool isInput = lilv_port_is_a(plugin, port, inputClass);
        if (lilv_port_is_a(plugin, port, controlClass)) {
            LilvNode* defaultValue = nullptr;
            // Only the default is asked for; a port without one starts at 0. The default's node
            // belongs to the caller and is freed below, while the symbol's node stays with the
            // port and is only copied.
            lilv_port_get_range(plugin, port, &defaultValue, nullptr, nullptr);
            controls[index] = defaultValue != nullptr ? lilv_node_as_float(defaultValue) : 0.0f;
            lilv_node_free(defaultValue);
            controlSymbols[index] = lilv_node_as_string(lilv_port_get_symbol(plugin, port));
            controlIsInput[index] = isInput;
            lilv_instance_connect_port(instance, index, &controls[index]);
        } else if (lilv_port_is_a(plugin, port, audioClass) && isInput && !audioInConnected) {
            lilv_instance_connect_port(instance, index, input.data());
            audioInConnected = true;
        } else if (lilv_port_is_a(plugin, port, audioClass) && !isInput && !audioOutConnected) {
            lilv_instance_connect_port(instance, index, output.data());
            audioOutConnected = true;
        } else if (lilv_port_is_a(plugin, port, atomClass)) {
            auto& buffers = isInput ? atomInputs : atomOutputs;
            buffers.emplace_back();
            lilv_instance_connect_port(instance, index, buffers.back().sequence());
        } else {
            // Any further audio or CV port reads and writes a buffer of its own.
            spare.emplace_back(static_cast<std::size_t>(maxBlock), 0.0f);
            lilv_instance_connect_port(instance, index, spare.back().data());
        }
    }
    if (!audioInConnected || !audioOutConnected)
        error = "the plug-in has no mono audio input and output";

    lilv_node_free(audioClass);
    lilv_node_free(controlClass);
    lilv_node_free(atomClass);
    lilv_node_free(inputClass);
}

GuitarixPeer::GuitarixPeer(const std::string& uri, double rateHz, int maxBlock) : host(std::make_unique<Host>())
{
    host->load(uri, rateHz, maxBlock);
}

GuitarixPeer::~GuitarixPeer()
{
    // The instance goes before the world, since it comes from the plug-in data the world holds.
    if (host->instance != nullptr) {
        lilv_instance_deactivate(host->instance);
        lilv_instance_free(host->instance);
    }
    if (host->world != nullptr)
        lilv_world_free(host->world);
}

bool GuitarixPeer::isLoaded() const noexcept
{
    // Both tests are needed: a plug-in lacking a mono input or output leaves a live instance
    // together with an error.
    return host->instance != nullptr && host->error.empty();
}

const std::string& GuitarixPeer::getError() const noexcept
{
    return host->error;
}

// Writes straight into the float the port is connected to, so the next run sees it. The value is
// not clamped to the port's range. Output controls are skipped, as the plug-in writes those
// itself.
bool GuitarixPeer::setControl(const std::string& symbol, float value) noexcept
{
    for (std::size_t i = 0; i < host->controlSymbols.size(); ++i)
        if (host->controlIsInput[i] && host->controlSymbols[i] == symbol) {
            host->controls[i] = value;
            return true;
        }
    return false;
}

// Call only when isLoaded() is true. The caller's buffers are copied to and from the connected
// ones, so they may change from call to call, and in and out may be the same.
void GuitarixPeer::process(const float* in, float* out, int n) noexcept
{
    // Empty event sequences in, full capacity offered out, as a host prepares them for every cycle.
    for (AtomBuffer& buffer : host->atomInputs) {
        LV2_Atom_Sequence* s = buffer.sequence();
        // An atom's size leaves out its own header, so an empty sequence has the size of its body
        // struct, not 0.
        s->atom.size = sizeof(LV2_Atom_Sequence_Body);
        s->atom.type = host->sequenceUrid;
        s->body.unit = 0;
        s->body.pad = 0;
    }
    for (AtomBuffer& buffer : host->atomOutputs) {
        LV2_Atom_Sequence* s = buffer.sequence();
        // The capacity also leaves out the header: 8192 - 8 = 8184 bytes. Size and type are set
        // again before each run because the plug-in overwrites them with what it wrote.
        s->atom.size = static_cast<std::uint32_t>(atomCapacity - sizeof(LV2_Atom));
        s->atom.type = host->chunkUrid;
    }
    std::memcpy(host->input.data(), in, sizeof(float) * static_cast<std::size_t>(n));
    lilv_instance_run(host->instance, static_cast<std::uint32_t>(n));
    std::memcpy(out, host->output.data(), sizeof(float) * static_cast<std::size_t>(n));
}

int GuitarixPeer::serviceWorker() noexcept
{
    if (host->worker == nullptr || host->pendingJobs.empty())
        return 0;
    LV2_Handle handle = lilv_instance_get_handle(host->instance);
    std::vector<std::vector<char>> jobs;
    // Swapping the queue out lets a response handler schedule new work without disturbing this
    // loop; such a job waits for the next call. Two jobs that each respond once mean two work()
    // calls, two work_response() calls, one end_run() and an answer of 2.
    jobs.swap(host->pendingJobs);
    for (const auto& job : jobs)
        host->worker->work(handle, &Host::respond, host.get(), static_cast<std::uint32_t>(job.size()), job.data());
    std::vector<std::vector<char>> responses;
    responses.swap(host->pendingResponses);
    for (const auto& response : responses)
        host->worker->work_response(handle, static_cast<std::uint32_t>(response.size()), response.data());
    // The LV2 worker interface makes end_run optional, so it may be null.
    if (host->worker->end_run != nullptr)
        host->worker->end_run(handle);
    return static_cast<int>(jobs.size());
}

std::int64_t GuitarixPeer::getScheduledJobs() const noexcept
{
    // Counts jobs when they are queued, so it includes those still waiting and does not fall when
    // serviceWorker() runs them.
    return host->scheduledJobs;
}

} // namespace Vantor::bench
