#pragma once

#include <atomic>
#include <cstdint>

namespace Vantor {

/** Lock-free hand-over of a record from one writer thread to one reader thread.

    Three slots play three roles: the writer's slot (filled by the next publish), the latest slot (the newest
    publication, marked fresh until the reader takes it) and the reader's slot (the record last taken). publish fills
    the writer's slot and exchanges it atomically with the latest one; take, when the latest slot is fresh, exchanges
    it atomically with its own. Each side only ever touches the slot it holds, so the reader never sees a record
    half-written, and the newest publication always reaches the next take: several publications before one take
    collapse into the last, and none is lost. Neither side waits.

    Exactly one writer thread and one reader thread at a time. T must be trivially copyable or at least
    copy-assignable without allocating; nothing allocates after construction.
*/
template <typename T>
class ConcurrentObject
{
public:
    /** All three slots hold initial; nothing is waiting to be taken. */
    explicit ConcurrentObject(const T& initial = T()) noexcept : slots{initial, initial, initial} {}

    ConcurrentObject(const ConcurrentObject&) = delete;
    ConcurrentObject& operator=(const ConcurrentObject&) = delete;

    /** Makes value the newest publication, replacing one the reader has not taken yet. Writer thread only;
        wait-free, allocates nothing. */
    void publish(const T& value) noexcept
    {
        slots[writerSlot] = value;
        const uint8_t previous =
            latest.exchange(static_cast<uint8_t>(writerSlot | freshMark), std::memory_order_acq_rel);
        writerSlot = previous & slotMask;
    }

    /** When a publication is waiting, copies it into result and answers true; otherwise leaves result alone and
        answers false. Reader thread only; wait-free, allocates nothing. */
    bool take(T& result) noexcept
    {
        if ((latest.load(std::memory_order_relaxed) & freshMark) == 0)
            return false;
        const uint8_t previous = latest.exchange(readerSlot, std::memory_order_acq_rel);
        readerSlot = previous & slotMask;
        result = slots[readerSlot];
        return true;
    }

    /** Whether a publication is waiting. Any thread; the answer may be stale by the time it is used. */
    bool hasPending() const noexcept { return (latest.load(std::memory_order_relaxed) & freshMark) != 0; }

    /** The record last taken (initial before the first take). Reader thread only. */
    const T& current() const noexcept { return slots[readerSlot]; }

private:
    static constexpr uint8_t slotMask = 3;
    static constexpr uint8_t freshMark = 4;

    T slots[3];
    uint8_t writerSlot = 0;                  // writer thread only
    uint8_t readerSlot = 2;                  // reader thread only
    std::atomic<uint8_t> latest{uint8_t(1)}; // index of the latest slot, with freshMark while untaken
};

} // namespace Vantor
