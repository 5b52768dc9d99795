#pragma once

namespace Vantor::testing {

/** A value that counts how many of its kind are alive and how often one was copied, so that a container which loses,
    doubles or leaks a value shows it in a plain comparison. Reset the counters at the start of each test. */
struct TrackedValue
{
    static inline int alive = 0;
    static inline int copies = 0;

    static void resetCounters()
    {
        alive = 0;
        copies = 0;
    }

    TrackedValue(int v = 0) noexcept : id(v) { ++alive; }
    TrackedValue(const TrackedValue& other) noexcept : id(other.id)
    {
        ++alive;
        ++copies;
    }
    TrackedValue& operator=(const TrackedValue& other) noexcept
    {
        id = other.id;
        ++copies;
        return *this;
    }
    ~TrackedValue() { --alive; }

    bool operator==(const TrackedValue& other) const noexcept { return id == other.id; }

    int id;
};

} // namespace Vantor::testing
