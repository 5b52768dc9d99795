#pragma once

#include "core/Uncopyable.h"

#include <atomic>
#include <cstdint>

namespace Vantor {

class AudioFileSource;

/** One impulse response read from a WAV (RIFF/WAVE) or AIFF/AIFC file, or from the same bytes in memory, into
    normalised single-precision samples (full scale = 1.0), one contiguous block of getNumFrames() samples per channel,
    channel c starting at index c x getNumFrames().

    WAVE: integer PCM of 8 (unsigned), 16, 24 and 32 bits, 32-bit IEEE float, and the extensible header (its
    sub-format chooses integer or float, its speaker mask is kept). AIFF: big-endian integers of 8 to 32 bits; AIFC
    also "NONE", and "fl32" or "FL32" for 32-bit float.

    The loads answer 0 on success or a negative code: -1 nothing to read (null or empty path or block, a path that
    cannot be opened or does not name a regular file); -2 the bytes end early or ask for too much (a chunk missing, a
    skip past the end, zero or more than maxChannels channels, zero bits, fewer sample bytes than the load needs, more
    than maxSamples samples); -6 neither WAVE nor AIFF/AIFC; -7 an encoding this reader does not decode (another WAVE
    format tag or AIFC compression type, a block align other than width x channels, samples wider than 4 bytes); -10
    the buffer for the raw samples cannot be allocated; -11 the sample array cannot be allocated (no samples are then
    kept and getNumFrames() is 0). Every check on the sizes the header states is made before anything is allocated,
    so allocation never grows beyond what the bytes actually hold.

    A header-only load answers what the full load would answer (apart from -10 and -11) and stores the header values,
    with getNumFrames() the frames that load would read, but keeps no samples.

    Threads: loads run on one thread at a time (never the audio thread: they read files and allocate). Another thread
    may take a channel with getChannel: while it holds one (hold true), a load that has read new samples waits, with
    the thread yielding, before it frees the old ones. A load that fails keeps the previous samples, their header
    values and their readiness, except -11, which leaves none.
*/
class AudioFile : private Uncopyable
{
public:
    /** The most channels a file may have. */
    static constexpr uint32_t maxChannels = 64;

    /** The most samples (frames x channels) one load keeps. */
    static constexpr uint64_t maxSamples = uint64_t{1} << 24;

    /** The flags bit asking for the header values only. */
    static constexpr int32_t headerOnly = 1;

    /** Empty: no samples, every header value 0. Does not allocate. */
    AudioFile() = default;

    /** Frees the samples; does not wait for a reader that holds a channel. */
    ~AudioFile();

    /** Reads the file at the UTF-8 `path`, skipping `startFrame` frames and keeping at most `maxFrames` (0: no bound);
        `flags` may hold headerOnly. Answers 0 or a negative code (see the class). The file is opened without waiting
        and refused unless it is a regular file. Any thread but the audio thread; allocates. */
    int32_t loadFromFile(const char* path, uint32_t startFrame, uint32_t maxFrames, int32_t flags);

    /** As loadFromFile, reading `size` bytes at `data` in place; the bytes need not outlive the call. A null block,
        an empty one or one whose first byte is 0 answers -1. Any thread but the audio thread; allocates. */
    int32_t loadFromMemory(const char* data, uint32_t size, uint32_t startFrame, uint32_t maxFrames, int32_t flags);

    /** The first sample of `channel`, or null when the channel is out of range or no samples are ready. With `hold`
        true the caller keeps the pointer valid until its next call with `hold` false (or an out-of-range channel),
        and a channel held already is handed out again without looking at readiness; with `hold` false the pointer
        is valid only until the next load. Any thread; never allocates or blocks. */
    const float* getChannel(uint32_t channel, bool hold) noexcept;

    /** Frames per channel of the last load (for a header-only load, the frames a full load would keep). Any thread. */
    uint32_t getNumFrames() const noexcept { return numFrames.load(std::memory_order_relaxed); }

    /** Sample rate in Hz as the header states it, rounded to an integer; 0 means unknown (a WAVE header that says 0,
        or an AIFF rate that is not finite or does not fit 32 bits). Any thread. */
    uint32_t getSampleRate() const noexcept { return sampleRate.load(std::memory_order_relaxed); }

    /** Channel count of the last load. Any thread. */
    uint16_t getNumChannels() const noexcept { return numChannels.load(std::memory_order_relaxed); }

    /** Speaker-position mask of an extensible WAVE header; 0 for every other header. Any thread. */
    int32_t getChannelMask() const noexcept { return channelMask.load(std::memory_order_relaxed); }

    /** Bits per sample as the header states them. Any thread. */
    int16_t getBitsPerSample() const noexcept { return bitsPerSample.load(std::memory_order_relaxed); }

private:
    int32_t load(AudioFileSource& source, uint32_t startFrame, uint32_t maxFrames, int32_t flags);
    void releaseSamples() noexcept;

    // The flags use sequentially consistent order: the loader clears `ready` then reads `inUse`, a reader sets
    // `inUse` then reads `ready`, so at least one of them sees the other's write.
    std::atomic<float*> samples{nullptr};
    std::atomic<bool> ready{false};
    std::atomic<bool> inUse{false};
    std::atomic<uint32_t> numFrames{0};
    std::atomic<uint32_t> sampleRate{0};
    std::atomic<int32_t> channelMask{0};
    std::atomic<int16_t> bitsPerSample{0};
    std::atomic<uint16_t> numChannels{0};
};

} // namespace Vantor
