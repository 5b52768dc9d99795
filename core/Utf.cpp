/*
 * Decodes, encodes, checks and converts Unicode text. The UTF-8 readers share sequenceAt, so they
 * agree on where a code point ends and on what counts as ill-formed. Conversion from UTF-16 and
 * lower-casing pass through zero-terminated UTF-32 arrays. Converted text comes back in a new
 * block owned by the returned pointer. Apart from isValidUtf8, which takes a byte limit, input
 * text is read up to its terminating zero.
 */
#include "core/Utf.h"

#include "core/LowerCaseTable.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace Vantor {

namespace {

// Code point as the encoders write it: a value without an encoding becomes U+FFFD.
inline char32_t encodable(char32_t codePoint) noexcept
{
    return codePoint > maxCodePoint ? replacementCodePoint : codePoint;
}

// Looks at most `available` bytes from p (at least 1, p not at a NUL). A well-formed sequence gives its length and
// value; otherwise the answer is the negated length of the ill-formed part that one U+FFFD replaces: the lead alone
// when it cannot begin a sequence, else the lead and the continuation bytes that fitted before the one that broke
// it. A NUL never fits, so nothing past the terminator is read.
int sequenceAt(const unsigned char* p, int64_t available, char32_t& value) noexcept
{
    const unsigned char lead = p[0];
    if (lead < 0x80) {
        value = lead;
        return 1;
    }
    int length = 0;
    unsigned char low = 0x80;
    unsigned char high = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        low = lead == 0xE0 ? 0xA0 : 0x80; // E0 80..9F would be overlong
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        low = lead == 0xF0 ? 0x90 : 0x80;  // F0 80..8F would be overlong
        high = lead == 0xF4 ? 0x8F : 0xBF; // F4 90 and above exceed U+10FFFF
    } else {
        return -1;
    }

    // The mask keeps the payload bits of the lead: 0x1F, 0x0F or 0x07 for lengths 2, 3 and 4. For
    // E2 82 AC, v goes 0x2, 0x82, 0x20AC.
    char32_t v = lead & (0x7F >> length);
    for (int i = 1; i < length; ++i) {
        const unsigned char b = i < available ? p[i] : 0;
        // E2 82 41 fails at i = 2 and gives -2, so the caller goes on at the 41. A byte past the
        // limit counts as 0 and fails the same way.
        if (b < low || b > high)
            return -i;
        v = (v << 6) | (b & 0x3F);
        low = 0x80;
        high = 0xBF;
    }
    value = v;
    return length;
}

constexpr int64_t unlimited = INT64_MAX;

} // namespace

// p must not stand at the terminator: a NUL counts as a one-byte sequence, and the step would
// leave the text.
const char* utf8NextCodePoint(const char* p) noexcept
{
    char32_t value = 0;
    const int n = sequenceAt(reinterpret_cast<const unsigned char*>(p), unlimited, value);
    return p + (n < 0 ? -n : n);
}

// An ill-formed part counts as one, matching the single U+FFFD that utf8DecodeCodePoint gives for
// it; utf8ToUtf32 sizes its array by this count.
int64_t utf8CountCodePoints(const char* text) noexcept
{
    int64_t count = 0;
    while (*text != 0) {
        // Runs of ASCII are the common case.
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
    // At the end p stays put, so calling again gives 0 again. No longer sequence decodes to 0,
    // since the lead C0 is refused, so 0 means the end.
    if (*p == 0)
        return 0;
    char32_t value = 0;
    const int n = sequenceAt(reinterpret_cast<const unsigned char*>(p), unlimited, value);
    if (n < 0) {
        p += -n;
        return replacementCodePoint;
    }
    p += n;
    return value;
}

// On success the result points at the terminator, so its distance from text is the byte length. On
// failure codePoints keeps its old value.
const char* utf8EndIfWellFormed(const char* text, int64_t& codePoints) noexcept
{
    const auto* p = reinterpret_cast<const unsigned char*>(text);
    int64_t count = 0;
    char32_t value = 0;
    while (*p != 0) {
        const int n = *p < 0x80 ? 1 : sequenceAt(p, unlimited, value);
        if (n < 0)
            return nullptr;
        p += n;
        ++count;
    }
    codePoints = count;
    return reinterpret_cast<const char*>(p);
}

// out needs room for up to four bytes, and no terminator is written. A value above U+10FFFF writes
// nothing and gives 0. U+20AC becomes E2 82 AC.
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
    // Measures first, then writes. Both loops must map through encodable alike, or the block would
    // not fit the bytes written.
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
            // For U+1F600 the difference is 0xF600: its upper ten bits, 0x3D, give D83D and the
            // lower ten, 0x200, give DE00. The second unit needs no subtraction, because 0x10000
            // has no bits among the lower ten.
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
    // The binary search needs the table in ascending order of upper. It lands on the first entry
    // not below codePoint, hence the test for equality.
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
    // A limit below 1 gives true without reading data, even with mustReachEnd.
    if (maxBytes < 1)
        return true;

    const auto* p = reinterpret_cast<const unsigned char*>(data);
    int64_t remaining = maxBytes;
    char32_t value = 0;
    while (remaining > 0 && *p != 0) {
        // Passing what remains makes a sequence cut off by the limit ill-formed.
        const int n = sequenceAt(p, remaining, value);
        if (n < 0)
            return false;
        p += n;
        remaining -= n;
    }
    // The limit may include the terminator: "abc" passes with maxBytes 3 or 4, but with 10 there
    // are 7 left and mustReachEnd gives false.
    return !mustReachEnd || remaining <= 1;
}

} // namespace Vantor
