#pragma once

#include "core/Array.h"

namespace Vantor {

/** An array of pointers that never owns what they point to, with a gap-aware move and a raw count setter.

    Null is a legal element; slots past the count always hold null. Copies share the pointed objects.
*/
template <typename T>
class PointersArray : public Array<T*>
{
public:
    using Array<T*>::Array;
    using Array<T*>::move;

    /** Moves the element at `from` to `to`. With `useEmptySlot`, the slots from `to` back towards `from` (stopping
        before `from`) are searched for the first null one; only the elements between `to` and that slot shift one
        place to fill it, the element lands at `to` and `from` becomes null, so the count and every other element
        stay where they are. Without an empty slot, or without `useEmptySlot`, it is the array's move. Positions
        outside the array change nothing. */
    virtual void move(int from, int to, bool useEmptySlot)
    {
        if (from == to || !this->isValidIndex(from) || !this->isValidIndex(to))
            return;
        if (useEmptySlot) {
            T** slots = this->data();
            const int towardsFrom = from < to ? -1 : 1;
            for (int hole = to; hole != from; hole += towardsFrom) {
                if (slots[hole] != nullptr)
                    continue;
                T* const moved = slots[from];
                for (int i = hole; i != to; i -= towardsFrom)
                    slots[i] = slots[i - towardsFrom];
                slots[to] = moved;
                slots[from] = nullptr;
                return;
            }
        }
        this->move(from, to);
    }

    /** Sets the count to `n` without deleting anything: slots dropped by a smaller n become null, slots gained by a
        larger n are null. Capacity grows by the growth rule. A negative n changes nothing. May allocate. */
    virtual void setCount(int n) { Array<T*>::resize(n); }
};

} // namespace Vantor
