/*
 * Runs a DoubleProbe through block processing and checks three things: the samples written, the
 * kernel calls it recorded and the hooks it counted. Tests usually set rate, block size and layout
 * first, then the mode, then clear the recorded calls so that only the block under test is
 * counted. Output buffers are mostly prefilled with a value no mode would produce, which tells
 * written silence from untouched memory. The last part calls the mono kernel entry directly to
 * observe crossfades between active and bypassed.
 */
#include "dsp/AudioProcessor.h"
#include "dsp/tests/ProcessorProbe.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

namespace Vantor {
namespace {

using testing::allEqual;
using testing::Behaviour;
using testing::Buffers;
using testing::DoubleProbe;
using testing::Kernel;

// These are the raw integers that the mode setters take and the getters return. The values 3 and
// 20 used further down lie outside this set and act as unknown modes.
constexpr int32_t active = 10, bypassed = 11, muted = 12, settling = 13, tail = 14;

TEST(AudioProcessorTest, NewProcessorStartsActiveMonoWithDefaults)
{
    DoubleProbe p(1, 2, 44100.0f);
    EXPECT_EQ(p.getSampleRate(), 44100.0f);
    EXPECT_EQ(p.getBlockSize(), 0);
    EXPECT_EQ(p.getProcessingMode(), active);
    EXPECT_EQ(p.getOverrideMode(), active);
    EXPECT_EQ(p.getChannelLayout(), 0);
    EXPECT_EQ(p.getNumInputs(), 1);
    EXPECT_EQ(p.getNumOutputs(), 2);
    EXPECT_EQ(p.getTempo(), 120.0f);
    // The default settle time is a quarter of a second: 0.25 * 44100 = 11025 samples.
    EXPECT_EQ(p.settleSamplesNow(), 11025);
    // A fatal assertion, because the next lines dereference the pointer. With one input only index
    // 0 has a record, so index 1 yields null.
    ASSERT_NE(p.getChannelInfo(0), nullptr);
    EXPECT_EQ(p.getChannelInfo(0)->index, -1);
    EXPECT_EQ(p.getChannelInfo(0)->value, -1.0f);
    EXPECT_EQ(p.getChannelInfo(1), nullptr);
}

// --- sample rate, block size and the settle time carried between rates ---------------------------------------------

TEST(AudioProcessorTest, SettleTimeFollowsTheSampleRate)
{
    DoubleProbe p(1, 1, 44100.0f);
    p.setSampleRate(48000.0f);
    // The time is kept and the count recomputed: 11025 samples at 44.1 kHz are 0.25 s, which is
    // 12000 samples at 48 kHz.
    EXPECT_EQ(p.settleSamplesNow(), 12000);
    EXPECT_EQ(p.sampleRateHooks, 1);
    EXPECT_EQ(p.prepareRateHooks, 1);

    // The time is in milliseconds, so 100 gives 4800 samples here and 4410 after the rate drops
    // back. The last argument being false leaves a running settle count alone.
    p.setSettleTime(100.0f, active, false);
    EXPECT_EQ(p.settleSamplesNow(), 4800);
    p.setSampleRate(44100.0f);
    EXPECT_EQ(p.settleSamplesNow(), 4410);
}

TEST(AudioProcessorTest, SameRateCallsNoHookButStillConvertsTheSettleTime)
{
    DoubleProbe p(1, 1, 44100.0f);
    // Makes the probe refuse 96 kHz. The settle count is still converted to 0.25 * 96000 = 24000,
    // so after a refusal it no longer corresponds to the stored rate until another rate is set.
    p.rejectedRate = 96000;
    p.setSampleRate(96000.0f);
    EXPECT_EQ(p.getSampleRate(), 44100.0f) << "a rejected rate is not stored";
    EXPECT_EQ(p.sampleRateHooks + p.prepareRateHooks, 0);
    EXPECT_EQ(p.settleSamplesNow(), 24000) << "converted even though rejected";

    p.setSampleRate(44100.0f);
    EXPECT_EQ(p.sampleRateHooks + p.prepareRateHooks, 0);
    EXPECT_EQ(p.settleSamplesNow(), 11025) << "converted even though unchanged";
}

TEST(AudioProcessorTest, SettleTimeNeverBecomesAnArbitraryCount)
{
    // At rate 0 the count is 0, and it stays 0 after moving to 48 kHz; only a new call to
    // setSettleTime can give it another length.
    DoubleProbe p(1, 1, 0.0f);
    EXPECT_EQ(p.settleSamplesNow(), 0);
    p.setSampleRate(48000.0f);
    EXPECT_EQ(p.settleSamplesNow(), 0);
    p.setSettleTime(std::numeric_limits<float>::quiet_NaN(), active, true);
    EXPECT_EQ(p.settleSamplesNow(), 0);
    p.setSettleTime(-20.0f, active, true);
    EXPECT_EQ(p.settleSamplesNow(), 0);
    // The sample count would be far beyond int32_t, so it must saturate at the maximum; NaN and
    // negative times end at 0 instead.
    p.setSettleTime(1.0e30f, active, true);
    EXPECT_EQ(p.settleSamplesNow(), std::numeric_limits<int32_t>::max());
}

TEST(AudioProcessorTest, BlockSizeRunsHooksOnlyForANewSize)
{
    DoubleProbe p(1, 1, 44100.0f);
    p.setBlockSize(256);
    p.setBlockSize(256);
    EXPECT_EQ(p.getBlockSize(), 256);
    EXPECT_EQ(p.prepareBlockHooks, 1);
    EXPECT_EQ(p.blockSizeHooks, 1);
}

// --- settling -------------------------------------------------------------------------------------------------------

struct SettleCase
{
    // Becomes part of the GoogleTest test name, so it must be unique within the list and use only
    // letters, digits and underscores, hence 44k1 rather than 44.1k.
    const char* name;
    float sampleRate;
    int32_t blockSize;
    int expectedSilentBlocks; // the block whose count reaches the settle time is silent as a whole
};

class SettlingTest : public ::testing::TestWithParam<SettleCase>
{};

TEST_P(SettlingTest, SilentUntilTheBlockThatReachesTheSettleTime)
{
    const SettleCase& c = GetParam();
    DoubleProbe p(1, 1, 44100.0f);
    // Goes through setSampleRate instead of the constructor, so the 48 kHz cases also depend on
    // the settle count being converted to 12000.
    p.setSampleRate(c.sampleRate);
    p.setBlockSize(c.blockSize);
    p.setProcessingMode(settling);

    // The output starts at -9, so a block only passes as silent if zeros were really written.
    Buffers<double> in(1, c.blockSize, 0.25), out(1, c.blockSize, -9.0);
    for (int block = 0; block < c.expectedSilentBlocks; ++block) {
        p.processDouble(in.in(), out.out(), 1, 1, c.blockSize);
        ASSERT_TRUE(allEqual(out[0], 0.0)) << "block " << block;
    }
    // The switch happens within the last silent block, which makes the next one the first to carry
    // the kernel's constant 1.0.
    EXPECT_EQ(p.getProcessingMode(), active);
    p.processDouble(in.in(), out.out(), 1, 1, c.blockSize);
    EXPECT_TRUE(allEqual(out[0], 1.0));
}

INSTANTIATE_TEST_SUITE_P(Blocks, SettlingTest,
                         ::testing::Values(SettleCase{"Rate44k1Block512", 44100.0f, 512, 22},
                                           SettleCase{"Rate44k1BlockExact", 44100.0f, 11025, 1},
                                           SettleCase{"Rate44k1Block11024", 44100.0f, 11024, 2},
                                           SettleCase{"Rate48kBlock100", 48000.0f, 100, 120},
                                           SettleCase{"Rate48kBlock128", 48000.0f, 128, 94}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(AudioProcessorTest, SettlingRunsTheKernelsAndSwitchesToTheTarget)
{
    // At 1 kHz one millisecond is one sample, which makes times and counts interchangeable in the
    // tests that use this rate.
    DoubleProbe p(1, 1, 1000.0f);
    p.setBlockSize(64);
    p.setSettleTime(100.0f, muted, true);
    p.setProcessingMode(settling);
    EXPECT_EQ(p.settleSamplesNow(), 100);

    Buffers<double> in(1, 64, 0.5), out(1, 64, 0.0);
    p.processDouble(in.in(), out.out(), 1, 1, 64);
    EXPECT_EQ(p.numCalls, 1) << "kernels run while settling";
    // 64 is below 100, so settling goes on; the second block brings the count to 128 and triggers
    // the switch to the target.
    EXPECT_EQ(p.settleCountNow(), 64);
    p.processDouble(in.in(), out.out(), 1, 1, 64);
    EXPECT_EQ(p.getProcessingMode(), muted);
    // One change is the explicit call to settling, the other the automatic switch to muted, so the
    // automatic switch passes through the same pair of hooks.
    EXPECT_EQ(p.modeWillHooks, 2);
    EXPECT_EQ(p.modeHooks, 2);
}

TEST(AudioProcessorTest, SettleRestartStartsTheCountAgain)
{
    DoubleProbe p(1, 1, 1000.0f);
    p.setSettleTime(100.0f, active, true);
    p.setProcessingMode(settling);
    Buffers<double> in(1, 60, 0.5), out(1, 60, 0.0);
    p.processDouble(in.in(), out.out(), 1, 1, 60);
    // With false the 60 samples already counted are kept; with true they are dropped.
    p.setSettleTime(100.0f, active, false);
    EXPECT_EQ(p.settleCountNow(), 60);
    p.setSettleTime(100.0f, active, true);
    EXPECT_EQ(p.settleCountNow(), 0);
    p.processDouble(in.in(), out.out(), 1, 1, 60);
    // Without the restart the count would have reached 120 of 100 and the mode would already be
    // active.
    EXPECT_EQ(p.getProcessingMode(), settling) << "60 of 100 samples after the restart";
}

// --- tail -----------------------------------------------------------------------------------------------------------

struct TailCase
{
    const char* name;
    int32_t layout;
    int32_t numSamples;
    std::vector<int32_t> expectedChunks;
};

class TailTest : public ::testing::TestWithParam<TailCase>
{};

TEST_P(TailTest, AddsTheResponseToSilenceInChunksOf32)
{
    const TailCase& c = GetParam();
    DoubleProbe p(2, 2, 44100.0f);
    p.behaviour = Behaviour::Ringing;
    p.setBlockSize(c.numSamples);
    p.setChannelLayout(c.layout);
    p.setProcessingMode(tail);

    Buffers<double> io(2, c.numSamples, 0.0);
    // The two channels get different ramps, so swapped channels or a misplaced chunk change the
    // expected sums.
    for (int32_t i = 0; i < c.numSamples; ++i) {
        io[0][static_cast<size_t>(i)] = 0.5 * i;
        io[1][static_cast<size_t>(i)] = -0.25 * i;
    }
    // Processing overwrites io, so the dry signal has to be copied beforehand to be available for
    // the comparison.
    const Buffers<double> dry = io;
    p.clearCalls();
    p.processDouble(io.in(), io.out(), 2, 2, c.numSamples); // in place

    ASSERT_EQ(p.numCalls, static_cast<int>(c.expectedChunks.size()));
    for (int k = 0; k < p.numCalls; ++k) {
        EXPECT_EQ(p.calls[static_cast<size_t>(k)].numSamples, c.expectedChunks[static_cast<size_t>(k)]);
        EXPECT_TRUE(p.calls[static_cast<size_t>(k)].inputSilent) << "the kernel hears only silence";
        EXPECT_TRUE(p.calls[static_cast<size_t>(k)].inPlace) << "frames are processed in place";
    }
    // Layouts 3 and 4 add the dry right input to the right output. Layouts 1 and 2 read only the
    // left input and add it to both: for layout 2, sample 10 on the right is 5.0 + 1000 + 10 =
    // 1015.
    const bool stereoIn = c.layout >= 3;
    for (int32_t i = 0; i < c.numSamples; ++i) {
        // The kernel's count must run on across chunks. Sample 32 opens the second chunk and is 16
        // + 100 + 32 = 148 on the left; a kernel restarted per chunk would give 116.
        const size_t s = static_cast<size_t>(i);
        // Ringing: left = 100 + t, right = 1000 + t, t the running sample count of the kernel.
        EXPECT_EQ(io[0][s], dry.data[0][s] + 100 + i) << "left, sample " << i;
        if (c.layout != 0) {
            const double dryRight = stereoIn ? dry.data[1][s] : dry.data[0][s];
            EXPECT_EQ(io[1][s], dryRight + 1000 + i) << "right, sample " << i;
        } else {
            EXPECT_EQ(io[1][s], dry.data[1][s]) << "the mono layout leaves output 1 alone";
        }
    }
}

// 70 samples split into 32, 32 and 6. 64 must not leave an empty third call, and 33 leaves a chunk
// of one sample.
INSTANTIATE_TEST_SUITE_P(Layouts, TailTest,
                         ::testing::Values(TailCase{"Mono20", 0, 20, {20}}, TailCase{"Mono70", 0, 70, {32, 32, 6}},
                                           TailCase{"Mono64", 0, 64, {32, 32}},
                                           TailCase{"DualMono70", 1, 70, {32, 32, 6}},
                                           TailCase{"MonoToStereo20", 2, 20, {20}},
                                           TailCase{"Stereo70", 3, 70, {32, 32, 6}},
                                           TailCase{"StereoAlternative33", 4, 33, {32, 1}}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(AudioProcessorTest, OverrideBypassWaitsForTheTailThenBypasses)
{
    DoubleProbe p(1, 1, 1000.0f);
    p.setBlockSize(50);
    // The tail in this test lasts these 100 samples, which is two blocks of 50, and the own mode
    // then moves to active, the target given here.
    p.setSettleTime(100.0f, active, true);
    p.tailOnOverride = bypassed;
    // Not forced, so the own mode goes to tail first while bypassed is already stored as the
    // override and takes effect when the tail is over.
    p.setOverrideMode(bypassed, false);
    EXPECT_EQ(p.getProcessingMode(), tail);
    EXPECT_EQ(p.getOverrideMode(), bypassed);

    Buffers<double> in(1, 50, 0.5), out(1, 50, 0.0);
    p.processDouble(in.in(), out.out(), 1, 1, 50);
    EXPECT_TRUE(allEqual(out[0], 1.5)) << "dry 0.5 plus the constant kernel's 1.0";
    p.processDouble(in.in(), out.out(), 1, 1, 50);
    // The own mode is active again, but the override still rules, so the next block is the plain
    // input.
    EXPECT_EQ(p.getProcessingMode(), active);
    p.processDouble(in.in(), out.out(), 1, 1, 50);
    EXPECT_TRUE(allEqual(out[0], 0.5)) << "bypassed once the tail ended";

    // Releasing the override lets the own mode through again, and the output returns to the
    // kernel's 1.0.
    p.setOverrideMode(active, false);
    p.processDouble(in.in(), out.out(), 1, 1, 50);
    EXPECT_TRUE(allEqual(out[0], 1.0));
}

// --- mode dispatch --------------------------------------------------------------------------------------------------

struct ModeCase
{
    const char* name;
    int32_t ownMode;
    int32_t overrideMode;
    // Passed on to setOverrideMode. It matters for an own mode of settling: without it the bypass
    // waits and the block is silent, with it the input is copied at once.
    bool force;
    double expected; // every output sample, for input 0.5 and a kernel writing 1.0
    // Tells apart modes whose output is the same: muted and settling both write zeros, but only
    // settling runs the kernel.
    int expectedKernelCalls;
};

class ModeDispatchTest : public ::testing::TestWithParam<ModeCase>
{};

TEST_P(ModeDispatchTest, OutputsWhatTheEffectiveModeSays)
{
    const ModeCase& c = GetParam();
    DoubleProbe p(1, 1, 44100.0f);
    p.setBlockSize(16);
    // The own mode is set before the override, so the override meets a processor that is already
    // settling or in its tail.
    p.setProcessingMode(c.ownMode);
    p.setOverrideMode(c.overrideMode, c.force);
    p.clearCalls();

    Buffers<double> in(1, 16, 0.5), out(1, 16, -7.0);
    p.processDouble(in.in(), out.out(), 1, 1, 16);
    EXPECT_TRUE(allEqual(out[0], c.expected)) << out[0][0];
    EXPECT_EQ(p.numCalls, c.expectedKernelCalls);
}

// For input 0.5 and kernel output 1.0, a result of 0.5 means copied, 0.0 silenced, 1.0 kernel
// only, and 1.5 the tail's sum of dry input and kernel.
INSTANTIATE_TEST_SUITE_P(
    Modes, ModeDispatchTest,
    ::testing::Values(
        ModeCase{"Active", active, active, false, 1.0, 1}, ModeCase{"Bypassed", bypassed, active, false, 0.5, 0},
        ModeCase{"Muted", muted, active, false, 0.0, 0}, ModeCase{"Settling", settling, active, false, 0.0, 1},
        ModeCase{"Tail", tail, active, false, 1.5, 1}, ModeCase{"OverrideMutesActive", active, muted, false, 0.0, 0},
        ModeCase{"OverrideBypassesMuted", muted, bypassed, false, 0.5, 0},
        ModeCase{"OverrideWaitsForSettling", settling, bypassed, false, 0.0, 1},
        ModeCase{"ForcedOverrideDuringSettling", settling, bypassed, true, 0.5, 0},
        ModeCase{"UnknownOwnModeKeepsActive", 20, active, false, 1.0, 1},
        // An own mode of Bypassed or Muted keeps its whole-block routine under a settling or tail
        // override: the per-layout kernels change but the whole block is still copied or zeroed.
        ModeCase{"TailOverrideOnMutedKeepsZeroing", muted, tail, false, 0.0, 0},
        ModeCase{"SettlingOverrideOnBypassedKeepsCopy", bypassed, settling, false, 0.5, 0},
        ModeCase{"UnknownOverrideKeepsMuted", muted, 3, false, 0.0, 0}),
    [](const auto& info) { return std::string(info.param.name); });

/** Switches its own mode to Muted from inside the block, as a control thread could at that moment. */
class SwitchingProbe : public DoubleProbe
{
public:
    using DoubleProbe::DoubleProbe;

    void processMonoDouble(const double* in, double* out, int32_t n) noexcept override
    {
        // Called before the base kernel runs, so the mode changes after processDouble has begun
        // the block but before any sample is written.
        setProcessingMode(muted);
        DoubleProbe::processMonoDouble(in, out, n);
    }
};

TEST(AudioProcessorTest, ABlockFinishesWithTheRoutinesItStartedWith)
{
    SwitchingProbe p(1, 1, 44100.0f);
    Buffers<double> in(1, 16, 0.5), out(1, 16, -7.0);
    p.processDouble(in.in(), out.out(), 1, 1, 16);
    EXPECT_TRUE(allEqual(out[0], 1.0)) << "the mode change takes effect from the next block";
    p.processDouble(in.in(), out.out(), 1, 1, 16);
    EXPECT_TRUE(allEqual(out[0], 0.0));
}

TEST(AudioProcessorTest, UnchangedModesCallNoHooks)
{
    DoubleProbe p(1, 1, 44100.0f);
    p.setProcessingMode(active);
    // The force flag does not turn setting the same mode into a change, so no hook may run.
    p.setOverrideMode(active, true);
    EXPECT_EQ(p.modeWillHooks + p.modeHooks + p.overrideWillHooks + p.overrideHooks, 0);
    p.setProcessingMode(muted);
    p.setOverrideMode(bypassed, false);
    // One change runs one hook before and one after, which makes 2 for each of the two modes.
    EXPECT_EQ(p.modeWillHooks + p.modeHooks, 2);
    EXPECT_EQ(p.overrideWillHooks + p.overrideHooks, 2);
}

struct LatencyCase
{
    int32_t ownMode;
    int32_t overrideMode;
    float expected;
};

TEST(AudioProcessorTest, LatencyIsTheBypassLatencyWhenEitherModeBypasses)
{
    // The probe reports 7 normally and 3 when bypassed. Muted and tail keep the normal latency in
    // either position.
    const LatencyCase cases[] = {{active, active, 7.0f},
                                 {bypassed, active, 3.0f},
                                 {active, bypassed, 3.0f},
                                 {muted, active, 7.0f},
                                 {tail, muted, 7.0f}};
    for (const LatencyCase& c : cases) {
        DoubleProbe p(1, 1, 44100.0f);
        p.setProcessingMode(c.ownMode);
        p.setOverrideMode(c.overrideMode, true);
        EXPECT_EQ(p.getLatency(), c.expected) << "own " << c.ownMode << " override " << c.overrideMode;
    }
}

// --- layouts --------------------------------------------------------------------------------------------------------

struct SupportCase
{
    int32_t numInputs, numOutputs, layout;
    bool expected;
};

TEST(AudioProcessorTest, LayoutSupportFollowsTheChannelCounts)
{
    // Layout 0 needs one channel each way, layout 1 one input and two outputs, layouts 3 and 4 two
    // of each. Indices 5 and -1 fail even with two of each.
    const SupportCase cases[] = {{1, 1, 0, true},  {0, 1, 0, false}, {1, 0, 0, false}, {1, 1, 1, false},
                                 {1, 2, 1, true},  {1, 2, 2, true},  {1, 2, 3, false}, {2, 1, 3, false},
                                 {2, 2, 3, true},  {2, 2, 4, true},  {1, 2, 4, false}, {2, 2, 5, false},
                                 {2, 2, -1, false}};
    for (const SupportCase& c : cases) {
        DoubleProbe p(c.numInputs, c.numOutputs, 44100.0f);
        EXPECT_EQ(p.getLayoutSupport(c.layout), c.expected)
            << c.numInputs << " in, " << c.numOutputs << " out, layout " << c.layout;
    }
}

struct LayoutCase
{
    const char* name;
    int32_t layout;
    Kernel expectedKernel;
    double expectedFirstInput; // the channel the kernel read: left 0.25, right 0.75
};

class LayoutDispatchTest : public ::testing::TestWithParam<LayoutCase>
{};

TEST_P(LayoutDispatchTest, WholeBlockReachesTheKernelOfTheLayout)
{
    const LayoutCase& c = GetParam();
    DoubleProbe p(2, 2, 44100.0f);
    // In this behaviour the kernel writes three times its input, so the output shows which sample
    // value it was fed.
    p.behaviour = Behaviour::Scaled;
    p.setChannelLayout(c.layout);
    EXPECT_EQ(p.lastLayout, c.layout);
    p.clearCalls();

    Buffers<double> in(2, 8, 0.25), out(2, 8, 0.0);
    in[1].assign(8, 0.75);
    p.processDouble(in.in(), out.out(), 2, 2, 8);
    ASSERT_EQ(p.numCalls, 1);
    EXPECT_EQ(p.calls[0].kernel, c.expectedKernel);
    // Needed next to the output check, because 0.25 * 3 = 0.75 is also the plain value of the
    // right input.
    EXPECT_EQ(p.calls[0].firstInput, c.expectedFirstInput);
    EXPECT_TRUE(allEqual(out[0], c.expectedFirstInput * 3));
}

INSTANTIATE_TEST_SUITE_P(Layouts, LayoutDispatchTest,
                         ::testing::Values(LayoutCase{"Mono", 0, Kernel::Mono, 0.25},
                                           LayoutCase{"MonoToDualMono", 1, Kernel::MonoToDualMono, 0.25},
                                           LayoutCase{"MonoToStereo", 2, Kernel::MonoToStereo, 0.25},
                                           LayoutCase{"Stereo", 3, Kernel::Stereo, 0.25},
                                           LayoutCase{"StereoAlternative", 4, Kernel::StereoAlternative, 0.25}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(AudioProcessorTest, MonoLayoutUsesTheMonoChannels)
{
    DoubleProbe p(2, 2, 44100.0f);
    p.behaviour = Behaviour::Scaled;
    // Both mono channels are moved to index 1, so the kernel must read 0.75 and write 0.75 * 3 =
    // 2.25 to the second output.
    p.monoInputChannel = 1;
    p.monoOutputChannel = 1;
    p.setChannelLayout(0);
    Buffers<double> in(2, 4, 0.25), out(2, 4, -1.0);
    in[1].assign(4, 0.75);
    p.processDouble(in.in(), out.out(), 2, 2, 4);
    EXPECT_TRUE(allEqual(out[1], 2.25));
    EXPECT_TRUE(allEqual(out[0], -1.0)) << "output 0 untouched";
}

struct SilenceCase
{
    const char* name;
    // What the processor is configured for; the fields below are the channel counts passed with
    // the block, and either set being too small must lead to silence.
    int32_t processorInputs, processorOutputs, layout;
    int32_t blockInputs, blockOutputs;
};

class UnservableLayoutTest : public ::testing::TestWithParam<SilenceCase>
{};

TEST_P(UnservableLayoutTest, WritesSilenceWithoutRunningKernels)
{
    const SilenceCase& c = GetParam();
    DoubleProbe p(c.processorInputs, c.processorOutputs, 44100.0f);
    p.setChannelLayout(c.layout);
    p.clearCalls();
    // Two channels are allocated whatever counts are passed, and only the outputs announced to
    // processDouble are checked.
    Buffers<double> in(2, 8, 0.5), out(2, 8, -3.0);
    p.processDouble(in.in(), out.out(), c.blockInputs, c.blockOutputs, 8);
    EXPECT_EQ(p.numCalls, 0);
    for (int32_t ch = 0; ch < c.blockOutputs; ++ch)
        EXPECT_TRUE(allEqual(out[static_cast<size_t>(ch)], 0.0)) << "output " << ch;
}

// The first two cases use unknown indices, the next two a processor with too few channels for the
// layout, and the last two a capable processor given a block with too few inputs.
INSTANTIATE_TEST_SUITE_P(Layouts, UnservableLayoutTest,
                         ::testing::Values(SilenceCase{"IndexSeven", 2, 2, 7, 2, 2},
                                           SilenceCase{"NegativeIndex", 2, 2, -2, 2, 2},
                                           SilenceCase{"StereoOnOneInputProcessor", 1, 2, 3, 2, 2},
                                           SilenceCase{"DualMonoOnOneOutputProcessor", 1, 1, 1, 1, 1},
                                           SilenceCase{"StereoGivenOneInputChannel", 2, 2, 3, 1, 2},
                                           SilenceCase{"MonoGivenNoInputChannel", 1, 1, 0, 0, 1}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(AudioProcessorTest, ChannelCountChangeMakesALayoutServable)
{
    DoubleProbe p(1, 2, 44100.0f);
    // The index is kept although one input cannot serve it. Raising the input count alone makes it
    // work, with no second call to setChannelLayout.
    p.setChannelLayout(3);
    p.setNumInputs(2);
    p.clearCalls();
    Buffers<double> in(2, 8, 0.5), out(2, 8, -3.0);
    p.processDouble(in.in(), out.out(), 2, 2, 8);
    ASSERT_EQ(p.numCalls, 1);
    EXPECT_EQ(p.calls[0].kernel, Kernel::Stereo);
}

TEST(AudioProcessorTest, LayoutChangeWhileBypassedKeepsTheCopyUntilActive)
{
    DoubleProbe p(2, 2, 44100.0f);
    p.setProcessingMode(bypassed);
    // Taken after the switch to bypassed, so hooks from construction or the mode change do not
    // blur the comparison.
    const int layoutHooksBefore = p.layoutHooks;
    p.setChannelLayout(3);
    EXPECT_EQ(p.getChannelLayout(), 3);
    EXPECT_EQ(p.layoutHooks, layoutHooksBefore) << "no hook while bypassed";

    Buffers<double> in(2, 8, 0.5), out(2, 8, 0.0);
    in[1].assign(8, 0.75);
    // The whole-block copy pairs channels by index, hence 0.5 and 0.75 on the two outputs.
    p.processDouble(in.in(), out.out(), 2, 2, 8);
    EXPECT_TRUE(allEqual(out[0], 0.5));
    EXPECT_TRUE(allEqual(out[1], 0.75));
    EXPECT_EQ(p.numCalls, 0);

    // Leaving bypass is what puts the stored layout to work: the next block reaches the stereo
    // kernel.
    p.setProcessingMode(active);
    p.processDouble(in.in(), out.out(), 2, 2, 8);
    ASSERT_EQ(p.numCalls, 1);
    EXPECT_EQ(p.calls[0].kernel, Kernel::Stereo);
}

TEST(AudioProcessorTest, WholeBlockCopyCopiesOnlyChannelsOnBothSides)
{
    DoubleProbe p(2, 1, 44100.0f);
    p.setProcessingMode(bypassed);
    Buffers<double> in(2, 8, 0.5), out(2, 8, -2.0);
    in[1].assign(8, 0.75);
    // Two inputs but one output are passed, so one channel is copied. The second buffer exists,
    // but its pointer is not covered by the counts and must keep -2.
    p.processDouble(in.in(), out.out(), 2, 1, 8);
    EXPECT_TRUE(allEqual(out[0], 0.5));
    EXPECT_TRUE(allEqual(out[1], -2.0));
}

TEST(AudioProcessorTest, BypassedKernelsCopyTheInputToEveryOutputOfTheLayout)
{
    DoubleProbe p(2, 2, 44100.0f);
    p.setProcessingMode(bypassed);
    Buffers<double> in(2, 8, 0.5), out(2, 8, -2.0);
    in[1].assign(8, 0.75);
    // Calls the entry points of the layouts directly instead of processDouble. They must follow
    // the bypassed mode too, spreading a mono input over both outputs and keeping stereo channels
    // apart.
    p.processMonoToDualMonoDouble(in[0].data(), out[0].data(), out[1].data(), 8);
    EXPECT_TRUE(allEqual(out[0], 0.5) && allEqual(out[1], 0.5)) << "dual mono";
    out[0].assign(8, -2.0);
    out[1].assign(8, -2.0);
    p.processMonoToStereoDouble(in[1].data(), out[0].data(), out[1].data(), 8);
    EXPECT_TRUE(allEqual(out[0], 0.75) && allEqual(out[1], 0.75)) << "mono to stereo";
    p.processStereoAlternativeDouble(in[0].data(), in[1].data(), out[0].data(), out[1].data(), 8);
    EXPECT_TRUE(allEqual(out[0], 0.5) && allEqual(out[1], 0.75)) << "stereo alternative";
    EXPECT_EQ(p.numCalls, 0);
}

// --- non-finite input -----------------------------------------------------------------------------------------------

struct NonFiniteCase
{
    const char* name;
    int32_t mode;
    // True for bypassed and tail, where the dry input reaches the output: a NaN stays a NaN when
    // copied, and also when the kernel's 1.0 is added to it.
    bool expectNaNAtBadSample;
    double expectedElsewhere; // input 0.5, constant kernel 1.0
};

class NonFiniteInputTest : public ::testing::TestWithParam<NonFiniteCase>
{};

TEST_P(NonFiniteInputTest, StaysWhereTheModePutsIt)
{
    const NonFiniteCase& c = GetParam();
    DoubleProbe p(1, 1, 44100.0f);
    p.setProcessingMode(c.mode);
    Buffers<double> in(1, 40, 0.5), out(1, 40, 0.0);
    in[0][5] = std::numeric_limits<double>::quiet_NaN();
    p.clearCalls();
    p.processDouble(in.in(), out.out(), 1, 1, 40);
    for (size_t i = 0; i < 40; ++i) {
        // NaN never compares equal, not even to itself, so EXPECT_EQ cannot be used for this
        // sample.
        if (i == 5 && c.expectNaNAtBadSample)
            EXPECT_TRUE(std::isnan(out[0][i]));
        else
            EXPECT_EQ(out[0][i], c.expectedElsewhere) << "sample " << i;
    }
    if (c.mode == tail) {
        // 40 samples make two chunks, 32 and 8. The NaN at sample 5 falls in the first, which the
        // kernel must still see as silence.
        ASSERT_EQ(p.numCalls, 2);
        for (int k = 0; k < p.numCalls; ++k)
            EXPECT_TRUE(p.calls[static_cast<size_t>(k)].inputSilent) << "the tail kernel never hears the NaN";
    }
}

INSTANTIATE_TEST_SUITE_P(Modes, NonFiniteInputTest,
                         ::testing::Values(NonFiniteCase{"Muted", muted, false, 0.0},
                                           NonFiniteCase{"Bypassed", bypassed, true, 0.5},
                                           NonFiniteCase{"Tail", tail, true, 1.5},
                                           NonFiniteCase{"Settling", settling, false, 0.0}),
                         [](const auto& info) { return std::string(info.param.name); });

// --- tempo, transport, channel records ------------------------------------------------------------------------------

TEST(AudioProcessorTest, TempoAndTransportNotifyOnlyChanges)
{
    DoubleProbe p(1, 1, 44100.0f);
    p.setTempo(120.0f);
    // 120 is the tempo a new processor starts with, so setting it again is no change.
    EXPECT_EQ(p.tempoHooks, 0);
    p.setTempo(98.5f);
    EXPECT_EQ(p.tempoHooks, 1);
    EXPECT_EQ(p.lastTempo, 98.5f);
    // Both calls count as changes since NaN differs from itself, which takes the count from 1 to
    // 3.
    p.setTempo(std::numeric_limits<float>::quiet_NaN());
    p.setTempo(std::numeric_limits<float>::quiet_NaN());
    EXPECT_EQ(p.tempoHooks, 3) << "a NaN always differs";
    EXPECT_TRUE(std::isnan(p.getTempo()));
    p.setTempo(98.5f);
    EXPECT_EQ(p.tempoHooks, 4);

    // The transport state starts at 0, so this call must not notify.
    p.setTransportState(0);
    EXPECT_EQ(p.transportHooks, 0);
    p.setTransportState(5);
    p.setTransportState(5);
    EXPECT_EQ(p.transportHooks, 1);
}

TEST(AudioProcessorTest, InputCountReplacesChannelRecords)
{
    DoubleProbe p(2, 2, 44100.0f);
    p.monoInputChannel = 1;
    AudioProcessor::ChannelInfo info;
    info.id = 42;
    info.index = 3;
    p.setChannelInfo(1, info);
    EXPECT_EQ(p.channelInfoHooks, 1);
    EXPECT_EQ(p.getChannelInfo(1)->id, 42);

    // Changing the count replaces all records with fresh ones, so the id of 42 is gone. The mono
    // input channel, which was 1, no longer exists and falls back to 0.
    p.setNumInputs(1);
    EXPECT_EQ(p.monoInputChannel, 0);
    ASSERT_EQ(p.channelInfos.size(), 1u);
    EXPECT_EQ(p.getChannelInfo(0)->id, 0);
    EXPECT_EQ(p.getChannelInfo(1), nullptr);
    EXPECT_EQ(p.inputScratchHooks, 1);

    p.setChannelInfo(0, info);
    p.setNumInputs(1);
    EXPECT_EQ(p.inputScratchHooks, 1) << "unchanged count: nothing";
    EXPECT_EQ(p.getChannelInfo(0)->id, 42);

    p.setChannelInfo(5, info);
    // The two calls counted are the valid ones for index 1 and index 0; index 5 adds none.
    EXPECT_EQ(p.channelInfoHooks, 2) << "an index outside the inputs is ignored";
    // A negative count is ignored and the previous one stays in force.
    p.setNumInputs(-1);
    EXPECT_EQ(p.getNumInputs(), 1);
}

TEST(AudioProcessorTest, ResetAndCopiesReachTheirHooks)
{
    DoubleProbe p(1, 1, 44100.0f), other(1, 1, 44100.0f);
    p.reset();
    EXPECT_EQ(p.resetHooks, 1);
    p.copyStateFrom(other);
    EXPECT_EQ(p.copyStateHooks, 1);
    // Compares addresses, so the hook must receive the source object itself and not a copy of it.
    EXPECT_EQ(p.lastCopySource, &other);
    p.copyBuffersFrom(other);
    EXPECT_EQ(p.copyStateHooks, 2) << "copying buffers copies the state unless a processor says otherwise";
}

} // namespace
} // namespace Vantor

// --- crossfaded switches between Active and Bypassed ----------------------------------------------------------------

namespace Vantor {
namespace {

// A probe that outputs the constant 1 against an input of 0: the output is the kernels' share of the blend.
struct FadeRig
{
    explicit FadeRig(int32_t block) : p(1, 1, 1000.0f)
    {
        // Both settings are made while the probe is still in its initial active mode, so no fade
        // is running when a test takes over.
        p.setBlockSize(block);
        p.setSwitchFadeTime(10.0f); // 10 samples at 1 kHz
        p.constant = 1.0;
    }

    std::vector<double> run(int32_t n)
    {
        std::vector<double> in(static_cast<size_t>(n), 0.0);
        std::vector<double> out(static_cast<size_t>(n), -1.0);
        // Bypasses processDouble, so the fade has to be carried out by the mono entry point
        // itself.
        p.processMonoDouble(in.data(), out.data(), n);
        return out;
    }

    testing::DoubleProbe p;
};

TEST(AudioProcessorSwitchFadeTest, BypassFadesTheKernelsOutAndThenStopsRunningThem)
{
    FadeRig rig(8);
    rig.p.setOverrideMode(bypassed, true);
    EXPECT_TRUE(rig.p.isSwitchFading());
    std::vector<double> blend = rig.run(8);
    // The fade of 10 samples crosses the block boundary at 8. Joining both blocks lets the checks
    // cover indices 0 to 9 falling and 10 to 15 at zero.
    const std::vector<double> rest = rig.run(8);
    blend.insert(blend.end(), rest.begin(), rest.end());
    EXPECT_DOUBLE_EQ(blend[0], 1.0) << "the fade starts from the kernels' output";
    for (size_t i = 1; i < 10; ++i)
        EXPECT_LT(blend[i], blend[i - 1]) << i;
    for (size_t i = 10; i < blend.size(); ++i)
        EXPECT_EQ(blend[i], 0.0) << "after the fade the input copy alone: " << i;
    EXPECT_FALSE(rig.p.isSwitchFading());

    // The fading blocks did run the kernel, so their calls must be dropped before checking that
    // none follow.
    rig.p.clearCalls();
    EXPECT_TRUE(allEqual(rig.run(8), 0.0));
    EXPECT_EQ(rig.p.numCalls, 0) << "no kernel runs once the fade is over";
}

TEST(AudioProcessorSwitchFadeTest, FadeTurnedBackHalfwayReturnsFromTheBlendItReached)
{
    FadeRig rig(4);
    rig.p.setProcessingMode(bypassed);
    const std::vector<double> out = rig.run(4);
    // Only 4 of the 10 fade samples have passed, so the blend is partway when the direction turns.
    ASSERT_LT(out[3], 1.0);
    rig.p.setProcessingMode(active);
    const std::vector<double> back = rig.run(4);
    EXPECT_NEAR(back[0], out[3], 0.2) << "no jump where the fade turns";
    EXPECT_GT(back[3], back[0]) << "rising again";
    (void)rig.run(8);
    // The 4 samples checked above plus 8 more make 12 since the turn, more than a full fade of 10.
    EXPECT_FALSE(rig.p.isSwitchFading());
    EXPECT_TRUE(allEqual(rig.run(4), 1.0)) << "active again once the fade in is over";
}

TEST(AudioProcessorSwitchFadeTest, WithoutAFadeTimeTheSwitchIsImmediateAndTheTailIsNotFaded)
{
    // A plain probe instead of the rig, because the rig sets a fade time and this case needs none.
    testing::DoubleProbe p(1, 1, 1000.0f);
    p.setBlockSize(8);
    p.setOverrideMode(bypassed, true);
    EXPECT_FALSE(p.isSwitchFading());

    FadeRig rig(8);
    // The rig has a 10 ms fade time, yet moving from active to tail must not start a fade.
    rig.p.setProcessingMode(tail);
    EXPECT_FALSE(rig.p.isSwitchFading()) << "a tail keeps its own way of ending";
}

} // namespace
} // namespace Vantor
