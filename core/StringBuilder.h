#pragma once

#include "core/String.h"

#include <cstdint>
#include <vector>

namespace Vantor {

/** Composes text in a growable, zero-filled byte buffer; toString() turns it into a String.

    The buffer starts at 128 bytes. Before n bytes are appended, when size + n reaches the capacity, the capacity
    becomes capacity * 2 - 2, is doubled until it holds size + n, and is made odd (128, 255, 509, 1017, ...); new
    bytes are zero, so the used bytes are always followed by a NUL. Not synchronised: one thread at a time. Every
    member that adds bytes may allocate.
*/
class StringBuilder
{
public:
    /** An empty builder with 128 zero bytes of capacity. */
    StringBuilder();

    StringBuilder(const StringBuilder&) = delete;
    StringBuilder& operator=(const StringBuilder&) = delete;

    virtual ~StringBuilder();

    /** Appends the bytes of NUL-terminated UTF-8 from byte offset startByte to the end; nothing when there are none
        (a null pointer, or an offset at or past the end). */
    StringBuilder& append(const char* utf8, int64_t startByte = 0);

    /** Appends the bytes of text from byte offset startByte to the end; nothing for a null or empty String. */
    StringBuilder& append(const String& text, int64_t startByte = 0);

    /** Appends count newline bytes ('\n'). */
    StringBuilder& appendNewLines(int count);

    /** The bytes appended so far, normalised into a String (the empty String when nothing was appended). */
    String toString() const;

    /** Bytes appended so far. */
    int64_t getSize() const noexcept { return size; }

    /** Bytes the buffer holds, always more than getSize(). */
    int64_t getCapacity() const noexcept { return static_cast<int64_t>(buffer.size()); }

private:
    void appendBytes(const char* bytes, int64_t numBytes);

    std::vector<char> buffer;
    int64_t size = 0;
};

} // namespace Vantor
