#pragma once

#include "core/String.h"

#include <cstdint>

namespace Vantor {

/** Splits a String at a delimiter, front to back; it cannot be rewound.

    Without returnDelimiters the delimiter is first trimmed from both ends of the text and a run of delimiters
    separates two tokens, so no token is empty. With returnDelimiters each delimiter comes back as a token of its own,
    alternating with the runs of text between them. Not synchronised: one thread at a time. nextToken() allocates.
*/
class StringTokenizer
{
public:
    /** Splits text at the String of one code point (the framework passes ASCII, such as '.'). */
    StringTokenizer(const String& text, char32_t delimiter, bool returnDelimiters);

    /** Splits text at a delimiter String; a null or empty delimiter yields the whole text as one token. */
    StringTokenizer(const String& text, const String& delimiter, bool returnDelimiters);

    /** True while the position lies before the end of the text. */
    bool hasMoreTokens() const noexcept;

    /** The next token; the empty String once hasMoreTokens() is false. */
    String nextToken();

private:
    String text;
    String delimiter;
    int64_t delimiterLength;
    int64_t position = 0;
    bool returnDelimiters;
};

} // namespace Vantor
