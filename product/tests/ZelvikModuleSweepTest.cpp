/*
 * Pushes real audio through the modules built from the product's table and checks that the sound
 * is finite, audible and free of allocations. Each test gets a fresh instance from its row's
 * factory, and a Runner configures one of its two processors and feeds it 256-sample blocks. The
 * output checks see just the last block, because every run overwrites the same output buffers. A
 * further test sends processor 0's settings through JSON into a second instance. The rows come
 * from the shared list, so a new row is swept without an edit here.
 */
#include "app_framework/Program.h"
#include "product/ZelvikModule.h"
#include "product/tests/ZelvikModuleTestSupport.h"
#include "testing/AllocationCounter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <vector>

namespace {

using namespace ZelvikModuleTesting;
using Processor = ZelvikModule::Processor;

constexpr int blockSize = 256;
constexpr float sampleRate = 48000.0f;

// Runs one processor the way the chain does: in stereo where it offers it, otherwise mono.
class Runner
{
public:
    explicit Runner(Processor& processor_) : processor(processor_)
    {
        processor.setSampleRate(sampleRate);
        processor.setBlockSize(blockSize);
        // The layout query is made just for processors with two or more outputs. The layout is
        // chosen before reset, so reset acts on the final configuration.
        stereo = processor.getNumOutputs() >= 2 &&
                 processor.getLayoutSupport(static_cast<int32_t>(Vantor::ChannelLayout::Stereo));
        processor.setChannelLayout(stereo ? Vantor::ChannelLayout::Stereo : Vantor::ChannelLayout::Mono);
        processor.reset();
    }

    void run(const std::vector<double>& input) noexcept
    {
        if (stereo)
            processor.processStereoDouble(input.data(), input.data(), outputL.data(), outputR.data(), blockSize);
        else
            processor.processMonoDouble(input.data(), outputL.data(), blockSize);
    }

    bool outputFinite() const
    {
        for (int i = 0; i < blockSize; ++i)
            if (!std::isfinite(outputL[i]) || (stereo && !std::isfinite(outputR[i])))
                return false;
        return true;
    }

    double outputEnergy() const
    {
        double sum = 0.0;
        for (int i = 0; i < blockSize; ++i)
            sum += outputL[i] * outputL[i] + (stereo ? outputR[i] * outputR[i] : 0.0);
        return sum;
    }

private:
    Processor& processor;
    bool stereo = false;
    // Sized once here so that run() itself needs no memory, which the allocation test depends on.
    std::vector<double> outputL = std::vector<double>(blockSize);
    std::vector<double> outputR = std::vector<double>(blockSize);
};

std::vector<double> testSignal()
{
    // At 48000 Hz a block holds about 1.17 cycles of 220 Hz, so repeated blocks jump at each
    // boundary. The block's own energy is between 7 and 8, far above the 1e-6 the tests ask for.
    std::vector<double> signal(blockSize);
    for (int i = 0; i < blockSize; ++i)
        signal[i] = 0.25 * std::sin(2.0 * M_PI * 220.0 * i / sampleRate);
    return signal;
}

class ZelvikModuleSweepTest : public ::testing::TestWithParam<ModuleRow>
{
protected:
    // googletest sets the parameter before it constructs the fixture, so a member initialiser may
    // call GetParam().
    std::unique_ptr<ZelvikModule::Instance> instance = GetParam().factory(Vantor::String(GetParam().name));
};

TEST_P(ZelvikModuleSweepTest, BothProcessorsGiveFiniteSoundAndRecoverFromNonFiniteInput)
{
    const std::vector<double> signal = testSignal();
    std::vector<double> poisoned = signal;
    poisoned[10] = std::numeric_limits<double>::quiet_NaN();
    poisoned[20] = std::numeric_limits<double>::infinity();
    for (int p = 0; p < 2; ++p) {
        Runner runner(*instance->getProcessor(p));
        for (int block = 0; block < 8; ++block)
            runner.run(signal);
        EXPECT_TRUE(runner.outputFinite()) << p;
        EXPECT_GT(runner.outputEnergy(), 1e-6) << p;

        // The chain zeroes what is not finite and resets the processing; the next blocks must sound again.
        runner.run(poisoned);
        instance->getProcessor(p)->reset();
        for (int block = 0; block < 8; ++block)
            runner.run(signal);
        EXPECT_TRUE(runner.outputFinite()) << p;
        EXPECT_GT(runner.outputEnergy(), 1e-6) << p;
    }
}

TEST_P(ZelvikModuleSweepTest, ProcessingAllocatesNothing)
{
    const std::vector<double> signal = testSignal();
    for (int p = 0; p < 2; ++p) {
        Runner runner(*instance->getProcessor(p));
        runner.run(signal);
        // Counting starts after the setup and one warm-up block, and covers reset and the block
        // that follows it.
        Vantor::testing::ScopedAllocationCounter counter;
        for (int block = 0; block < 16; ++block)
            runner.run(signal);
        instance->getProcessor(p)->reset();
        runner.run(signal);
        EXPECT_EQ(counter.count(), 0u) << p;
    }
}

TEST_P(ZelvikModuleSweepTest, ProcessorZeroProgramSurvivesItsJsonForm)
{
    Processor* processor0 = instance->getProcessor(0);
    // Spreads the values as 0, 0.37, 0.74, 0.11 and so on, distinct for the first 100 indices, so
    // swapped parameters show up. Locked parameters refuse the write and keep their value.
    for (int index = 0; index < processor0->getNumParameters(); ++index)
        processor0->setParameterValue(index, static_cast<float>((index * 37) % 100) / 100.0f);

    Vantor::Variant json;
    processor0->getCurrentProgram().toJSON(json);
    const Vantor::Program read = Vantor::Program::fromVariant(json);
    // Loading into a new instance means that changed values can arrive only through the JSON.
    const auto fresh = GetParam().factory(Vantor::String(GetParam().name));
    Processor* target = fresh->getProcessor(0);
    target->loadProgram(read, true);
    for (int index = 0; index < processor0->getNumParameters(); ++index)
        EXPECT_EQ(target->getParameterValue(index), processor0->getParameterValue(index))
            << processor0->getParameter(index).name.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Models, ZelvikModuleSweepTest, ::testing::ValuesIn(moduleRows),
                         [](const auto& info) { return testName(info.param); });

} // namespace
