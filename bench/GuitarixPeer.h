#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace Vantor::bench {

/** One mono LV2 plug-in of the installed Guitarix collection, loaded through lilv as a speed peer for the
    side-by-side benchmarks: found by URI among the plug-ins under the system's LV2 path, instantiated at one rate
    with the host features the Guitarix plug-ins ask for (URID map, a worker, bounded block lengths with their
    options), every control port at its default, and run on float blocks of at most maxBlock samples.

    The worker runs its jobs on the calling thread, but only in serviceWorker(), never inside process(), so timing
    process() alone times the plug-in's own audio path. Not thread-safe: one thread builds, processes and destroys it.
*/
class GuitarixPeer
{
public:
    /** Loads and activates the plug-in; isLoaded() tells whether it worked and getError() why not. Allocates. */
    GuitarixPeer(const std::string& uri, double rateHz, int maxBlock);
    ~GuitarixPeer();

    GuitarixPeer(const GuitarixPeer&) = delete;
    GuitarixPeer& operator=(const GuitarixPeer&) = delete;

    bool isLoaded() const noexcept;
    const std::string& getError() const noexcept;

    /** Sets the input control port with this symbol; false when the plug-in has no such port. */
    bool setControl(const std::string& symbol, float value) noexcept;

    /** Runs one block of n (≤ maxBlock) samples from in to out. Never runs the worker. */
    void process(const float* in, float* out, int n) noexcept;

    /** Runs the worker jobs the plug-in scheduled and hands their responses back; answers how many jobs ran. */
    int serviceWorker() noexcept;

    /** Worker jobs scheduled since construction. */
    std::int64_t getScheduledJobs() const noexcept;

private:
    struct Host;
    std::unique_ptr<Host> host;
};

} // namespace Vantor::bench
