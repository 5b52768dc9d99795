#pragma once

#include <cstdint>
#include <memory>

namespace Vantor {

/** Conversions between UTF-8, UTF-32 and UTF-16, the lower-case mapping and the UTF-8 validity check.

    Decoding is lenient and never reads past a NUL: a continuation byte standing as a lead is taken as the code point
    of its value (U+0080..U+00BF); a sequence gathers the bits of the continuation bytes it announces up to the first
    byte that is not 10xxxxxx and still consumes its announced length; a lead byte 0xF8..0xFF decodes as 0, which ends
    the text. Encoding always writes the shortest form; surrogate values are encoded like any other code point. A
    value above U+10FFFF has no encoding: the routines that must write something write U+FFFD instead.

    All routines may be called from any thread; those that return heap arrays allocate, the others do not.
*/

/** Code point written in place of a decoded value that has no UTF-8 encoding. */
inline constexpr char32_t replacementCodePoint = 0xFFFD;

/** Highest code point that has an encoding. */
inline constexpr char32_t maxCodePoint = 0x10FFFF;

/** Number of continuation bytes a lead byte announces: 0 for 0x00..0xBF, 1 for 0xC0..0xDF, 2 for 0xE0..0xEF, 3 for
    0xF0..0xF7, 4 for 0xF8..0xFB, 5 for 0xFC..0xFF. */
int utf8ContinuationBytes(unsigned char leadByte) noexcept;

/** Start of the code point after the one at p, stepping by the announced length but never past a NUL; p itself must
    not be at the terminator. */
const char* utf8NextCodePoint(const char* p) noexcept;

/** Number of code-point steps before the terminating NUL. */
int64_t utf8CountCodePoints(const char* text) noexcept;

/** Decodes the code point at p leniently (see above) and moves p to the next one; at the terminator returns 0 and
    leaves p there. The value may exceed U+10FFFF for bytes that announce one. */
char32_t utf8DecodeCodePoint(const char*& p) noexcept;

/** Writes the shortest encoding of codePoint to out (room for 4 bytes, no terminator) and returns its byte count;
    returns 0 and writes nothing for a code point above U+10FFFF. */
int utf8EncodeCodePoint(char32_t codePoint, char* out) noexcept;

/** Encoding of one code point in a new heap block of exactly its bytes, plus a NUL when terminate is set; null for a
    code point above U+10FFFF. */
std::unique_ptr<char[]> encodeUtf8(char32_t codePoint, bool terminate);

/** Decodes NUL-terminated UTF-8 into code points ending in a 0 entry; the sequence ends at the first decoded 0. */
std::unique_ptr<char32_t[]> utf8ToUtf32(const char* utf8);

/** Encodes code points (ending in 0) as NUL-terminated shortest-form UTF-8. */
std::unique_ptr<char[]> utf32ToUtf8(const char32_t* codePoints);

/** Encodes code points (ending in 0) as UTF-16 ending in a 0 unit; code points from U+10000 become surrogate pairs. */
std::unique_ptr<char16_t[]> utf32ToUtf16(const char32_t* codePoints);

/** Decodes UTF-16 up to its 0 unit (a high surrogate joins the unit after it, every other unit stands for itself)
    and encodes it as NUL-terminated shortest-form UTF-8. */
std::unique_ptr<char[]> utf16ToUtf8(const char16_t* utf16);

/** The lower-case mapping of the framework's fixed table; code points outside the table map to themselves.
    Allocates nothing. */
char32_t toLowerCaseCodePoint(char32_t codePoint) noexcept;

/** NUL-terminated UTF-8 decoded, every code point lower-cased, and encoded again in shortest form. */
std::unique_ptr<char[]> utf8ToLowerCase(const char* utf8);

/** Checks at most maxBytes bytes of data. The walk stops at a NUL or when the count is used up; a lead byte must be
    followed, within the count, by the continuation bytes it announces; 0xFC..0xFF and four-byte values above
    U+10FFFF are invalid, overlong forms and surrogates are accepted. With mustReachEnd the data are valid only when
    at most the NUL itself remained uncounted. A maxBytes below 1 is always valid. Allocates nothing. */
bool isValidUtf8(const char* data, int64_t maxBytes, bool mustReachEnd) noexcept;

} // namespace Vantor
