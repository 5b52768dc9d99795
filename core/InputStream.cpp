/*
 * Turns a derived stream's raw reads into strings, lines and memory blocks, with the stream's own
 * position as the only state carried between calls. Whole-text reading measures what is left and
 * goes through readString, which, like the UTF-8 check, gathers its bytes with readFully. Lines
 * are pulled one byte at a time, and blocks are filled in place.
 */
#include "core/InputStream.h"

#include "core/Utf.h"

#include <algorithm>
#include <climits>
#include <string>
#include <vector>

namespace Vantor {

namespace {

// Reads as much as `read` allows per call, which is limited to 32-bit counts.
int64_t readFully(InputStream& stream, char* buffer, int64_t numBytes)
{
    int64_t total = 0;
    while (total < numBytes) {
        const int32_t chunk = static_cast<int32_t>(std::min<int64_t>(numBytes - total, INT32_MAX));
        const int32_t got = stream.read(buffer + total, chunk);
        if (got <= 0)
            break;
        total += got;
    }
    return total;
}

} // namespace

InputStream::~InputStream() = default;

bool InputStream::isExhausted()
{
    return getPosition() >= getTotalLength();
}

String InputStream::readString(int64_t numBytes)
{
    if (numBytes <= 0)
        return String("");
    // The extra zero byte terminates the text even when the stream delivers fewer bytes than
    // requested.
    std::vector<char> bytes(static_cast<std::size_t>(numBytes) + 1, 0);
    readFully(*this, bytes.data(), numBytes);
    return String(bytes.data());
}

String InputStream::readNextLine()
{
    std::string line;
    line.reserve(64);
    for (;;) {
        char c = 0;
        if (read(&c, 1) != 1 || c == 0 || c == '\n')
            break;
        if (c == '\r') {
            char following = 0;
            // The byte after a lone carriage return belongs to the next line, so it is handed
            // back: for "a\rb" the position returns from 3 to 2.
            if (read(&following, 1) == 1 && following != '\n')
                setPosition(getPosition() - 1);
            break;
        }
        // Doubles the capacity, but by at most 1 MiB a time: a full 4 MiB line asks for 5 MiB, not
        // 8.
        if (line.size() == line.capacity())
            line.reserve(std::min(line.capacity() * 2, line.capacity() + 1048576));
        line.push_back(c);
    }
    return String(line.data(), 0, static_cast<int64_t>(line.size()));
}

String InputStream::readEntireStreamAsString()
{
    return readString(getTotalLength() - getPosition());
}

bool InputStream::readIntoMemoryBlock(HeapBlock<char>& block, int32_t stepSize)
{
    if (stepSize < 1)
        return isExhausted();
    while (!isExhausted()) {
        const int64_t remaining = getTotalLength() - getPosition();
        const int32_t step = static_cast<int32_t>(std::min<int64_t>(stepSize, remaining));
        const int64_t oldSize = block.size();
        if (!block.setSize(oldSize + step))
            return false;
        const int32_t got = read(block.data() + oldSize, step);
        // Cuts off the slots the read left unfilled: with 100 bytes held, a step of 50 and 20
        // delivered, the size becomes 120.
        if (got < step)
            block.setSize(oldSize + std::max(got, 0));
        if (got <= 0)
            break;
    }
    return isExhausted();
}

bool InputStream::isUtf8()
{
    const int64_t start = getPosition();
    const int64_t remaining = getTotalLength() - start;
    if (remaining <= 0)
        return true;
    std::vector<char> bytes(static_cast<std::size_t>(remaining) + 1, 0);
    const int64_t got = readFully(*this, bytes.data(), remaining);
    setPosition(start);
    return isValidUtf8(bytes.data(), got, true);
}

void InputStream::close() {}

} // namespace Vantor
