#pragma once

#include "core/String.h"

#include <cstdint>
#include <memory>

namespace Vantor {

/** A named occurrence handed to the application layer's event hook: a number, a shared payload and a name.

    An immutable value; the payload is shared with every copy and released with the last one.
*/
class Event
{
public:
    /** An event with the given number, payload (may be null) and name. */
    Event(int32_t value, std::shared_ptr<const void> payload, const String& name)
        : value(value), payload(std::move(payload)), name(name)
    {}

    virtual ~Event() = default;

    /** The number the event was made with. */
    int32_t getValue() const noexcept { return value; }

    /** The shared payload; null when there is none. */
    const std::shared_ptr<const void>& getPayload() const noexcept { return payload; }

    /** The name as NUL-terminated UTF-8, valid while the event lives; null when the name is null. */
    const char* getName() const noexcept { return name.toRawUTF8(); }

private:
    int32_t value;
    std::shared_ptr<const void> payload;
    String name;
};

} // namespace Vantor
