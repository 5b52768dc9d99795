// The gates, the compressor pedal and the tuner take parameter values on other threads than the audio thread, and
// the editor reads the tuner while it analyses. Run under the thread sanitizer, these tests catch a plain value
// crossing threads; in every build they check that the last value written is the one the processing ends on.

#include "models/pedals_effects/GuitarTuner.h"
#include "models/pedals_effects/NoiseGate.h"
#include "models/pedals_effects/SimpleCompressor.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

using Processor = Vantor::ProgrammableSpecializedAudioProcessor<double>;

constexpr int32_t blockSize = 128;

struct ThreadRow
{
    const char* name;
    std::function<std::unique_ptr<Processor>()> make;
    // What the message thread does meanwhile; may be empty.
    std::function<void(Processor&)> observe;
};

void PrintTo(const ThreadRow& row, std::ostream* os)
{
    *os << row.name;
}

std::vector<double> signalBlock(int block)
{
    std::vector<double> x(blockSize);
    for (int i = 0; i < blockSize; ++i) {
        const double t = (block * blockSize + i) / 48000.0;
        x[static_cast<size_t>(i)] = 0.6 * std::sin(2.0 * M_PI * 196.0 * t) * std::exp(-2.0 * std::fmod(t, 0.5));
    }
    return x;
}

std::vector<double> runBlocks(Processor& processor, int from, int count)
{
    std::vector<double> all;
    std::vector<double> outL(blockSize), outR(blockSize);
    const bool stereo = processor.getNumOutputs() >= 2;
    for (int block = from; block < from + count; ++block) {
        const std::vector<double> in = signalBlock(block);
        if (stereo)
            processor.processStereoDouble(in.data(), in.data(), outL.data(), outR.data(), blockSize);
        else
            processor.processMonoDouble(in.data(), outL.data(), blockSize);
        all.insert(all.end(), outL.begin(), outL.end());
    }
    return all;
}

void prepare(Processor& processor)
{
    processor.setSampleRate(48000.0f);
    processor.setBlockSize(blockSize);
    if (processor.getNumOutputs() >= 2)
        processor.setChannelLayout(Vantor::ChannelLayout::Stereo);
}

class DynamicsTunerThreadTest : public ::testing::TestWithParam<ThreadRow>
{};

TEST_P(DynamicsTunerThreadTest, ParameterChangesFromOtherThreadsEndOnTheLastValues)
{
    const ThreadRow& row = GetParam();
    const auto processor = row.make();
    prepare(*processor);
    const int numParameters = processor->getNumParameters();

    std::atomic<bool> stop{false};
    std::thread automation([&] {
        unsigned state = 4242u;
        while (!stop.load(std::memory_order_relaxed)) {
            // "Status" stays on, so that the kernels keep running.
            for (int index = 1; index < numParameters; ++index) {
                state = state * 1664525u + 1013904223u;
                processor->setParameterValue(index, static_cast<float>(state >> 8) / 16777216.0f);
            }
            std::this_thread::yield();
        }
    });
    std::thread message([&] {
        while (!stop.load(std::memory_order_relaxed)) {
            if (row.observe)
                row.observe(*processor);
            std::this_thread::yield();
        }
    });

    bool finite = true;
    for (int round = 0; round < 40 && finite; ++round)
        for (double v : runBlocks(*processor, round * 10, 10))
            finite = finite && std::isfinite(v);
    stop.store(true, std::memory_order_relaxed);
    automation.join();
    message.join();
    EXPECT_TRUE(finite);

    // Both on the same final values, reset together: the used processor must sound exactly like a fresh one.
    const auto reference = row.make();
    prepare(*reference);
    for (int index = 0; index < numParameters; ++index) {
        const float value = 0.3f + 0.1f * static_cast<float>(index % 5);
        processor->setParameterValue(index, index == 0 ? 1.0f : value);
        reference->setParameterValue(index, index == 0 ? 1.0f : value);
    }
    processor->reset();
    reference->reset();
    EXPECT_EQ(runBlocks(*processor, 0, 60), runBlocks(*reference, 0, 60));
}

const Vantor::String name("Thread");

INSTANTIATE_TEST_SUITE_P(
    PedalsAndEffects, DynamicsTunerThreadTest,
    ::testing::Values(
        ThreadRow{"NoiseGate", [] { return std::make_unique<Vantor::NoiseGate>(name, 44100.0f); }, {}},
        ThreadRow{"SimpleCompressor", [] { return std::make_unique<Vantor::SimpleCompressor>(name, 44100.0f); }, {}},
        ThreadRow{"GuitarTuner", [] { return std::make_unique<Vantor::GuitarTuner>(name, 44100.0f); },
                  [](Processor& processor) {
                      auto& tuner = static_cast<Vantor::GuitarTuner&>(processor);
                      Vantor::GuitarTuner::TuningState state;
                      tuner.getTuningState(state);
                      tuner.getSmoothedTuningPosition();
                      tuner.setReferenceFrequency(tuner.getReferenceFrequency() > 440.0 ? 436.0 : 444.0);
                  }}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
