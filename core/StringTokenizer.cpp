/*
 * Walks a text with one forward-moving position, counted in code points. The constructor strips
 * outer delimiters unless they are to be returned; nextToken cuts at the next delimiter and moves
 * past what it consumed.
 */
#include "core/StringTokenizer.h"

namespace Vantor {

StringTokenizer::StringTokenizer(const String& textToSplit, char32_t delimiterCodePoint, bool returnDelims)
    : StringTokenizer(textToSplit, String(delimiterCodePoint), returnDelims)
{}

StringTokenizer::StringTokenizer(const String& textToSplit, const String& delimiterText, bool returnDelims)
    : text(textToSplit), delimiter(delimiterText), delimiterLength(delimiterText.length()),
      returnDelimiters(returnDelims)
{
    if (!returnDelimiters && !text.isNull() && !delimiter.isNull())
        text = text.trim(delimiter);
}

bool StringTokenizer::hasMoreTokens() const noexcept
{
    return position < text.length();
}

String StringTokenizer::nextToken()
{
    if (!hasMoreTokens())
        return String::empty;

    const int64_t end = text.length();
    int64_t d = text.indexOf(delimiter, position);

    if (returnDelimiters) {
        if (d < 0)
            d = end;
        // With "." and "a..b" the answers are "a", ".", ".", "b": the delimiter comes back when
        // the position stands on it, otherwise the text before it.
        if (d == position) {
            position = d + delimiterLength;
            return delimiter;
        }
        String token = text.substring(position, d);
        position = d;
        return token;
    }

    if (d < 0) {
        String token = text.substring(position);
        position = end;
        return token;
    }

    String token = text.substring(position, d);
    int64_t next = d + delimiterLength;
    // delimiterLength is at least 1 here, because indexOf never finds an empty delimiter and that
    // case has returned above; with length 0 this loop would not advance.
    while (next < end && text.matchesAt(delimiter, next))
        next += delimiterLength;
    position = next;
    return token;
}

} // namespace Vantor
