#pragma once

#include "core/OwnedPointersArray.h"
#include "core/PointersSet.h"

namespace Vantor {

/** A set of pointers that owns the objects it holds and deletes them, in index order, when it drops them.

    Insertion refuses a pointer already held, as any set does. The deleting operations are those of
    OwnedPointersArray; `resize` is the array's and drops pointers without deleting, leaving the objects to whoever
    else holds them. Not copyable.
*/
template <typename T, typename Allocator = ObjectAllocator>
class OwnedPointersSet : public PointersSet<T>
{
    using Ops = detail::OwnedPointerOperations<T, Allocator>;

public:
    /** An empty set without storage. Does not allocate. */
    OwnedPointersSet() noexcept = default;
    /** An empty set with null slots for `initialCapacity` pointers. Allocates. */
    explicit OwnedPointersSet(int initialCapacity) : PointersSet<T>(initialCapacity) {}

    OwnedPointersSet(const OwnedPointersSet&) = delete;
    OwnedPointersSet& operator=(const OwnedPointersSet&) = delete;

    /** Deletes the objects from first to last, then frees the storage. */
    ~OwnedPointersSet() override { Ops::deleteFrom(*this, 0); }

    /** Stores `value` at `index` and deletes the object it replaces; false, deleting nothing, when the same pointer
        is already there or the index lies outside the set. The rest of the set is not searched for `value`. */
    bool set(int index, T* const& value) override { return Ops::set(*this, index, value); }

    /** For each element of `other` in order, removes and deletes its first occurrence here. */
    void removeAll(const Array<T*>& other) override { Ops::removeAll(*this, other); }

    /** Removes and deletes every element that `other` does not hold. */
    void retainAll(const Array<T*>& other) override { Ops::retainAll(*this, other); }

    /** Deletes every object in index order; the count becomes 0 and the storage stays. */
    void clear() override { Ops::deleteFrom(*this, 0); }

    /** Takes the pointer at `index` out, deletes its object and answers null. An index outside the set deletes
        nothing. */
    T* remove(int index) override { return Ops::remove(*this, index); }
};

} // namespace Vantor
