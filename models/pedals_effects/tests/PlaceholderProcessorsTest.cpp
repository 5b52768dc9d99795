/*
 * Checks a group of pedal and effect processors at the level of what they declare and how they
 * treat a signal, without judging their sound. A table of rows gives each model a factory and the
 * layout expected of it, and the parameterised tests build a new processor from the row for every
 * run. One test compares parameter count, output count, names, ranges and curves, and the other
 * compares output samples with input samples exactly. Two further tests cover what the table
 * cannot express: muting the tuner and the starting values of the noise gate.
 */
#include "models/pedals_effects/FilteredPingPongDelayEffect.h"
#include "models/pedals_effects/Grelvane.h"
#include "models/pedals_effects/GuitarTuner.h"
#include "models/pedals_effects/NoiseGate.h"
#include "models/pedals_effects/Ostrovel.h"
#include "models/pedals_effects/ParametricEqV2.h"
#include "models/pedals_effects/PlateReverb.h"
#include "models/pedals_effects/SimpleCompressor.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

using Vantor::ProgrammableSpecializedAudioProcessor;
using Processor = ProgrammableSpecializedAudioProcessor<double>;

struct NamedParameter
{
    // Position in the processor's parameter list, so moving a parameter fails the test even if its
    // name and range stay the same.
    int index;
    const char* name;
    // Limits in plain units, not the 0 to 1 scale, so the compressor's threshold is listed as -24
    // to 6.
    float min;
    float max;
    int curve;
};

struct LayoutCase
{
    const char* model;
    // A factory and not an instance, so that each test starts from a processor no other test has
    // touched.
    std::function<std::unique_ptr<Processor>()> make;
    int count;
    int outputs;
    // May be a selection: ParametricEqV2 lists only indices 0 and 16 of its 17 parameters, and the
    // rest are covered by the count alone.
    std::vector<NamedParameter> named;
};

// GoogleTest finds this by argument-dependent lookup and prints the model name in failure messages
// in place of the raw bytes of the struct.
void PrintTo(const LayoutCase& c, std::ostream* os)
{
    *os << c.model;
}

// The factories can use this without capturing it because it has static storage. The layout test
// expects the same text back from getName, so the two must change together.
const Vantor::String name("Model");

std::vector<LayoutCase> layoutCases()
{
    return {
        {"SimpleCompressor",
         [] { return std::make_unique<Vantor::SimpleCompressor>(name, 44100.0f); },
         6,
         1,
         {{0, "Status", 0, 1, 0},
          {1, "Threshold", -24, 6, 0},
          {2, "Ratio", 1, 4, 0},
          {3, "Attack", 1, 20, 0},
          {4, "Release", 50, 500, 0},
          {5, "Makeup Gain", -18, 18, 0}}},
        {"GuitarTuner",
         [] { return std::make_unique<Vantor::GuitarTuner>(name, 44100.0f); },
         3,
         2,
         {{2, "Sensitivity", 0, 1, 0}}},
        {"NoiseGate",
         [] { return std::make_unique<Vantor::NoiseGate>(name, 44100.0f); },
         4,
         1,
         {{0, "Status", 0, 1, 0}, {1, "Threshold", 0, 1, 0}, {2, "Attack", 0, 1, 0}, {3, "Decay", 0, 1, 0}}},
        {"Grelvane",
         [] { return std::make_unique<Vantor::Grelvane>(name, 44100.0f); },
         6,
         1,
         {{0, "Status", 0, 1, 0},
          {1, "Drive", 0, 1, 0},
          {2, "Tone", 0, 1, 0},
          {3, "Level", 0, 1, 0},
          {4, "HPF", 0, 1, 0},
          {5, "LPF", 0, 1, 0}}},
        {"Ostrovel",
         [] { return std::make_unique<Vantor::Ostrovel>(name, 44100.0f); },
         4,
         1,
         {{0, "Status", 0, 1, 0}, {1, "Overdrive", 0, 1, 0}, {2, "Tone", 0, 1, 0}, {3, "Balance", 0, 1, 0}}},
        {"ParametricEqV2",
         [] { return std::make_unique<Vantor::ParametricEqV2>(name, 44100.0f); },
         17,
         1,
         {{0, "Status", 0, 1, 0}, {16, "Level", 0, 1, 0}}},
        {"FilteredPingPongDelayEffect",
         [] {
             // This constructor takes two more arguments between the name and the sample rate,
             // unlike the other rows.
             return std::make_unique<Vantor::FilteredPingPongDelayEffect<double, Vantor::DelayLine>>(name, 1.0, 2000.0,
                                                                                                     44100.0f);
         },
         14,
         2,
         {{8, "HPF Frequency", 10, 10000, 1}, {9, "LPF Frequency", 500, 22000, 1}, {13, "Modulation Type", 0, 1, 0}}},
        {"PlateReverb",
         [] { return std::make_unique<Vantor::PlateReverb>(name, 44100.0f); },
         15,
         2,
         {{6, "Early Reflections", 0, 1, 0},
          {7, "Damping", 0, 1, 0},
          {8, "Density", 0, 1, 0},
          {9, "Time", 0.45f, 0.75f, 0},
          {10, "Modulation Depth", 0, 1, 0},
          {11, "Modulation Rate", 0, 1, 0}}},
    };
}

class PlaceholderProcessorsTest : public ::testing::TestWithParam<LayoutCase>
{};

TEST_P(PlaceholderProcessorsTest, DeclaresTheNamedParametersAtTheirIndices)
{
    // The reference stays valid for the whole test because GoogleTest owns the parameter.
    const LayoutCase& c = GetParam();
    const auto processor = c.make();
    EXPECT_EQ(processor->getNumParameters(), c.count);
    EXPECT_EQ(processor->getNumOutputs(), c.outputs);
    EXPECT_EQ(std::string(processor->getName().toStdString()), "Model");
    // The left side is a std::string, so names are compared by content and not by pointer. The
    // streamed index or name tells which entry of the row failed.
    for (const auto& p : c.named) {
        EXPECT_EQ(processor->getParameter(p.index).name.toStdString(), p.name) << p.index;
        const auto& range = processor->getParameterRange(p.index);
        EXPECT_EQ(range.min, p.min) << p.name;
        EXPECT_EQ(range.max, p.max) << p.name;
        EXPECT_EQ(range.curveType, p.curve) << p.name;
    }
}

TEST_P(PlaceholderProcessorsTest, PassesAudioThroughUnchanged)
{
    const auto processor = GetParam().make();
    processor->setSampleRate(48000.0f);
    processor->setBlockSize(64);
    // The outputs start at 9.0, a value neither input ramp reaches (left runs from -0.3 to 0.33,
    // right from 0 down to -1.26), so a mono call that writes nothing cannot pass.
    std::vector<double> left(64), right(64), outLeft(64, 9.0), outRight(64, 9.0);
    for (int i = 0; i < 64; ++i) {
        left[i] = 0.01 * i - 0.3;
        right[i] = -0.02 * i;
    }
    processor->processMonoDouble(left.data(), outLeft.data(), 64);
    EXPECT_EQ(outLeft, left);
    // Mono is checked for each model, stereo only where the processor reports support for it. The
    // layout has to be selected before the stereo call.
    if (processor->getLayoutSupport(static_cast<int32_t>(Vantor::ChannelLayout::Stereo))) {
        processor->setChannelLayout(Vantor::ChannelLayout::Stereo);
        processor->processStereoDouble(left.data(), right.data(), outLeft.data(), outRight.data(), 64);
        EXPECT_EQ(outLeft, left);
        EXPECT_EQ(outRight, right);
    }
}

// The model string becomes part of the test name, so it must be unique and hold only letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(Processors, PlaceholderProcessorsTest, ::testing::ValuesIn(layoutCases()),
                         [](const auto& info) { return std::string(info.param.model); });

TEST(GuitarTunerPlaceholderTest, WritesSilenceWhileMutedAndPassesAudioAgainAfterwards)
{
    Vantor::GuitarTuner tuner(name, 44100.0f);
    tuner.setBlockSize(16);
    tuner.setChannelLayout(Vantor::ChannelLayout::Stereo);
    std::vector<double> left(16, 0.25), right(16, -0.5), outLeft(16, 9.0), outRight(16, 9.0);
    tuner.setMuted(true);
    // Starting from 9.0 shows that muting writes zeros into the buffers and does not merely skip
    // them.
    tuner.processStereoDouble(left.data(), right.data(), outLeft.data(), outRight.data(), 16);
    EXPECT_EQ(outLeft, std::vector<double>(16, 0.0));
    EXPECT_EQ(outRight, std::vector<double>(16, 0.0));
    tuner.setMuted(false);
    // The buffers now hold zeros from the muted pass, so equality with the input proves that audio
    // is written again once muting ends.
    tuner.processStereoDouble(left.data(), right.data(), outLeft.data(), outRight.data(), 16);
    EXPECT_EQ(outLeft, left);
    EXPECT_EQ(outRight, right);
}

TEST(NoiseGatePlaceholderTest, StartsWithItsOwnNormalisedDefaults)
{
    Vantor::NoiseGate gate(name, 44100.0f);
    // Normalised values in index order: Status 1, Threshold 0.4, Attack 0.1, Decay 0.25.
    const float expected[] = {1.0f, 0.4f, 0.1f, 0.25f};
    for (int i = 0; i < 4; ++i)
        EXPECT_FLOAT_EQ(gate.getParameterValue(i), expected[i]) << i;
}

} // namespace
