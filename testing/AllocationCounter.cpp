/*
 * Replaces the global allocation functions with ones built on malloc, aligned_alloc and free that
 * add to per-thread tallies while a flag is up. A scope raises the flag, remembers the tallies at
 * its start and reports differences, so the tallies are never reset. Because flag and tallies are
 * thread-local, no locking is needed.
 */
#include "testing/AllocationCounter.h"

#include <cstdlib>
#include <new>

namespace {

// Constant initialisers leave nothing to run before first use, so operator new can read these at
// any time, even during static initialisation.
thread_local bool counting = false;
thread_local std::size_t allocations = 0;
thread_local std::size_t allocatedBytes = 0;

// Uses malloc, as operator new would call itself here. The request is tallied before it is
// adjusted: a size of 0 counts as one allocation of 0 bytes.
void* allocate(std::size_t size)
{
    if (counting) {
        ++allocations;
        allocatedBytes += size;
    }
    // malloc(0) may return null, which would be mistaken for a failure below.
    if (size == 0)
        size = 1;
    if (void* p = std::malloc(size))
        return p;
    throw std::bad_alloc();
}

void* allocateAligned(std::size_t size, std::align_val_t alignment)
{
    if (counting) {
        ++allocations;
        allocatedBytes += size;
    }
    // For size 20 and alignment 32, (20 + 31) / 32 * 32 gives 32; size 33 gives 64. The tally
    // keeps the 20 or 33 asked for.
    const auto align = static_cast<std::size_t>(alignment);
    // aligned_alloc needs a size that is a multiple of the alignment.
    const std::size_t rounded = ((size == 0 ? 1 : size) + align - 1) / align * align;
    if (void* p = std::aligned_alloc(align, rounded))
        return p;
    throw std::bad_alloc();
}

} // namespace

void* operator new(std::size_t size) { return allocate(size); }
void* operator new[](std::size_t size) { return allocate(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept
{
    // The function is noexcept, so an escaping bad_alloc would terminate the program; it becomes
    // null instead.
    try {
        return allocate(size);
    } catch (...) {
        return nullptr;
    }
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept
{
    try {
        return allocate(size);
    } catch (...) {
        return nullptr;
    }
}
void* operator new(std::size_t size, std::align_val_t a) { return allocateAligned(size, a); }
void* operator new[](std::size_t size, std::align_val_t a) { return allocateAligned(size, a); }
void* operator new(std::size_t size, std::align_val_t a, const std::nothrow_t&) noexcept
{
    try {
        return allocateAligned(size, a);
    } catch (...) {
        return nullptr;
    }
}
void* operator new[](std::size_t size, std::align_val_t a, const std::nothrow_t&) noexcept
{
    try {
        return allocateAligned(size, a);
    } catch (...) {
        return nullptr;
    }
}
// free needs neither size nor alignment, accepts null and takes memory from both helpers. Releases
// leave the tallies alone.
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
void operator delete(void* p, std::align_val_t, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, std::align_val_t, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }

namespace Vantor::testing {

// The flag's earlier state is remembered before it is raised, for the destructor to put back.
ScopedAllocationCounter::ScopedAllocationCounter() noexcept
    : startCount(allocations), startBytes(allocatedBytes), wasCounting(counting)
{
    counting = true;
}

// Restoring instead of clearing keeps an outer scope counting after an inner one ends.
ScopedAllocationCounter::~ScopedAllocationCounter() { counting = wasCounting; }

// Must be called on the thread that opened the scope, since any other thread would subtract from
// its own tally. An outer scope includes what inner ones counted.
std::size_t ScopedAllocationCounter::count() const noexcept { return allocations - startCount; }

std::size_t ScopedAllocationCounter::bytes() const noexcept { return allocatedBytes - startBytes; }

std::size_t threadAllocationCount() noexcept { return allocations; }

} // namespace Vantor::testing
