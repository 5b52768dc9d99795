#include "models/pedals_effects/Bioctaver.h"
#include "models/pedals_effects/PlateReverb.h"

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
    int index;
    const char* name;
    float min;
    float max;
    int curve;
};

struct LayoutCase
{
    const char* model;
    std::function<std::unique_ptr<Processor>()> make;
    int count;
    int outputs;
    std::vector<NamedParameter> named;
};

void PrintTo(const LayoutCase& c, std::ostream* os)
{
    *os << c.model;
}

const Vantor::String name("Model");

std::vector<LayoutCase> layoutCases()
{
    return {
        {"Bioctaver",
         [] { return std::make_unique<Vantor::Bioctaver>(name, 44100.0f); },
         4,
         1,
         {{0, "Status", 0, 1, 0}, {1, "Octave 1 Up", 0, 1, 0}, {2, "Octave 1 Down", 0, 1, 0}, {3, "Dry", 0, 1, 0}}},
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
    const LayoutCase& c = GetParam();
    const auto processor = c.make();
    EXPECT_EQ(processor->getNumParameters(), c.count);
    EXPECT_EQ(processor->getNumOutputs(), c.outputs);
    EXPECT_EQ(std::string(processor->getName().toStdString()), "Model");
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
    std::vector<double> left(64), right(64), outLeft(64, 9.0), outRight(64, 9.0);
    for (int i = 0; i < 64; ++i) {
        left[i] = 0.01 * i - 0.3;
        right[i] = -0.02 * i;
    }
    processor->processMonoDouble(left.data(), outLeft.data(), 64);
    EXPECT_EQ(outLeft, left);
    if (processor->getLayoutSupport(static_cast<int32_t>(Vantor::ChannelLayout::Stereo))) {
        processor->setChannelLayout(Vantor::ChannelLayout::Stereo);
        processor->processStereoDouble(left.data(), right.data(), outLeft.data(), outRight.data(), 64);
        EXPECT_EQ(outLeft, left);
        EXPECT_EQ(outRight, right);
    }
}

INSTANTIATE_TEST_SUITE_P(Processors, PlaceholderProcessorsTest, ::testing::ValuesIn(layoutCases()),
                         [](const auto& info) { return std::string(info.param.model); });

} // namespace
