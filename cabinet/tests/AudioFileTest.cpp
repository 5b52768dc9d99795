/*
 * Feeds small WAV and AIFF files, built byte by byte, to AudioFile and checks the result code,
 * header values and samples that come back. Most checks are table rows run by parameterised tests;
 * the format, error and window tables go through both a memory block and a real file, so the two
 * paths must agree. Separate tests cover odd paths, sample rates, reloading over old samples, a
 * reader holding a channel while another thread loads, and limits on memory use. Row data is built
 * during static initialisation, so the shared byte blocks must stand above the tables that patch
 * them.
 */
#include "cabinet/AudioFile.h"

#include "cabinet/tests/AudioFileBuilder.h"
#include "testing/AllocationCounter.h"
#include "testing/TempFolder.h"

#include <gtest/gtest.h>

#include <atomic>
#include <bit>
#include <chrono>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <future>
#include <ostream>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

using Vantor::AudioFile;
using namespace Vantor::testing::audiofile;

constexpr Order le = Order::little;
constexpr Order be = Order::big;

enum class Source
{
    memory,
    file
};

// The tests that loop over this run a row once per path, so a difference between the two loaders
// shows up as a failure of the same row.
const Source bothSources[] = {Source::memory, Source::file};

const char* sourceName(Source source)
{
    return source == Source::memory ? "memory" : "file";
}

/** Loads `bytes` through the memory path, or through a file written into `folder`. */
int32_t load(AudioFile& audio, const Bytes& bytes, Source source, const Vantor::testing::TempFolder& folder,
             uint32_t startFrame = 0, uint32_t maxFrames = 0, int32_t flags = 0)
{
    // The memory path hands over the vector's own buffer without a copy, so bytes must outlive the
    // call.
    if (source == Source::memory)
        return audio.loadFromMemory(reinterpret_cast<const char*>(bytes.data()), static_cast<uint32_t>(bytes.size()),
                                    startFrame, maxFrames, flags);
    // Repeated calls with one folder reuse this name. Truncating on open keeps the tail of an
    // earlier, longer file from hanging on to a shorter one, which would hide a truncation case.
    const std::string path = folder.child("ir.bin");
    // The stream is a temporary, destroyed at the end of this statement. That flushes and closes
    // the file before loadFromFile opens it; a named stream would have to be closed first.
    std::ofstream(path, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return audio.loadFromFile(path.c_str(), startFrame, maxFrames, flags);
}

// Copies a channel out so that it can be compared as a vector. A null channel gives an empty
// vector, so a comparison with expected samples fails instead of reading through null. Passing
// false also gives back a held channel, so don't call this while a hold must last.
std::vector<float> channelSamples(AudioFile& audio, uint32_t channel)
{
    const float* p = audio.getChannel(channel, false);
    return p == nullptr ? std::vector<float>() : std::vector<float>(p, p + audio.getNumFrames());
}

// Turns floats into their bit patterns for comparison. Comparing the floats themselves would fail
// on a NaN, which never equals itself, and would let -0.0 pass for 0.0.
std::vector<uint32_t> bitsOf(const std::vector<float>& values)
{
    std::vector<uint32_t> bits;
    for (float v : values)
        bits.push_back(std::bit_cast<uint32_t>(v));
    return bits;
}

/** Table rows print as their names. */
template <typename Case>
requires requires(const Case& c)
{
    // Having a name member is the only condition, so one overload serves all the case structs
    // below.
    c.name;
}
// GoogleTest finds this by argument-dependent lookup because the case structs share its namespace.
// Without it, a failing row would be printed as a dump of the struct's bytes.
void PrintTo(const Case& c, std::ostream* os)
{
    *os << c.name;
}

// A quiet NaN with extra low bits set (0x123), so a loader that replaced it with a standard NaN
// would be noticed.
constexpr float nanWithPayload = std::bit_cast<float>(0x7FC00123u);
// The smallest positive float, 2^-149. It turns into 0 if samples pass through arithmetic that
// flushes denormals.
constexpr float smallestDenormal = std::bit_cast<float>(0x00000001u);

// ---------------------------------------------------------------------------------------------------------------
// Encodings: every sample format, read through memory and through a file, compared bit for bit.

struct FormatCase
{
    const char* name;
    Bytes file;
    // The expected result: 0 for a successful load, negative for a refusal. The three fields after
    // it are not looked at when this is not 0.
    int32_t code;
    std::vector<float> expected; // mono samples on success
    // Stays 0 for files whose header carries no mask; only the extensible WAVE rows set it.
    int32_t channelMask;
    // The bit count stated in the header, not the storage width: the 20-bit row expects 20
    // although each sample takes three bytes.
    int16_t bits;
};

// Integers are scaled by half their range, so the lowest value gives exactly -1 and the highest
// stays just under 1. For example, 16-bit 0x7FFF is 32767 / 32768, and 24-bit 0x400000 is 4194304
// / 8388608 = 0.5. WAVE 8-bit samples are unsigned around 128, so 255 gives (255 - 128) / 128,
// while AIFF 8-bit samples are signed and 0x80 gives -1. The rows with -7 have a readable
// container but an encoding that is refused.
const FormatCase formatCases[] = {
    {"Wave8BitZeroIsMinusOneAnd128IsZero",
     wave(1, 1, 44100, 8, samples(le, 1, {0, 128, 255})),
     0,
     {-1.0f, 0.0f, 127.0f / 128},
     0,
     8},
    {"Aiff8BitIsSigned",
     aiff(1, 3, 8, 44100, samples(be, 1, {0x80, 0x00, 0x7F})),
     0,
     {-1.0f, 0.0f, 127.0f / 128},
     0,
     8},
    {"Wave16BitFullScale",
     wave(1, 1, 44100, 16, samples(le, 2, {0x7FFF, 0x8000, 0xFFFF})),
     0,
     {32767.0f / 32768, -1.0f, -1.0f / 32768},
     0,
     16},
    {"Aiff16BitBigEndian",
     aiff(1, 2, 16, 44100, samples(be, 2, {0x7FFF, 0x8000})),
     0,
     {32767.0f / 32768, -1.0f},
     0,
     16},
    {"Wave24BitSignFromThirdByte",
     wave(1, 1, 44100, 24, samples(le, 3, {0x800000, 0x7FFFFF, 0x000001})),
     0,
     {-1.0f, 8388607.0f / 8388608, 1.0f / 8388608},
     0,
     24},
    {"Aiff24BitSignFromFirstByte",
     aiff(1, 2, 24, 44100, samples(be, 3, {0x800000, 0xFFFFFF})),
     0,
     {-1.0f, -1.0f / 8388608},
     0,
     24},
    // 20 bits are stored in three bytes, scaled like 24.
    {"Wave20BitUsesThreeBytes", wave(1, 1, 44100, 20, samples(le, 3, {0x400000})), 0, {0.5f}, 0, 20},
    {"Wave32BitInteger", wave(1, 1, 44100, 32, samples(le, 4, {0x80000000u, 0x40000000})), 0, {-1.0f, 0.5f}, 0, 32},
    {"AifcNone32BitInteger",
     aiff(1, 2, 32, 44100, samples(be, 4, {0x80000000u, 0xC0000000u}), "NONE"),
     0,
     {-1.0f, -0.5f},
     0,
     32},
    {"WaveFloatCopiedBitForBit",
     wave(3, 1, 44100, 32, samples(le, 4, {0x3F800000, 0x7FC00123, 0x00000001, 0x40400000})),
     0,
     {1.0f, nanWithPayload, smallestDenormal, 3.0f},
     0,
     32},
    {"WaveFloatTagWith16BitsReadsIntegers", wave(3, 1, 44100, 16, samples(le, 2, {0x4000})), 0, {0.5f}, 0, 16},
    {"ExtensibleFloatKeepsMask",
     riff({extensibleFmtChunk(3, 1, 48000, 32, 0x4), chunk(le, "data", samples(le, 4, {0xBF000000, 0x7FC00123}))}),
     0,
     {-0.5f, nanWithPayload},
     0x4,
     32},
    {"ExtensiblePcmKeepsMask",
     riff({extensibleFmtChunk(1, 1, 48000, 16, 0x7FFFF), chunk(le, "data", samples(le, 2, {0xC000}))}),
     0,
     {-0.5f},
     0x7FFFF,
     16},
    {"AifcLowerFl32",
     aiff(1, 2, 32, 44100, samples(be, 4, {0x3F800000, 0x7FC00123}), "fl32"),
     0,
     {1.0f, nanWithPayload},
     0,
     32},
    {"AifcUpperFl32", aiff(1, 1, 32, 44100, samples(be, 4, {0xC0400000}), "FL32"), 0, {-3.0f}, 0, 32},
    {"ChunksBeforeAndBetweenAreSkippedWithTheirPadByte",
     riff({chunk(le, "LIST", {1, 2, 3}), fmtChunk(1, 1, 44100, 16), chunk(le, "junk", {9}),
           chunk(le, "data", samples(le, 2, {0x2000}))}),
     0,
     {0.25f},
     0,
     16},
    {"AiffSoundOffsetSkipped",
     form("AIFF", {commChunk(1, 1, 16, extended(44100)), ssndChunk(samples(be, 2, {0x2000}), 5)}),
     0,
     {0.25f},
     0,
     16},
    {"WaveFloatTagWith64BitsRefused", wave(3, 1, 44100, 64, Bytes(16, 0)), -7, {}, 0, 0},
    {"WaveOtherTagRefused", wave(2, 1, 44100, 16, Bytes(4, 0)), -7, {}, 0, 0},
    {"ExtensibleOtherSubFormatRefused",
     riff({extensibleFmtChunk(2, 1, 44100, 16, 0x4), chunk(le, "data", Bytes(4, 0))}),
     -7,
     {},
     0,
     0},
    {"AifcLittleEndianIntegersRefused", aiff(1, 1, 16, 44100, samples(le, 2, {1}), "sowt"), -7, {}, 0, 0},
    {"Aiff40BitIntegersRefused", aiff(1, 1, 40, 44100, Bytes(5, 0)), -7, {}, 0, 0},
};

class AudioFileFormatTest : public ::testing::TestWithParam<FormatCase>
{
protected:
    // GoogleTest builds a new fixture for each row, so rows do not share files on disk.
    Vantor::testing::TempFolder folder;
};

TEST_P(AudioFileFormatTest, DecodesToNormalisedSamples)
{
    const FormatCase& c = GetParam();
    for (Source source : bothSources) {
        SCOPED_TRACE(sourceName(source));
        AudioFile audio;
        // A wrong code ends the test here, since the header and sample checks below would only add
        // follow-on failures.
        ASSERT_EQ(load(audio, c.file, source, folder), c.code);
        // A refused file must leave a new object as it began: no frames and no channel to hand
        // out.
        if (c.code != 0) {
            EXPECT_EQ(audio.getNumFrames(), 0u);
            EXPECT_EQ(audio.getChannel(0, false), nullptr);
            continue;
        }
        EXPECT_EQ(audio.getNumChannels(), 1);
        EXPECT_EQ(audio.getNumFrames(), c.expected.size());
        EXPECT_EQ(audio.getChannelMask(), c.channelMask);
        EXPECT_EQ(audio.getBitsPerSample(), c.bits);
        // Compared as bits so that the NaN and denormal rows prove an exact copy.
        EXPECT_EQ(bitsOf(channelSamples(audio, 0)), bitsOf(c.expected));
    }
}

// The row name becomes part of the test name. GoogleTest accepts only letters, digits and
// underscores there and needs each name to be unique within the suite, so new rows must follow
// that.
INSTANTIATE_TEST_SUITE_P(Encodings, AudioFileFormatTest, ::testing::ValuesIn(formatCases),
                         [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------------------------------------------
// Broken and hostile bytes: each gives its code through both paths and leaves the object empty.

Bytes withByte(Bytes bytes, std::size_t at, unsigned char value)
{
    // The block is taken by value, so the shared original stays as it was. An offset outside it
    // throws instead of writing past the end.
    bytes.at(at) = value;
    return bytes;
}

Bytes withU32(Bytes bytes, std::size_t at, uint32_t value, Order order)
{
    ByteWriter w(order);
    w.u32(value);
    // Overwrites four bytes in place, so the length and all later offsets stay the same. The
    // caller must keep at + 4 within the block, and the order must match the container: little for
    // WAVE, big for AIFF.
    std::copy(w.bytes().begin(), w.bytes().end(), bytes.begin() + static_cast<std::ptrdiff_t>(at));
    return bytes;
}

Bytes truncated(Bytes bytes, std::size_t removed)
{
    // Drops bytes from the end but leaves the size fields stating the old length, which is what
    // makes the file broken. The count removed must not exceed the size, or the unsigned
    // subtraction wraps.
    bytes.resize(bytes.size() - removed);
    return bytes;
}

// 52 bytes: a 12-byte header, a 24-byte format chunk, an 8-byte chunk header and four 2-byte
// samples. The tables below copy and patch it while they are initialised, so it must be defined
// before them.
const Bytes mono16 = wave(1, 1, 44100, 16, samples(le, 2, {1, 2, 3, 4}));
const Bytes mono16Aiff = aiff(1, 4, 16, 44100, samples(be, 2, {1, 2, 3, 4}));
// Offsets within those two files: the "data" size field follows the 12-byte header and the 24-byte "fmt " chunk;
// the COMM frame count sits at 12 + 8 + 2, the SSND offset field at 12 + 26 + 8.
constexpr std::size_t waveDataSize = 12 + 24 + 4;
constexpr std::size_t aiffFrameCount = 12 + 8 + 2;
constexpr std::size_t aiffSoundOffset = 12 + 26 + 8;

struct ErrorCase
{
    const char* name;
    Bytes file;
    // The code expected from the memory path. The test changes -1 to -6 for the file path.
    int32_t code;
    uint32_t startFrame = 0;
    // 0 means no bound, so rows that leave out both window fields load the whole file.
    uint32_t maxFrames = 0;
};

// In these rows -6 means that the bytes are not a recognised container, -2 that chunks are
// missing, cut short or out of range, and -7 that the layout is not supported. For example, the
// block align row states 2 bytes for two 16-bit channels, which need 4. The frame bound row asks
// for 5 frames, or 10 bytes, where only 8 are present, so a bound does not excuse missing data.
// The channel rows use 65 because 64 is still accepted as a count.
const ErrorCase errorCases[] = {
    {"ShorterThanFourBytes", {'R', 'I', 'F'}, -6},
    {"BigEndianRiff", container(be, "RIFX", "WAVE", {fmtChunk(1, 1, 44100, 16)}), -6},
    {"RiffOfAnotherFormType", riff({fmtChunk(1, 1, 44100, 16)}, "AVI "), -6},
    {"FormOfAnotherFormType", form("8SVX", {commChunk(1, 0, 8, extended(8000))}), -6},
    {"RiffWithoutFormType", {'R', 'I', 'F', 'F', 4, 0, 0}, -6},
    {"NoFormatChunk", riff({chunk(le, "data", Bytes(4, 0))}), -2},
    {"NoDataChunk", riff({fmtChunk(1, 1, 44100, 16)}), -2},
    {"FormatChunkCutShort", truncated(riff({fmtChunk(1, 1, 44100, 16)}), 10), -2},
    // Cut inside the channel mask.
    {"ExtensionCutShort", truncated(riff({extensibleFmtChunk(3, 1, 44100, 32, 3)}), 18), -2},
    {"NoCommonChunk", form("AIFF", {ssndChunk(Bytes(2, 0))}), -2},
    {"NoSoundChunk", form("AIFF", {commChunk(1, 1, 16, extended(44100))}), -2},
    {"BlockAlignMismatch", riff({fmtChunk(1, 2, 44100, 16, 2), chunk(le, "data", Bytes(8, 0))}), -7},
    {"ZeroChannels", riff({fmtChunk(1, 0, 44100, 16, 0), chunk(le, "data", Bytes(4, 0))}), -2},
    {"ZeroBits", riff({fmtChunk(1, 1, 44100, 0, 1), chunk(le, "data", Bytes(4, 0))}), -2},
    {"SixtyFiveChannels", riff({fmtChunk(1, 65, 44100, 8), chunk(le, "data", Bytes(65, 0))}), -2},
    {"AiffZeroChannels", form("AIFF", {commChunk(0, 1, 16, extended(44100)), ssndChunk(Bytes(2, 0))}), -2},
    {"AiffSixtyFiveChannels", form("AIFF", {commChunk(65, 1, 8, extended(44100)), ssndChunk(Bytes(65, 0))}), -2},
    {"TruncatedSamples", truncated(mono16, 2), -2},
    {"AiffTruncatedSamples", truncated(mono16Aiff, 1), -2},
    {"DataSizeAllOnes", withU32(mono16, waveDataSize, 0xFFFFFFFF, le), -2},
    // Padded to even in 32 bits, the size would wrap round to 0 and the chunks after it would read as a good file.
    {"SkippedChunkSizeAllOnes",
     riff({chunk(le, "LIST", {}, 0xFFFFFFFF), fmtChunk(1, 1, 44100, 16), chunk(le, "data", Bytes(2, 0))}), -2},
    {"AiffFrameCountAllOnes", withU32(mono16Aiff, aiffFrameCount, 0xFFFFFFFF, be), -2},
    {"AiffSoundOffsetAllOnes", withU32(mono16Aiff, aiffSoundOffset, 0xFFFFFFFF, be), -2},
    // Start frame 2^24 x 64 channels x 4 bytes wraps round to a skip of 0 in 32 bits, and a frame would then read.
    {"StartFrameSkipPastTheEnd",
     form("AIFF", {commChunk(64, 0xFFFFFFFF, 32, extended(44100)), ssndChunk(Bytes(256, 0))}), -2, 1u << 24, 1},
    {"FrameBoundStillNeedsItsBytes", withU32(mono16, waveDataSize, 0xFFFFFFFF, le), -2, 0, 5},
    // The container's own size field is not checked; the chunks decide.
    {"RiffSizeAllOnesIgnored", withU32(mono16, 4, 0xFFFFFFFF, le), 0},
    {"FirstByteZeroIsNoData", withByte(mono16, 0, 0), -1},
};

class AudioFileErrorTest : public ::testing::TestWithParam<ErrorCase>
{
protected:
    Vantor::testing::TempFolder folder;
};

TEST_P(AudioFileErrorTest, AnswersItsCode)
{
    const ErrorCase& c = GetParam();
    for (Source source : bothSources) {
        // A file whose first byte is 0 is an ordinary unknown file, not an empty block.
        const int32_t expected = source == Source::file && c.code == -1 ? -6 : c.code;
        // A header-only load must answer with the same code as a full one, so it has to check that
        // the sample bytes are present even though it keeps none of them.
        for (int32_t flags : {0, AudioFile::headerOnly}) {
            SCOPED_TRACE(std::string(sourceName(source)) + (flags != 0 ? " header only" : ""));
            AudioFile audio;
            EXPECT_EQ(load(audio, c.file, source, folder, c.startFrame, c.maxFrames, flags), expected);
            // Only a successful full load may hand out samples. In this table that is the single
            // row whose code is 0.
            if (expected != 0 || flags != 0) {
                EXPECT_EQ(audio.getChannel(0, false), nullptr);
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Broken, AudioFileErrorTest, ::testing::ValuesIn(errorCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(AudioFileMemoryTest, RefusesNullEmptyAndZeroLeadingBlocks)
{
    AudioFile audio;
    // The first byte alone marks the block as having no data; the rest looks like the start of a
    // WAVE file.
    const char zero[4] = {0, 'I', 'F', 'F'};
    // The size is not 0 here, so a check of the length alone would let the null pointer through.
    EXPECT_EQ(audio.loadFromMemory(nullptr, 100, 0, 0, 0), -1);
    EXPECT_EQ(audio.loadFromMemory(reinterpret_cast<const char*>(mono16.data()), 0, 0, 0, 0), -1);
    EXPECT_EQ(audio.loadFromMemory(zero, sizeof(zero), 0, 0, 0), -1);
}

// ---------------------------------------------------------------------------------------------------------------
// Paths: only a regular file is read, and nothing else is waited on.

enum class Entry
{
    nullPath,
    emptyPath,
    missing,
    folder,
    // Opening a pipe for reading normally waits until someone opens it for writing, and nobody
    // does here.
    fifo,
    // Reading it never reaches an end, so a loader that reads until the end of the file would not
    // return.
    device
};

struct PathCase
{
    const char* name;
    Entry entry;
};

const PathCase pathCases[] = {
    {"NullPath", Entry::nullPath}, {"EmptyPath", Entry::emptyPath}, {"Missing", Entry::missing},
    {"Folder", Entry::folder},     {"Fifo", Entry::fifo},           {"EndlessDevice", Entry::device},
};

class AudioFilePathTest : public ::testing::TestWithParam<PathCase>
{
protected:
    Vantor::testing::TempFolder folder;
};

TEST_P(AudioFilePathTest, RefusesAnythingButARegularFile)
{
    // Only the folder and pipe cases create something under this name. The missing case passes it
    // on as it is.
    const std::string path = folder.child("ir.wav");
    // Points into path, so path must not be changed or go away before the load has finished.
    const char* argument = path.c_str();
    switch (GetParam().entry) {
    case Entry::nullPath:
        argument = nullptr;
        break;
    case Entry::emptyPath:
        argument = "";
        break;
    case Entry::missing:
        break;
    case Entry::folder:
        std::filesystem::create_directory(path);
        break;
    case Entry::fifo:
        ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
        break;
    case Entry::device:
        argument = "/dev/zero";
        break;
    }

    AudioFile audio;
    // Runs on another thread so that a load that blocks is reported after ten seconds instead of
    // hanging the whole test run.
    auto result = std::async(std::launch::async, [&] { return audio.loadFromFile(argument, 0, 0, 0); });
    if (result.wait_for(std::chrono::seconds(10)) != std::future_status::ready) {
        // Give a blocked open of the pipe its writer so that the test can end.
        const int writer = ::open(path.c_str(), O_WRONLY | O_NONBLOCK);
        // A non-blocking open for writing succeeds only if the pipe has a reader. Closing it again
        // gives that reader an end of file, so the blocked load can return.
        if (writer >= 0)
            ::close(writer);
        // Leaves the test at once. The destructor of the future then waits for the load to finish,
        // which is why the pipe has to be released first.
        FAIL() << "the load blocked";
    }
    EXPECT_EQ(result.get(), -1);
}

INSTANTIATE_TEST_SUITE_P(Entries, AudioFilePathTest, ::testing::ValuesIn(pathCases),
                         [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------------------------------------------
// Layout, frame windows and header-only loads.

/** Five stereo frames: left i + 1, right -(i + 1), in 1/32768 steps. */
Bytes stereoWave()
{
    // 0xFFFF is -1 as a signed 16-bit value, 0xFFFE is -2 and so on. The two channels differ only
    // in sign, so swapped or mixed channels cannot pass.
    return wave(1, 2, 48000, 16, samples(le, 2, {1, 0xFFFF, 2, 0xFFFE, 3, 0xFFFD, 4, 0xFFFC, 5, 0xFFFB}));
}

// The same frames as the WAVE version in big-endian order, so both files share one set of expected
// values.
Bytes stereoAiff()
{
    return aiff(2, 5, 16, 48000, samples(be, 2, {1, 0xFFFF, 2, 0xFFFE, 3, 0xFFFD, 4, 0xFFFC, 5, 0xFFFB}));
}

// Builds the expected channel: ramp(3, 3, -1) gives -3, -4 and -5, each divided by 32768. Dividing
// by a power of two is exact here, so tests may compare with plain equality.
std::vector<float> ramp(int first, int count, float sign)
{
    std::vector<float> values;
    for (int i = 0; i < count; ++i)
        values.push_back(sign * static_cast<float>(first + i) / 32768.0f);
    return values;
}

struct WindowCase
{
    const char* name;
    uint32_t startFrame;
    // The most frames to keep; 0 means all that remain after startFrame.
    uint32_t maxFrames;
    // The frames left after the start, cut to the bound. From frame 1 of 5 with a bound of 3, four
    // are left and 3 are kept; from frame 4 with a bound of 7, only 1 is left.
    uint32_t expectedFrames;
};

// A start at or past the end is not an error but gives an empty window. The row with 0xFFFFFFFF
// makes sure that working out the start does not wrap round in 32 bits and land inside the data.
const WindowCase windowCases[] = {
    {"Everything", 0, 0, 5},    {"BoundAboveTheData", 0, 100, 5},  {"BoundBelowTheData", 0, 2, 2},
    {"FromTheMiddle", 2, 0, 3}, {"FromTheMiddleBounded", 1, 3, 3}, {"LastFrame", 4, 7, 1},
    {"StartAtTheEnd", 5, 0, 0}, {"StartPastTheEnd", 9, 2, 0},      {"StartFarPastTheEnd", 0xFFFFFFFF, 0, 0},
};

class AudioFileWindowTest : public ::testing::TestWithParam<WindowCase>
{
protected:
    Vantor::testing::TempFolder folder;
};

TEST_P(AudioFileWindowTest, KeepsTheFramesOfTheWindowDeinterleaved)
{
    const WindowCase& c = GetParam();
    for (const Bytes& file : {stereoWave(), stereoAiff()}) {
        for (Source source : bothSources) {
            // The first byte tells the two files apart: RIFF for WAVE and FORM for AIFF.
            SCOPED_TRACE(std::string(sourceName(source)) + (file[0] == 'R' ? " wave" : " aiff"));
            AudioFile audio;
            ASSERT_EQ(load(audio, file, source, folder, c.startFrame, c.maxFrames), 0);
            EXPECT_EQ(audio.getNumFrames(), c.expectedFrames);
            EXPECT_EQ(audio.getNumChannels(), 2);
            EXPECT_EQ(audio.getSampleRate(), 48000u);
            // An empty window still reports the channels and rate of the file, but has no samples
            // to point at. Leaving here also keeps the huge start frames away from the conversion
            // to int below.
            if (c.expectedFrames == 0) {
                EXPECT_EQ(audio.getChannel(0, false), nullptr);
                continue;
            }
            // Frame i holds i + 1, so a window from frame 2 begins with 3.
            const int first = static_cast<int>(c.startFrame) + 1;
            const int count = static_cast<int>(c.expectedFrames);
            EXPECT_EQ(channelSamples(audio, 0), ramp(first, count, 1.0f));
            EXPECT_EQ(channelSamples(audio, 1), ramp(first, count, -1.0f));
            // One block: the right channel follows the left.
            EXPECT_EQ(audio.getChannel(1, false), audio.getChannel(0, false) + c.expectedFrames);
            // The file has two channels, so index 2 is the first one out of range.
            EXPECT_EQ(audio.getChannel(2, false), nullptr);

            // The header-only load of the same window states the same header and keeps nothing.
            AudioFile header;
            ASSERT_EQ(load(header, file, source, folder, c.startFrame, c.maxFrames, AudioFile::headerOnly), 0);
            EXPECT_EQ(header.getNumFrames(), c.expectedFrames);
            EXPECT_EQ(header.getNumChannels(), 2);
            EXPECT_EQ(header.getSampleRate(), 48000u);
            EXPECT_EQ(header.getChannel(0, false), nullptr);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Windows, AudioFileWindowTest, ::testing::ValuesIn(windowCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(AudioFileTest, FloatAiffStartsOnAWordWhateverItsBitsField)
{
    // Float words are four bytes even when the header claims 16 bits; the start frame must skip whole words.
    const Bytes file = aiff(1, 3, 16, 44100, samples(be, 4, {0x3F800000, 0x40000000, 0x40400000}), "fl32");
    AudioFile audio;
    ASSERT_EQ(
        audio.loadFromMemory(reinterpret_cast<const char*>(file.data()), static_cast<uint32_t>(file.size()), 1, 0, 0),
        0);
    // Start frame 1 must skip four bytes and land on 2.0. A skip of two bytes, as the 16 bits in
    // the header suggest, would begin in the middle of the first word.
    EXPECT_EQ(channelSamples(audio, 0), (std::vector<float>{2.0f, 3.0f}));
}

TEST(AudioFileTest, EmptyObjectHandsOutNothing)
{
    AudioFile audio;
    EXPECT_EQ(audio.getNumFrames(), 0u);
    EXPECT_EQ(audio.getNumChannels(), 0);
    EXPECT_EQ(audio.getSampleRate(), 0u);
    EXPECT_EQ(audio.getChannel(0, false), nullptr);
    // Asking to hold a channel of an empty object gives null as well, so callers must check the
    // pointer in both modes.
    EXPECT_EQ(audio.getChannel(0, true), nullptr);
}

// ---------------------------------------------------------------------------------------------------------------
// Sample rates: the 80-bit value and a WAVE header that says 0.

struct RateCase
{
    const char* name;
    // The raw ten bytes, so rows can hold patterns that the extended helper does not build, such
    // as negative, infinite or fractional values.
    Bytes rate;
    uint32_t expected;
};

// The first two bytes hold the sign and an exponent offset by 16383: 0x400E is 16398, so the top
// mantissa bit is worth 2^15 and 0xAC44 reads as 44100. The next byte then starts the fraction:
// 0x80 adds a half and rounds up to 44101, while 0x40 adds a quarter and is dropped. With exponent
// 0x401E the first four mantissa bytes are the whole part, so the half sits in the fifth. Exponent
// 0x401F gives 2^32, one more than 32 bits can hold, and the expected rate is 0.
const RateCase rateCases[] = {
    {"Literal44100", {0x40, 0x0E, 0xAC, 0x44, 0, 0, 0, 0, 0, 0}, 44100},
    {"Built48000", extended(48000), 48000},
    {"HalfRoundsUp", {0x40, 0x0E, 0xAC, 0x44, 0x80, 0, 0, 0, 0, 0}, 44101},
    {"QuarterRoundsDown", {0x40, 0x0E, 0xAC, 0x44, 0x40, 0, 0, 0, 0, 0}, 44100},
    {"LowWordAddsAHalf", {0x40, 0x1E, 0x80, 0, 0, 0, 0x80, 0, 0, 0}, 2147483649u},
    {"LargestThatFits", extended(0xFFFFFFFF), 0xFFFFFFFF},
    {"TwoToThe32DoesNotFit", {0x40, 0x1F, 0x80, 0, 0, 0, 0, 0, 0, 0}, 0},
    {"InfiniteExponent", {0x7F, 0xFF, 0x80, 0, 0, 0, 0, 0, 0, 0}, 0},
    {"NanPattern", {0x7F, 0xFF, 0xC0, 0, 0, 0, 0, 0, 0, 1}, 0},
    {"Negative", {0xC0, 0x0E, 0xAC, 0x44, 0, 0, 0, 0, 0, 0}, 0},
    {"HugeFinite", {0x7F, 0xFE, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}, 0},
    {"Zero", Bytes(10, 0), 0},
};

class AudioFileRateTest : public ::testing::TestWithParam<RateCase>
{};

TEST_P(AudioFileRateTest, RoundsTheExtendedRateAndStoresZeroWhenItDoesNotFit)
{
    const Bytes file = form("AIFF", {commChunk(1, 2, 16, GetParam().rate), ssndChunk(samples(be, 2, {0x4000, 1}))});
    AudioFile audio;
    ASSERT_EQ(
        audio.loadFromMemory(reinterpret_cast<const char*>(file.data()), static_cast<uint32_t>(file.size()), 0, 0, 0),
        0);
    // A rate that is negative, not finite or too large is stored as 0 and does not make the load
    // fail.
    EXPECT_EQ(audio.getSampleRate(), GetParam().expected);
    // The file is read all the same.
    EXPECT_EQ(channelSamples(audio, 0), (std::vector<float>{0.5f, 1.0f / 32768}));
}

INSTANTIATE_TEST_SUITE_P(Rates, AudioFileRateTest, ::testing::ValuesIn(rateCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(AudioFileTest, WaveRateOfZeroStillReads)
{
    // The builder derives the bytes-per-second field from the rate, so that field is 0 too, and
    // neither stops the load.
    const Bytes file = wave(1, 1, 0, 16, samples(le, 2, {0x4000}));
    AudioFile audio;
    ASSERT_EQ(
        audio.loadFromMemory(reinterpret_cast<const char*>(file.data()), static_cast<uint32_t>(file.size()), 0, 0, 0),
        0);
    EXPECT_EQ(audio.getSampleRate(), 0u);
    EXPECT_EQ(channelSamples(audio, 0), std::vector<float>{0.5f});
}

// ---------------------------------------------------------------------------------------------------------------
// Reloading.

TEST(AudioFileTest, FailedReloadKeepsThePreviousSamples)
{
    Vantor::testing::TempFolder folder;
    // The four failures carry different codes or come from different checks: missing sample bytes,
    // an unknown container, an unsupported encoding and a data size beyond the end. Wherever a
    // load gives up, it must not have touched the old contents yet.
    const std::vector<std::pair<const char*, Bytes>> failures = {
        {"truncated", truncated(stereoWave(), 3)},
        {"not audio", container(le, "RIFX", "WAVE", {})},
        {"unsupported", wave(3, 1, 44100, 64, Bytes(16, 0))},
        {"oversized", withU32(mono16, waveDataSize, 0xFFFFFFFF, le)},
    };
    for (Source source : bothSources) {
        AudioFile audio;
        // The good load happens once per path, and the failures then follow one another on the
        // same object, so damage left by one would also show in the next.
        ASSERT_EQ(load(audio, stereoAiff(), source, folder), 0);
        for (const auto& [name, bytes] : failures) {
            SCOPED_TRACE(std::string(sourceName(source)) + " " + name);
            EXPECT_LT(load(audio, bytes, source, folder), 0);
            EXPECT_EQ(audio.getNumFrames(), 5u);
            EXPECT_EQ(audio.getNumChannels(), 2);
            EXPECT_EQ(audio.getSampleRate(), 48000u);
            EXPECT_EQ(channelSamples(audio, 1), ramp(1, 5, -1.0f));
        }
    }
}

TEST(AudioFileTest, SuccessfulReloadReplacesTheSamplesAndHeaderOnlyReleasesThem)
{
    const Bytes first = stereoWave();
    // One channel, 8 bits and another rate, so each header value differs from the first file. The
    // bytes 0 and 192 decode to -1 and (192 - 128) / 128 = 0.5.
    const Bytes second = wave(1, 1, 22050, 8, samples(le, 1, {0, 192}));
    AudioFile audio;
    ASSERT_EQ(
        audio.loadFromMemory(reinterpret_cast<const char*>(first.data()), static_cast<uint32_t>(first.size()), 0, 0, 0),
        0);
    ASSERT_EQ(audio.loadFromMemory(reinterpret_cast<const char*>(second.data()), static_cast<uint32_t>(second.size()),
                                   0, 0, 0),
              0);
    EXPECT_EQ(audio.getNumChannels(), 1);
    EXPECT_EQ(audio.getSampleRate(), 22050u);
    EXPECT_EQ(channelSamples(audio, 0), (std::vector<float>{-1.0f, 0.5f}));
    // The first file had a second channel; it must not be reachable after a mono file has replaced
    // it.
    EXPECT_EQ(audio.getChannel(1, false), nullptr);

    // A header-only load also replaces what was there: the object now describes five frames but
    // has let go of the samples of the previous load.
    ASSERT_EQ(audio.loadFromMemory(reinterpret_cast<const char*>(first.data()), static_cast<uint32_t>(first.size()), 0,
                                   0, AudioFile::headerOnly),
              0);
    EXPECT_EQ(audio.getNumFrames(), 5u);
    EXPECT_EQ(audio.getChannel(0, false), nullptr);
}

TEST(AudioFileTest, ReloadWaitsForAHeldChannel)
{
    const Bytes first = stereoWave();
    const Bytes second = wave(1, 1, 22050, 8, samples(le, 1, {0, 192}));
    AudioFile audio;
    ASSERT_EQ(
        audio.loadFromMemory(reinterpret_cast<const char*>(first.data()), static_cast<uint32_t>(first.size()), 0, 0, 0),
        0);
    // Passing true holds the samples until a later call passes false. Until then a load on another
    // thread must not replace them.
    const float* held = audio.getChannel(1, true);
    ASSERT_NE(held, nullptr);
    // Held already: handed out again at once.
    EXPECT_EQ(audio.getChannel(1, true), held);

    std::atomic<bool> reloaded{false};
    std::thread loader([&] {
        // Expected to wait inside this call until the main thread gives the channel back.
        EXPECT_EQ(audio.loadFromMemory(reinterpret_cast<const char*>(second.data()),
                                       static_cast<uint32_t>(second.size()), 0, 0, 0),
                  0);
        reloaded.store(true);
    });
    // Gives the loader time to reach its wait. If the thread starts late the flag is still false,
    // so a slow machine cannot make the check below fail by itself.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    // The loader must still be waiting, so the held samples are still the old ones.
    EXPECT_FALSE(reloaded.load());
    // Reads through the pointer taken before the reload began; it must still show all five old
    // values.
    EXPECT_EQ(std::vector<float>(held, held + 5), ramp(1, 5, -1.0f));

    // Has to come before the join: the loader waits for the channel and the join waits for the
    // loader, so the other order would never end. The index need not match the held channel.
    audio.getChannel(0, false); // gives the channel back
    loader.join();
    EXPECT_TRUE(reloaded.load());
    EXPECT_EQ(channelSamples(audio, 0), (std::vector<float>{-1.0f, 0.5f}));
}

TEST(AudioFileTest, HeldChannelStaysWholeWhileAnotherThreadReloads)
{
    const Bytes first = stereoWave();
    const Bytes second = wave(1, 1, 22050, 8, samples(le, 1, {0, 192}));
    const std::vector<float> firstLeft = ramp(1, 5, 1.0f);
    const std::vector<float> secondLeft = {-1.0f, 0.5f};
    AudioFile audio;
    std::atomic<bool> loading{true};
    // Counts successful holds and is read by the loader, which goes on past 500 loads until 50
    // holds have been seen, but stops at a million so that the test ends.
    std::atomic<int> seen{0};
    std::thread loader([&] {
        // Loads until the reader has held the samples often enough to matter, however the threads are scheduled.
        for (int i = 0; (i < 500 || seen.load() < 50) && i < 1000000; ++i) {
            // The files differ in length, 5 frames against 2, as well as in values, so a mix of
            // the two cannot equal either expected vector.
            const Bytes& file = i % 2 == 0 ? first : second;
            EXPECT_EQ(audio.loadFromMemory(reinterpret_cast<const char*>(file.data()),
                                           static_cast<uint32_t>(file.size()), 0, 0, 0),
                      0);
        }
        loading.store(false);
    });
    while (loading.load()) {
        const float* held = audio.getChannel(0, true);
        // Null is possible here because the reader may come first, before any load has finished.
        if (held != nullptr) {
            // The frame count is read while the channel is held, so it belongs to the same load as
            // the pointer. Reading it after the release could pair a length of 5 with a block of 2
            // samples.
            const std::vector<float> values(held, held + audio.getNumFrames());
            EXPECT_TRUE(values == firstLeft || values == secondLeft);
            ++seen;
        }
        // Gives the channel back in each round, also after null, so that the loader can get on
        // with its next file.
        audio.getChannel(0, false);
    }
    loader.join();
    // Guards against an empty pass: if the loader reached its upper limit with too few holds seen,
    // the checks in the loop proved little.
    EXPECT_GE(seen.load(), 50);
}

// ---------------------------------------------------------------------------------------------------------------
// Limits: declared sizes never drive allocation, and the sample cap holds.

struct ClaimCase
{
    const char* name;
    Bytes file;
    uint32_t maxFrames;
};

/** A 100-byte file whose header asks for about 4 GB. */
Bytes padded(Bytes bytes)
{
    // Fills up with zeros to exactly 100 bytes. Blocks passed in must be shorter than that, or
    // their end would be cut off.
    bytes.resize(100, 0);
    return bytes;
}

// The claims go far beyond the bytes present. Even the row with a bound of 2^20 frames needs 2 MiB
// of 16-bit samples, while at most 56 bytes follow the chunk header.
const ClaimCase claimCases[] = {
    {"WaveDataChunk", padded(withU32(mono16, waveDataSize, 0xFFFFFFF0, le)), 0},
    {"WaveDataChunkFrameBound", padded(withU32(mono16, waveDataSize, 0xFFFFFFF0, le)), 1u << 20},
    {"AiffFrameCount", padded(form("AIFF", {commChunk(4, 0x3FFFFFFF, 32, extended(44100)), ssndChunk(Bytes(16, 0))})),
     0},
    {"WaveSixtyFourChannels", padded(riff({fmtChunk(1, 64, 44100, 32), chunk(le, "data", {}, 0xFFFFFF00)})), 0},
};

class AudioFileClaimTest : public ::testing::TestWithParam<ClaimCase>
{};

TEST_P(AudioFileClaimTest, AllocatesNothingThatGrowsWithTheClaim)
{
    const ClaimCase& c = GetParam();
    // The load below is told a size of 100, so a row of another length would be read wrongly.
    ASSERT_EQ(c.file.size(), 100u);
    AudioFile audio;
    int32_t code = 0;
    std::size_t bytes = 0;
    {
        // The scope covers the load alone, and the count is read before it closes, so what the
        // test itself allocates elsewhere is not included.
        Vantor::testing::ScopedAllocationCounter counter;
        code = audio.loadFromMemory(reinterpret_cast<const char*>(c.file.data()), 100, 0, c.maxFrames, 0);
        bytes = counter.bytes();
    }
    EXPECT_EQ(code, -2);
    // A fixed limit that leaves room for small working memory but not for a buffer sized from the
    // header.
    EXPECT_LE(bytes, 4096u);
}

INSTANTIATE_TEST_SUITE_P(Claims, AudioFileClaimTest, ::testing::ValuesIn(claimCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(AudioFileTest, KeepsAtMostTheSampleCap)
{
    // 2^24 + 1 eight-bit samples: one too many for a whole load, exactly enough with a frame bound.
    const uint32_t cap = static_cast<uint32_t>(AudioFile::maxSamples);
    // 128 is silence in 8-bit WAVE data, so only the sample marked below differs from 0.
    Bytes data(cap + 1, 128);
    // Marks the last sample that fits under the cap. Finding it at the same index after the load
    // shows that the window is kept up to its very end.
    data[cap - 1] = 255;
    const Bytes file = wave(1, 1, 44100, 8, data);
    const auto* bytes = reinterpret_cast<const char*>(file.data());
    const auto size = static_cast<uint32_t>(file.size());

    AudioFile audio;
    EXPECT_EQ(audio.loadFromMemory(bytes, size, 0, 0, 0), -2);
    // The cap applies even if no samples would be stored, so a header-only load cannot promise a
    // file that a full load refuses.
    EXPECT_EQ(audio.loadFromMemory(bytes, size, 0, 0, AudioFile::headerOnly), -2);
    ASSERT_EQ(audio.loadFromMemory(bytes, size, 0, cap, 0), 0);
    ASSERT_EQ(audio.getNumFrames(), cap);
    const float* channel = audio.getChannel(0, false);
    ASSERT_NE(channel, nullptr);
    EXPECT_EQ(channel[0], 0.0f);
    EXPECT_EQ(channel[cap - 1], 127.0f / 128);
    // Skipping one frame leaves exactly the cap, so the limit counts the frames of the window and
    // not those of the file.
    EXPECT_EQ(audio.loadFromMemory(bytes, size, 1, 0, 0), 0);
    EXPECT_EQ(audio.getNumFrames(), cap);
}

} // namespace
