#pragma once

#include "core/CharPointer.h"

#include <cstdint>
#include <memory>
#include <string>

namespace Vantor {

/** The framework's text value: a handle to an immutable, reference-counted block of UTF-8 with its length in code
    points cached.

    Every index and length counts code points. Copies share the bytes; no operation writes into a shared block, so
    copies of one String may be read, copied and destroyed on different threads at once. One handle that several
    threads assign needs an outside lock. A null String (default-constructed) has no text at all and differs from the
    empty String; both are isEmpty(). Text made from outside UTF-8 is normalised: well-formed text is kept as it is,
   each ill-formed part becomes U+FFFD (Utf.h), and only a NUL byte ends the text.

    Operations that build text allocate; copies, queries, comparisons and searches do not. Searching, comparing,
    deriving or hashing a null String treats it as an empty text, except where a member says otherwise; indices
    outside 0..length() are clamped to that range.
*/
class String
{
public:
    /** The shared empty String (non-null, no characters); usable from static initialisation on. */
    static const String& empty;

    /** The shared null String. */
    static const String null;

    /** A null String. Allocates nothing. */
    constexpr String() noexcept = default;

    /** NUL-terminated UTF-8, normalised to shortest form. A null pointer gives a null String. */
    String(const char* utf8);

    /** A standard-library byte string read as NUL-terminated UTF-8, normalised. */
    String(const std::string& utf8);

    /** The bytes from byte offset startByte up to endByte of buffer, copied unchanged (not normalised); a NUL inside
        ends the text there. */
    String(const char* buffer, int64_t startByte, int64_t endByte);

    /** The UTF-8 encoding of one code point; 0 gives the empty String, a value above U+10FFFF gives U+FFFD. */
    explicit String(char32_t codePoint);

    /** The UTF-8 encoding of the code point whose value is the (unsigned) byte: one or two bytes. */
    explicit String(char byteValue);

    /** NUL-terminated UTF-16, decoded and encoded as UTF-8. A null pointer gives a null String. */
    explicit String(const char16_t* utf16);

    /** "true" or "false" when asText is set, otherwise "1" or "0". */
    String(bool value, bool asText);

    /** The value formatted by a printf-style format for one int ("%d", "%i"), in the "C" locale whatever the
        process locale is. A null format gives the empty String. */
    String(int32_t value, const char* format);

    /** The value formatted by a printf-style format for one unsigned int, in the "C" locale. */
    String(uint32_t value, const char* format);

    /** The value formatted by a printf-style format for one double ("%f", "%.15f"), in the "C" locale; a value equal
        to zero, negative zero included, gives "0" whatever the format. */
    String(float value, const char* format);

    /** As the float form. */
    String(double value, const char* format);

    /** The address formatted with "0x%p". */
    explicit String(const void* pointer);

    /** Shares other's text. Lock-free; allocates nothing. */
    String(const String& other) noexcept;

    /** Takes other's text and leaves other null. */
    String(String&& other) noexcept;

    /** Shares other's text: the new text gains its reference before the old one loses its own. */
    String& operator=(const String& other) noexcept;

    /** Takes other's text and leaves other null. */
    String& operator=(String&& other) noexcept;

    /** Releases the text; the last release frees it. */
    ~String();

    /** Number of code points (cached); 0 for a null String. */
    int64_t length() const noexcept { return numCodePoints; }

    /** Byte length of the text, plus 1 when the terminator is counted; 0 for a null String. */
    int64_t getNumBytes(bool includeTerminator) const noexcept;

    /** The NUL-terminated bytes, valid while a String holds the text; null for a null String. */
    const char* toRawUTF8() const noexcept;

    /** True when length() is 0 or less, so also for a null String. */
    bool isEmpty() const noexcept { return numCodePoints <= 0; }

    /** True when there is no text at all. */
    bool isNull() const noexcept { return text == nullptr; }

    /** True when null or without characters. */
    bool isNullOrEmpty() const noexcept { return text == nullptr || numCodePoints <= 0; }

    /** The code point at index; 0 at or past the end. Linear in index. */
    char32_t charAt(int64_t index) const noexcept;

    /** h = h * 31 + byte over the bytes taken as signed 8-bit values, wrapping in 32 bits; 0 for the empty text. The
        hash of String keys in hash maps, so it must never change. */
    int32_t hashCode() const noexcept;

    /** False when either side is null (two null Strings are not equal); otherwise true for identical bytes. */
    bool operator==(const String& other) const noexcept;

    /** The bytes from code point index to the end against all bytes of other, as unsigned bytes: -1, 0 or 1. */
    int compareFrom(const String& other, int64_t index) const noexcept;

    /** The order of the lower-cased texts: -1, 0 or 1. Allocates. */
    int compareLowerCase(const String& other) const;

    /** False when either side is null, else whether the lower-cased texts are identical. Allocates. */
    bool equalsIgnoreCase(const String& other) const;

    /** Index of the first occurrence of needle at or after fromIndex, else -1; an empty needle is never found. */
    int64_t indexOf(const String& needle, int64_t fromIndex = 0) const noexcept;

    /** indexOf (needle, fromIndex) is not -1. */
    bool contains(const String& needle, int64_t fromIndex = 0) const noexcept;

    /** The code point occurs at or after fromIndex. */
    bool containsChar(char32_t codePoint, int64_t fromIndex = 0) const noexcept;

    /** Index of the last occurrence of needle, else -1. */
    int64_t lastIndexOf(const String& needle) const noexcept;

    /** The text begins with the code point. */
    bool startsWith(char32_t codePoint) const noexcept;

    /** The text ends with the code point. */
    bool endsWith(char32_t codePoint) const noexcept;

    /** The text ends with needle; an empty needle gives true for a non-empty text and false for an empty one. */
    bool endsWith(const String& needle) const noexcept;

    /** needle occurs at index; always true for an empty needle. */
    bool matchesAt(const String& needle, int64_t index) const noexcept;

    /** Code points from start to the end. */
    String substring(int64_t start) const;

    /** Code points from start up to end, end excluded; an end before start gives the empty String. */
    String substring(int64_t start, int64_t end) const;

    /** Text before the first occurrence of needle, with the needle when includeNeedle; this String itself when
        needle does not occur. */
    String upToFirstOccurrenceOf(const String& needle, bool includeNeedle) const;

    /** Text from the first occurrence of needle on (starting with it when includeNeedle, else after it); the empty
        String when needle does not occur. */
    String fromFirstOccurrenceOf(const String& needle, bool includeNeedle) const;

    /** This text followed by other's; a share of this String when other has no characters. */
    String concatenate(const String& other) const;

    /** concatenate with the String made from NUL-terminated UTF-8. */
    String operator+(const char* utf8) const;

    /** concatenate; a null other is written "<null>". */
    String operator+(const String& other) const;

    /** concatenate with the String made from NUL-terminated UTF-16. */
    String operator+(const char16_t* utf16) const;

    /** Every occurrence of search replaced, left to right; inserted text is not searched again. A share of this
        String when search does not occur or has the same bytes as replacement. */
    String replace(const String& search, const String& replacement) const;

    /** Every byte equal to from becomes to; a share of this String when from equals to or does not occur. */
    String replaceCharacter(char from, char to) const;

    /** Leading and trailing occurrences of the code point removed. */
    String trim(char32_t codePoint) const;

    /** Leading and trailing occurrences of needle removed; an empty needle changes nothing. */
    String trim(const String& needle) const;

    /** Every code point mapped by the fixed lower-case table (toLowerCaseCodePoint), normalised. */
    String toLowerCase() const;

    /** The text read as a decimal int32 like formatted stream input in the "C" locale: leading blanks, an optional
        sign, digits up to the first other character; 0 when no number can be read, the nearest int32 when the
        number is out of range. */
    int32_t getIntValue() const;

    /** The same for a double with optional fraction and exponent; 0.0 when no number can be read. */
    double getDoubleValue() const;

    /** A copy of the UTF-8 bytes; empty for a null String. */
    std::string toStdString() const;

    /** The text as UTF-16 units ending in a 0 unit, for wide-character platform calls. */
    std::unique_ptr<char16_t[]> toUTF16() const;

    /** The shared text object, null for a null String. */
    const CharPointer<0>* getCharPointer() const noexcept { return text; }

private:
    struct StaticHolder;

    String(CharPointer<0>* sharedText, int64_t codePoints) noexcept;
    constexpr String(CharPointer<0>* permanentText, int64_t codePoints, bool) noexcept
        : text(permanentText), numCodePoints(codePoints)
    {}

    static String adopt(char* bytes, int64_t codePoints);
    static String fromBytes(const char* begin, const char* end, int64_t codePoints);
    static String normalised(const char* utf8);
    const char* bytes() const noexcept;

    CharPointer<0>* text = nullptr;
    int64_t numCodePoints = 0;
};

} // namespace Vantor
