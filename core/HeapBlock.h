#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <new>
#include <type_traits>
#include <utility>

namespace Vantor {

/** Allocation policy of heap blocks: raw, zero-filled storage from the process heap.

    A refused request answers null instead of throwing, so the containers built on it can leave themselves unchanged.
*/
struct StandardAllocator
{
    /** Zero-filled storage of `bytes` bytes aligned for `alignment`; null for 0 bytes or when the heap refuses.
        Allocates; never call it on the audio thread. */
    static void* allocateZeroed(std::size_t bytes, std::size_t alignment) noexcept
    {
        if (bytes == 0)
            return nullptr;
        void* storage = nullptr;
        // The throwing forms are used because they are the ones every replacement of the global allocation functions
        // provides; the nothrow aligned form is often left to the library and would pair with a foreign delete.
        try {
            storage = alignment > __STDCPP_DEFAULT_NEW_ALIGNMENT__ ? ::operator new(bytes, std::align_val_t(alignment))
                                                                   : ::operator new(bytes);
        } catch (const std::bad_alloc&) {
            return nullptr;
        }
        if (storage != nullptr)
            std::memset(storage, 0, bytes);
        return storage;
    }

    /** Gives back storage obtained from allocateZeroed with the same alignment; null is ignored. */
    static void release(void* storage, std::size_t alignment) noexcept
    {
        if (storage == nullptr)
            return;
        if (alignment > __STDCPP_DEFAULT_NEW_ALIGNMENT__)
            ::operator delete(storage, std::align_val_t(alignment));
        else
            ::operator delete(storage);
    }
};

/** An owned block of raw, zero-initialised slots for elements of type T.

    The block never constructs or destroys elements: it hands out storage whose bytes start at zero, and containers
    construct into it. It is never copied; it can be moved, which leaves the source empty. Used on its own as the
    framework's byte buffer (`HeapBlock<unsigned char>`) and beneath every array.
*/
template <typename T, typename Allocator = StandardAllocator>
class HeapBlock final
{
public:
    /** An empty block: no data, size 0. Does not allocate. */
    HeapBlock() noexcept = default;

    /** A block of `numElements` zero-filled slots; no data when numElements < 1 or the heap refuses, and then the
        size is 0. Allocates. */
    explicit HeapBlock(std::int64_t numElements) noexcept
    {
        if (numElements < 1)
            return;
        if (T* storage = allocate(numElements)) {
            elements = storage;
            numSlots = numElements;
        }
    }

    HeapBlock(const HeapBlock&) = delete;
    HeapBlock& operator=(const HeapBlock&) = delete;

    /** Takes over the storage of `other`, which is left empty. Does not allocate. */
    HeapBlock(HeapBlock&& other) noexcept
        : elements(std::exchange(other.elements, nullptr)), numSlots(std::exchange(other.numSlots, 0))
    {}

    /** Frees this block's storage and takes over that of `other`, which is left empty. */
    HeapBlock& operator=(HeapBlock&& other) noexcept
    {
        if (this != &other) {
            HeapBlock taken(std::move(other));
            swapWith(taken);
        }
        return *this;
    }

    /** Frees the storage. Never destroys elements: whoever constructed them destroys them first. */
    ~HeapBlock() { Allocator::release(elements, alignof(T)); }

    /** First slot of the block; null when the block holds nothing. */
    T* data() noexcept { return elements; }
    /** First slot of the block; null when the block holds nothing. */
    const T* data() const noexcept { return elements; }
    /** Number of slots the block holds. */
    std::int64_t size() const noexcept { return numSlots; }

    /** Resizes the block to `newSize` slots, keeping the bytes of the first min(old size, newSize) slots and
        zero-filling the slots gained; at 0 the storage is freed. Only for element types that may be moved as bytes.
        A negative size or a refused request leaves the block unchanged and answers false. Allocates. */
    bool setSize(std::int64_t newSize) noexcept requires std::is_trivially_copyable_v<T>
    {
        if (newSize == numSlots)
            return true;
        if (newSize < 0)
            return false;
        HeapBlock resized(newSize);
        if (newSize > 0 && resized.data() == nullptr)
            return false;
        const std::int64_t kept = newSize < numSlots ? newSize : numSlots;
        if (kept > 0)
            std::memcpy(static_cast<void*>(resized.elements), elements, static_cast<std::size_t>(kept) * sizeof(T));
        swapWith(resized);
        return true;
    }

    /** Exchanges the storage of the two blocks. Does not allocate. */
    void swapWith(HeapBlock& other) noexcept
    {
        std::swap(elements, other.elements);
        std::swap(numSlots, other.numSlots);
    }

private:
    static T* allocate(std::int64_t numElements) noexcept
    {
        if (static_cast<std::uint64_t>(numElements) > SIZE_MAX / sizeof(T))
            return nullptr;
        return static_cast<T*>(
            Allocator::allocateZeroed(static_cast<std::size_t>(numElements) * sizeof(T), alignof(T)));
    }

    T* elements = nullptr;
    std::int64_t numSlots = 0;
};

} // namespace Vantor
