#pragma once

#include "dsp/ProgrammableSpecializedAudioProcessor.h"

#include <atomic>
#include <cstdint>
#include <memory>

namespace Vantor {

/** The built-in cabinet processor of one channel: a cabinet's measured responses with a movable microphone.

    Scaffolding: this class carries the interface the signal chain drives (its 25 parameters, the handler exchange,
    latency 0) and passes audio unchanged until the cabinet model exists; the handler it is given is only held.

    Threads: blocks on the audio thread; setIRHandler from the thread that applies program metadata while blocks run
    (one relaxed atomic pointer, read by the next block); parameters as ProgrammableComponent allows.
*/
class Azimut4 : public ProgrammableSpecializedAudioProcessor<float>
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

    /** Parameter indices the chain drives; the other parameters keep their defaults. */
    static constexpr int32_t xIndex = 1;
    static constexpr int32_t yIndex = 2;
    static constexpr int32_t zIndex = 3;
    static constexpr int32_t wIndex = 4;
    static constexpr int32_t resonanceIndex = 5;
    static constexpr int32_t highPassIndex = 6;
    static constexpr int32_t lowPassIndex = 19;
    static constexpr int32_t phaseIndex = 21;
    static constexpr int32_t levelIndex = 22;
    static constexpr int32_t numParameters = 25;

    /** One input, two outputs at sampleRate (Hz), named "Azimut4", with the handler of a cabinet (not owned; may be
        null). Allocates. */
    Azimut4(const IRHandler* handler, float sampleRate);

    /** Hands a new handler to the processor; safe while the audio thread runs it. Never blocks; allocates nothing. */
    void setIRHandler(const IRHandler* handler) noexcept;

    /** The handler last handed over. Any thread. */
    const IRHandler* getIRHandler() const noexcept { return handler.load(std::memory_order_relaxed); }

protected:
    /** Copies input to output (scaffolding). Audio thread. */
    void processMono(const float* input, float* output, int32_t numSamples) noexcept override;
    using ProgrammableSpecializedAudioProcessor<float>::processMono;

private:
    std::atomic<const IRHandler*> handler;
};

} // namespace Vantor
