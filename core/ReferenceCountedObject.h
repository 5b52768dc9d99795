#pragma once

#include <atomic>
#include <cstdint>

namespace Vantor {

/** Base of objects shared by handles through an intrusive reference count.

    The count starts at 0; the handle that adopts a new object raises it to 1. The count only changes through atomic
    increments and decrements, so handles to one object may be copied and released on different threads at once. The
    release that brings the count to 0 calls onZeroReferences() and then deletes the object.

    @tparam Derived the concrete class, so that deletion goes through the most derived destructor.
*/
template <typename Derived>
class ReferenceCountedObject
{
public:
    /** A new object has no references; the handle that adopts it adds the first. */
    constexpr ReferenceCountedObject() noexcept = default;

    /** Creates an object that already holds count references, for objects of static storage duration that must never
        be deleted (they are given one reference that no handle ever releases). */
    constexpr explicit ReferenceCountedObject(int32_t initialCount) noexcept : referenceCount(initialCount) {}

    ReferenceCountedObject(const ReferenceCountedObject&) = delete;
    ReferenceCountedObject& operator=(const ReferenceCountedObject&) = delete;

    virtual ~ReferenceCountedObject() = default;

    /** Runs when the last reference has been released, just before deletion; does nothing here. */
    virtual void onZeroReferences() {}

    /** Adds one reference. Lock-free, allocates nothing; any thread. */
    void incReferenceCount() noexcept { referenceCount.fetch_add(1, std::memory_order_relaxed); }

    /** Removes one reference; when it was the last one, calls onZeroReferences() and deletes the object. Lock-free;
        any thread. The caller must not touch the object afterwards. */
    void decReferenceCount() noexcept
    {
        // acq_rel: the deleting thread must see every write made by the threads that released before it.
        if (referenceCount.fetch_sub(1, std::memory_order_acq_rel) == 1) {
            onZeroReferences();
            delete static_cast<Derived*>(this);
        }
    }

    /** The current number of references; only a snapshot when other threads hold references too. */
    int32_t getReferenceCount() const noexcept { return referenceCount.load(std::memory_order_relaxed); }

private:
    std::atomic<int32_t> referenceCount{0};
};

} // namespace Vantor
