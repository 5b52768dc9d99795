/*
 * Sends values, text and raw bytes to std::cout. The writeValue, writeString and write members
 * report whether the stream is still good, and the << operators forward to them but drop that
 * result to allow chaining. The stream's state is shared with all other users of std::cout, so an
 * error or format setting made elsewhere shows here too.
 */
#include "core/ConsoleOutputStream.h"

#include <iostream>

namespace Vantor {
namespace {

// The result reflects the stream's state, not just this value: once an insertion fails, later
// calls also return false until the state is cleared.
template <typename T>
bool print(const T& value)
{
    std::cout << value;
    return std::cout.good();
}

} // namespace

// Null prints nothing and still reports the state, because inserting a null character pointer into
// a standard stream is not allowed.
bool ConsoleOutputStream::writeValue(const char* text)
{
    if (text != nullptr)
        std::cout << text;
    return std::cout.good();
}

// A narrow stream cannot print a wchar_t as a character, so it goes through String and comes out
// as UTF-8.
bool ConsoleOutputStream::writeValue(wchar_t value)
{
    return writeString(String(static_cast<char32_t>(value)));
}

bool ConsoleOutputStream::writeValue(char value)
{
    return print(value);
}

// Comes out as a character, not a number: 65 prints A.
bool ConsoleOutputStream::writeValue(unsigned char value)
{
    return print(static_cast<char>(value));
}

// Uses the stream's current precision; with the default of 6, 3.14159265 prints as 3.14159.
bool ConsoleOutputStream::writeValue(double value)
{
    return print(value);
}

bool ConsoleOutputStream::writeValue(float value)
{
    return print(value);
}

bool ConsoleOutputStream::writeValue(uint64_t value)
{
    return print(value);
}

bool ConsoleOutputStream::writeValue(int64_t value)
{
    return print(value);
}

bool ConsoleOutputStream::writeValue(uint32_t value)
{
    return print(value);
}

bool ConsoleOutputStream::writeValue(int32_t value)
{
    return print(value);
}

bool ConsoleOutputStream::writeValue(uint16_t value)
{
    return print(value);
}

bool ConsoleOutputStream::writeValue(int16_t value)
{
    return print(value);
}

bool ConsoleOutputStream::writeValue(bool value)
{
    return print(value);
}

bool ConsoleOutputStream::writeString(const String& text)
{
    // Passing the byte count writes the text unformatted, so a field width set on the stream does
    // not pad it.
    if (text.getNumBytes(false) > 0)
        std::cout.write(text.toRawUTF8(), text.getNumBytes(false));
    return std::cout.good();
}

// Zero bytes inside the data are written like others; null data or a count of 0 or less writes
// nothing.
bool ConsoleOutputStream::write(const void* data, int64_t numBytes)
{
    if (data != nullptr && numBytes > 0)
        std::cout.write(static_cast<const char*>(data), numBytes);
    return std::cout.good();
}

bool ConsoleOutputStream::flush()
{
    std::cout.flush();
    return std::cout.good();
}

ConsoleOutputStream& ConsoleOutputStream::operator<<(const String& text)
{
    writeString(text);
    return *this;
}

// Without this overload a string literal would convert to bool in preference to String and print
// as 1.
ConsoleOutputStream& ConsoleOutputStream::operator<<(const char* text)
{
    writeValue(text);
    return *this;
}

ConsoleOutputStream& ConsoleOutputStream::operator<<(wchar_t value)
{
    writeValue(value);
    return *this;
}

ConsoleOutputStream& ConsoleOutputStream::operator<<(char value)
{
    writeValue(value);
    return *this;
}

ConsoleOutputStream& ConsoleOutputStream::operator<<(unsigned char value)
{
    writeValue(value);
    return *this;
}

ConsoleOutputStream& ConsoleOutputStream::operator<<(double value)
{
    writeValue(value);
    return *this;
}

ConsoleOutputStream& ConsoleOutputStream::operator<<(float value)
{
    writeValue(value);
    return *this;
}

ConsoleOutputStream& ConsoleOutputStream::operator<<(uint64_t value)
{
    writeValue(value);
    return *this;
}

ConsoleOutputStream& ConsoleOutputStream::operator<<(int64_t value)
{
    writeValue(value);
    return *this;
}

ConsoleOutputStream& ConsoleOutputStream::operator<<(uint32_t value)
{
    writeValue(value);
    return *this;
}

ConsoleOutputStream& ConsoleOutputStream::operator<<(int32_t value)
{
    writeValue(value);
    return *this;
}

ConsoleOutputStream& ConsoleOutputStream::operator<<(uint16_t value)
{
    writeValue(value);
    return *this;
}

ConsoleOutputStream& ConsoleOutputStream::operator<<(int16_t value)
{
    writeValue(value);
    return *this;
}

// Prints 1 or 0 unless boolalpha has been set on std::cout.
ConsoleOutputStream& ConsoleOutputStream::operator<<(bool value)
{
    writeValue(value);
    return *this;
}

} // namespace Vantor
