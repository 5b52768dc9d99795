#pragma once

#include <atomic>
#include <cstddef>

namespace Vantor::testing {

/** Counts heap allocations made through the global operator new on the calling thread while a scope is open.

    Every test executable links the replaced global allocation functions, so a test can wrap processing in a
    ScopedAllocationCounter and expect zero. Only allocations of the thread that opened the scope are counted, so a
    test runner's own threads do not disturb the figure. Not thread-safe to nest across threads; nesting on one thread
    is fine.
*/
class ScopedAllocationCounter
{
public:
    ScopedAllocationCounter() noexcept;
    ~ScopedAllocationCounter();

    ScopedAllocationCounter(const ScopedAllocationCounter&) = delete;
    ScopedAllocationCounter& operator=(const ScopedAllocationCounter&) = delete;

    /** Number of allocations seen on this thread since the scope opened. */
    std::size_t count() const noexcept;

    /** Bytes asked for by those allocations, freed or not. */
    std::size_t bytes() const noexcept;

private:
    std::size_t startCount;
    std::size_t startBytes;
    bool wasCounting;
};

/** Total allocations counted on this thread while any ScopedAllocationCounter was open. */
std::size_t threadAllocationCount() noexcept;

} // namespace Vantor::testing
