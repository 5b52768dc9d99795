/*
 * Reads the time from a replaceable function pointer, or from the system clock while none is set,
 * and judges expiries against it.
 */
#include "services/exchange/MirrexClock.h"

#include <atomic>
#include <chrono>

namespace {

std::int64_t systemNowMs()
{
    using namespace std::chrono;
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

std::atomic<MirrexClock::Source> installed{nullptr};

} // namespace

std::int64_t MirrexClock::nowMs() noexcept
{
    // Loaded once, so the null test and the call see the same pointer even if the source is
    // replaced in between.
    const Source source = installed.load(std::memory_order_relaxed);
    return source != nullptr ? source() : systemNowMs();
}

void MirrexClock::setSource(Source source) noexcept
{
    installed.store(source, std::memory_order_relaxed);
}

bool isExpiryValidFor(std::int64_t expiryMs, unsigned minutes) noexcept
{
    // Five minutes add 300000 ms, and an expiry exactly at that instant no longer counts. Widening
    // before the multiplication keeps large minute counts from wrapping in 32 bits.
    return MirrexClock::nowMs() + static_cast<std::int64_t>(minutes) * 60000 < expiryMs;
}
