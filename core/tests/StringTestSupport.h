#pragma once

#include "core/String.h"

#include <ostream>
#include <string>
#include <vector>

namespace Vantor {

/** Lets GoogleTest print Strings in failure messages, with null shown apart from empty. */
inline void PrintTo(const String& s, std::ostream* os)
{
    if (s.isNull())
        *os << "<null String>";
    else
        *os << '"' << s.toRawUTF8() << '"';
}

namespace testing {

/** The bytes of a String's text, terminator excluded. */
inline std::vector<unsigned char> bytesOf(const String& s)
{
    const char* p = s.toRawUTF8();
    if (p == nullptr)
        return {};
    return std::vector<unsigned char>(p, p + s.getNumBytes(false));
}

/** A NUL-terminated copy of raw bytes, for building Strings from invalid UTF-8. */
inline std::string raw(std::vector<unsigned char> bytes)
{
    return std::string(bytes.begin(), bytes.end());
}

} // namespace testing
} // namespace Vantor
