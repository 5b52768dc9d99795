#pragma once

#include <cstdint>
#include <memory>

namespace Vantor {

/** Conversions between UTF-8, UTF-32 and UTF-16, the lower-case mapping and the UTF-8 validity check.

    One rule decides what well-formed UTF-8 is, and every routine here follows it: a code point in its shortest form,
    lead bytes 0xC2..0xF4 followed by the continuation bytes (10xxxxxx) they announce, values up to U+10FFFF.
    Surrogate values are accepted, since the encoder writes them like any other code point. Decoding replaces each
    ill-formed part with one U+FFFD: a byte that cannot begin a sequence, or the longest start of a sequence that
    the next byte breaks off (so C3 41 decodes as U+FFFD then 'A'). Only a NUL byte ends a text, so a walk never
    stops early and never reads past the terminator. Normalising text therefore leaves it unchanged exactly when it
    is well-formed.

    All routines may be called from any thread; those that return heap arrays allocate, the others do not.
*/

/** Code point written in place of an ill-formed sequence and of a value that has no UTF-8 encoding. */
inline constexpr char32_t replacementCodePoint = 0xFFFD;

/** Highest code point that has an encoding. */
inline constexpr char32_t maxCodePoint = 0x10FFFF;

/** Start of the code point after the one at p: past a well-formed sequence, or past the ill-formed part that
    decodes as one U+FFFD. Never moves past a NUL; p itself must not be at the terminator. */
const char* utf8NextCodePoint(const char* p) noexcept;

/** Number of code points before the terminating NUL, each ill-formed part counting as one. */
int64_t utf8CountCodePoints(const char* text) noexcept;

/** Decodes the code point at p (U+FFFD for an ill-formed part) and moves p to the next one; at the terminator
    returns 0 and leaves p there. */
char32_t utf8DecodeCodePoint(const char*& p) noexcept;

/** The end of NUL-terminated text when all of it is well-formed, with its code points counted; null otherwise. */
const char* utf8EndIfWellFormed(const char* text, int64_t& codePoints) noexcept;

/** Writes the shortest encoding of codePoint to out (room for 4 bytes, no terminator) and returns its byte count;
    returns 0 and writes nothing for a code point above U+10FFFF. */
int utf8EncodeCodePoint(char32_t codePoint, char* out) noexcept;

/** Encoding of one code point in a new heap block of exactly its bytes, plus a NUL when terminate is set; null for a
    code point above U+10FFFF. */
std::unique_ptr<char[]> encodeUtf8(char32_t codePoint, bool terminate);

/** Decodes NUL-terminated UTF-8 into code points ending in a 0 entry. */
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

/** NUL-terminated UTF-8 decoded, every code point lower-cased, and encoded again in shortest form; ill-formed parts
    become U+FFFD, so the result covers the whole text. */
std::unique_ptr<char[]> utf8ToLowerCase(const char* utf8);

/** Checks at most maxBytes bytes of data against the rule above. The walk stops at a NUL or when the count is used
    up; a sequence must be complete within the count. With mustReachEnd the data are valid only when at most the NUL
    itself remained uncounted. A maxBytes below 1 is always valid. Allocates nothing. */
bool isValidUtf8(const char* data, int64_t maxBytes, bool mustReachEnd) noexcept;

} // namespace Vantor
