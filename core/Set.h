#pragma once

#include "core/Array.h"

namespace Vantor {

/** An array that refuses an element equal (by the element type's `operator==`) to one it already holds.

    Positions keep insertion order. `set` and `insertAll` always refuse, since either could bring in a duplicate.
    Every insertion scans the whole set, so inserting is linear in its size.
*/
template <typename T>
class Set : public Array<T>
{
public:
    /** An empty set without storage. Does not allocate. */
    Set() noexcept = default;
    /** An empty set with zero-filled room for `initialCapacity` elements. Allocates. */
    explicit Set(int initialCapacity) : Array<T>(initialCapacity) {}

    /** Refuses: answers false and changes nothing. */
    bool set(int, const T&) override { return false; }

    /** Refuses: answers false and changes nothing. */
    bool insertAll(int, const Array<T>&) override { return false; }

    /** False, with no change, when an equal element is present; otherwise the array's insert. May allocate. */
    bool insert(int index, const T& value) override
    {
        if (this->indexOf(value) >= 0)
            return false;
        return Array<T>::insert(index, value);
    }

    /** False when an equal element is present; otherwise insert at index 0. May allocate. */
    bool addFirst(const T& value) override
    {
        if (this->indexOf(value) >= 0)
            return false;
        return this->insert(0, value);
    }

    /** False when an equal element is present; otherwise insert at the count. May allocate. */
    bool add(const T& value) override
    {
        if (this->indexOf(value) >= 0)
            return false;
        return this->insert(this->count(), value);
    }

    /** Adds each element of `other` through addLast, in order; true only when every one was added (so true for an
        empty `other`). May allocate. */
    bool addAll(const Array<T>& other) override
    {
        const int numOffered = other.count();
        bool allAdded = true;
        // Bounded by the count at entry: adding a set to itself offers each element once and adds none.
        for (int i = 0; i < numOffered; ++i)
            allAdded = this->addLast(other.data()[i]) && allAdded;
        return allAdded;
    }
};

} // namespace Vantor
