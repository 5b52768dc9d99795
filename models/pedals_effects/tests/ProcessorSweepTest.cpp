// One sweep over every pedal and effect processor: each row below is one processor, and every test here runs on
// every row. A processor that is added to the model set adds its row; nothing else needs editing.

#include "models/pedals_effects/Bioctaver.h"
#include "models/pedals_effects/FilteredPingPongDelayEffect.h"
#include "models/pedals_effects/Grelvane.h"
#include "models/pedals_effects/GuitarTuner.h"
#include "models/pedals_effects/NoiseGate.h"
#include "models/pedals_effects/Ostrovel.h"
#include "models/pedals_effects/ParametricEqV2.h"
#include "models/pedals_effects/PlateReverb.h"
#include "models/pedals_effects/SimpleCompressor.h"
#include "testing/AllocationCounter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace {

using Processor = Vantor::ProgrammableSpecializedAudioProcessor<double>;
using Vantor::ChannelLayout;
using Vantor::ProcessingMode;

// Shared by the runner and the test signal, so each input block has exactly the length the
// processors are prepared for.
constexpr int32_t blockSize = 128;

struct SweepRow
{
    const char* name;
    // The rate is handed both to the factory and to the runner, so a processor is built and
    // prepared at the same one.
    float sampleRate;
    // Builds a new processor at the given rate, so no state passes from one test to another.
    std::function<std::unique_ptr<Processor>(float)> make;
};

// Lets GoogleTest show the processor's name in failure messages in place of the bytes of the row.
void PrintTo(const SweepRow& row, std::ostream* os)
{
    *os << row.name;
}

const Vantor::String modelName("Sweep");

// Gives a factory for any type that can be built from a name and a rate. The pointer converts to
// the base type on return, which lets one table hold them all. A type with more constructor
// arguments needs its own lambda, as the ping-pong delay has.
template <typename Kind>
std::function<std::unique_ptr<Processor>(float)> maker()
{
    return [](float rate) { return std::make_unique<Kind>(modelName, rate); };
}

// The oversampled pedals run at the chain's oversampled rate, the others at the host rate.
const std::vector<SweepRow>& sweepRows()
{
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid.
    static const std::vector<SweepRow> rows = {
        {"NoiseGate", 48000.0f, maker<Vantor::NoiseGate>()},
        {"SimpleCompressor", 48000.0f, maker<Vantor::SimpleCompressor>()},
        {"GuitarTuner", 48000.0f, maker<Vantor::GuitarTuner>()},
        {"Bioctaver", 48000.0f, maker<Vantor::Bioctaver>()},
        {"Grelvane", 192000.0f, maker<Vantor::Grelvane>()},
        {"Ostrovel", 192000.0f, maker<Vantor::Ostrovel>()},
        {"ParametricEqV2", 48000.0f, maker<Vantor::ParametricEqV2>()},
        {"FilteredPingPongDelayEffect", 48000.0f,
         [](float rate) {
             return std::make_unique<Vantor::FilteredPingPongDelayEffect<double, Vantor::DelayLine>>(modelName, 1.0,
                                                                                                     2000.0, rate);
         }},
        {"PlateReverb", 48000.0f, maker<Vantor::PlateReverb>()},
    };
    return rows;
}

// Runs a processor as the chain does: stereo where it offers it, otherwise mono, in fixed blocks.
class Runner
{
public:
    // Keeps a reference, so the processor must outlive the runner. Rate, block size and layout are
    // set first and the reset comes last, so processing starts from cleared state in the final
    // configuration.
    Runner(Processor& processor_, float sampleRate) : processor(processor_)
    {
        processor.setSampleRate(sampleRate);
        processor.setBlockSize(blockSize);
        // Stereo needs two inputs, two outputs and declared support for the layout. If one is
        // missing, the runner uses mono.
        stereo = processor.getNumInputs() >= 2 && processor.getNumOutputs() >= 2 &&
                 processor.getLayoutSupport(static_cast<int32_t>(ChannelLayout::Stereo));
        processor.setChannelLayout(stereo ? ChannelLayout::Stereo : ChannelLayout::Mono);
        processor.reset();
    }

    // Feeds the same samples to both channels and overwrites the previous output. The input must
    // hold at least one full block. Nothing is allocated here, which the allocation test relies
    // on.
    void run(const std::vector<double>& input) noexcept
    {
        if (stereo)
            processor.processStereoDouble(input.data(), input.data(), outputL.data(), outputR.data(), blockSize);
        else
            processor.processMonoDouble(input.data(), outputL.data(), blockSize);
    }

    bool outputFinite() const
    {
        // In mono the right buffer is never written, so it is left out of the check.
        for (int32_t i = 0; i < blockSize; ++i)
            if (!std::isfinite(outputL[i]) || (stereo && !std::isfinite(outputR[i])))
                return false;
        return true;
    }

    bool outputEquals(const std::vector<double>& input) const
    {
        // Exact comparison with no tolerance. A NaN in the output compares unequal and therefore
        // fails too.
        for (int32_t i = 0; i < blockSize; ++i)
            if (outputL[i] != input[i] || (stereo && outputR[i] != input[i]))
                return false;
        return true;
    }

private:
    Processor& processor;
    bool stereo = false;
    // The size is given in parentheses on purpose: braces would make a vector with the single
    // element 128.
    std::vector<double> outputL = std::vector<double>(blockSize);
    std::vector<double> outputR = std::vector<double>(blockSize);
};

// A decaying two-note signal with some noise, at a guitar's level.
std::vector<double> testBlock(int32_t block, float sampleRate)
{
    std::vector<double> signal(blockSize);
    for (int32_t i = 0; i < blockSize; ++i) {
        // Time counts from the start of block 0, so consecutive blocks join without a jump. Block
        // 3 at 48000 Hz starts at sample 384, which is 8 ms.
        const double t = (block * blockSize + i) / static_cast<double>(sampleRate);
        // The two notes fade together while the small 5123 Hz sine keeps its level. All terms are
        // fixed functions of time, so a block number and rate always give the same samples, with a
        // peak below 0.502.
        signal[i] =
            std::exp(-3.0 * t) * (0.3 * std::sin(2.0 * M_PI * 110.0 * t) + 0.2 * std::sin(2.0 * M_PI * 330.5 * t)) +
            1e-3 * std::sin(2.0 * M_PI * 5123.0 * t);
    }
    return signal;
}

class ProcessorSweepTest : public ::testing::TestWithParam<SweepRow>
{
protected:
    // Must stay declared before the processor, whose initialiser reads it.
    float rate = GetParam().sampleRate;
    std::unique_ptr<Processor> processor = GetParam().make(rate);
};

TEST_P(ProcessorSweepTest, EveryParameterAtFixedAndRandomValuesGivesFiniteOutput)
{
    Runner runner(*processor, rate);
    // A fixed seed, so a failing random value comes up again on the next run.
    std::mt19937 random(1234);
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    const int numParameters = processor->getNumParameters();
    const std::vector<float> fixedValues = {0.0f, 0.5f, 1.0f};
    int32_t block = 0;
    for (int index = 0; index < numParameters; ++index) {
        std::vector<float> values = fixedValues;
        // Each parameter gets four values: both ends, the middle and one random value.
        values.push_back(unit(random));
        for (float value : values) {
            processor->setParameterValue(index, value);
            // Four blocks per value give the change time to work through the processor. The block
            // number wraps at 64, so the notes start again and the input does not fade away during
            // a long sweep.
            for (int repeat = 0; repeat < 4; ++repeat)
                runner.run(testBlock(block++ % 64, rate));
            // The runner holds only its latest output, so this looks at the fourth block.
            EXPECT_TRUE(runner.outputFinite()) << processor->getParameter(index).name.toStdString() << " at " << value;
        }
        // Back to the default, so that only one parameter at a time is away from it in this part.
        processor->setParameterValue(index, processor->getParameterDefaultValue(index));
    }
    // All parameters at random values together.
    for (int round = 0; round < 8; ++round) {
        for (int index = 0; index < numParameters; ++index)
            processor->setParameterValue(index, unit(random));
        for (int repeat = 0; repeat < 4; ++repeat)
            runner.run(testBlock(block++ % 64, rate));
        EXPECT_TRUE(runner.outputFinite()) << "random round " << round;
    }
}

TEST_P(ProcessorSweepTest, BypassReturnsTheInputBitForBit)
{
    Runner runner(*processor, rate);
    // Four active blocks fill filters, delay lines and envelopes first, so anything that leaks
    // into the bypassed output would show.
    for (int32_t block = 0; block < 4; ++block)
        runner.run(testBlock(block, rate));
    processor->setProcessingMode(ProcessingMode::Bypassed);
    for (int32_t block = 4; block < 12; ++block) {
        const std::vector<double> input = testBlock(block, rate);
        runner.run(input);
        // Checked from the first block after the switch, so a fade into bypass would fail here.
        EXPECT_TRUE(runner.outputEquals(input)) << "block " << block;
    }
}

TEST_P(ProcessorSweepTest, AResetAfterANonFiniteBlockGivesFiniteOutputAtOnce)
{
    Runner runner(*processor, rate);
    for (int32_t block = 0; block < 8; ++block)
        runner.run(testBlock(block, rate));
    std::vector<double> poisoned = testBlock(8, rate);
    poisoned[10] = std::numeric_limits<double>::quiet_NaN();
    poisoned[20] = std::numeric_limits<double>::infinity();
    poisoned[30] = -std::numeric_limits<double>::infinity();
    // The output of this block is not judged. It only has to carry NaN and both infinities into
    // whatever state the processor keeps.
    runner.run(poisoned);
    processor->reset();
    // A value left behind in a long delay line may surface only much later, so 55 blocks are
    // checked and not just the first. The assertion stops at the first bad one.
    for (int32_t block = 9; block < 64; ++block) {
        runner.run(testBlock(block, rate));
        ASSERT_TRUE(runner.outputFinite()) << "block " << block;
    }
}

TEST_P(ProcessorSweepTest, ProcessingAndParameterChangesAllocateNothing)
{
    Runner runner(*processor, rate);
    // Runs one block before counting starts, which keeps any first-block setup out of the count.
    runner.run(testBlock(0, rate));
    // Made ahead of the counter because testBlock allocates a vector on each call. The loops below
    // reuse this one block.
    const std::vector<double> input = testBlock(1, rate);
    const int numParameters = processor->getNumParameters();
    Vantor::testing::ScopedAllocationCounter counter;
    for (int32_t block = 0; block < 16; ++block)
        runner.run(input);
    for (int index = 0; index < numParameters; ++index) {
        // Both ends and a value in between, each followed by a block, so work that a parameter
        // change puts off until processing is counted as well.
        for (float value : {0.0f, 1.0f, 0.37f}) {
            processor->setParameterValue(index, value);
            runner.run(input);
        }
    }
    // Reset and the block after it are held to the same rule as processing.
    processor->reset();
    runner.run(input);
    EXPECT_EQ(counter.count(), 0u);
}

// The row name becomes part of the test name, so a new row needs a unique one made of letters,
// digits or underscores.
INSTANTIATE_TEST_SUITE_P(PedalsAndEffects, ProcessorSweepTest, ::testing::ValuesIn(sweepRows()),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
