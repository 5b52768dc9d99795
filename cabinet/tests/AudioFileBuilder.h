#pragma once

#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <vector>

/** Builds WAV (RIFF) and AIFF/AIFC (FORM) files byte by byte for tests: chunks with their size fields (stated
    sizes may lie, to build broken files), WAVE format chunks, AIFF common and sound chunks, and sample data. */
namespace Vantor::testing::audiofile {

using Bytes = std::vector<unsigned char>;

enum class Order
{
    little,
    big
};

/** Appends values to a byte vector in one byte order. */
class ByteWriter
{
public:
    explicit ByteWriter(Order byteOrder) : order(byteOrder) {}

    ByteWriter& tag(const char* fourCharacters)
    {
        out.insert(out.end(), fourCharacters, fourCharacters + 4);
        return *this;
    }

    ByteWriter& u8(uint32_t value) { return put(value, 1); }
    ByteWriter& u16(uint32_t value) { return put(value, 2); }
    ByteWriter& u24(uint32_t value) { return put(value, 3); }
    ByteWriter& u32(uint32_t value) { return put(value, 4); }

    ByteWriter& raw(const Bytes& bytes)
    {
        out.insert(out.end(), bytes.begin(), bytes.end());
        return *this;
    }

    ByteWriter& raw(std::initializer_list<unsigned char> bytes)
    {
        out.insert(out.end(), bytes.begin(), bytes.end());
        return *this;
    }

    const Bytes& bytes() const { return out; }

private:
    ByteWriter& put(uint32_t value, int numBytes)
    {
        for (int i = 0; i < numBytes; ++i) {
            const int shift = 8 * (order == Order::little ? i : numBytes - 1 - i);
            out.push_back(static_cast<unsigned char>(value >> shift));
        }
        return *this;
    }

    Order order;
    Bytes out;
};

/** A chunk: name, size (the body's unless `statedSize` is given), body, and a pad byte after an odd body. */
inline Bytes chunk(Order order, const char* name, const Bytes& body, std::optional<uint32_t> statedSize = {})
{
    ByteWriter w(order);
    w.tag(name).u32(statedSize.value_or(static_cast<uint32_t>(body.size()))).raw(body);
    if (body.size() % 2 != 0)
        w.u8(0);
    return w.bytes();
}

/** A whole file: `container` ("RIFF", "RIFX" or "FORM"), its size field (the true one unless given), the form type
    and the chunks in order. */
inline Bytes container(Order order, const char* containerName, const char* formType, const std::vector<Bytes>& chunks,
                       std::optional<uint32_t> statedSize = {})
{
    Bytes body;
    for (const Bytes& c : chunks)
        body.insert(body.end(), c.begin(), c.end());
    ByteWriter w(order);
    w.tag(containerName).u32(statedSize.value_or(static_cast<uint32_t>(body.size() + 4))).tag(formType).raw(body);
    return w.bytes();
}

inline Bytes riff(const std::vector<Bytes>& chunks, const char* formType = "WAVE")
{
    return container(Order::little, "RIFF", formType, chunks);
}

inline Bytes form(const char* formType, const std::vector<Bytes>& chunks)
{
    return container(Order::big, "FORM", formType, chunks);
}

/** A WAVE "fmt " chunk; `blockAlign` defaults to the width x channels the reader expects. */
inline Bytes fmtChunk(uint16_t formatTag, uint16_t channels, uint32_t sampleRate, uint16_t bits,
                      std::optional<uint16_t> blockAlign = {})
{
    const uint32_t align = blockAlign.value_or(static_cast<uint16_t>(((bits - 1) / 8 + 1) * channels));
    ByteWriter w(Order::little);
    w.u16(formatTag).u16(channels).u32(sampleRate).u32(sampleRate * align).u16(align).u16(bits);
    return chunk(Order::little, "fmt ", w.bytes());
}

/** An extensible WAVE "fmt " chunk (tag 0xFFFE) whose sub-format identifier begins with `subFormat`. */
inline Bytes extensibleFmtChunk(uint16_t subFormat, uint16_t channels, uint32_t sampleRate, uint16_t bits,
                                uint32_t channelMask)
{
    const uint32_t align = ((bits - 1) / 8 + 1) * channels;
    ByteWriter w(Order::little);
    w.u16(0xFFFE).u16(channels).u32(sampleRate).u32(sampleRate * align).u16(align).u16(bits);
    w.u16(22).u16(bits).u32(channelMask).u16(subFormat);
    // The rest of the sub-format identifier.
    w.raw({0x00, 0x00, 0x00, 0x00, 0x10, 0x00, 0x80, 0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71});
    return chunk(Order::little, "fmt ", w.bytes());
}

/** The ten bytes of an 80-bit extended-precision value holding the integer `value` (0 gives ten zero bytes). */
inline Bytes extended(uint32_t value)
{
    Bytes out(10, 0);
    if (value == 0)
        return out;
    int highestBit = 31;
    while ((value >> highestBit) == 0)
        --highestBit;
    const uint32_t exponent = 16383 + static_cast<uint32_t>(highestBit);
    const uint64_t mantissa = static_cast<uint64_t>(value) << (63 - highestBit);
    out[0] = static_cast<unsigned char>(exponent >> 8);
    out[1] = static_cast<unsigned char>(exponent);
    for (int i = 0; i < 8; ++i)
        out[2 + i] = static_cast<unsigned char>(mantissa >> (56 - 8 * i));
    return out;
}

/** An AIFF "COMM" chunk; with `compression` (for AIFC) the four-character type and an empty name follow. */
inline Bytes commChunk(uint16_t channels, uint32_t frames, uint16_t bits, const Bytes& rate,
                       const char* compression = nullptr)
{
    ByteWriter w(Order::big);
    w.u16(channels).u32(frames).u16(bits).raw(rate);
    if (compression != nullptr)
        w.tag(compression).u16(0);
    return chunk(Order::big, "COMM", w.bytes());
}

/** An AIFF "SSND" chunk: offset, block size 0, `offset` filler bytes, then the samples. */
inline Bytes ssndChunk(const Bytes& samples, uint32_t offset = 0)
{
    ByteWriter w(Order::big);
    w.u32(offset).u32(0).raw(Bytes(offset, 0xEE)).raw(samples);
    return chunk(Order::big, "SSND", w.bytes());
}

/** A WAVE file of one "fmt " chunk and one "data" chunk. */
inline Bytes wave(uint16_t formatTag, uint16_t channels, uint32_t sampleRate, uint16_t bits, const Bytes& data)
{
    return riff({fmtChunk(formatTag, channels, sampleRate, bits), chunk(Order::little, "data", data)});
}

/** An AIFF file ("AIFF", or "AIFC" with `compression`) of one "COMM" chunk and one "SSND" chunk. */
inline Bytes aiff(uint16_t channels, uint32_t frames, uint16_t bits, uint32_t sampleRate, const Bytes& data,
                  const char* compression = nullptr)
{
    return form(compression != nullptr ? "AIFC" : "AIFF",
                {commChunk(channels, frames, bits, extended(sampleRate), compression), ssndChunk(data)});
}

/** The bytes of `values`, each `numBytes` wide, in `order`. */
inline Bytes samples(Order order, int numBytes, std::initializer_list<uint32_t> values)
{
    ByteWriter w(order);
    for (uint32_t v : values) {
        switch (numBytes) {
        case 1:
            w.u8(v);
            break;
        case 2:
            w.u16(v);
            break;
        case 3:
            w.u24(v);
            break;
        default:
            w.u32(v);
            break;
        }
    }
    return w.bytes();
}

} // namespace Vantor::testing::audiofile
