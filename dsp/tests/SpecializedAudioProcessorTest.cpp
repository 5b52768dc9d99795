/*
 * Checks a processor that computes in one floating-point type while callers may pass either, using
 * probes that record what their kernels receive. setBlockSize provides the scratch buffers through
 * which the other type is converted; without enough room the output is silence and no kernel runs.
 * The conversion tests compare whole blocks with a plain cast loop, and later ones count heap
 * allocations and switch modes from a second thread. The final tests cover a separate holder of a
 * fixed number of growing buffers.
 */
#include "dsp/SpecializedAudioProcessor.h"
#include "dsp/TemporaryBufferHolder.h"
#include "dsp/tests/ProcessorProbe.h"
#include "testing/AllocationCounter.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace Vantor {
namespace {

using testing::allEqual;
using testing::Behaviour;
using testing::Buffers;
using testing::Kernel;
using testing::SpecializedDoubleProbe;
using testing::SpecializedFloatProbe;

/** Exposes the conversion buffers of a specialised probe. */
template <typename Probe>
struct ScratchView : Probe
{
    using Probe::inputScratch;
    using Probe::outputScratch;
    using Probe::Probe;
};

// --- scratch sizing -------------------------------------------------------------------------------------------------

struct BlockStep
{
    // Passed to setBlockSize as it stands; zero and negative sizes are part of the cases.
    int32_t size;
    // The smallest power of two that holds the size, unless an earlier step left more: 100 gives
    // 128, 129 gives 256, and a later 64 stays at 256.
    int32_t expectedScratch;
    // The size as requested, without rounding. A size of zero or less leaves the earlier value, so
    // 512 followed by -5 still reads 512.
    int32_t expectedBlockSize;
    int expectedHookRuns; // prepareBlockSize calls so far
};

// One run of setBlockSize calls on a single processor. Each step's expectations depend on the
// steps before it, so their order matters. The name becomes the test's suffix and must be unique
// and free of spaces.
struct ScratchCase
{
    const char* name;
    std::vector<BlockStep> steps;
};

class ScratchSizingTest : public ::testing::TestWithParam<ScratchCase>
{};

TEST_P(ScratchSizingTest, GrowsToPowersOfTwoAndNeverShrinks)
{
    ScratchView<SpecializedDoubleProbe> p(2, 2, 44100.0f);
    for (const BlockStep& step : GetParam().steps) {
        p.setBlockSize(step.size);
        EXPECT_EQ(p.getScratchLength(), step.expectedScratch) << "after " << step.size;
        EXPECT_EQ(p.getBlockSize(), step.expectedBlockSize) << "after " << step.size;
        // Both hooks run only when a positive size differs from the current one: the second 64 of
        // GrowthSequence leaves the count at 4, and 0 or -5 after 512 leaves it at 1.
        EXPECT_EQ(p.prepareBlockHooks, step.expectedHookRuns) << "after " << step.size;
        EXPECT_EQ(p.blockSizeHooks, step.expectedHookRuns) << "after " << step.size;
    }
    for (const auto* side : {&p.inputScratch, &p.outputScratch}) {
        ASSERT_EQ(side->size(), 2u);
        for (const auto& buffer : *side) {
            // If no positive size was ever set, each side still has one entry per channel, but the
            // entries are null.
            if (p.getScratchLength() == 0) {
                EXPECT_EQ(buffer.get(), nullptr);
                continue;
            }
            ASSERT_NE(buffer.get(), nullptr);
            EXPECT_EQ(reinterpret_cast<std::uintptr_t>(buffer.get()) % 16, 0u);
            // The whole rounded length must be zero, not just the block: a size of 4097 means 8192
            // elements to check.
            for (int32_t i = 0; i < p.getScratchLength(); ++i)
                ASSERT_EQ(buffer[static_cast<size_t>(i)], 0.0);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Sizes, ScratchSizingTest,
    ::testing::Values(
        ScratchCase{"GrowthSequence",
                    {{100, 128, 100, 1}, {128, 128, 128, 2}, {129, 256, 129, 3}, {64, 256, 64, 4}, {64, 256, 64, 4}}},
        ScratchCase{"One", {{1, 1, 1, 1}}}, ScratchCase{"Zero", {{0, 0, 0, 0}}},
        ScratchCase{"Negative", {{-5, 0, 0, 0}}},
        ScratchCase{"NonPositiveAfterASize", {{512, 512, 512, 1}, {0, 512, 512, 1}, {-5, 512, 512, 1}}},
        ScratchCase{"Large", {{4097, 8192, 4097, 1}}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(SpecializedAudioProcessorTest, NewChannelsGetBuffersOfTheCurrentLength)
{
    ScratchView<SpecializedDoubleProbe> p(1, 1, 44100.0f);
    p.setBlockSize(100);
    // Channels added after setBlockSize need their buffers at once, with no further size call. The
    // length to match is the rounded 128 rather than 100, which makes index 127 the last valid
    // element.
    p.setNumInputs(2);
    p.setNumOutputs(3);
    ASSERT_EQ(p.inputScratch.size(), 2u);
    ASSERT_EQ(p.outputScratch.size(), 3u);
    ASSERT_NE(p.inputScratch[1].get(), nullptr);
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(p.inputScratch[1].get()) % 16, 0u);
    p.inputScratch[1][127] = 1.0; // the whole current length is there (ASan checks the bound)
    p.setNumInputs(1);
    EXPECT_EQ(p.inputScratch.size(), 2u) << "the array never shrinks";
}

// --- conversion -----------------------------------------------------------------------------------------------------

TEST(SpecializedAudioProcessorTest, FloatIntoDoubleIsExactAndBackRoundsToNearest)
{
    SpecializedDoubleProbe p(1, 1, 44100.0f);
    p.setBlockSize(4);
    p.constant = 0.1;
    // Both inputs are exact in float and double, so the kernel must see them unchanged. The
    // constant 0.1 is not exact in either type, so the output reveals the rounding to the nearest
    // float.
    const float in[2] = {0.5f, -0.25f};
    float out[2] = {};
    p.processMonoFloat(in, out, 2);
    ASSERT_EQ(p.numCalls, 1);
    EXPECT_EQ(p.calls[0].firstInput, 0.5);
    EXPECT_EQ(p.calls[0].secondInput, -0.25);
    EXPECT_EQ(out[0], 0.1f);
    EXPECT_EQ(out[1], 0.1f);
}

TEST(SpecializedAudioProcessorTest, DoubleIntoFloatRoundsAndWidensBackExactly)
{
    SpecializedFloatProbe p(1, 1, 44100.0f);
    p.setBlockSize(4);
    p.constant = 0.1f;
    // Neighbouring floats just above 1 are about 1.2e-7 apart, so 1.0 + 1e-12 narrows to exactly
    // 1.0, while 0.1 narrows to 0.1f and keeps that error when widened again.
    const double in[2] = {0.1, 1.0 + 1e-12};
    double out[2] = {};
    p.processMonoDouble(in, out, 2);
    ASSERT_EQ(p.numCalls, 1);
    EXPECT_EQ(p.calls[0].firstInput, static_cast<double>(0.1f));
    EXPECT_EQ(p.calls[0].secondInput, 1.0);
    EXPECT_EQ(out[0], static_cast<double>(0.1f));
}

struct ConversionLayoutCase
{
    const char* name;
    // Passed to setChannelLayout and also used by the check to decide which input each output
    // should come from.
    int32_t layout;
    Kernel expectedKernel;
};

// Sends one random block through the processor in place and compares each sample with three times
// its source. Other is the caller's sample type and Own the type the processor computes in.
template <typename Probe, typename Other>
void checkConversionMatchesPlainLoop(const ConversionLayoutCase& c)
{
    using Own = std::conditional_t<std::is_same_v<Other, float>, double, float>;
    Probe p(2, 2, 44100.0f);
    p.behaviour = Behaviour::Scaled;
    p.setBlockSize(100);
    p.setChannelLayout(c.layout);

    // The fixed seed gives the same samples on every run. The range goes beyond 1 in both
    // directions, so a conversion that clipped would fail the comparison.
    std::mt19937 random(7);
    std::uniform_real_distribution<double> dist(-1.5, 1.5);
    Buffers<Other> io(2, 100, 0);
    for (auto& channel : io.data)
        for (Other& s : channel)
            s = static_cast<Other>(dist(random));
    // The copy has to be taken before processing, because the block is overwritten in place and
    // the expected values come from the untouched input.
    const Buffers<Other> original = io;
    p.clearCalls();
    if constexpr (std::is_same_v<Other, float>)
        p.processFloat(io.in(), io.out(), 2, 2, 100); // in place
    else
        p.processDouble(io.in(), io.out(), 2, 2, 100);
    ASSERT_EQ(p.numCalls, 1);
    EXPECT_EQ(p.calls[0].kernel, c.expectedKernel);

    // Layouts 3 and 4 take the right output from input 1, layouts 1 and 2 feed both outputs from
    // input 0, and layout 0 writes only the left.
    const bool stereo = c.layout >= 3;
    for (size_t i = 0; i < 100; ++i) {
        // The casts follow the processor's order: convert to Own, multiply there, then convert
        // back. Multiplying in the caller's type could round differently and break the exact
        // comparison.
        const Other left = static_cast<Other>(static_cast<Own>(original.data[0][i]) * 3);
        const Other rightSource = stereo ? original.data[1][i] : original.data[0][i];
        const Other right = static_cast<Other>(static_cast<Own>(rightSource) * 3);
        ASSERT_EQ(io[0][i], left) << "left " << i;
        if (c.layout == 0)
            ASSERT_EQ(io[1][i], original.data[1][i]) << "mono leaves output 1 alone";
        else
            ASSERT_EQ(io[1][i], right) << "right " << i;
    }
}

class ConversionLayoutTest : public ::testing::TestWithParam<ConversionLayoutCase>
{};

TEST_P(ConversionLayoutTest, DoubleProcessorFedFloatEqualsAPlainConversionLoop)
{
    checkConversionMatchesPlainLoop<SpecializedDoubleProbe, float>(GetParam());
}

TEST_P(ConversionLayoutTest, FloatProcessorFedDoubleEqualsAPlainConversionLoop)
{
    checkConversionMatchesPlainLoop<SpecializedFloatProbe, double>(GetParam());
}

INSTANTIATE_TEST_SUITE_P(Layouts, ConversionLayoutTest,
                         ::testing::Values(ConversionLayoutCase{"Mono", 0, Kernel::Mono},
                                           ConversionLayoutCase{"MonoToDualMono", 1, Kernel::MonoToDualMono},
                                           ConversionLayoutCase{"MonoToStereo", 2, Kernel::MonoToStereo},
                                           ConversionLayoutCase{"Stereo", 3, Kernel::Stereo},
                                           ConversionLayoutCase{"StereoAlternative", 4, Kernel::StereoAlternative}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(SpecializedAudioProcessorTest, ConversionRunsTheInstalledModeRoutine)
{
    // At 1000 samples per second a settle time of 100 ms lasts 100 samples, which is longer than
    // one block of 64 and shorter than two.
    SpecializedDoubleProbe p(1, 1, 1000.0f);
    p.setBlockSize(64);
    p.setSettleTime(100.0f, 10, true);
    p.setProcessingMode(13);
    std::vector<float> in(64, 0.5f), out(64, -1.0f);
    p.processMonoFloat(in.data(), out.data(), 64);
    EXPECT_TRUE(allEqual(out, 0.0f)) << "settling is silent through the conversion path too";
    EXPECT_EQ(p.settleCountNow(), 64);
    // Settling ends inside this block, so its output is a mixture and goes unchecked. The next
    // block starts at sample 128 and must be 1.0 throughout, twice the input of 0.5.
    p.processMonoFloat(in.data(), out.data(), 64);
    p.processMonoFloat(in.data(), out.data(), 64);
    EXPECT_TRUE(allEqual(out, 1.0f));
}

TEST(SpecializedAudioProcessorTest, MutedAndBypassedWorkInTheCallersPrecision)
{
    // No block size set: the conversion buffers do not exist, so only a direct copy or zeroing can produce these.
    const int32_t modes[] = {11, 12};
    for (int32_t mode : modes) {
        SpecializedDoubleProbe p(1, 1, 44100.0f);
        p.setProcessingMode(mode);
        // The output starts at -1, so a mode that wrote nothing could not pass for one that writes
        // zeros. Mode 11 must deliver the input and mode 12 zeros, both without a kernel call.
        Buffers<float> in(1, 16, 0.3f), out(1, 16, -1.0f);
        p.processFloat(in.in(), out.out(), 1, 1, 16);
        EXPECT_TRUE(allEqual(out[0], mode == 11 ? 0.3f : 0.0f)) << "mode " << mode;
        EXPECT_EQ(p.numCalls, 0);
    }
}

TEST(SpecializedAudioProcessorTest, ConversionWithoutRoomWritesSilence)
{
    SpecializedDoubleProbe unprepared(1, 1, 44100.0f);
    std::vector<float> in(32, 0.5f), out(32, -1.0f);
    unprepared.processMonoFloat(in.data(), out.data(), 32);
    EXPECT_TRUE(allEqual(out, 0.0f));
    EXPECT_EQ(unprepared.numCalls, 0);

    SpecializedDoubleProbe small(1, 1, 44100.0f);
    small.setBlockSize(16);
    // Refilled because the first half left zeros here, and the check below would then pass even if
    // nothing were written. With room for 16 of 32 samples the whole block must be silent, not
    // just the excess.
    out.assign(32, -1.0f);
    small.processMonoFloat(in.data(), out.data(), 32);
    EXPECT_TRUE(allEqual(out, 0.0f)) << "more samples than the scratch holds";
    EXPECT_EQ(small.numCalls, 0);
}

TEST(SpecializedAudioProcessorTest, NoSamplesConvertsNothingButStillRunsTheRoutine)
{
    SpecializedDoubleProbe p(1, 1, 44100.0f);
    p.setBlockSize(8);
    // Serves as input and output at once, so any write, even of a single sample, would show. An
    // empty block still reaches the kernel, with a count of 0.
    float sentinel = -4.0f;
    p.processMonoFloat(&sentinel, &sentinel, 0);
    EXPECT_EQ(p.numCalls, 1);
    EXPECT_EQ(p.calls[0].numSamples, 0);
    EXPECT_EQ(sentinel, -4.0f);
}

// --- real time ------------------------------------------------------------------------------------------------------

TEST(SpecializedAudioProcessorTest, ProcessingAllocatesNothingInAnyModeLayoutOrPrecision)
{
    SpecializedDoubleProbe doubles(2, 2, 1000.0f);
    SpecializedFloatProbe floats(2, 2, 1000.0f);
    doubles.behaviour = Behaviour::Ringing;
    floats.behaviour = Behaviour::Ringing;
    for (AudioProcessor* p : {static_cast<AudioProcessor*>(&doubles), static_cast<AudioProcessor*>(&floats)}) {
        p->setBlockSize(70);
        p->setSettleTime(50.0f, 10, true); // settle and tail end inside the loop, switching modes on this thread
    }
    Buffers<double> d(2, 70, 0.25);
    Buffers<float> f(2, 70, 0.25f);

    // Counting starts only after the probes, their scratch and the test buffers exist, since
    // building those allocates. The loops then make 6 x 5 x 2 x 2 x 2 = 240 process calls that
    // must add nothing.
    testing::ScopedAllocationCounter counter;
    for (int32_t layout = 0; layout <= 5; ++layout) {
        for (int32_t mode = 10; mode <= 14; ++mode) {
            for (AudioProcessor* p : {static_cast<AudioProcessor*>(&doubles), static_cast<AudioProcessor*>(&floats)}) {
                p->setChannelLayout(layout);
                p->setProcessingMode(mode);
                p->setOverrideMode(mode == 12 ? 11 : 10, false);
                for (int block = 0; block < 2; ++block) {
                    // Both precisions go to both processors, so one call of each pair uses the
                    // processor's own type and the other needs conversion.
                    p->processDouble(d.in(), d.out(), 2, 2, 70);
                    p->processFloat(f.in(), f.out(), 2, 2, 70);
                }
                p->setTempo(100.0f + mode);
                p->reset();
            }
        }
    }
    EXPECT_EQ(counter.count(), 0u);
}

TEST(SpecializedAudioProcessorTest, EveryBlockRunsInOneModeWhileTheControlThreadSwitches)
{
    SpecializedDoubleProbe p(1, 1, 44100.0f);
    p.setBlockSize(64);
    std::atomic<bool> done{false};
    // Switches modes without pause until done is set. The thread uses p and done by reference, so
    // it must be joined before either goes out of scope.
    std::thread control([&] {
        const int32_t modes[] = {10, 11, 12};
        for (int i = 0; !done.load(); ++i)
            p.setProcessingMode(modes[i % 3]);
    });
    std::vector<float> in(64, 0.5f), out(64, 0.0f);
    int mixed = 0;
    for (int block = 0; block < 20000; ++block) {
        p.processMonoFloat(in.data(), out.data(), 64);
        const float first = out[0];
        // An input of 0.5 may come out as 1.0 (mode 10), 0.5 (mode 11) or 0 (mode 12), but one
        // value must fill the block. Failures are counted, as a fatal assertion here would return
        // with the thread still joinable, and destroying it then ends the program.
        if (!(first == 1.0f || first == 0.5f || first == 0.0f) || !allEqual(out, first))
            ++mixed;
    }
    // Must come before join, because the control loop has no other way to end.
    done.store(true);
    control.join();
    EXPECT_EQ(mixed, 0);
}

// --- temporary buffers ----------------------------------------------------------------------------------------------

TEST(TemporaryBufferHolderTest, GrowsKeepingContentsAndNeverShrinks)
{
    TemporaryBufferHolder<float, 4> holder(512);
    EXPECT_EQ(holder.size, 512);
    EXPECT_EQ(holder.capacity, 512);
    for (float* buffer : holder.buffers) {
        ASSERT_NE(buffer, nullptr);
        for (int i = 0; i < 512; ++i)
            ASSERT_EQ(buffer[i], 0.0f);
        // Marks the last old element, so the check after growth shows that the full old length was
        // copied.
        buffer[511] = 3.0f;
    }

    holder.resize(600);
    EXPECT_EQ(holder.size, 600);
    // Capacity grows to exactly the requested size, with no rounding to a power of two as in the
    // scratch buffers above.
    EXPECT_EQ(holder.capacity, 600);
    for (float* buffer : holder.buffers) {
        EXPECT_EQ(buffer[511], 3.0f) << "contents kept up to the old length";
        buffer[599] = 1.0f; // the new length is usable (ASan checks the bound)
    }

    float* const before = holder.buffers[0];
    holder.resize(300);
    EXPECT_EQ(holder.size, 300);
    EXPECT_EQ(holder.capacity, 600);
    EXPECT_EQ(holder.buffers[0], before) << "shrinking reallocates nothing";
    // A negative size counts as zero, and the capacity survives that too.
    holder.resize(-3);
    EXPECT_EQ(holder.size, 0);
    EXPECT_EQ(holder.capacity, 600);
}

TEST(TemporaryBufferHolderTest, StartsEmptyWithoutCapacity)
{
    TemporaryBufferHolder<double, 3> holder(0);
    EXPECT_EQ(holder.size, 0);
    EXPECT_EQ(holder.capacity, 0);
    // Growth has to work from no storage at all; index 7 is then the last element of each buffer.
    holder.resize(8);
    for (double* buffer : holder.buffers) {
        ASSERT_NE(buffer, nullptr);
        buffer[7] = 2.0;
    }
}

} // namespace
} // namespace Vantor
