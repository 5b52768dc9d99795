#pragma once

#include "core/HeapBlock.h"
#include "core/String.h"

#include <cstdint>

namespace Vantor {

/** A byte source with a position, and text readers built on `read`.

    Derived streams supply read, getPosition, setPosition and getTotalLength; the text readers work through them. A
    stream is used by one thread at a time and takes no lock. The text readers allocate.
*/
class InputStream
{
public:
    virtual ~InputStream();

    /** Reads up to `numBytes` bytes into `buffer`; answers how many arrived (0 at the end or on failure). */
    virtual int32_t read(void* buffer, int32_t numBytes) = 0;

    /** The position of the next byte, in bytes from the start. */
    virtual int64_t getPosition() = 0;

    /** Moves the position; answers whether the stream accepted the move. */
    virtual bool setPosition(int64_t position) = 0;

    /** The position has reached the total length. */
    virtual bool isExhausted();

    /** The number of bytes the stream holds. */
    virtual int64_t getTotalLength() = 0;

    /** The next `numBytes` bytes as text up to the first zero byte, decoded as UTF-8 (normalised). */
    virtual String readString(int64_t numBytes);

    /** Bytes up to a line feed, a carriage return, a CR LF pair, a zero byte or the end, none of which becomes part
        of the line; the bytes are kept unconverted. At the end of the stream the empty text. */
    virtual String readNextLine();

    /** readString of every byte from the position to the end. */
    virtual String readEntireStreamAsString();

    /** Appends the rest of the stream to `block`, `stepSize` bytes per read; stops early when a read delivers
        nothing, and the block then ends with the last byte read. A step below 1 changes nothing. Answers
        isExhausted. */
    virtual bool readIntoMemoryBlock(HeapBlock<char>& block, int32_t stepSize);

    /** Whether the bytes from the position to the end are well-formed UTF-8 (no bytes count as well-formed); the
        position is restored afterwards. */
    virtual bool isUtf8();

    /** Ends reading; nothing in the base. */
    virtual void close();

protected:
    InputStream() = default;
    InputStream(const InputStream&) = default;
    InputStream& operator=(const InputStream&) = default;
};

} // namespace Vantor
