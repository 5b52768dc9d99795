/*
 * Pins the processor's parameter list and defaults, the alignment of heap-allocated instances and
 * an unchanged pass-through of audio.
 */
#include "models/amp1/Amp1.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace {

TEST(Amp1PlaceholderTest, DeclaresTheSixteenParametersWithTheirNamesAndDefaults)
{
    const struct
    {
        const char* name;
        float defaultValue;
    } expected[] = {
        {"Status", 1.0f},        {"Channel", 1.0f},       {"Input Mode", 1.0f},        {"Rhythm Pre Gain", 0.5f},
        {"Rhythm Bright", 0.0f}, {"Rhythm Crunch", 1.0f}, {"Lead Pre Gain", 0.5f},     {"Low", 0.5f},
        {"Mid", 0.5f},           {"High", 0.5f},          {"Rhythm Post Gain", 0.25f}, {"Lead Post Gain", 0.25f},
        {"Presence", 0.5f},      {"Resonance", 0.5f},     {"Circuit Mode", 0.0f},      {"Load Mix", 1.0f},
    };
    const auto amp = std::make_unique<Vantor::Amp1>(Vantor::String("Amp 1"), 44100.0f);
    // Stops the test on a wrong count, so the loop never asks for an index the processor lacks.
    ASSERT_EQ(amp->getNumParameters(), 16);
    for (int index = 0; index < 16; ++index) {
        EXPECT_EQ(amp->getParameter(index).name.toStdString(), expected[index].name) << index;
        EXPECT_EQ(amp->getParameterDefaultValue(index), expected[index].defaultValue) << index;
        EXPECT_EQ(amp->getParameterValue(index), expected[index].defaultValue) << index;
        EXPECT_EQ(amp->getParameterRange(index), Vantor::ParameterRange<float>()) << index;
    }
    // The constant has to match the position of "Circuit Mode" in the table above, counted from 0.
    EXPECT_EQ(Vantor::Amp1::circuitModeIndex, 14);
}

TEST(Amp1PlaceholderTest, IsAlignedForVectorLanesAndPassesAudioThrough)
{
    std::vector<std::unique_ptr<Vantor::Amp1>> amps;
    // All eight stay alive together, so they lie at different addresses; with only 16-byte
    // alignment some would be likely to miss a multiple of 32.
    for (int i = 0; i < 8; ++i) {
        amps.push_back(std::make_unique<Vantor::Amp1>(Vantor::String("Amp 1"), 44100.0f));
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(amps.back().get()) % 32, 0u);
    }
    amps[0]->setBlockSize(32);
    // The input runs from -0.5 to 0.43, so an output sample still at 7.0 shows that it was not
    // written.
    std::vector<double> in(32), out(32, 7.0);
    for (int i = 0; i < 32; ++i)
        in[i] = 0.03 * i - 0.5;
    amps[0]->processMonoDouble(in.data(), out.data(), 32);
    EXPECT_EQ(out, in);
}

} // namespace
