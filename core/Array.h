#pragma once

#include "core/AbstractComparator.h"
#include "core/HeapBlock.h"

#include <algorithm>
#include <climits>
#include <concepts>
#include <cstdint>
#include <cstring>
#include <new>
#include <type_traits>
#include <utility>

namespace Vantor {

/** A growable sequence of values with overridable operations.

    Capacity grows to (needed * 3) / 2 + 1 whenever an operation needs more room, and never shrinks except through
    `clear`. Every slot past the count holds all-zero bytes. Elements keep insertion order; only `move`, `swap` and
    `sort` reorder them. Searches use the element type's own `operator==`, so a float NaN is never found.

    The compound operations call the overridable ones virtually (`add` calls `insert`, `removeFirst` calls `remove`,
    ...), so a derived container that overrides one operation governs every operation built on it.

    Elements are relocated by move construction and destruction (by plain byte copies for trivially copyable types).
    Indices outside the array never touch memory outside it: the operation changes nothing and answers false, an empty
    value or nothing. Operations that need storage allocate; a refused allocation also leaves the array unchanged.
    Not thread-safe: an owner that shares an array between threads guards it.
*/
template <typename T>
class Array
{
    static_assert(std::is_nothrow_move_constructible_v<T> && std::is_nothrow_destructible_v<T>,
                  "array elements are relocated by move construction, which must not throw");

public:
    using ElementType = T;

    /** An empty array without storage. Does not allocate. */
    Array() noexcept = default;

    /** An empty array with zero-filled room for `initialCapacity` elements (none when it is 0 or less). Allocates. */
    explicit Array(int initialCapacity) : storage(initialCapacity) {}

    /** An array holding copies of `numValues` values laid out from `values`; its capacity is exactly numValues.
        Allocates. */
    Array(const T* values, int numValues)
    {
        if (values != nullptr && numValues > 0) {
            HeapBlock<T> block(numValues);
            if (block.data() != nullptr) {
                storage.swapWith(block);
                appendCopies(values, numValues);
            }
        }
    }

    /** A copy with the same capacity as `other` and copies of its elements in index order. Allocates. */
    Array(const Array& other) : storage(other.capacity())
    {
        if (storage.data() != nullptr)
            appendCopies(other.data(), other.numElements);
    }

    /** Takes over the elements and storage of `other`, which is left empty without storage. Does not allocate. */
    Array(Array&& other) noexcept : storage(std::move(other.storage)), numElements(std::exchange(other.numElements, 0))
    {}

    /** Replaces the elements with copies of those of `other`; the storage is reused and only grows. Assigning an
        array to itself changes nothing. May allocate. */
    Array& operator=(const Array& other)
    {
        if (this != &other) {
            clearAndReserve(other.numElements);
            if (capacity() >= other.numElements)
                appendCopies(other.data(), other.numElements);
        }
        return *this;
    }

    /** Destroys the elements, then takes over the elements and storage of `other`, which is left empty. */
    Array& operator=(Array&& other) noexcept
    {
        if (this != &other) {
            destroyRange(0, numElements);
            numElements = std::exchange(other.numElements, 0);
            storage = std::move(other.storage);
        }
        return *this;
    }

    /** Destroys the elements in index order and frees the storage. */
    virtual ~Array() { destroyRange(0, numElements); }

    /** Destroys every element and grows the capacity for `n` elements by the growth rule (a negative n reserves
        nothing); the count becomes 0. May allocate. */
    void clearAndReserve(int n)
    {
        destroyRange(0, numElements);
        numElements = 0;
        if (n > 0)
            growFor(n);
    }

    /** Number of live elements. */
    int count() const noexcept { return numElements; }

    /** Number of elements the storage holds room for. */
    int capacity() const noexcept { return static_cast<int>(storage.size()); }

    /** The element at `index`; writing through it only assigns the element. An index outside the array gives a
        per-thread scratch element holding the empty value, so neither reading nor writing it reaches the array. */
    T& operator[](int index) noexcept
    {
        if (isValidIndex(index)) [[likely]]
            return storage.data()[index];
        thread_local T scratch{};
        scratch = T();
        return scratch;
    }

    /** The element at `index`; an index outside the array gives a shared empty value. */
    const T& operator[](int index) const noexcept
    {
        if (isValidIndex(index)) [[likely]]
            return storage.data()[index];
        static const T empty{};
        return empty;
    }

    /** The first element's slot, or null without storage. Slots from count() to capacity() hold zero bytes. */
    T* data() noexcept { return storage.data(); }
    /** The first element's slot, or null without storage. */
    const T* data() const noexcept { return storage.data(); }

    /** The elements as a range for iteration; unchecked, and invalidated by any operation that changes the count. */
    T* begin() noexcept { return storage.data(); }
    T* end() noexcept { return storage.data() + numElements; }
    const T* begin() const noexcept { return storage.data(); }
    const T* end() const noexcept { return storage.data() + numElements; }

    /** First index whose element equals `value`, or -1. */
    int indexOf(const T& value) const
    {
        const T* elements = storage.data();
        for (int i = 0; i < numElements; ++i)
            if (elements[i] == value)
                return i;
        return -1;
    }

    /** True when the counts match and the elements at each index are equal; two empty arrays are equal. */
    virtual bool equals(const Array& other) const
    {
        if (numElements != other.numElements)
            return false;
        for (int i = 0; i < numElements; ++i)
            if (!(storage.data()[i] == other.storage.data()[i]))
                return false;
        return true;
    }

    /** Assigns `value` to the element at `index`; false, with no change, for an index outside the array. */
    virtual bool set(int index, const T& value)
    {
        if (!isValidIndex(index))
            return false;
        storage.data()[index] = value;
        return true;
    }

    /** Removes every occurrence of each element of `other`, in the order of `other`, through removeAllOccurrences. */
    virtual void removeAll(const Array& other)
    {
        Array snapshot;
        const Array& source = sourceDistinctFromThis(other, snapshot);
        for (int i = 0; i < source.numElements; ++i)
            this->removeAllOccurrences(source.storage.data()[i]);
    }

    /** Keeps only the elements for which `other` holds an equal element, removing the rest through
        removeAllOccurrences; an empty `other` empties the array. An element equal to nothing (a NaN) that `other`
        cannot hold either is left in place, since no removal can match it. */
    virtual void retainAll(const Array& other)
    {
        int i = 0;
        while (i < numElements) {
            if (other.indexOf(storage.data()[i]) >= 0) {
                ++i;
                continue;
            }
            const T unwanted(storage.data()[i]);
            if (!this->removeAllOccurrences(unwanted))
                ++i;
        }
    }

    /** Destroys every element and frees the storage: count 0, capacity 0. */
    virtual void clear()
    {
        destroyRange(0, numElements);
        numElements = 0;
        storage = HeapBlock<T>();
    }

    /** Replaces every element with the empty value (T()); count and storage stay. */
    virtual void resetAll()
    {
        for (int i = 0; i < numElements; ++i)
            storage.data()[i] = T();
    }

    /** Inserts a copy of `value` at `index` (0 to count), moving the later elements up. False, with no change, for a
        position outside 0..count or when storage cannot be obtained. `value` may be an element of this array.
        May allocate. */
    virtual bool insert(int index, const T& value)
    {
        if (index < 0 || index > numElements)
            return false;
        T copy(value);
        if (!growFor(std::int64_t(numElements) + 1))
            return false;
        if (index < numElements)
            shiftUp(index, 1);
        ::new (static_cast<void*>(storage.data() + index)) T(std::move(copy));
        ++numElements;
        return true;
    }

    /** Inserts `value` at index 0 through insert. May allocate. */
    virtual bool addFirst(const T& value) { return this->insert(0, value); }

    /** Appends `value` through insert at the count. May allocate. */
    virtual bool add(const T& value) { return this->insert(numElements, value); }

    /** Inserts copies of the elements of `other` at `index`, in order; true also when `other` is empty. False, with
        no change, for a position outside 0..count or when storage cannot be obtained. May allocate. */
    virtual bool insertAll(int index, const Array& other)
    {
        if (index < 0 || index > numElements)
            return false;
        Array snapshot;
        const Array& source = sourceDistinctFromThis(other, snapshot);
        return insertCopies(index, source.data(), source.numElements);
    }

    /** Takes the element at `index` out and gives it back, moving the later elements down; the capacity stays.
        An index outside the array gives the empty value and changes nothing. */
    virtual T remove(int index)
    {
        if (!isValidIndex(index))
            return T();
        T* slot = storage.data() + index;
        T removed(std::move(*slot));
        slot->~T();
        shiftDown(index + 1, 1);
        --numElements;
        zeroSlots(numElements, 1);
        return removed;
    }

    /** Destroys the elements from `first` up to `last` (including `last` when includeLast is set) and closes the
        gap. A range that does not lie inside the array changes nothing. */
    virtual void removeRange(int first, int last, bool includeLast)
    {
        const std::int64_t end = std::int64_t(last) + (includeLast ? 1 : 0);
        if (first < 0 || end < first || end > numElements)
            return;
        const int length = static_cast<int>(end - first);
        if (length == 0)
            return;
        destroyRange(first, first + length);
        shiftDown(first + length, length);
        numElements -= length;
        zeroSlots(numElements, length);
    }

    /** Sets the count to `newCount`: dropped elements are destroyed, gained ones hold the empty value (T()).
        A negative count or refused storage changes nothing. May allocate. */
    virtual void resize(int newCount)
    {
        if (newCount < 0)
            return;
        if (newCount <= numElements) {
            destroyRange(newCount, numElements);
            numElements = newCount;
            return;
        }
        if (!growFor(newCount))
            return;
        for (; numElements < newCount; ++numElements)
            ::new (static_cast<void*>(storage.data() + numElements)) T();
    }

    /** Removes the first element equal to `value` through remove; true when one was found. */
    virtual bool removeFirstOccurrence(const T& value)
    {
        const int index = indexOf(value);
        if (index < 0)
            return false;
        this->remove(index);
        return true;
    }

    /** Removes the last element equal to `value` through remove; true when one was found. */
    virtual bool removeLastOccurrence(const T& value)
    {
        for (int i = numElements - 1; i >= 0; --i) {
            if (storage.data()[i] == value) {
                this->remove(i);
                return true;
            }
        }
        return false;
    }

    /** Removes every element equal to `value` through remove, in index order; true when at least one was removed.
        `value` may be an element of this array. */
    virtual bool removeAllOccurrences(const T& value)
    {
        const T needle(value);
        bool removedAny = false;
        int i = 0;
        while (i < numElements) {
            if (storage.data()[i] == needle) {
                this->remove(i);
                removedAny = true;
            } else {
                ++i;
            }
        }
        return removedAny;
    }

    /** remove of index 0; the empty value when the array is empty. */
    virtual T removeFirst() { return numElements > 0 ? this->remove(0) : T(); }

    /** remove of the last index; the empty value when the array is empty. */
    virtual T removeLast() { return numElements > 0 ? this->remove(numElements - 1) : T(); }

    /** Appends `value` through add. May allocate. */
    virtual bool addLast(const T& value) { return this->add(value); }

    /** False, with no change, when an equal element is present; otherwise addLast and its result. */
    virtual bool addIfAbsent(const T& value)
    {
        if (indexOf(value) >= 0)
            return false;
        return this->addLast(value);
    }

    /** Appends copies of the elements of `other` in order; false, with no change, when `other` is empty or storage
        cannot be obtained. May allocate. */
    virtual bool addAll(const Array& other)
    {
        if (other.numElements == 0)
            return false;
        Array snapshot;
        const Array& source = sourceDistinctFromThis(other, snapshot);
        return insertCopies(numElements, source.data(), source.numElements);
    }

    /** Takes the element at `from` out, shifts the elements between the two positions one place towards `from` and
        puts the element at `to`. Positions outside the array change nothing. */
    virtual void move(int from, int to)
    {
        if (from == to || !isValidIndex(from) || !isValidIndex(to))
            return;
        T* elements = storage.data();
        if (from < to)
            std::rotate(elements + from, elements + from + 1, elements + to + 1);
        else
            std::rotate(elements + to, elements + from, elements + from + 1);
    }

    /** Exchanges the elements at `i` and `j`. Positions outside the array change nothing. */
    virtual void swap(int i, int j)
    {
        if (i == j || !isValidIndex(i) || !isValidIndex(j))
            return;
        std::swap(storage.data()[i], storage.data()[j]);
    }

    /** Number of elements equal to `value`. */
    virtual int countOccurrences(const T& value) const
    {
        int occurrences = 0;
        for (int i = 0; i < numElements; ++i)
            if (storage.data()[i] == value)
                ++occurrences;
        return occurrences;
    }

    /** Sorts the whole array by `comparator`, ascending or descending; nothing unless it holds two elements or more.
        Quicksort, not stable; elements are exchanged through swap. Passing a comparator of its final class lets the
        compiler call its compare directly. Does not allocate unless copying an element does. */
    template <typename Comparator>
    requires std::derived_from<Comparator, AbstractComparator<T>>
    void sort(const Comparator& comparator, bool ascending = true)
    {
        if (numElements > 1)
            sort(comparator, 0, numElements - 1, ascending);
    }

    /** Sorts the elements from `first` to `last` inclusive by `comparator`. A range that does not lie inside the
        array changes nothing. An inconsistent comparator leaves the order unspecified but never reaches outside
        the range. */
    template <typename Comparator>
    requires std::derived_from<Comparator, AbstractComparator<T>>
    void sort(const Comparator& comparator, int first, int last, bool ascending)
    {
        if (first < 0 || last >= numElements || first >= last)
            return;
        if (ascending)
            quicksort<true>(comparator, first, last);
        else
            quicksort<false>(comparator, first, last);
    }

protected:
    bool isValidIndex(int index) const noexcept { return index >= 0 && index < numElements; }

    /** The growth rule: room for `needed` elements, growing to (needed * 3) / 2 + 1 when the capacity is smaller.
        False when the count cannot be held or storage cannot be obtained; the array is then unchanged. */
    bool growFor(std::int64_t needed)
    {
        if (needed <= capacity())
            return true;
        if (needed > INT_MAX)
            return false;
        const std::int64_t newCapacity = std::min<std::int64_t>(needed * 3 / 2 + 1, INT_MAX);
        HeapBlock<T> grown(newCapacity);
        if (grown.data() == nullptr)
            return false;
        if constexpr (bytewise) {
            if (numElements > 0)
                std::memcpy(static_cast<void*>(grown.data()), storage.data(), sizeof(T) * std::size_t(numElements));
        } else {
            for (int i = 0; i < numElements; ++i) {
                ::new (static_cast<void*>(grown.data() + i)) T(std::move(storage.data()[i]));
                storage.data()[i].~T();
            }
        }
        storage.swapWith(grown);
        return true;
    }

private:
    static constexpr bool bytewise = std::is_trivially_copyable_v<T>;

    const Array& sourceDistinctFromThis(const Array& other, Array& snapshot) const
    {
        if (&other != this)
            return other;
        snapshot = *this;
        return snapshot;
    }

    void zeroSlots(int first, int n) noexcept
    {
        if (n > 0)
            std::memset(static_cast<void*>(storage.data() + first), 0, sizeof(T) * std::size_t(n));
    }

    // Leaves the slots zeroed so that the storage past the count always reads as empty values.
    void destroyRange(int first, int end) noexcept
    {
        if (first >= end)
            return;
        if constexpr (!std::is_trivially_destructible_v<T>)
            for (int i = first; i < end; ++i)
                storage.data()[i].~T();
        zeroSlots(first, end - first);
    }

    // Relocates the elements from `first` to the count up by `by` slots. The slots they leave are dead storage that
    // the caller constructs into at once.
    void shiftUp(int first, int by) noexcept
    {
        T* elements = storage.data();
        if constexpr (bytewise) {
            std::memmove(static_cast<void*>(elements + first + by), elements + first,
                         sizeof(T) * std::size_t(numElements - first));
        } else {
            for (int i = numElements - 1; i >= first; --i) {
                ::new (static_cast<void*>(elements + i + by)) T(std::move(elements[i]));
                elements[i].~T();
            }
        }
    }

    // Relocates the elements from `first` to the count down by `by` slots into dead storage; the caller zeroes the
    // slots left behind at the end.
    void shiftDown(int first, int by) noexcept
    {
        T* elements = storage.data();
        if constexpr (bytewise) {
            if (numElements > first)
                std::memmove(static_cast<void*>(elements + first - by), elements + first,
                             sizeof(T) * std::size_t(numElements - first));
        } else {
            for (int i = first; i < numElements; ++i) {
                ::new (static_cast<void*>(elements + i - by)) T(std::move(elements[i]));
                elements[i].~T();
            }
        }
    }

    // Copy-constructs into the zero slots past the count; the capacity must already suffice.
    void appendCopies(const T* values, int n)
    {
        for (int i = 0; i < n; ++i) {
            ::new (static_cast<void*>(storage.data() + numElements)) T(values[i]);
            ++numElements;
        }
    }

    bool insertCopies(int index, const T* values, int n)
    {
        if (n == 0)
            return true;
        if (!growFor(std::int64_t(numElements) + n))
            return false;
        T* elements = storage.data();
        if constexpr (bytewise) {
            shiftUp(index, n);
            std::memcpy(static_cast<void*>(elements + index), values, sizeof(T) * std::size_t(n));
            numElements += n;
        } else {
            // Copies are built past the end first, so a copy that throws leaves the array as it was.
            const int oldCount = numElements;
            try {
                appendCopies(values, n);
            } catch (...) {
                destroyRange(oldCount, numElements);
                numElements = oldCount;
                throw;
            }
            std::rotate(elements + index, elements + oldCount, elements + numElements);
        }
        return true;
    }

    template <bool ascending, typename Comparator>
    static bool ordersBefore(const Comparator& comparator, const T& a, const T& b)
    {
        const int order = comparator.compare(a, b);
        return ascending ? order < 0 : order > 0;
    }

    template <bool ascending, typename Comparator>
    static bool ordersAfter(const Comparator& comparator, const T& a, const T& b)
    {
        const int order = comparator.compare(a, b);
        return ascending ? order > 0 : order < 0;
    }

    // Hoare partition around a copy of the middle element. The smaller part recurses and the larger one loops, so
    // the stack depth stays logarithmic; since the parts are disjoint, the result equals sorting the left part first.
    template <bool ascending, typename Comparator>
    void quicksort(const Comparator& comparator, int first, int last)
    {
        while (first < last) {
            const T* elements = storage.data();
            const T pivot(elements[first + (last - first) / 2]);
            int lo = first;
            int hi = last;
            while (lo <= hi) {
                while (lo <= last && ordersBefore<ascending>(comparator, elements[lo], pivot))
                    ++lo;
                while (hi >= first && ordersAfter<ascending>(comparator, elements[hi], pivot))
                    --hi;
                if (lo <= hi) {
                    this->swap(lo, hi);
                    ++lo;
                    --hi;
                }
            }
            // A consistent comparator always shrinks both parts; an inconsistent one may not, and then stops here.
            const bool sortLeft = first < hi && hi < last;
            const bool sortRight = lo > first && lo < last;
            if (sortLeft && sortRight) {
                if (hi - first < last - lo) {
                    quicksort<ascending>(comparator, first, hi);
                    first = lo;
                } else {
                    quicksort<ascending>(comparator, lo, last);
                    last = hi;
                }
            } else if (sortLeft) {
                last = hi;
            } else if (sortRight) {
                first = lo;
            } else {
                return;
            }
        }
    }

    HeapBlock<T> storage;
    int numElements = 0;
};

} // namespace Vantor
