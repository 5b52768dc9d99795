#pragma once

#include "core/Result.h"
#include "core/String.h"

#include <cstdint>

namespace Vantor {

/** A byte sink with typed writers, text writers and text formatting operators.

    Derived streams store the bytes (`write`) and keep a position. Every writer answers true when everything was
    written; the operators answer the stream and drop that answer, so callers who must know check the status or
    use the writers. A stream is used by one thread at a time and takes no lock. Writers of text allocate.
*/
class OutputStream
{
public:
    /** A stream whose status is "OK". */
    OutputStream() noexcept;
    virtual ~OutputStream();

    /** The outcome of the stream so far: "OK", or the last failure. It never returns to success. */
    const Result& getStatus() const noexcept { return status; }

    /** The bytes of NUL-terminated text without the terminator; a null pointer writes nothing. */
    virtual bool writeValue(const char* text);
    /** The character's low 16 bits, 2 bytes little-endian (the unit size that stored files use). */
    virtual bool writeValue(wchar_t value);
    /** 1 byte. */
    virtual bool writeValue(char value);
    /** 1 byte. */
    virtual bool writeValue(unsigned char value);
    /** 8 bytes, the machine's little-endian image. */
    virtual bool writeValue(double value);
    /** 4 bytes, the machine's little-endian image. */
    virtual bool writeValue(float value);
    /** 8 bytes little-endian. */
    virtual bool writeValue(uint64_t value);
    /** 8 bytes little-endian. */
    virtual bool writeValue(int64_t value);
    /** 4 bytes little-endian. */
    virtual bool writeValue(uint32_t value);
    /** 4 bytes little-endian. */
    virtual bool writeValue(int32_t value);
    /** 2 bytes little-endian. */
    virtual bool writeValue(uint16_t value);
    /** 2 bytes little-endian. */
    virtual bool writeValue(int16_t value);
    /** 1 byte, 0 or 1. */
    virtual bool writeValue(bool value);

    /** writeText with both flags false: UTF-8 without a byte-order mark, with CR LF line ends. */
    virtual bool writeString(const String& text);

    /** Writes the text as UTF-8 or, with `asUTF16`, as little-endian UTF-16 (code points above U+FFFF as surrogate
        pairs, the mark FF FE first when `writeUTF16ByteOrderMark`). A line feed not preceded by a carriage return is
        written as CR LF; CR LF and a lone CR stay as they are. Answers false as soon as a write fails. */
    virtual bool writeText(const String& text, bool asUTF16, bool writeUTF16ByteOrderMark);

    /** Stores `numBytes` bytes; answers whether all of them were accepted. */
    virtual bool write(const void* data, int64_t numBytes) = 0;

    /** Passes waiting bytes on to their destination; answers whether that worked. */
    virtual bool flush() = 0;

    /** Where the next byte goes, in bytes from the start. */
    virtual int64_t getPosition() = 0;

    /** Moves the position; answers whether the stream now stands there. */
    virtual bool setPosition(int64_t position) = 0;

    /** Ends writing; here a flush. Answers whether everything written reached its destination. */
    virtual bool close();

    /** writeString. */
    OutputStream& operator<<(const String& text);
    /** The text made into a String, then writeString. */
    OutputStream& operator<<(const char* text);
    /** The character's numeric code in decimal. */
    OutputStream& operator<<(wchar_t value);
    /** The byte as the code point 0..255, encoded as UTF-8. */
    OutputStream& operator<<(char value);
    /** As for char. */
    OutputStream& operator<<(unsigned char value);
    /** "%f" in the "C" locale (six decimals; zero is written 0, as every number of the framework's text). */
    OutputStream& operator<<(double value);
    /** As for double, of the value widened to double. */
    OutputStream& operator<<(float value);
    /** Decimal digits. */
    OutputStream& operator<<(uint64_t value);
    /** Decimal digits with a sign when negative. */
    OutputStream& operator<<(int64_t value);
    /** Decimal digits. */
    OutputStream& operator<<(uint32_t value);
    /** Decimal digits with a sign when negative. */
    OutputStream& operator<<(int32_t value);
    /** Decimal digits. */
    OutputStream& operator<<(uint16_t value);
    /** Decimal digits with a sign when negative. */
    OutputStream& operator<<(int16_t value);
    /** "true" or "false". */
    OutputStream& operator<<(bool value);

protected:
    /** Records a failure; a success leaves the status as it is. */
    void setStatus(const Result& result) noexcept;

private:
    template <typename T>
    bool writeLittleEndian(T value);

    Result status;
};

} // namespace Vantor
