#pragma once

#include "core/Result.h"
#include "core/String.h"
#include "core/Variant.h"

namespace Vantor {

/** The system's one-line JSON text: the format of program banks, programs, MIDI bindings and the processor state.

    The writer puts everything on one line: objects as '{ "a" : 1, "b" : [ true, "" ] }', an empty object as '{  }'
    and an empty array as '[  ]', int32 with "%i", doubles with six decimals ("%f") except that zero gives "0", a
    void value, a null String and a non-finite double as null. The reader is the inverse of the writer, not a
    general JSON reader: it accepts trailing commas, passes over anything between a member name and its colon, types
    numbers by their text (a ".", "e" or "E" makes a double, other tokens are int32 unless outside that range) and
    accepts only the escapes backslash-quote, two backslashes and backslash-u with four hexadecimal digits.

    String escapes. A line feed is written as two backslashes and n, a carriage return as two backslashes and r, a
    backslash as two backslashes, a double quote as backslash and quote, other control characters as backslash-u
    and four digits. A backslash that directly precedes an n or an r is written as backslash-u005C instead, so that
    it cannot be taken for a line feed or carriage return: two backslashes followed by n or r always read as a line
    feed or carriage return (as every file has always meant), and the reader decodes in one pass, so a decoded
    character is never combined with the text after it. Every String therefore reads back exactly as written.

    Member names. A name without double quotes or control characters and not containing backslash-u is written
    exactly as stored, and the reader takes every byte up to the next double quote as it is, so names read as they
    always have. In a name, a double quote, a control character and the backslash of a backslash-u are written as
    backslash-u and four digits, and an empty (or null) name as backslash-u0000; the reader decodes backslash-u
    sequences in names. Every name therefore reads back as written (a null name as the empty name).

    The reader nests at most maxDepth containers and answers a failure beyond that. It keeps no state between calls
    and may run on any thread; reading and writing allocate.
*/
namespace JSON {

/** Deepest nesting of objects and arrays the reader accepts; the root container counts as one. */
inline constexpr int maxDepth = 256;

/** Objects that turn themselves into a JSON value and back. */
class Convertible
{
public:
    virtual ~Convertible() = default;

    /** The object's state as a Variant (usually an object). Allocates. */
    virtual Variant toJSON() const = 0;

    /** Takes the state from value; a failed Result names what was wrong. */
    virtual Result fromJSON(const Variant& value) = 0;
};

/** Reads one root value (an object or an array) from text into out. An empty, all-blank or null text makes out void
    and succeeds. A text that starts with anything but "{" or "[" fails with "Not a valid JSON root." and leaves out
    unchanged; whatever follows the root value is not looked at. On other failures the container in which the fault
    was found becomes void and the enclosing ones keep what was read before it. Never throws or crashes on any
    input. */
Result parse(const String& text, Variant& out);

/** The value's text on one line. Never fails. */
String toString(const Variant& value);

/** The text of a String value between its quotes, with the escapes above. */
String escapeString(const String& text);

/** The text of an object Variant ('{  }' for any other tag). */
String objectToString(const Variant& object);

/** The text of an array Variant ('[  ]' for any other tag). */
String arrayToString(const Variant& array);

/** The reader's steps on a cursor into NUL-terminated text, for callers that read a value embedded in other text.
    parseObject and parseArray start after the opening brace or bracket, parseString after the opening quote,
    parseNumber and parseValue at the value's first byte (parseValue skips blanks first). On return the cursor is past
    what was read. Each counts its own container as the first level of nesting. */
Result parseObject(const char*& cursor, Variant& out);
Result parseArray(const char*& cursor, Variant& out);
Result parseValue(const char*& cursor, Variant& out);
Result parseString(const char*& cursor, Variant& out);
Result parseNumber(const char*& cursor, Variant& out);

} // namespace JSON

} // namespace Vantor
