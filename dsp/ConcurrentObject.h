#pragma once

#include "dsp/TripleBuffer.h"

namespace Vantor {

/** Lock-free hand-over of a record from one writer thread to one reader thread, as the crossfaders use it for
    parameter changes.

    Built on TripleBuffer: publish fills the writer's slot and exchanges it atomically with the latest one; take,
    when a publication is waiting, exchanges the latest slot with the reader's own and copies the record out. The
    reader never sees a record half-written, several publications before one take collapse into the last, and the
    newest publication always reaches the next take (none is lost). Neither side waits.

    Exactly one writer thread and one reader thread at a time. T is copied without allocating (a plain record);
    nothing allocates after construction.
*/
template <typename T>
class ConcurrentObject
{
public:
    /** All slots hold initial; nothing is waiting to be taken. */
    explicit ConcurrentObject(const T& initial = T()) { buffer.fillAll(initial); }

    ConcurrentObject(const ConcurrentObject&) = delete;
    ConcurrentObject& operator=(const ConcurrentObject&) = delete;

    /** Makes value the newest publication, replacing one the reader has not taken yet. Writer thread only;
        wait-free, allocates nothing. */
    void publish(const T& value) noexcept
    {
        buffer.writeSlot() = value;
        buffer.publish();
    }

    /** When a publication is waiting, copies it into result and answers true; otherwise leaves result alone and
        answers false. Reader thread only; wait-free, allocates nothing. */
    bool take(T& result) noexcept
    {
        if (!buffer.update())
            return false;
        result = buffer.readSlot();
        return true;
    }

    /** Whether a publication is waiting. Any thread; the answer may be stale by the time it is used. */
    bool hasPending() const noexcept { return buffer.hasPending(); }

    /** The record last taken (initial before the first take). Reader thread only. */
    const T& current() const noexcept { return buffer.readSlot(); }

private:
    TripleBuffer<T> buffer;
};

} // namespace Vantor
