#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>

namespace Vantor {

/** A fixed-capacity multi-producer, multi-consumer queue of T in one preallocated ring (a cell sequence number per
    slot tells producers and consumers whose turn it is). Pushing and popping never allocate, lock or wait: a push
    into a full queue and a pop from an empty one fail at once. T must be default-constructible and movable.
*/
template <typename T>
class BoundedRecordQueue
{
public:
    /** Room for `minimumCapacity` items, rounded up to a power of two (at least 2). Allocates. */
    explicit BoundedRecordQueue(std::size_t minimumCapacity)
    {
        std::size_t capacity = 2;
        while (capacity < minimumCapacity)
            capacity *= 2;
        mask = capacity - 1;
        cells = std::make_unique<Cell[]>(capacity);
        for (std::size_t i = 0; i < capacity; ++i)
            cells[i].sequence.store(i, std::memory_order_relaxed);
    }

    BoundedRecordQueue(const BoundedRecordQueue&) = delete;
    BoundedRecordQueue& operator=(const BoundedRecordQueue&) = delete;

    /** The number of items it holds when full. */
    std::size_t capacity() const noexcept { return mask + 1; }

    /** Moves the item in; false (the item untouched) when the queue is full. Any thread; lock-free. */
    bool tryPush(T& item) noexcept
    {
        std::size_t position = pushPosition.load(std::memory_order_relaxed);
        Cell* cell;
        for (;;) {
            cell = &cells[position & mask];
            const std::size_t sequence = cell->sequence.load(std::memory_order_acquire);
            const auto difference = static_cast<std::intptr_t>(sequence) - static_cast<std::intptr_t>(position);
            if (difference == 0) {
                if (pushPosition.compare_exchange_weak(position, position + 1, std::memory_order_relaxed))
                    break;
            } else if (difference < 0) {
                return false;
            } else {
                position = pushPosition.load(std::memory_order_relaxed);
            }
        }
        cell->item = std::move(item);
        cell->sequence.store(position + 1, std::memory_order_release);
        return true;
    }

    /** Moves the oldest item out; false when the queue is empty. Any thread; lock-free. */
    bool tryPop(T& item) noexcept
    {
        std::size_t position = popPosition.load(std::memory_order_relaxed);
        Cell* cell;
        for (;;) {
            cell = &cells[position & mask];
            const std::size_t sequence = cell->sequence.load(std::memory_order_acquire);
            const auto difference = static_cast<std::intptr_t>(sequence) - static_cast<std::intptr_t>(position + 1);
            if (difference == 0) {
                if (popPosition.compare_exchange_weak(position, position + 1, std::memory_order_relaxed))
                    break;
            } else if (difference < 0) {
                return false;
            } else {
                position = popPosition.load(std::memory_order_relaxed);
            }
        }
        item = std::move(cell->item);
        cell->sequence.store(position + mask + 1, std::memory_order_release);
        return true;
    }

private:
    struct Cell
    {
        std::atomic<std::size_t> sequence{0};
        T item{};
    };

    std::unique_ptr<Cell[]> cells;
    std::size_t mask = 0;
    // Apart, so that producers and the consumer do not share a cache line.
    alignas(64) std::atomic<std::size_t> pushPosition{0};
    alignas(64) std::atomic<std::size_t> popPosition{0};
};

} // namespace Vantor
