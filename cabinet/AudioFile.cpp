/*
 * Loads WAVE and AIFF/AIFC audio from a file or a memory block into one planar float array. Both
 * origins sit behind a small byte-source interface; a header reader fills in a format and leaves
 * the source at the first sample, then the loader checks sizes, reads the raw bytes and decodes
 * them. The finished array is shared with a reader through atomics: the loader clears ready and
 * waits for inUse before freeing, and the reader raises inUse before testing ready. That order on
 * both sides is what keeps the array alive while it is held.
 */
#include "cabinet/AudioFile.h"

#include "core/FileSystemPlatform.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <memory>
#include <new>
#include <thread>

namespace Vantor {

/** A byte source with a position and a known length, read in whole pieces: a file or a block in memory. */
class AudioFileSource
{
public:
    virtual ~AudioFileSource() = default;

    /** Reads exactly `numBytes` into `destination`, or answers false. */
    virtual bool read(void* destination, uint64_t numBytes) noexcept = 0;

    /** Moves to `position`, which lies within the length. */
    virtual bool seekTo(uint64_t position) noexcept = 0;

    virtual uint64_t getPosition() const noexcept = 0;
    virtual uint64_t getLength() const noexcept = 0;

    // The subtraction is unsigned, so each source must keep its position from passing its length.
    uint64_t bytesLeft() const noexcept { return getLength() - getPosition(); }

    /** Moves `numBytes` ahead; a move past the end fails and leaves the position. */
    bool skip(uint64_t numBytes) noexcept { return numBytes <= bytesLeft() && seekTo(getPosition() + numBytes); }
};

namespace {

// Borrows the caller's block without copying it, so the block must outlive the source. A refused
// read or seek leaves the position where it was.
class MemorySource final : public AudioFileSource
{
public:
    MemorySource(const char* data, uint32_t size) noexcept : bytes(data), length(size) {}

    bool read(void* destination, uint64_t numBytes) noexcept override
    {
        if (numBytes > bytesLeft())
            return false;
        std::memcpy(destination, bytes + position, static_cast<std::size_t>(numBytes));
        position += numBytes;
        return true;
    }

    bool seekTo(uint64_t newPosition) noexcept override
    {
        if (newPosition > length)
            return false;
        position = newPosition;
        return true;
    }

    uint64_t getPosition() const noexcept override { return position; }
    uint64_t getLength() const noexcept override { return length; }

private:
    const char* bytes;
    uint64_t length;
    uint64_t position = 0;
};

// Owns the platform handle from opening to destruction. Copying is disabled because two owners
// would close the same handle twice.
class FileSource final : public AudioFileSource
{
public:
    /** Opens `path`; isOpen() tells whether it names a regular file that could be opened. */
    explicit FileSource(const char* path) noexcept
    {
        int64_t size = 0;
        if (platform::openRegularFileForReading(path, handle, size) == 0)
            length = static_cast<uint64_t>(size);
        else
            handle = platform::invalidFileHandle;
    }

    ~FileSource() override
    {
        if (isOpen())
            platform::closeFile(handle);
    }

    FileSource(const FileSource&) = delete;
    FileSource& operator=(const FileSource&) = delete;

    bool isOpen() const noexcept { return handle != platform::invalidFileHandle; }

    bool read(void* destination, uint64_t numBytes) noexcept override
    {
        // The length was taken at opening; a file cut short meanwhile shows up as a short read.
        if (numBytes > bytesLeft())
            return false;
        int64_t bytesRead = 0;
        const int error = platform::readBytes(handle, destination, static_cast<int64_t>(numBytes), bytesRead);
        // A short read still moves the file, so the position follows the bytes that arrived even
        // though the call then reports failure.
        if (bytesRead > 0)
            position += static_cast<uint64_t>(bytesRead);
        return error == 0 && static_cast<uint64_t>(bytesRead) == numBytes;
    }

    bool seekTo(uint64_t newPosition) noexcept override
    {
        int64_t reached = 0;
        if (newPosition > length ||
            platform::seek(handle, static_cast<int64_t>(newPosition), platform::SeekOrigin::start, reached) != 0)
            return false;
        position = static_cast<uint64_t>(reached);
        return true;
    }

    uint64_t getPosition() const noexcept override { return position; }
    uint64_t getLength() const noexcept override { return length; }

private:
    platform::FileHandle handle = platform::invalidFileHandle;
    uint64_t length = 0;
    uint64_t position = 0;
};

// Zero is success and each failure has its own negative value. The two allocation failures differ
// in effect: noRawBuffer leaves the previously loaded audio intact, while noSampleArray is
// returned after it has been released.
constexpr int32_t ok = 0;
constexpr int32_t cannotOpen = -1;
constexpr int32_t badData = -2;
constexpr int32_t notAudio = -6;
constexpr int32_t unsupported = -7;
constexpr int32_t noRawBuffer = -10;
constexpr int32_t noSampleArray = -11;

enum class Encoding
{
    waveInteger,
    waveFloat,
    aiffInteger,
    aiffFloat
};

/** What a header says, with the source left at the first byte of the sample data. */
struct Format
{
    Encoding encoding = Encoding::waveInteger;
    uint16_t channels = 0;
    uint16_t bits = 0;
    uint32_t sampleRate = 0;
    int32_t channelMask = 0;
    uint32_t availableFrames = 0;

    // Rounds the bits up to whole bytes: 12 bits give 11 / 8 + 1 = 2, and 24 give 3. Zero bits
    // would wrap round in the unsigned subtraction, so both header readers reject 0 before this is
    // called.
    uint32_t width() const noexcept { return (bits - 1u) / 8u + 1u; }

    /** Bytes each stored sample takes: float AIFC words are four bytes whatever the bits field says. */
    uint32_t storedBytes() const noexcept { return encoding == Encoding::aiffFloat ? 4u : width(); }
};

// Assembles 1 to 4 bytes, the size of the local buffer, most significant first. Little-endian 44
// AC takes bytes[1] as the high byte and gives 0xAC44 = 44100. On a failed read the value is left
// untouched.
bool readUnsigned(AudioFileSource& source, int numBytes, bool bigEndian, uint32_t& value) noexcept
{
    unsigned char bytes[4];
    if (!source.read(bytes, static_cast<uint64_t>(numBytes)))
        return false;
    value = 0;
    for (int i = 0; i < numBytes; ++i)
        value |= uint32_t{bytes[bigEndian ? i : numBytes - 1 - i]} << (8 * (numBytes - 1 - i));
    return true;
}

template <typename T>
bool readField(AudioFileSource& source, bool bigEndian, T& field) noexcept
{
    uint32_t value = 0;
    if (!readUnsigned(source, static_cast<int>(sizeof(T)), bigEndian, value))
        return false;
    field = static_cast<T>(value);
    return true;
}

bool readTag(AudioFileSource& source, char (&tag)[4]) noexcept
{
    return source.read(tag, 4);
}

bool isTag(const char (&tag)[4], const char* expected) noexcept
{
    return std::memcmp(tag, expected, 4) == 0;
}

/** Walks the chunks from the position until one named `wanted` begins, leaving the source just after its name. */
bool findChunk(AudioFileSource& source, const char* wanted, bool bigEndian) noexcept
{
    // On success the chunk's size field is still unread, so callers read or skip it. Every pass
    // that goes on consumes at least the eight bytes of name and size, so the walk ends at the
    // latest when the source runs out.
    for (;;) {
        char tag[4];
        uint32_t size = 0;
        if (!readTag(source, tag))
            return false;
        if (isTag(tag, wanted))
            return true;
        // Sixty-four bits: a size near 2^32 padded to an even count must not wrap round to a small skip.
        if (!readField(source, bigEndian, size) || !source.skip(uint64_t{size} + (size & 1u)))
            return false;
    }
}

/** The sample rate of an 80-bit extended-precision value: rounded to the nearest integer, 0 when it is not finite
    or does not fit 32 bits. */
uint32_t readExtendedRate(const unsigned char (&bytes)[10]) noexcept
{
    // The low 15 bits of the first two bytes are the exponent, biased by 16383; the next eight
    // bytes are the mantissa with an explicit integer bit. For 44100 the bytes start 40 0E AC 44:
    // the exponent is 16398, hi is 0xAC440000, and scaling by 2^(16398 - 16383 - 31) = 2^-16 gives
    // 44100.
    const int exponent = ((bytes[0] & 0x7F) << 8) | bytes[1];
    const bool negative = (bytes[0] & 0x80) != 0;
    uint32_t hi = 0;
    uint32_t lo = 0;
    for (int i = 0; i < 4; ++i) {
        hi = (hi << 8) | bytes[2 + i];
        lo = (lo << 8) | bytes[6 + i];
    }
    if (exponent == 0x7FFF)
        return 0;
    double value = std::ldexp(static_cast<double>(hi), exponent - 16383 - 31) +
                   std::ldexp(static_cast<double>(lo), exponent - 16383 - 63);
    if (negative)
        value = -value;
    const double rounded = value + 0.5;
    // The range is tested before the cast, because converting a double that does not fit uint32_t
    // is undefined. A huge exponent has become infinity by now and is caught here too.
    if (!std::isfinite(rounded) || rounded < 0.0 || rounded >= 4294967296.0)
        return 0;
    return static_cast<uint32_t>(rounded);
}

// Expects the source just after the four magic bytes. The first skip passes the overall size,
// which is not used, and the form name that follows ends at byte 12.
int32_t readWaveHeader(AudioFileSource& source, Format& format) noexcept
{
    constexpr bool littleEndian = false;
    char form[4];
    if (!source.skip(4) || !readTag(source, form) || !isTag(form, "WAVE"))
        return notAudio;
    if (!findChunk(source, "fmt ", littleEndian))
        return badData;

    uint16_t tag = 0;
    uint16_t blockAlign = 0;
    if (!source.skip(4) || !readField(source, littleEndian, tag) || !readField(source, littleEndian, format.channels) ||
        !readField(source, littleEndian, format.sampleRate) || !source.skip(4) ||
        !readField(source, littleEndian, blockAlign) || !readField(source, littleEndian, format.bits))
        return badData;
    if (tag == 0xFFFE) {
        // The extension size and the valid bits come first; the sub-format identifier begins with the plain tag.
        if (!source.skip(4) || !readField(source, littleEndian, format.channelMask) ||
            !readField(source, littleEndian, tag))
            return badData;
    }
    if (tag != 1 && tag != 3)
        return unsupported;
    if (format.channels == 0 || format.channels > AudioFile::maxChannels || format.bits == 0)
        return badData;
    // Samples are later read at a stride of width() bytes, so padded containers are refused:
    // 24-bit stereo needs a block of 3 x 2 = 6 bytes, and one of 8 is unsupported.
    if (format.width() * format.channels != blockAlign)
        return unsupported;

    uint32_t dataSize = 0;
    // The walk restarts at byte 12, the first chunk, so the data chunk is found even when it
    // stands before the format chunk.
    if (!source.seekTo(12) || !findChunk(source, "data", littleEndian) || !readField(source, littleEndian, dataSize))
        return badData;
    // Integer division drops an incomplete last frame: 1003 bytes of 16-bit stereo give 501
    // samples and then 250 frames.
    format.availableFrames = dataSize / format.width() / format.channels;
    format.encoding = tag == 3 && format.width() == 4 ? Encoding::waveFloat : Encoding::waveInteger;
    return ok;
}

// Here the frame count comes from the common chunk, not from the size of the sound chunk, so it is
// only a claim until load compares it with the bytes left in the source.
int32_t readAiffHeader(AudioFileSource& source, Format& format) noexcept
{
    constexpr bool bigEndian = true;
    char form[4];
    if (!source.skip(4) || !readTag(source, form) || !(isTag(form, "AIFF") || isTag(form, "AIFC")))
        return notAudio;
    if (!findChunk(source, "COMM", bigEndian))
        return badData;

    unsigned char rate[10];
    if (!source.skip(4) || !readField(source, bigEndian, format.channels) ||
        !readField(source, bigEndian, format.availableFrames) || !readField(source, bigEndian, format.bits) ||
        !source.read(rate, sizeof(rate)))
        return badData;
    format.sampleRate = readExtendedRate(rate);
    format.encoding = Encoding::aiffInteger;
    if (isTag(form, "AIFC")) {
        char compression[4];
        if (!readTag(source, compression))
            return badData;
        if (isTag(compression, "FL32") || isTag(compression, "fl32"))
            format.encoding = Encoding::aiffFloat;
        else if (!isTag(compression, "NONE"))
            return unsupported;
    }
    if (format.channels == 0 || format.channels > AudioFile::maxChannels || format.bits == 0)
        return badData;

    // A file that declares no frames may lack a sound chunk. Otherwise the skips pass the chunk
    // size, then the block size and the given offset; the sum is 64-bit so that a large offset
    // cannot wrap.
    if (format.availableFrames != 0) {
        uint32_t offset = 0;
        if (!source.seekTo(12) || !findChunk(source, "SSND", bigEndian) || !source.skip(4) ||
            !readField(source, bigEndian, offset) || !source.skip(uint64_t{4} + offset))
            return badData;
    }
    return ok;
}

int32_t signExtend24(uint32_t value) noexcept
{
    // Moves bit 23 up to the sign bit, and the signed shift back copies it down: 0xFFFFFF becomes
    // -1 and 0x800000 becomes -8388608.
    return static_cast<int32_t>(value << 8) >> 8;
}

/** Decodes one stored sample to full scale 1.0. */
float decode(const unsigned char* s, Encoding encoding, uint32_t width) noexcept
{
    // Each scale is the reciprocal of the negative full scale, so the lowest code gives exactly
    // -1.0 while the highest 16-bit code gives 32767 / 32768, just under 1.
    constexpr float scale8 = 1.0f / 128.0f;
    constexpr float scale16 = 1.0f / 32768.0f;
    constexpr float scale24 = 1.0f / 8388608.0f;
    constexpr float scale32 = 1.0f / 2147483648.0f;
    switch (encoding) {
    case Encoding::waveFloat:
        return std::bit_cast<float>(uint32_t{s[0]} | uint32_t{s[1]} << 8 | uint32_t{s[2]} << 16 | uint32_t{s[3]} << 24);
    case Encoding::aiffFloat:
        return std::bit_cast<float>(uint32_t{s[3]} | uint32_t{s[2]} << 8 | uint32_t{s[1]} << 16 | uint32_t{s[0]} << 24);
    case Encoding::waveInteger:
        switch (width) {
        case 1:
            // Eight-bit WAVE samples are unsigned around 128, so 0 gives -1.0 and 128 gives 0. The
            // AIFF case below reads the same width as signed.
            return static_cast<float>(int{s[0]} - 128) * scale8;
        case 2:
            return static_cast<float>(static_cast<int16_t>(s[0] | s[1] << 8)) * scale16;
        case 3:
            return static_cast<float>(signExtend24(s[0] | s[1] << 8 | uint32_t{s[2]} << 16)) * scale24;
        // Only width 4 arrives here, since load refuses wider integer samples before decoding.
        default:
            return static_cast<float>(static_cast<int32_t>(uint32_t{s[0]} | uint32_t{s[1]} << 8 | uint32_t{s[2]} << 16 |
                                                           uint32_t{s[3]} << 24)) *
                   scale32;
        }
    case Encoding::aiffInteger:
        switch (width) {
        case 1:
            return static_cast<float>(static_cast<int8_t>(s[0])) * scale8;
        case 2:
            return static_cast<float>(static_cast<int16_t>(s[0] << 8 | s[1])) * scale16;
        case 3:
            return static_cast<float>(signExtend24(uint32_t{s[0]} << 16 | s[1] << 8 | s[2])) * scale24;
        default:
            return static_cast<float>(static_cast<int32_t>(uint32_t{s[0]} << 24 | uint32_t{s[1]} << 16 |
                                                           uint32_t{s[2]} << 8 | uint32_t{s[3]})) *
                   scale32;
        }
    }
    return 0.0f;
}

} // namespace

// Frees the array without waiting for inUse, so readers must have let go of their channels before
// the object is destroyed.
AudioFile::~AudioFile()
{
    delete[] samples.load();
}

int32_t AudioFile::loadFromFile(const char* path, uint32_t startFrame, uint32_t maxFrames, int32_t flags)
{
    if (path == nullptr || *path == 0)
        return cannotOpen;
    FileSource source(path);
    if (!source.isOpen())
        return cannotOpen;
    return load(source, startFrame, maxFrames, flags);
}

int32_t AudioFile::loadFromMemory(const char* data, uint32_t size, uint32_t startFrame, uint32_t maxFrames,
                                  int32_t flags)
{
    // A block that starts with a zero byte is answered like an empty one, before any tag is read.
    if (data == nullptr || size == 0 || data[0] == 0)
        return cannotOpen;
    MemorySource source(data, size);
    return load(source, startFrame, maxFrames, flags);
}

// Everything that can be wrong with the input is checked, and the raw bytes are read, before the
// old samples are released. A bad or truncated file therefore leaves the earlier audio in place.
int32_t AudioFile::load(AudioFileSource& source, uint32_t startFrame, uint32_t maxFrames, int32_t flags)
{
    char magic[4];
    if (!readTag(source, magic))
        return notAudio;
    Format format;
    int32_t code = notAudio;
    if (isTag(magic, "RIFF"))
        code = readWaveHeader(source, format);
    else if (isTag(magic, "FORM"))
        code = readAiffHeader(source, format);
    if (code != ok)
        return code;

    // Every product in 64 bits, so that no frame count, start frame or width can wrap round, and every bound
    // checked against the bytes the source actually holds before anything is allocated.
    const uint64_t channels = format.channels;
    // A start at or past the end leaves this at 0, and the call then succeeds with no frames
    // instead of failing.
    uint64_t framesLeft = 0;
    if (startFrame < format.availableFrames) {
        // Skipped in stored words, so that a float file whose bits field is not 32 still starts on a sample.
        if (!source.skip(uint64_t{startFrame} * format.storedBytes() * channels))
            return badData;
        framesLeft = format.availableFrames - startFrame;
    }
    // A maxFrames of 0 means everything up to the end. With 1000 frames available, a start of 900
    // and a maximum of 200, 100 are loaded.
    const uint64_t frames = maxFrames == 0 ? framesLeft : std::min<uint64_t>(framesLeft, maxFrames);
    const uint64_t count = frames * channels;
    const uint64_t rawBytes = count * format.storedBytes();
    if (count > 0) {
        // This also applies to header-only loads, so a header that promises more frames than the
        // source holds is refused there as well.
        if (count > maxSamples || rawBytes > source.bytesLeft())
            return badData;
        if (format.encoding != Encoding::aiffFloat && format.width() > 4)
            return unsupported;
    }

    // Relaxed stores are enough when samples follow, because the later store to ready publishes
    // these values to a reader that sees it true.
    auto storeHeader = [&](uint64_t keptFrames) {
        numFrames.store(static_cast<uint32_t>(keptFrames), std::memory_order_relaxed);
        sampleRate.store(format.sampleRate, std::memory_order_relaxed);
        channelMask.store(format.channelMask, std::memory_order_relaxed);
        bitsPerSample.store(static_cast<int16_t>(format.bits), std::memory_order_relaxed);
        numChannels.store(format.channels, std::memory_order_relaxed);
    };

    // The frame count is recorded without an array behind it. ready stays false after the release,
    // so getChannel returns null for every channel.
    if (count == 0 || (flags & headerOnly) != 0) {
        releaseSamples();
        storeHeader(frames);
        return ok;
    }

    std::unique_ptr<unsigned char[]> raw(new (std::nothrow) unsigned char[rawBytes]);
    if (raw == nullptr)
        return noRawBuffer;
    if (!source.read(raw.get(), rawBytes))
        return badData;

    // The old array goes before the new one is requested, so two decoded arrays never exist at
    // once. If the allocation fails the frame count is set to 0, while the other header fields
    // keep their earlier values.
    releaseSamples();
    float* planar = new (std::nothrow) float[count];
    if (planar == nullptr) {
        numFrames.store(0, std::memory_order_relaxed);
        return noSampleArray;
    }
    const uint32_t stride = format.storedBytes();
    const unsigned char* frame = raw.get();
    // Turns interleaved frames into one run per channel. For stereo with 3 frames the order
    // becomes L0 L1 L2 R0 R1 R2, so frame 1 of channel 1 lands at 1 x 3 + 1 = 4.
    for (uint64_t i = 0; i < frames; ++i)
        for (uint64_t c = 0; c < channels; ++c, frame += stride)
            planar[c * frames + i] = decode(frame, format.encoding, format.width());

    storeHeader(frames);
    samples.store(planar);
    // Must come last: a reader that sees true relies on the array pointer and the header values
    // already being in place.
    ready.store(true);
    return ok;
}

// ready is cleared first so that no new hold can succeed, then the loop waits for the current one
// to end. It blocks for as long as a reader keeps its hold, so a thread that holds a channel must
// not start a load itself.
void AudioFile::releaseSamples() noexcept
{
    ready.store(false);
    while (inUse.load())
        std::this_thread::yield();
    delete[] samples.exchange(nullptr);
}

// With hold true, the samples stay valid until a later call with hold false or a failed call
// lowers the flag. With hold false the pointer is good only until the next load releases the
// array. inUse is a single flag, not a count, so it can protect one reader at a time.
const float* AudioFile::getChannel(uint32_t channel, bool hold) noexcept
{
    if (channel >= numChannels.load(std::memory_order_relaxed)) {
        inUse.store(false);
        return nullptr;
    }
    const auto channelStart = [&] {
        return samples.load() + static_cast<std::size_t>(channel) * numFrames.load(std::memory_order_relaxed);
    };
    // An existing hold is honoured without testing ready: a load may have cleared it already, but
    // it is still waiting in releaseSamples, so the remaining channels can be fetched from the
    // same array.
    if (hold && inUse.load())
        return channelStart();
    // The flag goes up before ready is tested. In the reverse order a load could clear ready, find
    // inUse false and free the array between the two steps.
    inUse.store(hold);
    if (!ready.load()) {
        inUse.store(false);
        return nullptr;
    }
    return channelStart();
}

} // namespace Vantor
