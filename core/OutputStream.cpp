#include "core/OutputStream.h"

#include "core/Utf.h"

#include <bit>
#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <type_traits>
#include <utility>

namespace Vantor {

OutputStream::OutputStream() noexcept : status(Result::success()) {}

OutputStream::~OutputStream() = default;

void OutputStream::setStatus(const Result& result) noexcept
{
    if (result.failed())
        status = result;
}

template <typename T>
bool OutputStream::writeLittleEndian(T value)
{
    unsigned char bytes[sizeof(T)];
    std::memcpy(bytes, &value, sizeof(T));
    if constexpr (std::endian::native == std::endian::big)
        for (std::size_t i = 0; i < sizeof(T) / 2; ++i)
            std::swap(bytes[i], bytes[sizeof(T) - 1 - i]);
    return write(bytes, sizeof(T));
}

bool OutputStream::writeValue(const char* text)
{
    return text == nullptr || write(text, static_cast<int64_t>(std::strlen(text)));
}

bool OutputStream::writeValue(wchar_t value)
{
    return writeLittleEndian(static_cast<uint16_t>(value));
}

bool OutputStream::writeValue(char value)
{
    return write(&value, 1);
}

bool OutputStream::writeValue(unsigned char value)
{
    return write(&value, 1);
}

bool OutputStream::writeValue(double value)
{
    return writeLittleEndian(value);
}

bool OutputStream::writeValue(float value)
{
    return writeLittleEndian(value);
}

bool OutputStream::writeValue(uint64_t value)
{
    return writeLittleEndian(value);
}

bool OutputStream::writeValue(int64_t value)
{
    return writeLittleEndian(value);
}

bool OutputStream::writeValue(uint32_t value)
{
    return writeLittleEndian(value);
}

bool OutputStream::writeValue(int32_t value)
{
    return writeLittleEndian(value);
}

bool OutputStream::writeValue(uint16_t value)
{
    return writeLittleEndian(value);
}

bool OutputStream::writeValue(int16_t value)
{
    return writeLittleEndian(value);
}

bool OutputStream::writeValue(bool value)
{
    const unsigned char byte = value ? 1 : 0;
    return write(&byte, 1);
}

bool OutputStream::writeString(const String& text)
{
    return writeText(text, false, false);
}

bool OutputStream::writeText(const String& text, bool asUTF16, bool writeUTF16ByteOrderMark)
{
    const char* bytes = text.toRawUTF8();
    if (!asUTF16) {
        if (bytes == nullptr)
            return true;
        // Runs between lone line feeds go out whole, so a buffered stream sees few, large writes.
        const char* runStart = bytes;
        const char* p = bytes;
        for (; *p != 0; ++p) {
            if (*p != '\n' || (p > bytes && p[-1] == '\r'))
                continue;
            if (!write(runStart, p - runStart) || !write("\r\n", 2))
                return false;
            runStart = p + 1;
        }
        return write(runStart, p - runStart);
    }

    if (writeUTF16ByteOrderMark)
        writeValue(static_cast<uint16_t>(0xFEFF));
    if (bytes == nullptr)
        return true;
    char32_t previous = 0;
    const char* p = bytes;
    for (char32_t cp = utf8DecodeCodePoint(p); cp != 0; previous = cp, cp = utf8DecodeCodePoint(p)) {
        if (cp == U'\n' && previous != U'\r')
            writeValue(static_cast<int16_t>(u'\r'));
        if (cp >= 0x10000) {
            const char32_t v = cp - 0x10000;
            if (!writeValue(static_cast<uint16_t>(0xD800 + (v >> 10))) ||
                !writeValue(static_cast<uint16_t>(0xDC00 + (v & 0x3FF))))
                return false;
        } else if (!writeValue(static_cast<uint16_t>(cp))) {
            return false;
        }
    }
    return true;
}

bool OutputStream::close()
{
    return flush();
}

OutputStream& OutputStream::operator<<(const String& text)
{
    writeString(text);
    return *this;
}

OutputStream& OutputStream::operator<<(const char* text)
{
    writeString(String(text));
    return *this;
}

OutputStream& OutputStream::operator<<(wchar_t value)
{
    return *this << String(static_cast<int32_t>(value), "%i");
}

OutputStream& OutputStream::operator<<(char value)
{
    return *this << String(value);
}

OutputStream& OutputStream::operator<<(unsigned char value)
{
    return *this << String(static_cast<char>(value));
}

OutputStream& OutputStream::operator<<(double value)
{
    return *this << String(value, "%f");
}

OutputStream& OutputStream::operator<<(float value)
{
    return *this << String(static_cast<double>(value), "%f");
}

OutputStream& OutputStream::operator<<(uint64_t value)
{
    char text[24];
    std::snprintf(text, sizeof(text), "%" PRIu64, value);
    return *this << String(text);
}

OutputStream& OutputStream::operator<<(int64_t value)
{
    char text[24];
    std::snprintf(text, sizeof(text), "%" PRId64, value);
    return *this << String(text);
}

OutputStream& OutputStream::operator<<(uint32_t value)
{
    return *this << String(value, "%u");
}

OutputStream& OutputStream::operator<<(int32_t value)
{
    return *this << String(value, "%i");
}

OutputStream& OutputStream::operator<<(uint16_t value)
{
    return *this << String(static_cast<uint32_t>(value), "%u");
}

OutputStream& OutputStream::operator<<(int16_t value)
{
    return *this << String(static_cast<int32_t>(value), "%i");
}

OutputStream& OutputStream::operator<<(bool value)
{
    return *this << String(value, true);
}

} // namespace Vantor
