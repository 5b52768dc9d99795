#pragma once

#include "core/Set.h"

namespace Vantor {

/** A set of pointers that never owns what they point to; two elements are the same when the pointers are equal. */
template <typename T>
class PointersSet : public Set<T*>
{
public:
    /** An empty set without storage. Does not allocate. */
    PointersSet() noexcept = default;
    /** An empty set with null slots for `initialCapacity` pointers. Allocates. */
    explicit PointersSet(int initialCapacity) : Set<T*>(initialCapacity) {}
};

} // namespace Vantor
