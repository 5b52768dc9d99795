#pragma once

#include "core/ReferenceCountedObject.h"

#include <cstdint>

namespace Vantor {

/** Shared text object; the template argument selects the encoding, and only UTF-8 (0) exists. */
template <int encoding>
class CharPointer;

/** An immutable block of NUL-terminated UTF-8 bytes, shared by String handles through its reference count.

    Indices count code points. Every walk over the bytes steps as the UTF-8 decoder does (Utf.h: an ill-formed part
    counts as one code point) and stops at the terminating NUL, so text made from raw bytes is never read past its
    end. Once a String holds the object nobody writes into it, so const members may be called
    from any thread.
*/
template <>
class CharPointer<0> : public ReferenceCountedObject<CharPointer<0>>
{
public:
    /** Takes ownership of a NUL-terminated block allocated with new[]; the object starts without references. */
    explicit CharPointer(char* adoptedBytes) noexcept : data(adoptedBytes) {}

    /** For text objects of static storage duration: bytes that are never freed and a reference that is never
        released. */
    constexpr CharPointer(char* staticBytes, int32_t permanentReferences) noexcept
        : ReferenceCountedObject<CharPointer<0>>(permanentReferences), data(staticBytes)
    {}

    /** Frees the bytes if onZeroReferences() has not done so. */
    ~CharPointer() override;

    /** Frees the bytes through freeText(). */
    void onZeroReferences() override;

    /** Address of the first byte of the code point at index; 0 or less gives the start, an index past the end gives
        the terminator. Linear in the index. */
    virtual const char* getPointerAt(int32_t index) const noexcept;

    /** The same with a 64-bit index. */
    virtual const char* getPointerAt(int64_t index) const noexcept;

    /** True when both objects hold the same byte block (not merely equal bytes). */
    virtual bool sharesBufferWith(const CharPointer& other) const noexcept;

    /** Code-point index of the last occurrence of needle's bytes, -1 when absent or when needle is empty. */
    virtual int64_t lastIndexOf(const CharPointer& needle) const noexcept;

    /** Number of code points minus one; -1 for an empty text. */
    virtual int64_t getLastIndex() const noexcept;

    /** The code point starting at index; 0 at or past the end; U+FFFD where text built from raw bytes is ill-formed. */
    virtual char32_t getCodePointAt(int64_t index) const noexcept;

    /** Length of the bytes, plus 1 when the terminator is counted. */
    virtual int64_t getNumBytes(bool includeTerminator) const noexcept;

    /** Frees the byte block and leaves the object without bytes. */
    virtual void freeText() noexcept;

    /** True when both byte sequences, terminator included, are identical. */
    virtual bool equals(const CharPointer& other) const noexcept;

    /** The NUL-terminated bytes; null only after freeText(). */
    const char* getData() const noexcept { return data; }

private:
    char* data;
};

} // namespace Vantor
