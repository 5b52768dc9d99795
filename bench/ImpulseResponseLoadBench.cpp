#include "cabinet/AudioFile.h"
#include "cabinet/ResampleImpulseResponse.h"
#include "cabinet/Zenit.h"
#include "cabinet/tests/AudioFileBuilder.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <unistd.h>
#include <vector>

// One load of a user impulse response as the message thread makes it when a preset names a file: a 20000-frame
// mono 32-bit float WAVE file at 96 kHz read, converted to a 48 kHz processing rate, normalised and built into the
// processor's four cabinet paths (block size 128). Beside it, the part of that work done outside the processor
// (reading the file and converting its rate), so the share of building the convolvers shows. Times per load; the
// machine is shared, so compare the two rows of one run.

namespace {

namespace af = Vantor::testing::audiofile;

constexpr uint32_t fileRate = 96000;
constexpr uint32_t frames = 20000;
constexpr float processingRate = 48000.0f;

class ResponseFile
{
public:
    ResponseFile()
    {
        path = (std::filesystem::temp_directory_path() / ("ir-load-bench-" + std::to_string(::getpid()) + ".wav"))
                   .string();
        std::mt19937 random(99);
        std::uniform_real_distribution<float> noise(-1.0f, 1.0f);
        af::ByteWriter data(af::Order::little);
        for (uint32_t i = 0; i < frames; ++i) {
            const float v = noise(random) * std::exp(-6.9f * static_cast<float>(i) / static_cast<float>(frames));
            uint32_t bits = 0;
            std::memcpy(&bits, &v, sizeof bits);
            data.u32(bits);
        }
        const af::Bytes bytes = af::wave(3, 1, fileRate, 32, data.bytes());
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }

    ~ResponseFile() { std::filesystem::remove(path); }

    std::string path;
};

void BM_ZenitLoadsA96kFileAt48k(benchmark::State& state)
{
    const ResponseFile file;
    Vantor::Zenit<float, 1, 1> convolver(Vantor::String("Convolver1L"), processingRate);
    convolver.setBlockSize(128);
    const Vantor::Variant value(Vantor::String(file.path.c_str()));
    // The first load in a process also plans the transforms for every partition size it meets; the loads timed
    // here are the ones after it.
    convolver.setMetadata(Vantor::Zenit<float, 1, 1>::irPathKey(), value);
    for (auto _ : state) {
        // The key is set to the same file each time; every set reads and builds again.
        const Vantor::Result result = convolver.setMetadata(Vantor::Zenit<float, 1, 1>::irPathKey(), value);
        if (!result.wasOk())
            state.SkipWithError("the file was refused");
        benchmark::DoNotOptimize(result);
    }
}
BENCHMARK(BM_ZenitLoadsA96kFileAt48k)->Unit(benchmark::kMillisecond);

void BM_ReadAndConvertOnly(benchmark::State& state)
{
    const ResponseFile file;
    std::vector<float> converted(static_cast<size_t>(frames * processingRate / fileRate) + 1);
    for (auto _ : state) {
        Vantor::AudioFile audio;
        if (audio.loadFromFile(file.path.c_str(), 0, frames, 0) != 0)
            state.SkipWithError("the file was not read");
        const Vantor::Result result = Vantor::resampleImpulseResponse(
            audio.getChannel(0, false), static_cast<int32_t>(audio.getNumFrames()), converted.data(),
            static_cast<int32_t>(converted.size()), static_cast<float>(fileRate), processingRate);
        benchmark::DoNotOptimize(result);
        benchmark::DoNotOptimize(converted.data());
    }
}
BENCHMARK(BM_ReadAndConvertOnly)->Unit(benchmark::kMillisecond);

} // namespace
