#pragma once

#include "core/String.h"

#include <cstdint>

namespace Vantor {

/** The outcome of an operation that can fail: a success flag, a numeric code and a readable message.

    Operations return a Result instead of throwing; callers test wasOk() and show getMessage() to the user. A success
    normally carries "OK", but some successes carry another message or a null one, so callers never compare the
    message with "OK". Copies share the message text. A Result is a value and may be handed between threads like a
    String.
*/
class Result
{
public:
    /** A result holding a share of message. Every result the system builds carries code 0. */
    Result(bool ok, const String& message, int32_t code = 0) noexcept;

    /** A success with the message "OK". The text is shared, so after the first call this allocates nothing. */
    static Result success() noexcept;

    /** A failure carrying message. */
    static Result failure(const String& message, int32_t code = 0) noexcept;

    Result(const Result& other) noexcept = default;
    Result& operator=(const Result& other) noexcept = default;
    ~Result() = default;

    /** True for a success. */
    bool wasOk() const noexcept { return ok; }

    /** True for a failure. */
    bool failed() const noexcept { return !ok; }

    /** The numeric code (0 for every result the system builds). */
    int32_t getCode() const noexcept { return code; }

    /** "OK" on a plain success, the reason on a failure; may be null. */
    const String& getMessage() const noexcept { return message; }

private:
    bool ok;
    int32_t code;
    String message;
};

} // namespace Vantor
