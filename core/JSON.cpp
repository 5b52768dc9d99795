#include "core/JSON.h"

#include "core/Utf.h"

#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <locale>
#include <sstream>
#include <string>
#include <system_error>

namespace Vantor {
namespace JSON {

namespace {

// ---------------------------------------------------------------------------------------------------------------
// Writing

constexpr char hexDigits[] = "0123456789ABCDEF";

void appendUnicodeEscape(std::string& out, unsigned char byte)
{
    out += "\\u00";
    out += hexDigits[byte >> 4];
    out += hexDigits[byte & 0x0F];
}

// The historical escapes (line feed and carriage return as two backslashes and a letter, backslash doubled, quote
// after a backslash) keep the layout of every text that has always been written. The two additions give each text
// one reading: a backslash before n or r would otherwise look like an escaped line feed or carriage return, and raw
// control characters other than those two are spelled out so that no stored text carries them.
void appendEscapedString(std::string& out, const char* text)
{
    for (const char* p = text; *p != 0; ++p) {
        const auto c = static_cast<unsigned char>(*p);
        switch (c) {
        case '\n':
            out += "\\\\n";
            break;
        case '\r':
            out += "\\\\r";
            break;
        case '"':
            out += "\\\"";
            break;
        case '\\':
            if (p[1] == 'n' || p[1] == 'r')
                out += "\\u005C";
            else
                out += "\\\\";
            break;
        default:
            if (c < 0x20)
                appendUnicodeEscape(out, c);
            else
                out += static_cast<char>(c);
            break;
        }
    }
}

// Names are read as raw bytes up to the next quote, so only what that reading cannot carry is escaped, and an
// empty name (which readers refuse) is spelled as an escape that decodes to nothing.
void appendName(std::string& out, const String& name)
{
    const char* text = name.toRawUTF8();
    if (text == nullptr || *text == 0) {
        out += "\\u0000";
        return;
    }
    for (const char* p = text; *p != 0; ++p) {
        const auto c = static_cast<unsigned char>(*p);
        if (c < 0x20 || c == '"' || (c == '\\' && p[1] == 'u'))
            appendUnicodeEscape(out, c);
        else
            out += static_cast<char>(c);
    }
}

void appendDouble(std::string& out, double value)
{
    if (!std::isfinite(value)) {
        out += "null";
        return;
    }
    if (value == 0.0) {
        out += '0';
        return;
    }
    // Six decimals exactly as "%f" in the "C" locale; the largest double needs 309 digits before the point.
    char buffer[400];
    const auto result = std::to_chars(buffer, buffer + sizeof(buffer), value, std::chars_format::fixed, 6);
    out.append(buffer, result.ptr);
}

void appendValue(std::string& out, const Variant& value);

void appendObject(std::string& out, const Variant& object)
{
    out += "{ ";
    const VariantObject& members = object.asObject();
    for (int i = 0; i < members.count(); ++i) {
        if (i > 0)
            out += ", ";
        out += '"';
        appendName(out, members.data()[i].name);
        out += "\" : ";
        appendValue(out, members.data()[i].value);
    }
    out += " }";
}

void appendArray(std::string& out, const Variant& array)
{
    out += "[ ";
    const Array<Variant>& elements = array.asArray();
    for (int i = 0; i < elements.count(); ++i) {
        if (i > 0)
            out += ", ";
        appendValue(out, elements.data()[i]);
    }
    out += " ]";
}

void appendValue(std::string& out, const Variant& value)
{
    switch (value.getType()) {
    case Variant::Type::Bool:
        out += value.getBool() ? "true" : "false";
        break;
    case Variant::Type::Int: {
        char buffer[16];
        const auto result = std::to_chars(buffer, buffer + sizeof(buffer), value.getInt());
        out.append(buffer, result.ptr);
        break;
    }
    case Variant::Type::Double:
        appendDouble(out, value.getDouble());
        break;
    case Variant::Type::String: {
        const String text = value.getString();
        if (text.isNull()) {
            out += "null";
        } else {
            out += '"';
            appendEscapedString(out, text.toRawUTF8());
            out += '"';
        }
        break;
    }
    case Variant::Type::Object:
        appendObject(out, value);
        break;
    case Variant::Type::Array:
        appendArray(out, value);
        break;
    default:
        out += "null";
        break;
    }
}

// ---------------------------------------------------------------------------------------------------------------
// Reading

inline bool isBlank(char c) noexcept
{
    return c == ' ' || (c >= '\t' && c <= '\r');
}

inline void skipBlanks(const char*& p) noexcept
{
    while (isBlank(*p))
        ++p;
}

inline int hexValue(char c) noexcept
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// The code point of four hexadecimal digits at p (which has at least four bytes before end), or -1.
int32_t hexCodePoint(const char* p, const char* end) noexcept
{
    if (end - p < 4)
        return -1;
    int32_t value = 0;
    for (int i = 0; i < 4; ++i) {
        const int digit = hexValue(p[i]);
        if (digit < 0)
            return -1;
        value = value * 16 + digit;
    }
    return value;
}

// Appends the code point of a backslash-u sequence; code point 0 stands for nothing, and surrogates are encoded one
// by one, as files have always been read.
void appendCodePoint(std::string& out, int32_t codePoint)
{
    if (codePoint == 0)
        return;
    char bytes[4];
    const int n = utf8EncodeCodePoint(static_cast<char32_t>(codePoint), bytes);
    out.append(bytes, static_cast<std::size_t>(n));
}

// One left-to-right pass, so a character produced by an escape is never read together with the text after it.
// Two backslashes followed by n or r are a line feed or carriage return: that is how line ends have always been
// stored. A backslash-u without four hexadecimal digits stays as it is written.
String unescapeString(const char* begin, const char* end)
{
    std::string out;
    out.reserve(static_cast<std::size_t>(end - begin));
    for (const char* p = begin; p < end;) {
        if (*p != '\\' || p + 1 >= end) {
            out += *p++;
            continue;
        }
        const char next = p[1];
        if (next == '"') {
            out += '"';
            p += 2;
        } else if (next == '\\') {
            const char after = p + 2 < end ? p[2] : 0;
            if (after == 'n' || after == 'r') {
                out += after == 'n' ? '\n' : '\r';
                p += 3;
            } else {
                out += '\\';
                p += 2;
            }
        } else if (next == 'u') {
            const int32_t codePoint = hexCodePoint(p + 2, end);
            if (codePoint >= 0) {
                appendCodePoint(out, codePoint);
                p += 6;
            } else {
                out += *p++;
            }
        } else {
            out += *p++;
        }
    }
    return String(out.data(), 0, static_cast<int64_t>(out.size()));
}

String decodeName(const char* begin, const char* end)
{
    std::string out;
    for (const char* p = begin; p < end;) {
        if (p[0] == '\\' && p + 1 < end && p[1] == 'u') {
            const int32_t codePoint = hexCodePoint(p + 2, end);
            if (codePoint >= 0) {
                appendCodePoint(out, codePoint);
                p += 6;
                continue;
            }
        }
        out += *p++;
    }
    return String(out.data(), 0, static_cast<int64_t>(out.size()));
}

Result failure(const char* message)
{
    return Result::failure(String(message));
}

// The number grammar of formatted stream input: optional sign, digits with an optional fraction (at least one digit
// in all), optional exponent with at least one digit.
bool isNumberToken(const char* p, const char* end) noexcept
{
    if (p < end && (*p == '+' || *p == '-'))
        ++p;
    int mantissaDigits = 0;
    while (p < end && *p >= '0' && *p <= '9')
        ++p, ++mantissaDigits;
    if (p < end && *p == '.') {
        ++p;
        while (p < end && *p >= '0' && *p <= '9')
            ++p, ++mantissaDigits;
    }
    if (mantissaDigits == 0)
        return false;
    if (p < end && (*p == 'e' || *p == 'E')) {
        ++p;
        if (p < end && (*p == '+' || *p == '-'))
            ++p;
        int exponentDigits = 0;
        while (p < end && *p >= '0' && *p <= '9')
            ++p, ++exponentDigits;
        if (exponentDigits == 0)
            return false;
    }
    return p == end;
}

// Reads a valid token as a double; false when it lies beyond the double range (stream input refuses those too).
bool readDouble(const char* begin, const char* end, double& value)
{
    const char* first = *begin == '+' ? begin + 1 : begin;
    const auto result = std::from_chars(first, end, value);
    if (result.ec == std::errc() && result.ptr == end)
        return true;
    // Out of range: stream input settles whether it overflowed (refused) or underflowed (a tiny or zero value).
    std::istringstream in{std::string(begin, end)};
    in.imbue(std::locale::classic());
    in >> value;
    return !in.fail();
}

class Reader
{
public:
    explicit Reader(int startDepth) noexcept : depth(startDepth) {}

    Result object(const char*& p, Variant& out);
    Result array(const char*& p, Variant& out);
    Result value(const char*& p, Variant& out);
    Result string(const char*& p, Variant& out);
    Result number(const char*& p, Variant& out);

private:
    Result nested(const char*& p, Variant& out, bool isObject);

    int depth;
};

Result Reader::nested(const char*& p, Variant& out, bool isObject)
{
    if (depth >= maxDepth) {
        out = Variant();
        return failure("Nesting too deep: more than 256 levels of objects and arrays.");
    }
    ++depth;
    Result result = isObject ? object(p, out) : array(p, out);
    --depth;
    return result;
}

Result Reader::object(const char*& p, Variant& out)
{
    out = Variant(Variant::Type::Object);
    for (;;) {
        skipBlanks(p);
        if (*p == 0) {
            out = Variant();
            return failure("Unexpected end-of-input in object declaration");
        }
        if (*p == '}') {
            ++p;
            return Result::success();
        }
        if (*p != '"') {
            out = Variant();
            return failure("Expected object member declaration.");
        }
        const char* nameBegin = ++p;
        while (*p != 0 && *p != '"')
            ++p;
        if (*p == 0) {
            out = Variant();
            return failure("Expected terminating \" char.");
        }
        const char* nameEnd = p++;
        if (nameEnd == nameBegin) {
            out = Variant();
            return failure("Expected object member declaration.");
        }
        while (*p != 0 && *p != ':')
            ++p;
        if (*p == 0) {
            out = Variant();
            return failure("Expected ':' char.");
        }
        ++p;

        Variant memberValue;
        Result result = value(p, memberValue);
        if (result.failed())
            return result;
        const bool mayHoldEscapes = std::memchr(nameBegin, '\\', static_cast<std::size_t>(nameEnd - nameBegin));
        const String name = mayHoldEscapes ? decodeName(nameBegin, nameEnd)
                                           : String(nameBegin, 0, static_cast<int64_t>(nameEnd - nameBegin));
        out.asObject().setProperty(name, memberValue);

        skipBlanks(p);
        if (*p == ',') {
            ++p;
            continue;
        }
        if (*p == '}') {
            ++p;
            return Result::success();
        }
        out = Variant();
        return failure("Expected object member declaration.");
    }
}

Result Reader::array(const char*& p, Variant& out)
{
    out = Variant(Variant::Type::Array);
    for (;;) {
        skipBlanks(p);
        if (*p == 0) {
            out = Variant();
            return failure("Unexpected end-of-input in object declaration.");
        }
        if (*p == ']') {
            ++p;
            return Result::success();
        }
        Variant element;
        Result result = value(p, element);
        if (result.failed())
            return result;
        out.asArray().add(std::move(element));

        skipBlanks(p);
        if (*p == ',') {
            ++p;
            continue;
        }
        if (*p == ']') {
            ++p;
            return Result::success();
        }
        out = Variant();
        return failure("Expected end of array character ']'.");
    }
}

Result Reader::value(const char*& p, Variant& out)
{
    skipBlanks(p);
    const char c = *p;
    if (c == '"') {
        ++p;
        return string(p, out);
    }
    if (c == '+' || c == '-' || (c >= '0' && c <= '9'))
        return number(p, out);
    if (c == '{' || c == '[') {
        ++p;
        return nested(p, out, c == '{');
    }
    // A misspelt literal still gives its value, but the cursor stays on it, so the enclosing container fails at its
    // separator check.
    if (c == 't') {
        out = Variant(true);
        if (p[1] == 'r' && p[2] == 'u' && p[3] == 'e')
            p += 4;
        return Result::success();
    }
    if (c == 'f') {
        out = Variant(false);
        if (p[1] == 'a' && p[2] == 'l' && p[3] == 's' && p[4] == 'e')
            p += 5;
        return Result::success();
    }
    if (c == 'n') {
        out = Variant();
        if (p[1] == 'u' && p[2] == 'l' && p[3] == 'l')
            p += 4;
        return Result::success();
    }
    out = Variant();
    return failure("Unexpected value.");
}

Result Reader::string(const char*& p, Variant& out)
{
    const char* begin = p;
    bool afterBackslash = false;
    bool hasEscapes = false;
    for (;; ++p) {
        const char c = *p;
        if (c == 0) {
            out = Variant();
            return failure("Expected end of string character '\"'.");
        }
        if (afterBackslash) {
            if (c == 'u') {
                if (p[1] == 0 || p[2] == 0 || p[3] == 0 || p[4] == 0) {
                    out = Variant();
                    return failure("Invalid unicode escaping sequence.");
                }
            } else if (c != '"' && c != '\\') {
                out = Variant();
                return failure("Invalid character escaping sequence.");
            }
            afterBackslash = false;
        } else if (c == '\\') {
            afterBackslash = true;
            hasEscapes = true;
        } else if (c == '"') {
            break;
        }
    }
    const char* end = p++;
    out = Variant(hasEscapes ? unescapeString(begin, end) : String(begin, 0, static_cast<int64_t>(end - begin)));
    return Result::success();
}

Result Reader::number(const char*& p, Variant& out)
{
    const char* begin = p;
    const char* end = p + 1;
    while (*end != 0 && !isBlank(*end) && *end != ',' && *end != ']' && *end != '}')
        ++end;
    if (!isNumberToken(begin, end)) {
        out = Variant();
        return Result::failure(String("Number format not valid: ") + String(std::string(begin, end)));
    }
    p = end;

    bool isDouble = false;
    for (const char* q = begin; q < end; ++q)
        if (*q == '.' || *q == 'e' || *q == 'E')
            isDouble = true;

    if (!isDouble) {
        // Integers beyond the int32 range are read as doubles rather than wrapped or clamped.
        const char* digits = *begin == '+' || *begin == '-' ? begin + 1 : begin;
        int64_t magnitude = 0;
        bool fits = true;
        for (const char* q = digits; q < end && fits; ++q) {
            magnitude = magnitude * 10 + (*q - '0');
            fits = magnitude <= int64_t(std::numeric_limits<int32_t>::max()) + 1;
        }
        const int64_t signedValue = *begin == '-' ? -magnitude : magnitude;
        if (fits && signedValue >= std::numeric_limits<int32_t>::min() &&
            signedValue <= std::numeric_limits<int32_t>::max()) {
            out = Variant(static_cast<int32_t>(signedValue));
            return Result::success();
        }
    }
    double value = 0.0;
    if (!readDouble(begin, end, value)) {
        out = Variant();
        return Result::failure(String("Number format not valid: ") + String(std::string(begin, end)));
    }
    out = Variant(value);
    return Result::success();
}

const char* textOf(const String& text) noexcept
{
    const char* bytes = text.toRawUTF8();
    return bytes != nullptr ? bytes : "";
}

} // namespace

Result parse(const String& text, Variant& out)
{
    const char* p = textOf(text);
    skipBlanks(p);
    if (*p == 0) {
        out = Variant();
        return Result::success();
    }
    if (*p != '{' && *p != '[')
        return failure("Not a valid JSON root.");
    const bool isObject = *p++ == '{';
    Reader reader(1);
    return isObject ? reader.object(p, out) : reader.array(p, out);
}

String toString(const Variant& value)
{
    std::string out;
    appendValue(out, value);
    return String(out);
}

String escapeString(const String& text)
{
    std::string out;
    if (text.toRawUTF8() != nullptr)
        appendEscapedString(out, text.toRawUTF8());
    return String(out);
}

String objectToString(const Variant& object)
{
    std::string out;
    appendObject(out, object);
    return String(out);
}

String arrayToString(const Variant& array)
{
    std::string out;
    appendArray(out, array);
    return String(out);
}

Result parseObject(const char*& cursor, Variant& out)
{
    return Reader(1).object(cursor, out);
}

Result parseArray(const char*& cursor, Variant& out)
{
    return Reader(1).array(cursor, out);
}

Result parseValue(const char*& cursor, Variant& out)
{
    return Reader(0).value(cursor, out);
}

Result parseString(const char*& cursor, Variant& out)
{
    return Reader(0).string(cursor, out);
}

Result parseNumber(const char*& cursor, Variant& out)
{
    return Reader(0).number(cursor, out);
}

} // namespace JSON
} // namespace Vantor
