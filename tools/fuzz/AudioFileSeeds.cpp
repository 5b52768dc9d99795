// Writes the seed files of the impulse-response reader's fuzz target into the folder given as the only argument:
//   build/fuzz/audio_file_seeds tools/fuzz/corpus/AudioFileFuzz
#include "cabinet/tests/AudioFileBuilder.h"

#include <cstdio>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

// Builds every seed in memory before the first file is opened, then writes them one by one in
// table order. Exits with 2 on a wrong argument count, with 1 at the first seed that cannot be
// written, leaving the earlier ones in place, and with 0 otherwise.
int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <folder>\n", argv[0]);
        return 2;
    }
    using namespace Vantor::testing::audiofile;
    const Order le = Order::little;
    const Order be = Order::big;
    // The AIFF rows state their frame count, so it has to change together with the sample list:
    // aiff(2, 2, 16, 48000, ...) is 2 channels by 2 frames and lists 4 samples. Float samples are
    // given as bit patterns: 0x3F800000 is 1.0 and 0xBF000000 is -0.5.
    const std::vector<std::pair<const char*, Bytes>> seeds = {
        {"wave-8bit.wav", wave(1, 1, 44100, 8, samples(le, 1, {0, 128, 255}))},
        {"wave-16bit-stereo.wav", wave(1, 2, 48000, 16, samples(le, 2, {0x7FFF, 0x8000, 0x0001, 0xFFFF}))},
        {"wave-24bit.wav", wave(1, 1, 96000, 24, samples(le, 3, {0x800000, 0x7FFFFF, 0x000001}))},
        {"wave-32bit.wav", wave(1, 1, 44100, 32, samples(le, 4, {0x80000000u, 0x7FFFFFFF}))},
        {"wave-float.wav", wave(3, 1, 44100, 32, samples(le, 4, {0x3F800000, 0xBF000000}))},
        {"wave-extensible-float.wav",
         riff({extensibleFmtChunk(3, 2, 48000, 32, 0x3), chunk(le, "data", samples(le, 4, {0x3F800000, 0, 0, 0}))})},
        {"wave-extensible-pcm.wav",
         riff({extensibleFmtChunk(1, 1, 44100, 16, 0x4), chunk(le, "data", samples(le, 2, {0x1234, 0xFEDC}))})},
        {"wave-extra-chunks.wav",
         riff({chunk(le, "LIST", {'a', 'b', 'c'}), fmtChunk(1, 1, 22050, 16), chunk(le, "fact", samples(le, 4, {2})),
               chunk(le, "data", samples(le, 2, {1, 2}))})},
        {"aiff-8bit.aiff", aiff(1, 3, 8, 44100, samples(be, 1, {0x80, 0x00, 0x7F}))},
        {"aiff-16bit-stereo.aiff", aiff(2, 2, 16, 48000, samples(be, 2, {0x7FFF, 0x8000, 0x0001, 0xFFFF}))},
        {"aiff-24bit.aiff", aiff(1, 2, 24, 44100, samples(be, 3, {0x800000, 0x7FFFFF}))},
        {"aifc-none-32bit.aifc", aiff(1, 2, 32, 44100, samples(be, 4, {0x80000000u, 0x40000000}), "NONE")},
        {"aifc-fl32.aifc", aiff(1, 2, 32, 44100, samples(be, 4, {0x3F800000, 0xBF000000}), "fl32")},
        {"aifc-FL32.aifc", aiff(2, 1, 32, 44100, samples(be, 4, {0x3F800000, 0xBF000000}), "FL32")},
        {"aiff-ssnd-offset.aiff",
         form("AIFF", {commChunk(1, 2, 16, extended(44100)), ssndChunk(samples(be, 2, {1, 2}), 3)})},
    };
    for (const auto& [name, bytes] : seeds) {
        // Opening truncates a seed of the same name, so a rerun replaces it; other files in the
        // folder stay.
        std::ofstream out(std::string(argv[1]) + "/" + name, std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        // The folder is not created here. If it does not exist, the open fails, the write does
        // nothing and the stream is still failed at this test.
        if (!out) {
            std::fprintf(stderr, "cannot write %s\n", name);
            return 1;
        }
    }
    return 0;
}
