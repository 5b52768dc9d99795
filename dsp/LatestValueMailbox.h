#pragma once

#include <array>
#include <atomic>
#include <cstdint>

namespace Vantor {

/** Lock-free hand-over of the newest of several values (a speaker load, a set of component values) from any number
    of writer threads to one reader thread, without ever tearing a value.

    Each slot carries one atomic tag: the state (free, being written, ready, being read) in its low two bits and,
    once written, the sequence number of its completed write above them. A writer claims a free slot (or, when none
    is free, the oldest ready slot that a newer ready one has superseded) by a compare-exchange, fills it privately
    and marks it ready with the next sequence number; the reader claims the ready slot with the highest sequence
    number it has not taken yet, copies it and frees the slot. A slot is only ever touched by the thread whose claim
    succeeded, and claims and releases use acquire/release order, so the copied value is always one complete write.
    Writes completed before a take() collapse into the newest; none of them is seen twice.

    post() is wait-free while fewer than Slots - 1 writers write at the same time (it retries only when every slot is
    claimed); take() never waits. T must be trivially copyable in spirit (it is copied by assignment) and
    default-constructible; the slots live inline, so nothing allocates.
*/
template <typename T, int Slots = 4>
class LatestValueMailbox
{
public:
    static_assert(Slots >= 3, "one slot for the reader, one for a writer and one ready value");

    LatestValueMailbox() = default;
    LatestValueMailbox(const LatestValueMailbox&) = delete;
    LatestValueMailbox& operator=(const LatestValueMailbox&) = delete;

    /** Makes value the newest posted one. Any thread; no allocation, no lock. */
    void post(const T& value) noexcept
    {
        for (;;) {
            Slot* claimed = claimFree();
            if (claimed == nullptr)
                claimed = claimSuperseded();
            if (claimed != nullptr) {
                claimed->value = value;
                const std::uint64_t sequence = nextSequence.fetch_add(1, std::memory_order_relaxed) + 1;
                claimed->tag.store((sequence << stateBits) | ready, std::memory_order_release);
                return;
            }
        }
    }

    /** Copies the newest value posted since the previous successful take() into out and returns true; returns false
        (out untouched) when nothing new was posted. One reader thread at a time; no allocation, no lock. */
    bool take(T& out) noexcept
    {
        const std::uint64_t taken = lastTaken.load(std::memory_order_relaxed);
        for (;;) {
            Slot* newest = nullptr;
            std::uint64_t newestTag = 0;
            for (Slot& slot : slots) {
                const std::uint64_t tag = slot.tag.load(std::memory_order_relaxed);
                if ((tag & stateMask) == ready && (tag >> stateBits) > taken &&
                    (newest == nullptr || tag > newestTag)) {
                    newest = &slot;
                    newestTag = tag;
                }
            }
            if (newest == nullptr)
                return false;
            std::uint64_t expected = newestTag;
            // A writer may have reclaimed the slot because a newer value superseded it; look again then.
            if (!newest->tag.compare_exchange_strong(expected, (newestTag & ~stateMask) | reading,
                                                     std::memory_order_acquire, std::memory_order_relaxed))
                continue;
            out = newest->value;
            lastTaken.store(newestTag >> stateBits, std::memory_order_relaxed);
            newest->tag.store(newestTag & ~stateMask, std::memory_order_release);
            return true;
        }
    }

private:
    static constexpr std::uint64_t stateBits = 2;
    static constexpr std::uint64_t stateMask = 3;
    static constexpr std::uint64_t free = 0;
    static constexpr std::uint64_t writing = 1;
    static constexpr std::uint64_t ready = 2;
    static constexpr std::uint64_t reading = 3;

    struct Slot
    {
        std::atomic<std::uint64_t> tag{free};
        T value{};
    };

    Slot* claimFree() noexcept
    {
        for (Slot& slot : slots) {
            std::uint64_t tag = slot.tag.load(std::memory_order_relaxed);
            if ((tag & stateMask) == free &&
                slot.tag.compare_exchange_strong(tag, (tag & ~stateMask) | writing, std::memory_order_acquire,
                                                 std::memory_order_relaxed))
                return &slot;
        }
        return nullptr;
    }

    // The oldest ready value, but only while a newer ready value exists or the reader has already taken a newer one,
    // so the newest value is never overwritten.
    Slot* claimSuperseded() noexcept
    {
        Slot* oldest = nullptr;
        std::uint64_t oldestTag = 0;
        int readyCount = 0;
        for (Slot& slot : slots) {
            const std::uint64_t tag = slot.tag.load(std::memory_order_relaxed);
            if ((tag & stateMask) != ready)
                continue;
            ++readyCount;
            if (oldest == nullptr || tag < oldestTag) {
                oldest = &slot;
                oldestTag = tag;
            }
        }
        if (oldest == nullptr ||
            (readyCount < 2 && (oldestTag >> stateBits) > lastTaken.load(std::memory_order_relaxed)))
            return nullptr;
        std::uint64_t expected = oldestTag;
        if (oldest->tag.compare_exchange_strong(expected, (oldestTag & ~stateMask) | writing, std::memory_order_acquire,
                                                std::memory_order_relaxed))
            return oldest;
        return nullptr;
    }

    std::array<Slot, Slots> slots{};
    std::atomic<std::uint64_t> nextSequence{0};
    // Written by the reader only; writers read it to recognise values the reader has already passed.
    std::atomic<std::uint64_t> lastTaken{0};
};

} // namespace Vantor
