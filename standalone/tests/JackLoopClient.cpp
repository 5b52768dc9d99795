// A JACK client for the standalone program's play-through test: it plays a sine into one port and records another
// for the same span of frames, then writes both as raw 32-bit floats.
//   JackLoopClient <port to play into> <port to record> <seconds> <played file> <recorded file>
// Exits 0 when both files were written, 1 on any failure (with the reason on stderr). The server is the one that
// JACK_DEFAULT_SERVER names; none is started. With VANTOR_LOOP_CLIENT_PRIORITY set, the client asks for
// first-in-first-out scheduling of its cycles at that priority.

#include <jack/jack.h>
#include <jack/thread.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <thread>
#include <vector>

namespace {

constexpr double frequencyHz = 220.0;
constexpr double levelDbfs = -12.0;

struct Loop
{
    jack_port_t* playPort = nullptr;
    jack_port_t* recordPort = nullptr;
    std::vector<float> played;
    std::vector<float> recorded;
    double sampleRate = 48000.0;
    std::atomic<bool> running{false};
    std::atomic<size_t> frames{0};
};

int process(jack_nframes_t n, void* arg)
{
    Loop& loop = *static_cast<Loop*>(arg);
    auto* out = static_cast<float*>(jack_port_get_buffer(loop.playPort, n));
    const auto* in = static_cast<const float*>(jack_port_get_buffer(loop.recordPort, n));
    size_t position = loop.frames.load(std::memory_order_relaxed);
    const bool running = loop.running.load(std::memory_order_acquire);
    const double amplitude = std::pow(10.0, levelDbfs / 20.0);
    for (jack_nframes_t i = 0; i < n; ++i) {
        if (running && position < loop.played.size()) {
            const double phase = 2.0 * M_PI * frequencyHz * static_cast<double>(position) / loop.sampleRate;
            loop.played[position] = static_cast<float>(amplitude * std::sin(phase));
            out[i] = loop.played[position];
            loop.recorded[position] = in[i];
            ++position;
        } else {
            out[i] = 0.0f;
        }
    }
    loop.frames.store(position, std::memory_order_release);
    return 0;
}

bool writeFloats(const char* path, const std::vector<float>& data)
{
    FILE* file = std::fopen(path, "wb");
    if (file == nullptr)
        return false;
    const bool written = std::fwrite(data.data(), sizeof(float), data.size(), file) == data.size();
    return std::fclose(file) == 0 && written;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 6) {
        std::fprintf(stderr, "usage: %s <play into> <record from> <seconds> <played file> <recorded file>\n", argv[0]);
        return 1;
    }
    const double seconds = std::atof(argv[3]);

    jack_status_t status{};
    jack_client_t* client = jack_client_open("vantor_loop", JackNoStartServer, &status);
    if (client == nullptr) {
        std::fprintf(stderr, "cannot open a JACK client (status 0x%x)\n", static_cast<unsigned>(status));
        return 1;
    }

    Loop loop;
    loop.sampleRate = jack_get_sample_rate(client);
    const auto total = static_cast<size_t>(seconds * loop.sampleRate);
    loop.played.assign(total, 0.0f);
    loop.recorded.assign(total, 0.0f);
    loop.playPort = jack_port_register(client, "play", JACK_DEFAULT_AUDIO_TYPE, JackPortIsOutput, 0);
    loop.recordPort = jack_port_register(client, "record", JACK_DEFAULT_AUDIO_TYPE, JackPortIsInput, 0);
    if (loop.playPort == nullptr || loop.recordPort == nullptr ||
        jack_set_process_callback(client, process, &loop) != 0 || jack_activate(client) != 0) {
        std::fprintf(stderr, "cannot set up the client's ports\n");
        jack_client_close(client);
        return 1;
    }
    if (jack_connect(client, jack_port_name(loop.playPort), argv[1]) != 0 ||
        jack_connect(client, argv[2], jack_port_name(loop.recordPort)) != 0) {
        std::fprintf(stderr, "cannot connect to %s and %s\n", argv[1], argv[2]);
        jack_client_close(client);
        return 1;
    }
    // Where the machine allows it, the client's cycles run first-in-first-out, so that on a loaded machine the
    // cycles that are missed are those of the client under test, not the sine it plays. Best effort.
    if (const char* priority = std::getenv("VANTOR_LOOP_CLIENT_PRIORITY"))
        jack_acquire_real_time_scheduling(jack_client_thread_id(client), std::atoi(priority));
    loop.running.store(true, std::memory_order_release);

    // A server on a loaded machine may run slower than the clock; it is given three times the span.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(3.0 * seconds + 10.0);
    while (loop.frames.load(std::memory_order_acquire) < total && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    jack_deactivate(client);
    jack_client_close(client);

    if (loop.frames.load() < total) {
        std::fprintf(stderr, "the server ran only %zu of %zu frames\n", loop.frames.load(), total);
        return 1;
    }
    if (!writeFloats(argv[4], loop.played) || !writeFloats(argv[5], loop.recorded)) {
        std::fprintf(stderr, "cannot write the sample files\n");
        return 1;
    }
    return 0;
}
