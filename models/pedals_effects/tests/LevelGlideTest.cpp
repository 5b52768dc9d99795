// The level controls that multiply a pedal's output ("Makeup Gain", "Level"): a host that steps one between blocks
// must be heard moving the volume over a few milliseconds, not as a step, and the pedal at rest must give exactly the
// bare product.

#include "models/pedals_effects/ParametricEqV2.h"
#include "models/pedals_effects/SimpleCompressor.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

using Processor = Vantor::ProgrammableSpecializedAudioProcessor<double>;

constexpr float rate = 48000.0f;
constexpr int32_t blockSize = 128;
constexpr int32_t stepBlock = 20;
constexpr int32_t numBlocks = 40;
// The shortest glide: 5 ms.
constexpr int32_t glideSamples = 240;

struct LevelCase
{
    const char* name;
    std::function<std::unique_ptr<Processor>()> make;
    int32_t levelParameter;
    float fromDb;
    float toDb;
};

void PrintTo(const LevelCase& c, std::ostream* os)
{
    *os << c.name;
}

std::vector<double> render(Processor& processor, int32_t levelParameter, float fromDb, float toDb)
{
    processor.setParameterPlainValue(levelParameter, fromDb);
    std::vector<double> out(static_cast<size_t>(numBlocks * blockSize));
    std::vector<double> in(static_cast<size_t>(blockSize));
    for (int32_t b = 0; b < numBlocks; ++b) {
        if (b == stepBlock)
            processor.setParameterPlainValue(levelParameter, toDb);
        for (int32_t i = 0; i < blockSize; ++i)
            in[static_cast<size_t>(i)] = 0.3 * std::sin(2.0 * 3.141592653589793 * 220.0 * (b * blockSize + i) / rate);
        processor.processMonoDouble(in.data(), &out[static_cast<size_t>(b * blockSize)], blockSize);
    }
    return out;
}

class LevelGlideTest : public ::testing::TestWithParam<LevelCase>
{};

TEST_P(LevelGlideTest, AStepGlidesOverFiveMillisecondsAndRestsAtTheBareProduct)
{
    const LevelCase& c = GetParam();
    auto prepared = [&] {
        std::unique_ptr<Processor> p = c.make();
        p->setSampleRate(rate);
        p->setBlockSize(blockSize);
        p->reset();
        return p;
    };
    auto stepped = prepared();
    auto atFrom = prepared();
    auto atTo = prepared();
    const std::vector<double> y = render(*stepped, c.levelParameter, c.fromDb, c.toDb);
    const std::vector<double> from = render(*atFrom, c.levelParameter, c.fromDb, c.fromDb);
    const std::vector<double> to = render(*atTo, c.levelParameter, c.toDb, c.toDb);

    const auto stepAt = static_cast<size_t>(stepBlock * blockSize);
    for (size_t n = 0; n < stepAt; ++n)
        ASSERT_EQ(y[n], from[n]) << "before the step, sample " << n;
    // The level multiplies the pedal's own output, so the stepped render over the one at the old level is the gain
    // the glide applies: it moves monotonically, by no more than an even 5 ms line would per sample, to the new level.
    const double total = std::pow(10.0, (c.toDb - c.fromDb) / 20.0) - 1.0;
    double previous = 1.0;
    size_t reached = stepAt - 1;
    for (size_t n = stepAt; n < y.size(); ++n) {
        if (std::abs(from[n]) < 1e-3)
            continue;
        const double gain = y[n] / from[n];
        const double move = gain - previous;
        EXPECT_GE(move * total, -1e-6) << "the glide turns back at sample " << n;
        EXPECT_LE(std::abs(move), std::abs(total) / glideSamples * (n - reached) * 1.001 + 1e-6)
            << "a step at sample " << n;
        previous = gain;
        reached = n;
    }
    // Once the glide is over, exactly the output of the pedal left at the new level.
    for (size_t n = stepAt + static_cast<size_t>(std::max(blockSize, glideSamples)); n < y.size(); ++n)
        ASSERT_EQ(y[n], to[n]) << "after the glide, sample " << n;
    // And the move took at least 5 ms: halfway through the glide the gain is still on its way.
    const size_t half = stepAt + glideSamples / 2;
    EXPECT_NE(y[half], to[half]);
}

INSTANTIATE_TEST_SUITE_P(
    Pedals, LevelGlideTest,
    ::testing::Values(
        LevelCase{"CompressorMakeupUp",
                  [] { return std::make_unique<Vantor::SimpleCompressor>(Vantor::String("Basic Compressor"), rate); },
                  Vantor::SimpleCompressor::makeupGain, 0.0f, 12.0f},
        LevelCase{"EqualiserLevelDown",
                  [] { return std::make_unique<Vantor::ParametricEqV2>(Vantor::String("Parametric Eq"), rate); },
                  Vantor::ParametricEqV2::levelIndex, 6.0f, -18.0f}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
