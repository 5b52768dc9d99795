/*
 * Builds and reads a shared, reference-counted UTF-8 text that carries its length in code points.
 * The constructors bring their input into a fresh zero-terminated block and hand it to adopt,
 * which wraps it or swaps an empty one for the shared empty text; copies then only change the
 * reference count. Indices are code points while storage is bytes, so positions are found by
 * walking from the start with step and advance. A null String holds no text at all: bytes() lets
 * it be read like an empty one, but equality and several results keep the two apart. Editing
 * methods leave the text alone and return either a share of it or a new block.
 */
#include "core/String.h"

#include "core/Utf.h"

#include <cinttypes>
#include <clocale>
#include <cstdio>
#include <cstring>
#include <locale.h>
#include <locale>
#include <sstream>

namespace Vantor {

namespace {

// Stands in for the bytes of a null String and backs the shared empty text, so readers can walk to
// a terminator without testing for null.
char emptyBytes[1] = {0};

inline bool isAscii(const char* p) noexcept
{
    return static_cast<unsigned char>(*p) < 0x80;
}

inline const char* step(const char* p) noexcept
{
    return isAscii(p) ? p + 1 : utf8NextCodePoint(p);
}

// Stops at the terminator, so a count beyond the end gives the end of the text, and a negative
// count gives p itself.
inline const char* advance(const char* p, int64_t codePoints) noexcept
{
    for (int64_t i = 0; i < codePoints && *p != 0; ++i)
        p = step(p);
    return p;
}

// strcmp promises only the sign of its answer, not its size; this reduces it to -1, 0 or 1.
inline int sign(int value) noexcept
{
    return (value > 0) - (value < 0);
}

// printf follows the process locale (a host may have switched it to one with a decimal comma); texts stored by the
// framework must read back everywhere, so numbers are always formatted in the "C" locale of the calling thread only.
class ClassicLocaleScope
{
public:
    // uselocale changes the calling thread's locale and answers the one it replaces, which the
    // destructor puts back.
    ClassicLocaleScope() noexcept : previous(uselocale(classicLocale())) {}

    ~ClassicLocaleScope() { uselocale(previous); }

    ClassicLocaleScope(const ClassicLocaleScope&) = delete;
    ClassicLocaleScope& operator=(const ClassicLocaleScope&) = delete;

private:
    static locale_t classicLocale() noexcept
    {
        // Created once on first use and kept for the life of the process, since any thread may
        // have it installed.
        static const locale_t locale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
        return locale;
    }

    locale_t previous;
};

// Formats one number into a new[] block that the caller owns, with its length without terminator
// in numBytes. A null format, a formatting error or an empty output gives a null block and 0
// bytes.
template <typename Value>
char* formatToBlock(const char* format, Value value, int64_t& numBytes)
{
    numBytes = 0;
    if (format == nullptr)
        return nullptr;
    // Must cover both snprintf calls: the length measured by the first has to hold for the text
    // written by the second.
    ClassicLocaleScope scope;
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
    // The measuring call writes nothing and answers the length without the terminator, hence the
    // extra byte in the block below.
    const int needed = std::snprintf(nullptr, 0, format, value);
    if (needed <= 0) {
        numBytes = 0;
        return nullptr;
    }
    char* block = new char[static_cast<std::size_t>(needed) + 1];
    std::snprintf(block, static_cast<std::size_t>(needed) + 1, format, value);
#pragma GCC diagnostic pop
    numBytes = needed;
    return block;
}

} // namespace

struct String::StaticHolder
{
    // Unions keep the shared empty text alive until the very end of the process, so that Strings destroyed by other
    // static destructors can still release their share of it.
    union EmptyText
    {
        CharPointer<0> text;
        constexpr EmptyText() : text(emptyBytes, 1) {}
        ~EmptyText() {}
    };

    union EmptyString
    {
        String value;
        constexpr EmptyString(CharPointer<0>* t) : value(t, 0, true) {}
        ~EmptyString() {}
    };

    static constinit EmptyText emptyText;
    static constinit EmptyString emptyString;
};

// Constant initialisation makes the empty text usable from the static initialisers of other source
// files, whatever order they run in.
constinit String::StaticHolder::EmptyText String::StaticHolder::emptyText;
constinit String::StaticHolder::EmptyString String::StaticHolder::emptyString{&String::StaticHolder::emptyText.text};

// A reference to the union's member, not a String of its own, so no static destructor ever runs
// for it.
constinit const String& String::empty = String::StaticHolder::emptyString.value;
constinit const String String::null;

// Adds a reference of its own to sharedText. The code point count is taken as given, so the caller
// must pass the one that fits the text.
String::String(CharPointer<0>* sharedText, int64_t codePoints) noexcept : text(sharedText), numCodePoints(codePoints)
{
    if (text != nullptr)
        text->incReferenceCount();
}

// Takes ownership of a zero-terminated new[] block; the caller must not use or free it afterwards.
// An empty block is freed at once and the shared empty text returned instead.
String String::adopt(char* bytes, int64_t codePoints)
{
    if (bytes[0] == 0) {
        delete[] bytes;
        return empty;
    }
    return String(new CharPointer<0>(bytes), codePoints);
}

// Copies the bytes from begin up to, not including, end and adds the terminator. codePoints must
// be the count for exactly that range, as it is not checked.
String String::fromBytes(const char* begin, const char* end, int64_t codePoints)
{
    const auto n = static_cast<std::size_t>(end - begin);
    char* block = new char[n + 1];
    std::memcpy(block, begin, n);
    block[n] = 0;
    return adopt(block, codePoints);
}

String String::normalised(const char* utf8)
{
    // Well-formed text, nearly all text, comes out of normalisation unchanged and is copied as it is.
    int64_t codePoints = 0;
    if (const char* end = utf8EndIfWellFormed(utf8, codePoints))
        return fromBytes(utf8, end, codePoints);

    // Two passes: measure the shortest form, then write it into a block of exactly that size.
    char scratch[4];
    std::size_t numBytes = 0;
    for (const char* r = utf8;;) {
        char32_t cp = utf8DecodeCodePoint(r);
        if (cp == 0)
            break;
        // The writing pass makes the same substitution; if the two differed, the block would no
        // longer have the size measured here.
        cp = cp > maxCodePoint ? replacementCodePoint : cp;
        numBytes += static_cast<std::size_t>(utf8EncodeCodePoint(cp, scratch));
        ++codePoints;
    }

    char* block = new char[numBytes + 1];
    char* w = block;
    for (const char* r = utf8;;) {
        char32_t cp = utf8DecodeCodePoint(r);
        if (cp == 0)
            break;
        w += utf8EncodeCodePoint(cp > maxCodePoint ? replacementCodePoint : cp, w);
    }
    *w = 0;
    return adopt(block, codePoints);
}

// A null pointer leaves the String null, whereas "" gives the shared empty text.
String::String(const char* utf8)
{
    if (utf8 != nullptr)
        *this = normalised(utf8);
}

// Goes through c_str(), so anything behind an embedded zero byte is dropped.
String::String(const std::string& utf8) : String(utf8.c_str()) {}

// Takes bytes startByte up to endByte, cut at the first zero byte: range 1 to 6 of "abc\0de" gives
// "bc". A null buffer or an empty range gives the empty text, not a null one. The bytes are copied
// as they are, without normalisation.
String::String(const char* buffer, int64_t startByte, int64_t endByte)
{
    if (buffer == nullptr || endByte <= startByte) {
        *this = empty;
        return;
    }
    const char* begin = buffer + startByte;
    const auto* nul = static_cast<const char*>(std::memchr(begin, 0, static_cast<std::size_t>(endByte - startByte)));
    const char* end = nul != nullptr ? nul : buffer + endByte;
    char* block = new char[static_cast<std::size_t>(end - begin) + 1];
    std::memcpy(block, begin, static_cast<std::size_t>(end - begin));
    block[end - begin] = 0;
    *this = adopt(block, utf8CountCodePoints(block));
}

String::String(char32_t codePoint)
{
    // Up to four bytes of UTF-8 and the terminator.
    char bytes[5];
    const int n = utf8EncodeCodePoint(codePoint > maxCodePoint ? replacementCodePoint : codePoint, bytes);
    bytes[n] = 0;
    *this = codePoint == 0 ? empty : fromBytes(bytes, bytes + n, 1);
}

// The byte is read as a code point from 0 to 255. Without the unsigned step a char of 0xE9 could
// turn negative and become a huge code point instead of U+00E9.
String::String(char byteValue) : String(static_cast<char32_t>(static_cast<unsigned char>(byteValue))) {}

String::String(const char16_t* utf16)
{
    if (utf16 == nullptr)
        return;
    auto utf8 = utf16ToUtf8(utf16);
    const int64_t codePoints = utf8CountCodePoints(utf8.get());
    *this = adopt(utf8.release(), codePoints);
}

String::String(bool value, bool asText) : String(asText ? (value ? "true" : "false") : (value ? "1" : "0")) {}

String::String(int32_t value, const char* format)
{
    int64_t n = 0;
    char* block = formatToBlock(format, value, n);
    *this = block != nullptr ? adopt(block, utf8CountCodePoints(block)) : empty;
}

String::String(uint32_t value, const char* format)
{
    int64_t n = 0;
    char* block = formatToBlock(format, value, n);
    *this = block != nullptr ? adopt(block, utf8CountCodePoints(block)) : empty;
}

String::String(float value, const char* format) : String(static_cast<double>(value), format) {}

String::String(double value, const char* format)
{
    // Zero is written as "0" whatever the format asks for, and so is negative zero, which compares
    // equal to 0.0.
    if (value == 0.0) {
        *this = String("0");
        return;
    }
    int64_t n = 0;
    char* block = formatToBlock(format, value, n);
    *this = block != nullptr ? adopt(block, utf8CountCodePoints(block)) : empty;
}

String::String(const void* pointer)
{
    // The platform's "%p" differs in prefix and case; the framework always writes 0x and 16 upper-case digits.
    int64_t n = 0;
    // The output is pure ASCII, so its byte count serves as the code point count too: 18 for a
    // 64-bit pointer.
    char* block = formatToBlock("0x%016" PRIXPTR, reinterpret_cast<std::uintptr_t>(pointer), n);
    *this = block != nullptr ? adopt(block, n) : empty;
}

String::String(const String& other) noexcept : String(other.text, other.numCodePoints) {}

// Takes over the other's reference without touching the count and leaves the other null.
String::String(String&& other) noexcept : text(other.text), numCodePoints(other.numCodePoints)
{
    other.text = nullptr;
    other.numCodePoints = 0;
}

String& String::operator=(const String& other) noexcept
{
    if (this == &other)
        return *this;
    if (other.text != nullptr)
        other.text->incReferenceCount();
    if (text != nullptr)
        text->decReferenceCount();
    text = other.text;
    numCodePoints = other.numCodePoints;
    return *this;
}

String& String::operator=(String&& other) noexcept
{
    // Without this test a self-move would release the text and then go on to clear it.
    if (this == &other)
        return *this;
    if (text != nullptr)
        text->decReferenceCount();
    text = other.text;
    numCodePoints = other.numCodePoints;
    other.text = nullptr;
    other.numCodePoints = 0;
    return *this;
}

String::~String()
{
    if (text != nullptr)
        text->decReferenceCount();
}

// Never null, unlike toRawUTF8, which passes a null String on as a null pointer.
const char* String::bytes() const noexcept
{
    return text != nullptr ? text->getData() : emptyBytes;
}

int64_t String::getNumBytes(bool includeTerminator) const noexcept
{
    return text != nullptr ? text->getNumBytes(includeTerminator) : 0;
}

const char* String::toRawUTF8() const noexcept
{
    return text != nullptr ? text->getData() : nullptr;
}

char32_t String::charAt(int64_t index) const noexcept
{
    return text != nullptr ? text->getCodePointAt(index) : 0;
}

// Each byte is added as a signed value to 31 times the hash so far, in unsigned arithmetic so that
// overflow wraps: "ab" gives 97 * 31 + 98 = 3105. The signed char cast keeps the result
// independent of whether plain char is signed. Null and empty both give 0.
int32_t String::hashCode() const noexcept
{
    uint32_t h = 0;
    for (const char* p = bytes(); *p != 0; ++p)
        h = h * 31u + static_cast<uint32_t>(static_cast<int32_t>(static_cast<signed char>(*p)));
    return static_cast<int32_t>(h);
}

bool String::operator==(const String& other) const noexcept
{
    // A null String equals nothing, not even another null one.
    if (text == nullptr || other.text == nullptr)
        return false;
    return text->equals(*other.text);
}

// Compares the text from code point index on with the whole of other, byte by byte. Null reads as
// empty here, so two nulls compare as 0 although operator== calls them different.
int String::compareFrom(const String& other, int64_t index) const noexcept
{
    return sign(std::strcmp(advance(bytes(), index), other.bytes()));
}

int String::compareLowerCase(const String& other) const
{
    // The lowered copies are temporaries that live until the end of this full expression, so
    // strcmp may read them.
    return sign(std::strcmp(utf8ToLowerCase(bytes()).get(), utf8ToLowerCase(other.bytes()).get()));
}

bool String::equalsIgnoreCase(const String& other) const
{
    if (text == nullptr || other.text == nullptr)
        return false;
    return std::strcmp(utf8ToLowerCase(bytes()).get(), utf8ToLowerCase(other.bytes()).get()) == 0;
}

std::string String::toStdString() const
{
    return std::string(bytes());
}

std::unique_ptr<char16_t[]> String::toUTF16() const
{
    return utf32ToUtf16(utf8ToUtf32(bytes()).get());
}

// Skips leading white space and reads up to the first character that cannot belong to the number:
// "12px" gives 12. Text without a number gives 0, and a number out of range gives the nearest
// int32_t limit.
int32_t String::getIntValue() const
{
    std::istringstream in{std::string(bytes())};
    in.imbue(std::locale::classic());
    int32_t value = 0;
    in >> value;
    return value;
}

double String::getDoubleValue() const
{
    std::istringstream in{std::string(bytes())};
    // The classic locale keeps the decimal point a point, even if the host has changed the global
    // C++ locale.
    in.imbue(std::locale::classic());
    double value = 0.0;
    in >> value;
    return value;
}

namespace {

// Moves p (at code point position of a text of n code points) to the next occurrence of pattern, which has m code
// points, and answers whether there is one. A candidate is only tried where its first byte matches, and the search
// gives up as soon as fewer than m code points remain.
bool findNext(const char*& p, int64_t& position, int64_t n, const char* pattern, std::size_t patternBytes,
              int64_t m) noexcept
{
    // The pattern must not be empty. Searching "abcab" for "ab" from position 1 passes 'b' and
    // 'c', then matches at position 3, where exactly the two code points needed remain.
    const char first = pattern[0];
    for (; position < n && *p != 0; ++position, p = step(p)) {
        if (*p != first)
            continue;
        if (n - position < m)
            return false;
        if (std::strncmp(p, pattern, patternBytes) == 0)
            return true;
    }
    return false;
}

} // namespace

int64_t String::indexOf(const String& needle, int64_t fromIndex) const noexcept
{
    const int64_t n = numCodePoints;
    const int64_t m = needle.numCodePoints;
    // A negative start counts as 0. An empty or null needle is never found, which replace and the
    // occurrence methods rely on.
    fromIndex = fromIndex < 0 ? 0 : fromIndex;
    if (fromIndex >= n || m > n || m <= 0)
        return -1;

    const char* pattern = needle.bytes();
    const char* p = advance(bytes(), fromIndex);
    int64_t position = fromIndex;
    return findNext(p, position, n, pattern, std::strlen(pattern), m) ? position : -1;
}

bool String::contains(const String& needle, int64_t fromIndex) const noexcept
{
    return indexOf(needle, fromIndex) != -1;
}

bool String::containsChar(char32_t codePoint, int64_t fromIndex) const noexcept
{
    return indexOf(String(codePoint), fromIndex) != -1;
}

int64_t String::lastIndexOf(const String& needle) const noexcept
{
    if (text == nullptr || needle.text == nullptr)
        return -1;
    return text->lastIndexOf(*needle.text);
}

bool String::startsWith(char32_t codePoint) const noexcept
{
    // Holds no terminator, so the comparison below is limited to the n bytes written.
    char encoded[4];
    const int n = utf8EncodeCodePoint(codePoint, encoded);
    return codePoint != 0 && n > 0 && std::strncmp(bytes(), encoded, static_cast<std::size_t>(n)) == 0;
}

bool String::endsWith(char32_t codePoint) const noexcept
{
    return codePoint != 0 && endsWith(String(codePoint));
}

bool String::endsWith(const String& needle) const noexcept
{
    const int64_t m = needle.numCodePoints;
    if (m > numCodePoints)
        return false;
    // An empty needle ends every text except an empty or null one.
    if (m <= 0)
        return numCodePoints > 0;
    return std::strcmp(advance(bytes(), numCodePoints - m), needle.bytes()) == 0;
}

// An empty needle matches at any index, unlike in indexOf.
bool String::matchesAt(const String& needle, int64_t index) const noexcept
{
    const char* pattern = needle.bytes();
    return std::strncmp(advance(bytes(), index), pattern, std::strlen(pattern)) == 0;
}

String String::substring(int64_t start) const
{
    return substring(start, numCodePoints);
}

// Clamps both ends to the text, so out-of-range indices are harmless: code points 2 to 4 of
// "naïve" give "ïv", three bytes. Null stays null, an empty range gives the empty text, and the
// full range shares the existing text.
String String::substring(int64_t start, int64_t end) const
{
    if (text == nullptr)
        return *this;
    start = start < 0 ? 0 : (start > numCodePoints ? numCodePoints : start);
    end = end > numCodePoints ? numCodePoints : end;
    if (end <= start)
        return empty;
    if (start == 0 && end == numCodePoints)
        return *this;
    const char* first = advance(bytes(), start);
    return fromBytes(first, advance(first, end - start), end - start);
}

// For "key=value" and "=" this gives "key", or "key=" with the needle. Without an occurrence the
// whole text comes back, whereas fromFirstOccurrenceOf then gives the empty text.
String String::upToFirstOccurrenceOf(const String& needle, bool includeNeedle) const
{
    const int64_t i = indexOf(needle);
    if (i < 0)
        return *this;
    return substring(0, includeNeedle ? i + needle.numCodePoints : i);
}

String String::fromFirstOccurrenceOf(const String& needle, bool includeNeedle) const
{
    const int64_t i = indexOf(needle);
    if (i < 0)
        return empty;
    return substring(includeNeedle ? i : i + needle.numCodePoints);
}

String String::concatenate(const String& other) const
{
    if (other.isEmpty())
        return *this;
    if (isEmpty())
        return other;

    const auto a = static_cast<std::size_t>(getNumBytes(false));
    const auto b = static_cast<std::size_t>(other.getNumBytes(false));
    char* block = new char[a + b + 1];
    std::memcpy(block, bytes(), a);
    // The extra byte copies the other text's terminator, which ends the joined block.
    std::memcpy(block + a, other.bytes(), b + 1);
    return adopt(block, numCodePoints + other.numCodePoints);
}

String String::operator+(const char* utf8) const
{
    return concatenate(String(utf8));
}

String String::operator+(const String& other) const
{
    // A null String is spelled out as "<null>" here, while a null pointer given to the two
    // raw-pointer overloads adds nothing.
    return concatenate(other.isNull() ? String("<null>") : other);
}

String String::operator+(const char16_t* utf16) const
{
    return concatenate(String(utf16));
}

String String::replace(const String& search, const String& replacement) const
{
    const int64_t m = search.numCodePoints;
    int64_t position = indexOf(search);
    if (position < 0 || std::strcmp(search.bytes(), replacement.bytes()) == 0)
        return *this;

    // One left-to-right pass gives the same result as replacing in place and searching again behind the inserted
    // text, without walking the text from its start for every occurrence.
    const char* pattern = search.bytes();
    const auto patternBytes = std::strlen(pattern);
    const char* insert = replacement.bytes();
    std::string out;
    out.reserve(static_cast<std::size_t>(getNumBytes(false)));

    const char* p = advance(bytes(), position);
    const char* copiedUpTo = bytes();
    do {
        out.append(copiedUpTo, p);
        out.append(insert);
        // Resumes behind the match, so matches never overlap: replacing "aa" by "b" in "aaa" gives
        // "ba". p and position must move together, as findNext uses position to tell how much text
        // is left.
        p = advance(p, m);
        position += m;
        copiedUpTo = p;
    } while (findNext(p, position, numCodePoints, pattern, patternBytes, m));
    out.append(copiedUpTo);
    // Recounted, because the replacement may have a different number of code points from the
    // search text.
    return fromBytes(out.data(), out.data() + out.size(), utf8CountCodePoints(out.c_str()));
}

// Works on single bytes. The code points are counted afresh, since exchanging bytes can change
// their number; with `to` as 0 the text ends at the first exchanged byte.
String String::replaceCharacter(char from, char to) const
{
    if (from == 0 || from == to || text == nullptr || std::strchr(bytes(), from) == nullptr)
        return *this;
    const auto n = static_cast<std::size_t>(getNumBytes(false));
    char* block = new char[n + 1];
    for (std::size_t i = 0; i <= n; ++i)
        block[i] = bytes()[i] == from ? to : bytes()[i];
    block[n] = 0;
    return adopt(block, utf8CountCodePoints(block));
}

String String::trim(char32_t codePoint) const
{
    // The String constructor would turn a value above the range into the replacement character,
    // and that would then be trimmed by mistake.
    if (codePoint == 0 || codePoint > maxCodePoint)
        return *this;
    return trim(String(codePoint));
}

// Removes whole repetitions of needle from both ends: trimming "ab" from "ababXab" drops two in
// front (7 to 3 code points left) and one behind, leaving "X".
String String::trim(const String& needle) const
{
    const int64_t m = needle.numCodePoints;
    if (text == nullptr || m <= 0)
        return *this;

    const char* pattern = needle.bytes();
    const auto patternBytes = std::strlen(pattern);
    const char* start = bytes();
    int64_t remaining = numCodePoints;
    while (remaining > 0 && std::strncmp(start, pattern, patternBytes) == 0) {
        start = advance(start, m);
        remaining -= m;
    }
    remaining = remaining < 0 ? 0 : remaining;

    const char* end = start + std::strlen(start);
    while (remaining >= m && remaining > 0) {
        const char* tail = advance(start, remaining - m);
        // After the first round end lies before the terminator, so the tail is compared by length
        // and memcmp, not as a zero-terminated text.
        if (static_cast<std::size_t>(end - tail) != patternBytes || std::memcmp(tail, pattern, patternBytes) != 0)
            break;
        end = tail;
        remaining -= m;
    }

    if (remaining == numCodePoints)
        return *this;
    return remaining == 0 ? empty : fromBytes(start, end, remaining);
}

String String::toLowerCase() const
{
    if (text == nullptr)
        return *this;
    auto lowered = utf8ToLowerCase(bytes());
    // Lowering can change the number of code points, so the old count is not reused.
    const int64_t codePoints = utf8CountCodePoints(lowered.get());
    return adopt(lowered.release(), codePoints);
}

} // namespace Vantor
