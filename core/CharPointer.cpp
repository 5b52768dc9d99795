/*
 * Walks NUL-terminated UTF-8 by code point for lookups and searches, while comparison and sizing
 * work on bytes. Indexed access starts from the first byte on each call, so stepping through a
 * text by index costs quadratic time.
 */
#include "core/CharPointer.h"

#include "core/Utf.h"

#include <cstring>

namespace Vantor {

CharPointer<0>::~CharPointer()
{
    freeText();
}

void CharPointer<0>::onZeroReferences()
{
    freeText();
}

const char* CharPointer<0>::getPointerAt(int32_t index) const noexcept
{
    return getPointerAt(static_cast<int64_t>(index));
}

const char* CharPointer<0>::getPointerAt(int64_t index) const noexcept
{
    const char* p = data;
    for (int64_t i = 0; i < index && *p != 0; ++i)
        p = utf8NextCodePoint(p);
    return p;
}

bool CharPointer<0>::sharesBufferWith(const CharPointer& other) const noexcept
{
    return data == other.data;
}

// Scans forward and keeps the latest match, so overlapping matches count too. Searching "abab" for
// "ab" matches at 0 and 2, then stops at index 3, where one code point remains for a needle of
// two.
int64_t CharPointer<0>::lastIndexOf(const CharPointer& needle) const noexcept
{
    const char* n = needle.data;
    if (*n == 0)
        return -1;

    const auto needleBytes = std::strlen(n);
    const auto needleCodePoints = utf8CountCodePoints(n);
    auto remaining = utf8CountCodePoints(data);
    const char* firstOfNeedle = n;
    const char32_t first = utf8DecodeCodePoint(firstOfNeedle);

    int64_t found = -1;
    const char* p = data;
    for (int64_t index = 0; remaining >= needleCodePoints; ++index, --remaining) {
        const char* q = p;
        // Comparing the first code point is a cheap filter; strncmp stops at the terminator, so it
        // cannot run past the text.
        if (utf8DecodeCodePoint(q) == first && std::strncmp(p, n, needleBytes) == 0)
            found = index;
        p = utf8NextCodePoint(p);
    }
    return found;
}

int64_t CharPointer<0>::getLastIndex() const noexcept
{
    return utf8CountCodePoints(data) - 1;
}

char32_t CharPointer<0>::getCodePointAt(int64_t index) const noexcept
{
    const char* p = getPointerAt(index);
    return utf8DecodeCodePoint(p);
}

int64_t CharPointer<0>::getNumBytes(bool includeTerminator) const noexcept
{
    // After freeText() the answer is 0 even when the terminator is asked for.
    if (data == nullptr)
        return 0;
    return static_cast<int64_t>(std::strlen(data)) + (includeTerminator ? 1 : 0);
}

void CharPointer<0>::freeText() noexcept
{
    delete[] data;
    // Clearing the pointer lets the destructor call this again after onZeroReferences(), since
    // deleting null does nothing.
    data = nullptr;
}

bool CharPointer<0>::equals(const CharPointer& other) const noexcept
{
    return data == other.data || std::strcmp(data, other.data) == 0;
}

} // namespace Vantor
