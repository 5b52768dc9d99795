// Feeds arbitrary bytes to the impulse-response reader, as a whole file, header only, and from the second frame with a
// bound of two frames. Beyond not crashing: every answer is one of the reader's codes, the header-only answer is the
// full load's, a successful load keeps at most the sample cap and hands out every channel, and the offset load keeps
// exactly the frames the whole load holds from that point on.
#include "cabinet/AudioFile.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

bool isKnownCode(int32_t code)
{
    return code == 0 || code == -1 || code == -2 || code == -6 || code == -7 || code == -10 || code == -11;
}

bool outOfMemory(int32_t code)
{
    return code == -10 || code == -11;
}

void check(bool condition)
{
    if (!condition)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > UINT32_MAX)
        return 0;
    const char* bytes = reinterpret_cast<const char*>(data);
    const auto length = static_cast<uint32_t>(size);

    Vantor::AudioFile whole;
    const int32_t wholeCode = whole.loadFromMemory(bytes, length, 0, 0, 0);
    check(isKnownCode(wholeCode));

    Vantor::AudioFile header;
    const int32_t headerCode = header.loadFromMemory(bytes, length, 0, 0, Vantor::AudioFile::headerOnly);
    check(isKnownCode(headerCode) && !outOfMemory(headerCode));
    check(header.getChannel(0, false) == nullptr);
    if (!outOfMemory(wholeCode))
        check(headerCode == wholeCode);

    if (wholeCode == 0) {
        const uint32_t frames = whole.getNumFrames();
        const uint32_t channels = whole.getNumChannels();
        check(header.getNumFrames() == frames && header.getNumChannels() == channels);
        check(header.getSampleRate() == whole.getSampleRate());
        check(channels >= 1 && channels <= Vantor::AudioFile::maxChannels);
        check(uint64_t{frames} * channels <= Vantor::AudioFile::maxSamples);
        check(whole.getChannel(channels, false) == nullptr);

        std::vector<float> planar;
        for (uint32_t c = 0; c < channels; ++c) {
            const float* channel = whole.getChannel(c, false);
            check((channel != nullptr) == (frames > 0));
            if (channel != nullptr)
                planar.insert(planar.end(), channel, channel + frames);
        }

        Vantor::AudioFile offset;
        const int32_t offsetCode = offset.loadFromMemory(bytes, length, 1, 2, 0);
        if (!outOfMemory(offsetCode)) {
            check(offsetCode == 0);
            const uint32_t kept = frames > 1 ? (frames - 1 < 2 ? frames - 1 : 2) : 0;
            check(offset.getNumFrames() == kept);
            for (uint32_t c = 0; c < channels && kept > 0; ++c) {
                const float* channel = offset.getChannel(c, false);
                check(channel != nullptr);
                // Bit for bit, since float files may hold NaNs.
                check(std::memcmp(channel, planar.data() + size_t{c} * frames + 1, kept * sizeof(float)) == 0);
            }
        }
    }
    return 0;
}
