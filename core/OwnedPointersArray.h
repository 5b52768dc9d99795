#pragma once

#include "core/PointersArray.h"

namespace Vantor {

/** Ownership policy of the owning pointer containers: an owned object was made with `new` and goes with `delete`. */
struct ObjectAllocator
{
    /** Deletes `object`, running its (virtual, where it has one) destructor; null is ignored. */
    template <typename T>
    static void destroy(T* object) noexcept
    {
        static_assert(sizeof(T) > 0, "an owned object must be of a complete type where it is deleted");
        delete object;
    }
};

namespace detail {

// The deleting operations shared by the owned array and the owned set. They reach the container only through its
// public operations, calling the base array's versions by qualified name where those must not delete.
template <typename T, typename Allocator>
struct OwnedPointerOperations
{
    using Base = Array<T*>;

    static void destroy(T* object) noexcept
    {
        if (object != nullptr)
            Allocator::destroy(object);
    }

    // Deletes from index `first` to the end in index order, nulling each slot before its object goes, then drops the
    // slots; the storage stays.
    static void deleteFrom(Base& array, int first) noexcept
    {
        const int end = array.count();
        for (int i = first; i < end; ++i)
            destroy(std::exchange(array.data()[i], nullptr));
        array.Base::resize(first);
    }

    static bool set(Base& array, int index, T* value) noexcept
    {
        if (index < 0 || index >= array.count())
            return false;
        T* const old = array.data()[index];
        if (old == value)
            return false;
        array.data()[index] = value;
        destroy(old);
        return true;
    }

    static T* remove(Base& array, int index) noexcept
    {
        destroy(array.Base::remove(index));
        return nullptr;
    }

    static void removeAll(Base& array, const Base& other)
    {
        Base snapshot;
        if (&other == &array)
            snapshot = other;
        const Base& source = &other == &array ? snapshot : other;
        for (T* const object : source) {
            const int index = array.indexOf(object);
            if (index >= 0)
                array.remove(index);
        }
    }

    static void retainAll(Base& array, const Base& other)
    {
        int i = 0;
        while (i < array.count()) {
            if (other.indexOf(array.data()[i]) >= 0)
                ++i;
            else
                array.remove(i);
        }
    }
};

} // namespace detail

/** A pointer array that owns the objects it holds and deletes them, in index order, when it drops them.

    An object is owned from the moment its pointer is stored through an operation of the array until an operation
    removes it (it is then deleted at once) or the array is destroyed. Writing through operator[], `resetAll`,
    `removeRange` and the base array's `remove` called by qualified name drop pointers without deleting: an owner
    moves an object between two owned arrays that way. Null elements are never deleted. Not copyable: two owners
    would delete the same objects. Holding one object twice, or in two owning containers, is the caller's fault
    and is not detected.
*/
template <typename T, typename Allocator = ObjectAllocator>
class OwnedPointersArray : public PointersArray<T>
{
    using Ops = detail::OwnedPointerOperations<T, Allocator>;

public:
    /** An empty array without storage. Does not allocate. */
    OwnedPointersArray() noexcept = default;
    /** An empty array with null slots for `initialCapacity` pointers. Allocates. */
    explicit OwnedPointersArray(int initialCapacity) : PointersArray<T>(initialCapacity) {}

    OwnedPointersArray(const OwnedPointersArray&) = delete;
    OwnedPointersArray& operator=(const OwnedPointersArray&) = delete;

    /** Deletes the objects from first to last, then frees the storage. */
    ~OwnedPointersArray() override { Ops::deleteFrom(*this, 0); }

    /** Stores `value` at `index` and deletes the object it replaces; false, deleting nothing, when the same pointer
        is already there or the index lies outside the array. */
    bool set(int index, T* const& value) override { return Ops::set(*this, index, value); }

    /** For each element of `other` in order, removes and deletes its first occurrence here. */
    void removeAll(const Array<T*>& other) override { Ops::removeAll(*this, other); }

    /** Removes and deletes every element that `other` does not hold. */
    void retainAll(const Array<T*>& other) override { Ops::retainAll(*this, other); }

    /** Deletes every object in index order; the count becomes 0 and the storage stays. */
    void clear() override { Ops::deleteFrom(*this, 0); }

    /** Takes the pointer at `index` out, deletes its object and answers null. An index outside the array deletes
        nothing. Every removing operation (the occurrence removals, removeFirst, removeLast) comes through here. */
    T* remove(int index) override { return Ops::remove(*this, index); }

    /** Deletes the objects from index `newCount` to the end, in index order, so the count becomes newCount; a count at
        or above the current one, or a negative one, changes nothing. */
    void resize(int newCount) override
    {
        if (newCount >= 0 && newCount < this->count())
            Ops::deleteFrom(*this, newCount);
    }

    /** Appends every pointer of `other` through addLast and takes ownership of the objects; true also for an empty
        `other`. Adding the array to itself would own each object twice and is refused with false. May allocate. */
    bool addAll(const Array<T*>& other) override
    {
        if (&other == this)
            return false;
        bool allAdded = true;
        for (T* const object : other)
            allAdded = this->addLast(object) && allAdded;
        return allAdded;
    }

    /** Sets the count to `n`: a smaller n deletes the objects from index n on, in index order; a larger n adds null
        slots. A negative n changes nothing. May allocate. */
    void setCount(int n) override
    {
        if (n < 0 || n == this->count())
            return;
        if (n < this->count())
            Ops::deleteFrom(*this, n);
        else
            Array<T*>::resize(n);
    }
};

} // namespace Vantor
