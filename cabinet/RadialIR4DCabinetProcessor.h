#pragma once

#include "cabinet/CabinetRebuildWorker.h"
#include "cabinet/IRCabinetProcessor.h"
#include "core/Uncopyable.h"
#include "dsp/ConcurrentObject.h"
#include "dsp/DelayMixer.h"
#include "dsp/SpecializedAudioProcessor.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

namespace Vantor {

/** A cabinet whose impulse response follows a movable microphone over a four-axis grid of measured responses.

    The microphone sits on a square pad (origin at the top-left corner, y growing downwards) and has a distance
    coordinate z and a rotation coordinate w, both 0 to 1. updatePosition maps the pad position to a radius (0 at the
    pad centre, 1 on the rim) and an angle, finds the grid interval around the position on each axis (the angle axis
    wraps) and the 16 quadrilinear weights of its corners. The response is the weighted sum of those 16 responses,
    converted to the processing rate and scaled by sourceRate / processingRate so that it keeps its level, and it
    runs in an owned IRCabinetProcessor together with a pre-delay (the owner's user delay plus, when the grid asks for
    it, the sound's travel time over the microphone distance) and an input gain from the grid's gain laws.

    In real time, rebuilds never run on the audio thread (offline, setBuildsInline makes every request build at once
    on the thread that posts it). updatePosition, applyIRHandler, setUserDelay, a rate or block-size change
    and construction only compute indices and weights, count a new request and wake the process's
    CabinetRebuildWorker, which blends, resamples and builds the convolver, and hands it to the audio thread together
    with its pre-delay and input gain, so that all three change at the same block. The worker is the only thread
    that publishes this processor's responses and pre-delays. isResponseCurrent tells whether that has happened for
    the newest request. A reset clears the signal state only: the response does not depend on it.

    Handlers: a new handler reaches the audio thread through a lock-free mailbox (setIRHandler), where the newest
    wins; processMono takes it at the start of the next block. Processors never own or free a handler: the cabinet
    that built it keeps it, and its responses, alive longer than any processor that may use it. A handler that
    breaks the grid limits (fewer than 2 points on the radius, distance or rotation axis, no angle, no samples, a
    sample rate that is not finite and positive, or an empty cell) trips an assertion in debug builds; in release
    builds it sounds as the unit impulse and its cells are never read.

    Threads: the owner's thread (the audio thread once blocks run; before that the constructing thread) writes padX,
    padY, z and w and calls updatePosition and applyIRHandler; processMono and resetState on the audio thread, which
    never allocate; setIRHandler and setUserDelay from one control thread each; prepareSampleRate and
    prepareBlockSize while the audio thread does not process. The owned cabinet processor's other setters (filters,
    resonance, phase, level) are the owner's to call through getCabinetProcessor, from any one control thread.
*/
class RadialIR4DCabinetProcessor : public SpecializedAudioProcessor<float>,
                                   private Uncopyable,
                                   private CabinetRebuildWorker::Client
{
public:
    /** The grid of impulse responses of one cabinet with its render settings: circles on the speaker face (index 0
        the centre, the last the rim), angles around the centre (evenly spaced over a turn, index 0 at angle 0),
        microphone distances and microphone rotations. Cell (c, a, d, r) is entry ((c * numAngles + a) * numDistances
        + d) * numRotations + r of a table of response pointers; the handler owns the table, never the samples (the
        cabinet that built it does). Built and filled on one thread, read-only once handed to a processor. */
    class IRHandler
    {
    public:
        /** A grid of the given sizes whose every cell is empty, `length` samples per response at `sampleRate` (Hz);
            render settings cleared. The table is allocated only when every size is positive (otherwise the grid
            has no cells). Allocates. */
        IRHandler(int32_t numCircles, int32_t numAngles, int32_t numDistances, int32_t numRotations, int32_t length,
                  float sampleRate);
        virtual ~IRHandler() = default;

        IRHandler(const IRHandler&) = delete;
        IRHandler& operator=(const IRHandler&) = delete;

        /** Stores `samples` (not owned; at least `length` of them) in cell (circle, angle, distance, rotation); a
            response at circle 0 goes to every angle of its distance and rotation, since the centre has no angle.
            False, storing nothing, when the position lies outside the grid. Never allocates. */
        bool setResponse(const float* samples, int32_t circle, int32_t angle, int32_t distance,
                         int32_t rotation) noexcept;

        /** The response of a cell, or null when the cell is empty or lies outside the grid. Any thread. */
        const float* getResponse(int32_t circle, int32_t angle, int32_t distance, int32_t rotation) const noexcept;

        /** The number of cells: the product of the four sizes, 0 when one is not positive. */
        int64_t getNumCells() const noexcept { return numCells; }

        /** Whether (circle, angle, distance, rotation) names a cell of the grid. */
        bool contains(int32_t circle, int32_t angle, int32_t distance, int32_t rotation) const noexcept;

        /** The table position of a cell inside the grid. */
        int64_t cellIndex(int32_t circle, int32_t angle, int32_t distance, int32_t rotation) const noexcept;

        /** Whether the sizes and the rate meet the processor's limits: at least 2 points on the radius, distance and
            rotation axes, at least 1 angle, at least 1 sample, a finite positive rate. Cells are not looked at. */
        bool hasUsableShape() const noexcept;

        /** hasUsableShape, and every cell holds a response. Reads the whole table; not on the audio thread for large
            grids. */
        bool isComplete() const noexcept;

        /** Points on the radius axis. */
        const int32_t numCircles;
        /** Points around the centre. */
        const int32_t numAngles;
        /** Points on the microphone-distance axis. */
        const int32_t numDistances;
        /** Points on the microphone-rotation axis. */
        const int32_t numRotations;
        /** Samples in every response. */
        const int32_t length;
        /** Sample rate of the responses, Hz. */
        const float sampleRate;

        /** Whether the signal is delayed by the travel time over the microphone distance. */
        bool distanceDelay = false;
        /** Microphone distance in metres at the nearest and the farthest point of the distance axis. */
        float zMin = 0.0f;
        float zMax = 0.0f;
        /** Attenuation in dB per unit of radius, of distance and of rotation. */
        float rGainLaw = 0.0f;
        float zGainLaw = 0.0f;
        float wGainLaw = 0.0f;
        /** Level offset in dB. */
        float baseLevel = 0.0f;

    private:
        int64_t numCells = 0;
        std::unique_ptr<const float*[]> responses;
    };

    /** The four grid axes, in the order of the index getters. */
    enum Axis : int32_t
    {
        radiusAxis = 0,
        angleAxis = 1,
        distanceAxis = 2,
        rotationAxis = 3
    };

    /** Corners of the interpolation cell. Corner k takes the upper index on the radius axis when bit 3 of k is set,
        on the angle axis for bit 2, on the distance axis for bit 1 and on the rotation axis for bit 0. */
    static constexpr int32_t numCorners = 16;

    /** Speed of sound used for the distance delay, metres per second. */
    static constexpr float speedOfSoundMetresPerSecond = 343.1f;

    /** What the last build handed to the cabinet processor. */
    struct Build
    {
        /** The response (valid until the next build of this processor) and its length in samples. */
        const float* samples = nullptr;
        int32_t length = 0;
        /** The pre-delay in milliseconds (0: off) and the input gain (linear, before the phase). */
        float preDelayMs = 0.0f;
        float inputGain = 1.0f;
    };

    /** A mono processor at sampleRate (Hz) on a pad of padSize units with its top-left corner at (padOriginX,
        padOriginY), the microphone at the pad centre with z = w = 0, built from handler (not owned; may be null,
        which sounds as the unit impulse). The render settings start cleared and are not taken from this handler; a
        different handler applied later brings its own. Registers with the rebuild worker and posts the first build;
        until the worker has made it, the unit impulse sounds. Allocates; not on the audio thread. */
    RadialIR4DCabinetProcessor(const IRHandler* handler, float sampleRate, float padSize = 400.0f,
                               float padOriginX = 0.0f, float padOriginY = 0.0f);

    /** Unregisters from the rebuild worker, waiting for a build of this processor in progress. Never frees the
        handler. */
    ~RadialIR4DCabinetProcessor() override;

    /** Microphone position on the pad (pad units) and its distance and rotation coordinates (0 to 1; values outside
        are limited when used). Written on the owner's thread, which then calls updatePosition. */
    float padX;
    float padY;
    float z = 0.0f;
    float w = 0.0f;

    /** Maps padX, padY, z and w to grid indices and weights for the current handler and posts a rebuild. Owner's
        thread; wait-free and allocation-free unless builds run inline (setBuildsInline). */
    void updatePosition() noexcept;

    /** Makes handler current: nothing when it already is; otherwise takes its render settings (cleared for a handler
        that breaks the grid limits) and runs updatePosition. Owner's thread; allocates nothing. */
    void applyIRHandler(const IRHandler* handler) noexcept;

    /** Hands handler over to the audio thread, which applies it at the start of its next block; of several handed
        over between two blocks only the last is applied. One control thread; wait-free, allocates nothing. */
    void setIRHandler(const IRHandler* handler) noexcept;

    /** The owner's pre-delay in milliseconds, added to the distance delay at every rebuild (NaN and negative times
        count as 0); posts a rebuild when it changes. The pre-delay is off only when the sum is 0. One control
        thread; wait-free, allocates nothing. */
    void setUserDelay(float ms) noexcept;

    /** The user delay last set, milliseconds. Any thread. */
    float getUserDelay() const noexcept { return userDelayMs.load(std::memory_order_relaxed); }

    /** Whether the response, pre-delay and gain the worker has handed to the audio thread match the newest request:
        then the next block runs with them. Any thread; lock-free. */
    bool isResponseCurrent() const noexcept;

    /** How many rebuild requests this processor has posted since construction (the first build counts). Any
        thread. */
    uint64_t getRequestCount() const noexcept { return requestedGeneration.load(std::memory_order_relaxed); }

    /** With `inlineBuilds`, every later request is built at once on the thread that posts it (the audio thread too,
        which then locks and allocates: for offline rendering only, where a block may wait for its response);
        without, requests go to the rebuild worker. Any thread. */
    void setBuildsInline(bool inlineBuilds) noexcept { buildsInline.store(inlineBuilds, std::memory_order_relaxed); }

    /** Builds a pending request at once on the calling thread (after a build the worker may have in progress for
        this processor) and answers whether one was pending; afterwards isResponseCurrent holds until the next
        request. For tests and benchmarks that need exact block timing. Locks and allocates; never on the audio
        thread. */
    bool runPendingRebuild();

    /** What the last build handed over. For tests: only while no rebuild of this processor can run, as right after
        runPendingRebuild with no request posted since. */
    Build getLastBuild() const noexcept { return lastBuild; }

    /** The owned cabinet path, whose resonance, filters, phase and output level the owner sets directly. Its
        pre-delay and input gain belong to this processor. */
    IRCabinetProcessor<float, 1>& getCabinetProcessor() noexcept { return *cabinet; }
    const IRCabinetProcessor<float, 1>& getCabinetProcessor() const noexcept { return *cabinet; }

    /** The handler the response is built from (null or one that breaks the limits sounds as the unit impulse).
        Owner's thread. */
    const IRHandler* getCurrentHandler() const noexcept { return currentHandler; }

    /** Lower and upper grid index on an axis, as the last updatePosition found them. Owner's thread. */
    int32_t getLowerIndex(Axis axis) const noexcept { return lower[axis]; }
    int32_t getUpperIndex(Axis axis) const noexcept { return upper[axis]; }

    /** Weight of a corner (0 .. numCorners - 1, see numCorners) of the last updatePosition. Owner's thread. */
    float getWeight(int32_t corner) const noexcept { return weights[corner]; }

    /** Radius (0 at the pad centre, 1 at the rim and beyond) and angle as a fraction of a turn (0 along +x, rising
        towards +y) of the last updatePosition. Owner's thread. */
    float getRadius() const noexcept { return radius; }
    float getAngleFraction() const noexcept { return angleFraction; }

    /** Whether the pre-delay is set from the distance as well. As taken from the current handler. */
    bool hasDistanceDelay() const noexcept { return settings.distanceDelay; }

    /** The per-sample routine installed in both pre-delay mixers: stores x, advances both positions, and returns
        mix * (the line read at d = delay in ms * rate * 0.001 samples before the next write, linearly interpolated)
        + (1 - mix) * x; a delay of d samples therefore delays by d - 1 samples. Audio thread; allocates nothing. */
    static float processDelayMixerSample(DelayMixer<float>& mixer, float x) noexcept;

protected:
    /** Takes a waiting handler from the mailbox (applyIRHandler), then runs the cabinet path from input to output.
        Audio thread; allocates nothing. */
    void processMono(const float* input, float* output, int32_t numSamples) noexcept override;
    using SpecializedAudioProcessor<float>::processMono;

    /** Gives the rate to the cabinet path and posts a rebuild for it. */
    void prepareSampleRate(float rate) override;

    /** Ignores sizes of 0 or less; otherwise gives the size to the cabinet path (scratch memory) and posts a
        rebuild, in which the worker partitions the response for it. */
    void prepareBlockSize(int32_t size) override;

    /** Resets the cabinet path's signal state; the response stays. Audio thread; allocates nothing. */
    void resetState() noexcept override;

private:
    struct RenderSettings
    {
        bool distanceDelay = false;
        float zMin = 0.0f;
        float zMax = 0.0f;
        float rGainLaw = 0.0f;
        float zGainLaw = 0.0f;
        float wGainLaw = 0.0f;
        float baseLevel = 0.0f;
    };

    // Everything a build needs from the owner's thread, handed to the building thread as one record.
    struct Request
    {
        const IRHandler* handler = nullptr;
        bool usable = false;
        int32_t lower[4] = {0, 0, 0, 0};
        int32_t upper[4] = {1, 1, 1, 1};
        float weights[numCorners] = {};
        float radius = 0.0f;
        float z = 0.0f;
        float w = 0.0f;
        RenderSettings settings;
    };

    void postRequest() noexcept;
    bool hasPendingRebuild() const noexcept override;
    void buildPending() override;
    void blend(const Request& request);
    Build convert(const Request& request, float rate);

    const float padSize;
    const float padOriginX;
    const float padOriginY;

    // Owner's thread.
    int32_t lower[4] = {0, 0, 0, 0};
    int32_t upper[4] = {1, 1, 1, 1};
    float radius = 0.0f;
    float angleFraction = 0.0f;
    float weights[numCorners] = {};
    RenderSettings settings;
    const IRHandler* currentHandler = nullptr;
    bool currentUsable = false;

    ConcurrentObject<const IRHandler*> handlerMailbox;
    ConcurrentObject<Request> requests;

    std::atomic<float> processingRate;
    std::atomic<int32_t> partitionBlockSize{0};
    std::atomic<float> userDelayMs{0.0f};
    std::atomic<uint64_t> requestedGeneration{0};
    std::atomic<uint64_t> publishedGeneration{0};
    std::atomic<bool> buildsInline{false};

    // Building thread only (the worker, or runPendingRebuild), under the registration's build lock.
    Request building;
    std::vector<float> blendBuffer;
    std::vector<float> resampleBuffer;
    int32_t bufferPowerOfTwo = 0;
    Build lastBuild;

    std::unique_ptr<IRCabinetProcessor<float, 1>> cabinet;
    // Last, so that it unregisters (and waits for a running build) before anything a build touches goes away.
    std::unique_ptr<CabinetRebuildWorker::Registration> registration;
};

} // namespace Vantor
