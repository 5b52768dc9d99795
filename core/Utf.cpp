#include "core/Utf.h"

#include "core/LowerCaseTable.h"

#include <algorithm>
#include <cstring>

namespace Vantor {

namespace {

inline bool isContinuationByte(unsigned char b) noexcept
{
    return (b & 0xC0) == 0x80;
}

// Code point as normalisation writes it: the first 0 ends the text, values without an encoding become U+FFFD.
inline char32_t encodable(char32_t codePoint) noexcept
{
    return codePoint > maxCodePoint ? replacementCodePoint : codePoint;
}

} // namespace

int utf8ContinuationBytes(unsigned char leadByte) noexcept
{
    if (leadByte < 0xC0)
        return 0;
    if (leadByte < 0xE0)
        return 1;
    if (leadByte < 0xF0)
        return 2;
    if (leadByte < 0xF8)
        return 3;
    if (leadByte < 0xFC)
        return 4;
    return 5;
}

const char* utf8NextCodePoint(const char* p) noexcept
{
    const int extra = utf8ContinuationBytes(static_cast<unsigned char>(*p));
    ++p;
    for (int i = 0; i < extra && *p != 0; ++i)
        ++p;
    return p;
}

int64_t utf8CountCodePoints(const char* text) noexcept
{
    int64_t count = 0;
    while (*text != 0) {
        // Runs of ASCII are the common case and need no table look-up.
        if (static_cast<unsigned char>(*text) < 0x80)
            ++text;
        else
            text = utf8NextCodePoint(text);
        ++count;
    }
    return count;
}

char32_t utf8DecodeCodePoint(const char*& p) noexcept
{
    const auto lead = static_cast<unsigned char>(*p);
    if (lead == 0)
        return 0;
    if (lead < 0xC0) {
        ++p;
        return lead;
    }
    if (lead >= 0xF8) {
        ++p;
        return 0;
    }

    const int extra = utf8ContinuationBytes(lead);
    char32_t value = lead & (0x3F >> extra);
    ++p;
    bool gathering = true;
    for (int i = 0; i < extra && *p != 0; ++i, ++p) {
        const auto b = static_cast<unsigned char>(*p);
        if (gathering && isContinuationByte(b))
            value = (value << 6) | (b & 0x3F);
        else
            gathering = false;
    }
    return value;
}

int utf8EncodeCodePoint(char32_t cp, char* out) noexcept
{
    if (cp < 0x80) {
        out[0] = static_cast<char>(cp);
        return 1;
    }
    if (cp < 0x800) {
        out[0] = static_cast<char>(0xC0 | (cp >> 6));
        out[1] = static_cast<char>(0x80 | (cp & 0x3F));
        return 2;
    }
    if (cp < 0x10000) {
        out[0] = static_cast<char>(0xE0 | (cp >> 12));
        out[1] = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out[2] = static_cast<char>(0x80 | (cp & 0x3F));
        return 3;
    }
    if (cp <= maxCodePoint) {
        out[0] = static_cast<char>(0xF0 | (cp >> 18));
        out[1] = static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out[2] = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out[3] = static_cast<char>(0x80 | (cp & 0x3F));
        return 4;
    }
    return 0;
}

std::unique_ptr<char[]> encodeUtf8(char32_t codePoint, bool terminate)
{
    char bytes[4];
    const int n = utf8EncodeCodePoint(codePoint, bytes);
    if (n == 0)
        return nullptr;
    std::unique_ptr<char[]> block(new char[static_cast<std::size_t>(n + (terminate ? 1 : 0))]);
    std::memcpy(block.get(), bytes, static_cast<std::size_t>(n));
    if (terminate)
        block[static_cast<std::size_t>(n)] = 0;
    return block;
}

std::unique_ptr<char32_t[]> utf8ToUtf32(const char* utf8)
{
    std::unique_ptr<char32_t[]> out(new char32_t[static_cast<std::size_t>(utf8CountCodePoints(utf8) + 1)]);
    std::size_t n = 0;
    for (const char* p = utf8;;) {
        const char32_t cp = utf8DecodeCodePoint(p);
        if (cp == 0)
            break;
        out[n++] = encodable(cp);
    }
    out[n] = 0;
    return out;
}

std::unique_ptr<char[]> utf32ToUtf8(const char32_t* codePoints)
{
    std::size_t bytes = 0;
    char scratch[4];
    for (const char32_t* c = codePoints; *c != 0; ++c)
        bytes += static_cast<std::size_t>(utf8EncodeCodePoint(encodable(*c), scratch));

    std::unique_ptr<char[]> out(new char[bytes + 1]);
    char* w = out.get();
    for (const char32_t* c = codePoints; *c != 0; ++c)
        w += utf8EncodeCodePoint(encodable(*c), w);
    *w = 0;
    return out;
}

std::unique_ptr<char16_t[]> utf32ToUtf16(const char32_t* codePoints)
{
    std::size_t units = 0;
    for (const char32_t* c = codePoints; *c != 0; ++c)
        units += encodable(*c) < 0x10000 ? 1 : 2;

    std::unique_ptr<char16_t[]> out(new char16_t[units + 1]);
    std::size_t n = 0;
    for (const char32_t* c = codePoints; *c != 0; ++c) {
        const char32_t cp = encodable(*c);
        if (cp < 0x10000) {
            out[n++] = static_cast<char16_t>(cp);
        } else {
            out[n++] = static_cast<char16_t>(0xD800 + ((cp - 0x10000) >> 10));
            out[n++] = static_cast<char16_t>(0xDC00 + (cp & 0x3FF));
        }
    }
    out[n] = 0;
    return out;
}

std::unique_ptr<char[]> utf16ToUtf8(const char16_t* utf16)
{
    std::size_t units = 0;
    while (utf16[units] != 0)
        ++units;

    std::unique_ptr<char32_t[]> codePoints(new char32_t[units + 1]);
    std::size_t n = 0;
    for (std::size_t i = 0; i < units; ++i) {
        const char32_t unit = utf16[i];
        // A high surrogate right before the terminator stands alone rather than swallowing the terminator.
        if (unit >= 0xD800 && unit <= 0xDBFF && i + 1 < units) {
            const char32_t low = utf16[++i];
            codePoints[n++] = 0x10000 + ((unit & 0x3FF) << 10) + (low & 0x3FF);
        } else {
            codePoints[n++] = unit;
        }
    }
    codePoints[n] = 0;
    return utf32ToUtf8(codePoints.get());
}

char32_t toLowerCaseCodePoint(char32_t codePoint) noexcept
{
    if (codePoint < 0x80)
        return (codePoint >= 'A' && codePoint <= 'Z') ? codePoint + ('a' - 'A') : codePoint;

    const auto* end = lowerCaseTable + lowerCaseTableSize;
    const auto* it = std::lower_bound(lowerCaseTable, end, codePoint,
                                      [](const LowerCaseMapping& m, char32_t cp) { return m.upper < cp; });
    return (it != end && it->upper == codePoint) ? it->lower : codePoint;
}

std::unique_ptr<char[]> utf8ToLowerCase(const char* utf8)
{
    auto codePoints = utf8ToUtf32(utf8);
    for (char32_t* c = codePoints.get(); *c != 0; ++c)
        *c = toLowerCaseCodePoint(*c);
    return utf32ToUtf8(codePoints.get());
}

bool isValidUtf8(const char* data, int64_t maxBytes, bool mustReachEnd) noexcept
{
    if (maxBytes < 1)
        return true;

    const auto* p = reinterpret_cast<const unsigned char*>(data);
    int64_t remaining = maxBytes;
    while (remaining > 0) {
        const unsigned char lead = *p;
        if (lead == 0)
            break;
        if (lead >= 0xFC)
            return false;

        const int extra = utf8ContinuationBytes(lead);
        if (extra >= remaining)
            return false;

        char32_t value = lead & (0x3F >> extra);
        for (int i = 1; i <= extra; ++i) {
            if (!isContinuationByte(p[i]))
                return false;
            value = (value << 6) | (p[i] & 0x3F);
        }
        if (extra == 3 && value > maxCodePoint)
            return false;

        p += 1 + extra;
        remaining -= 1 + extra;
    }
    return !mustReachEnd || remaining <= 1;
}

} // namespace Vantor
