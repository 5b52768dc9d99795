/*
 * Composes text in one growing byte buffer. Both append forms end in appendBytes, which makes room
 * and then copies; newlines are written directly under the same growth rule. Normalisation waits
 * until toString.
 */
#include "core/StringBuilder.h"

#include <cstring>

namespace Vantor {

StringBuilder::StringBuilder() : buffer(128, 0) {}

StringBuilder::~StringBuilder() = default;

StringBuilder& StringBuilder::append(const char* utf8, int64_t startByte)
{
    if (utf8 == nullptr)
        return *this;
    const auto total = static_cast<int64_t>(std::strlen(utf8));
    if (startByte < 0)
        startByte = 0;
    if (startByte < total)
        appendBytes(utf8 + startByte, total - startByte);
    return *this;
}

StringBuilder& StringBuilder::append(const String& text, int64_t startByte)
{
    return append(text.toRawUTF8(), startByte);
}

void StringBuilder::appendBytes(const char* bytes, int64_t numBytes)
{
    auto capacity = getCapacity();
    // With 128 bytes held and 100 used, adding 50 needs 150: the capacity goes to 254, then 255.
    // Comparing with >= keeps at least one zero byte after the text.
    if (size + numBytes >= capacity) {
        // Setting the lowest bit leaves room for the terminating NUL even when the doubling lands on size + n.
        capacity = capacity * 2 - 2;
        while (capacity < size + numBytes)
            capacity *= 2;
        capacity |= 1;
        buffer.resize(static_cast<std::size_t>(capacity), 0);
    }
    std::memcpy(buffer.data() + size, bytes, static_cast<std::size_t>(numBytes));
    size += numBytes;
}

StringBuilder& StringBuilder::appendNewLines(int count)
{
    for (int i = 0; i < count; ++i) {
        auto capacity = getCapacity();
        if (size + 1 >= capacity) {
            capacity = capacity * 2 - 2;
            while (capacity <= size)
                capacity *= 2;
            capacity |= 1;
            buffer.resize(static_cast<std::size_t>(capacity), 0);
        }
        buffer[static_cast<std::size_t>(size++)] = '\n';
    }
    return *this;
}

String StringBuilder::toString() const
{
    // The String constructor stops at the first NUL, so it relies on the zero byte kept after the
    // text. A sequence split between two appends is whole again by now.
    return String(buffer.data());
}

} // namespace Vantor
