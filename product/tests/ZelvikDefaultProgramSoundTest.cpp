#include "assembly/ZelvikProductAssembly.h"
#include "bench/SyntheticGuitar.h"
#include "models/pedals_effects/Ostrovel.h"
#include "product/Model.h"
#include "product/tests/ControllerTestApplication.h"
#include "product/tests/ZelvikApplicationTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// The default program's sound with the overdrive's clipper solving through its table, against the same program
// with that clipper's Newton solve: a plucked string through the whole chain must come out the same to -100 dB of
// the signal. Every archive is installed first, which needs a process of its own (ctest runs each test so).
namespace {

using Zelvik::Slot;

constexpr double rate = 48000.0;
constexpr int blockSize = 128;

std::unique_ptr<ZelvikAudioApplication> makeApplication()
{
    auto application = std::make_unique<ZelvikAudioApplication>(ZelvikProductAssembly::get());
    application->setPlayConfigDetails(2, 2, rate, blockSize);
    application->prepareToPlay(rate, blockSize);
    return application;
}

// The overdrive pedals that the program's Mono routing runs (each slot's first processor); the default program holds
// one.
std::vector<Vantor::Ostrovel*> overdrivesIn(ZelvikAudioApplication& application)
{
    std::vector<Vantor::Ostrovel*> found;
    for (const Slot::Value slot : {Slot::Stompbox1, Slot::Stompbox2, Slot::Stompbox3, Slot::Stompbox4})
        if (const ZelvikModule::Instance* instance = application.controller.getSlotInstance(slot))
            if (auto* pedal = dynamic_cast<Vantor::Ostrovel*>(instance->getProcessor(0)))
                found.push_back(pedal);
    return found;
}

std::vector<float> render(ZelvikAudioApplication& application, const std::vector<float>& input)
{
    std::vector<float> output(input.size());
    juce::AudioBuffer<float> buffer(2, blockSize);
    juce::MidiBuffer midi;
    for (std::size_t start = 0; start + blockSize <= input.size(); start += blockSize) {
        for (int channel = 0; channel < 2; ++channel)
            buffer.copyFrom(channel, 0, input.data() + start, blockSize);
        application.processBlock(buffer, midi);
        std::copy_n(buffer.getReadPointer(0), blockSize, output.data() + start);
    }
    return output;
}

TEST(ZelvikDefaultProgramSoundTest, TabulatedClipperSoundsAsTheNewtonSolveToMinus100dB)
{
    ASSERT_TRUE(ControllerTesting::installEveryArchive());
    auto tabulated = makeApplication();
    auto newton = makeApplication();
    const std::vector<Vantor::Ostrovel*> pedals = overdrivesIn(*tabulated);
    const std::vector<Vantor::Ostrovel*> references = overdrivesIn(*newton);
    ASSERT_FALSE(pedals.empty()) << "the default program holds the overdrive";
    ASSERT_EQ(pedals.size(), references.size());
    // A block of silence hands the program's drive setting and its table to the clipper; after that, until the drive
    // changes, a pedal keeps its clipper as it is set here.
    const std::vector<float> silence(blockSize, 0.0f);
    (void)render(*tabulated, silence);
    (void)render(*newton, silence);
    for (Vantor::Ostrovel* pedal : pedals)
        EXPECT_TRUE(pedal->getClipper().isSolvingByTable());
    for (Vantor::Ostrovel* reference : references) {
        reference->getClipper().setSolutionTable(nullptr);
        EXPECT_FALSE(reference->getClipper().isSolvingByTable());
    }

    const std::vector<double> string =
        Vantor::bench::makeGuitarSignal(Vantor::bench::GuitarSignal::plucked, static_cast<int>(3.0 * rate), rate);
    const std::vector<float> input(string.begin(), string.end());
    const std::vector<float> expected = render(*newton, input);
    const std::vector<float> actual = render(*tabulated, input);
    double signal = 0.0, error = 0.0;
    for (std::size_t i = 0; i < expected.size(); ++i) {
        signal += static_cast<double>(expected[i]) * expected[i];
        error += static_cast<double>(actual[i] - expected[i]) * (actual[i] - expected[i]);
    }
    ASSERT_GT(signal, 0.0);
    EXPECT_LT(error, 1e-10 * signal) << "error to signal " << 10.0 * std::log10(error / signal + 1e-300) << " dB";
    for (Vantor::Ostrovel* pedal : pedals)
        EXPECT_EQ(pedal->getClipper().getStatistics().getStepCount(), 0u) << "the table answered every sample";
    std::uint64_t referenceSteps = 0;
    for (Vantor::Ostrovel* reference : references)
        referenceSteps += reference->getClipper().getStatistics().getStepCount();
    EXPECT_GT(referenceSteps, 0u) << "the reference ran the Newton solve";
    RecordProperty("error to signal (dB)", std::to_string(10.0 * std::log10(error / signal + 1e-300)));
}

} // namespace
