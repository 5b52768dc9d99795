#pragma once

#include <cstdint>

/** The wall clock of the service client, read through one replaceable function so that expiry rules can be tested
    at a fixed instant. */
namespace MirrexClock {

/** A source of the current time in milliseconds since 1970-01-01 UTC. */
using Source = std::int64_t (*)();

/** The current time from the installed source (the system clock unless replaced). Any thread; no allocation. */
std::int64_t nowMs() noexcept;

/** Installs `source` (null: the system clock again). Any thread; meant for tests. */
void setSource(Source source) noexcept;

} // namespace MirrexClock

/** True when an expiry (milliseconds since 1970-01-01 UTC) lies strictly after now + `minutes`. Any thread. */
bool isExpiryValidFor(std::int64_t expiryMs, unsigned minutes) noexcept;
