#pragma once

#include "cabinet/FFTConvolver.h"
#include "dsp/ConcurrentObject.h"
#include "dsp/TripleBuffer.h"

#include <cstdint>
#include <vector>

namespace Vantor {

/** Hands convolvers from the one thread that builds them (the one writer: whichever thread loads responses and
    changes the block size for the owner) to the one audio thread that runs them, without a lock and without the audio
    thread ever allocating or freeing.

    Three convolvers sit in a TripleBuffer: the builder's cell, the latest publication and the audio thread's cell.
    The builder rebuilds only its own cell, which the audio thread cannot hold, then exchanges it atomically with the
    latest one; acquireLatest, at a block start, exchanges the latest cell with the audio thread's own when a
    publication is waiting. The convolver the audio thread gives up thereby returns to the builder, who reuses it for
    a later publication, so all allocation and freeing stays on the building thread. The audio thread always runs a
    whole convolver, publications made between two blocks collapse into the newest, and the newest always reaches the
    next block. A new convolver starts with empty history: the tail of the old response is cut, not faded.

    The builder keeps its own copy of the last published response and partition, so republishing at another block
    size never reads a convolver the audio thread may be running.
*/
template <>
class ConcurrentObject<FFTConvolver<float, 1>>
{
public:
    using Convolver = FFTConvolver<float, 1>;

    /** Settings that reach the audio thread together with a convolver, for an owner that must change them at the
        block that starts the new response: its pre-delay in milliseconds and its input gain. */
    struct Companion
    {
        float preDelayMs = 0.0f;
        float inputGain = 1.0f;
    };

    /** Three unit-impulse convolvers at partition 64; nothing is waiting. Allocates and plans the FFT. */
    ConcurrentObject();

    ConcurrentObject(const ConcurrentObject&) = delete;
    ConcurrentObject& operator=(const ConcurrentObject&) = delete;

    /** The convolver to run this block: the newest publication when one is waiting, otherwise the one of the
        previous block. Call it first in every block and use the result for that block only. Audio thread; wait-free,
        allocates nothing. */
    Convolver& acquireLatest() noexcept;

    /** acquireLatest that also answers, in fresh, the companion published with the convolver when that convolver is
        taken over in this call and was published with one; null otherwise. Audio thread; wait-free. */
    Convolver& acquireLatest(const Companion*& fresh) noexcept;

    /** Publishes a convolver of length samples of response at the last published partition, trimmed with
        trimThreshold as the convolver's constructor does (a null or empty response publishes the unit impulse).
        Building thread only; allocates and may plan the FFT. */
    void publish(const float* response, int32_t length, float trimThreshold);

    /** Publishes the last published response again at the partition for blockSize, trimmed with
        fileResponseTrimThreshold (a block size of 0 or below publishes the unit impulse at partition 64). Building
        thread only; allocates and may plan the FFT. */
    void republishAtBlockSize(int32_t blockSize);

    /** Publishes a convolver of length samples of response at the partition for blockSize, trimmed with
        trimThreshold, as the convolver's constructor builds it (the unit impulse for a block size of 0 or below),
       together with companion, which acquireLatest reports at the block that takes the convolver over. A later
       publication before that block replaces both. Building thread only; allocates. */
    void publish(const float* response, int32_t length, int32_t blockSize, float trimThreshold,
                 const Companion& companion);

private:
    struct Cell
    {
        Convolver convolver;
        Companion companion;
        bool hasCompanion = false;
    };

    void build(const float* response, int32_t length, int32_t blockSize, float trimThreshold,
               const Companion* companion);

    TripleBuffer<Cell> cells;
    // Building thread only.
    std::vector<float> publishedResponse;
    int32_t publishedBlockSize = unitImpulseLength;
};

} // namespace Vantor
