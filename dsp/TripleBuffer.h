#pragma once

#include <array>
#include <atomic>
#include <cstdint>

namespace Vantor {

/** Lock-free hand-over of a value from one writer thread to one reader thread through three slots.

    The three slots play three roles at any moment: the writer's private slot (the spare it fills next), the latest
    slot (the newest publication, or the value the reader already holds when nothing is waiting) and the reader's
    private slot (the value in use). publish() atomically exchanges the writer's slot with the latest slot and marks
    it fresh; update() on the reader's side, when the fresh mark is set, atomically exchanges the latest slot with
    its own. Because each side only ever touches its own slot and swaps roles in a single atomic exchange, a slot is
    never written while the other side reads it (no torn values), the newest publication always reaches the reader
    at its next update() (none is lost), and publications made before an update() collapse into the newest one.
    Neither side ever waits.

    Exactly one writer thread and one reader thread at a time. The exchanges use acquire-release order, which makes
    the whole slot written before publish() visible to the reader after update(). T must be default-constructible
    and copy-assignable; the slots live inline, so nothing allocates after construction.
*/
template <typename T>
class TripleBuffer
{
public:
    /** Three default-constructed slots; nothing is pending. No allocation beyond the object itself. */
    TripleBuffer() noexcept = default;

    TripleBuffer(const TripleBuffer&) = delete;
    TripleBuffer& operator=(const TripleBuffer&) = delete;

    /** Copies value into all three slots and clears the fresh mark. Only while neither side runs (construction). */
    void fillAll(const T& value)
    {
        for (T& slot : slots)
            slot = value;
        latest.store(latestInitial, std::memory_order_release);
        writerIndex = writerInitial;
        readerIndex = readerInitial;
    }

    /** The writer's private slot, to be filled before publish(); its contents are unspecified (an older value).
        Writer thread only; no allocation. */
    T& writeSlot() noexcept { return slots[writerIndex]; }

    /** Makes the writer's slot the latest publication and hands the writer a free slot. Writer thread only;
        wait-free, no allocation. */
    void publish() noexcept
    {
        const auto previous =
            latest.exchange(static_cast<std::uint8_t>(writerIndex | freshMark), std::memory_order_acq_rel);
        writerIndex = previous & indexMask;
    }

    /** True when a publication is waiting that update() would take. Reader thread; wait-free. */
    bool hasPending() const noexcept { return (latest.load(std::memory_order_relaxed) & freshMark) != 0; }

    /** Takes the newest publication, if any, into the reader's slot. Returns true when it did. Reader thread only;
        wait-free, no allocation. */
    bool update() noexcept
    {
        if (!hasPending())
            return false;
        const auto previous = latest.exchange(static_cast<std::uint8_t>(readerIndex), std::memory_order_acq_rel);
        readerIndex = previous & indexMask;
        return true;
    }

    /** The value in use on the reader's side, stable until the next update(). Reader thread only. */
    const T& readSlot() const noexcept { return slots[readerIndex]; }

    /** The value in use on the reader's side, for a reader that works on it in place (a convolver it runs); the
        writer never touches it until a later update() hands it back. Reader thread only. */
    T& readSlot() noexcept { return slots[readerIndex]; }

private:
    static constexpr std::uint8_t indexMask = 3;
    static constexpr std::uint8_t freshMark = 4;
    static constexpr std::uint8_t readerInitial = 0;
    static constexpr std::uint8_t latestInitial = 1;
    static constexpr std::uint8_t writerInitial = 2;

    std::array<T, 3> slots{};
    std::atomic<std::uint8_t> latest{latestInitial};
    // Each index is touched by its own thread only.
    std::uint8_t writerIndex = writerInitial;
    std::uint8_t readerIndex = readerInitial;
};

} // namespace Vantor
