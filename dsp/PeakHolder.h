#pragma once

#include <atomic>
#include <cstdint>

namespace Vantor {

/** The largest absolute sample measured since the last clear.

    The owner measures on the audio thread and clears when it restarts the measurement; readers on any thread only
    read. The value is a relaxed atomic, so reading from another thread is race-free; nothing allocates or locks.
    Instantiated for float and double.
*/
template <typename T>
class PeakHolder
{
public:
    /** A holder with a peak of 0. */
    PeakHolder() noexcept = default;
    virtual ~PeakHolder() = default;

    PeakHolder(const PeakHolder&) = delete;
    PeakHolder& operator=(const PeakHolder&) = delete;

    /** Raises the peak to abs (x) of every one of the n samples whose absolute value is greater. Audio thread. */
    void measure(const T* input, std::int32_t n) noexcept;

    /** Raises the peak to abs (x) when that is greater. Audio thread. */
    void measureSample(T x) noexcept;

    /** Sets the peak to 0. */
    void clear() noexcept { peak.store(T(0), std::memory_order_relaxed); }

    /** The largest absolute sample since the last clear; any thread. */
    T getPeak() const noexcept { return peak.load(std::memory_order_relaxed); }

private:
    std::atomic<T> peak{T(0)};
};

} // namespace Vantor
