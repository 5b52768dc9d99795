/*
 * Drives a cabinet processor made of two cores, one running and one idle, and checks its sound,
 * its state and that processing allocates nothing. A placement change goes to the idle core, whose
 * response is rebuilt in the background, and the output then crossfades to it over 200 ms. In most
 * tests the pending rebuilds run on the test's own thread between blocks, so the block in which a
 * fade starts is exactly known; the last test processes and sets parameters on two threads
 * instead. Synthetic cabinets with one tap per circle make placement, delay and gain readable from
 * an impulse response.
 */
#include "cabinet/Azimut4.h"
#include "cabinet/Azimut4Core.h"
#include "cabinet/ZelvikCabinet.h"
#include "dsp/MatchedBiquadCoefficients.h"

#include "testing/AllocationCounter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace {

using Vantor::Azimut4;
using Handler = Vantor::RadialIR4DCabinetProcessor::IRHandler;

// Block length the processors are prepared for. Most inputs are whole multiples of it, and the
// expected fade counts follow from it: 9600 samples are 75 blocks.
constexpr int32_t block = 128;

// A complete 2 x 1 x 2 x 2 grid at the processing rate, so no resampling blurs the taps: the centre circle holds
// centreGain at sample centreDelay, the rim circle rimGain at sample rimDelay.
struct TestCabinet
{
    // The delays index 64-sample buffers without a check, so they must lie in 0 to 63. The
    // processor keeps a pointer to the handler, so a test declares its TestCabinet before the
    // processor, which is then destroyed first.
    TestCabinet(float rate, int centreDelay, float centreGain, int rimDelay, float rimGain)
        : centre(64, 0.0f), rim(64, 0.0f), handler(2, 1, 2, 2, 64, rate)
    {
        centre[static_cast<size_t>(centreDelay)] = centreGain;
        rim[static_cast<size_t>(rimDelay)] = rimGain;
        // The last two grid axes receive the same taps throughout, so the response differs only
        // along the first axis. With x at 0.5 the centre tap sounds, with x at 1 the rim tap.
        for (int d = 0; d < 2; ++d) {
            for (int r = 0; r < 2; ++r) {
                handler.setResponse(centre.data(), 0, 0, d, r);
                handler.setResponse(rim.data(), 1, 0, d, r);
            }
        }
    }
    std::vector<float> centre;
    std::vector<float> rim;
    Handler handler;
};

// Runs the worker's pending builds of both cores on this thread, so blocks see exact timing.
void drain(Azimut4& cabinet)
{
    // Both cores are built because the caller need not know which of them a change went to.
    cabinet.getRunningCore().getRadial().runPendingRebuild();
    cabinet.getIdleCore().getRadial().runPendingRebuild();
}

void drain(Azimut4::Core& core)
{
    core.getRadial().runPendingRebuild();
}

// A fixed seed repeats the same stream from run to run, so two processors can be fed identical
// input by passing one vector to both.
std::vector<float> noise(size_t length, unsigned seed)
{
    std::mt19937 random(seed);
    std::uniform_real_distribution<float> uniform(-1.0f, 1.0f);
    std::vector<float> samples(length);
    for (float& x : samples)
        x = uniform(random);
    return samples;
}

// Processes blocks of `input` one at a time, counting allocations on this thread during processing only and
// draining the worker between blocks.
struct BlockRunner
{
    // Adds up over successive run calls, so one check at the end of a test covers the blocks of
    // its whole sequence.
    size_t allocations = 0;

    // The input length must be a multiple of block, since each call passes a full block and a
    // shorter rest would be read and written past the end. Without toDrain no pending build is run
    // here, so the caller has to drain beforehand if the blocks depend on a recent change.
    template <typename P>
    std::vector<float> run(P& processor, const std::vector<float>& input, Azimut4* toDrain = nullptr)
    {
        std::vector<float> output(input.size());
        for (size_t at = 0; at < input.size(); at += block) {
            {
                // The counter's scope closes before the drain, and the output vector is made
                // before it opens. Allocations made by a rebuild on this thread are therefore left
                // out of the total.
                Vantor::testing::ScopedAllocationCounter counter;
                processor.processMonoFloat(input.data() + at, output.data() + at, block);
                allocations += counter.count();
            }
            if (toDrain != nullptr)
                drain(*toDrain);
        }
        return output;
    }
};

std::unique_ptr<Azimut4> makeCabinet(const Handler* handler, float rate)
{
    auto cabinet = std::make_unique<Azimut4>(handler, rate);
    cabinet->setBlockSize(block);
    // Builds the first responses before the cabinet is handed out, so the first block a test
    // processes already sounds the cabinet.
    drain(*cabinet);
    return cabinet;
}

// A lone core serves as the reference for one fixed placement, or as the subject when a test is
// about a single stage and needs no crossfade.
std::unique_ptr<Azimut4::Core> makeCore(const Handler* handler, float rate, float x = 0.5f)
{
    auto core = std::make_unique<Azimut4::Core>(handler, rate);
    core->setBlockSize(block);
    // Set ahead of the drain, so the build that follows already uses this placement and the first
    // block sounds it.
    core->setParameterValue(Azimut4::xIndex, x);
    drain(*core);
    return core;
}

// One pair of rates with the fade length expected after preparing for the second: 0.2 times
// preparedAt, for example 0.2 * 96000 = 19200 samples.
struct LengthCase
{
    // Becomes the suffix of the generated test's name, so it has to be unique and made of letters
    // and digits.
    const char* name;
    float builtAt;
    float preparedAt;
    int32_t samples;
};

class Azimut4CrossfadeLengthTest : public ::testing::TestWithParam<LengthCase>
{};

TEST_P(Azimut4CrossfadeLengthTest, Lasts200Milliseconds)
{
    const LengthCase& c = GetParam();
    TestCabinet cabinet(c.builtAt, 0, 1.0f, 3, 0.5f);
    Azimut4 processor(&cabinet.handler, c.builtAt);
    // The length must follow the rate set here and not the one given at construction: a cabinet
    // built at 44100 and prepared at 48000 fades over 9600 samples, not 8820.
    processor.setSampleRate(c.preparedAt);
    EXPECT_EQ(processor.getCrossfadeLength(), c.samples);
}

INSTANTIATE_TEST_SUITE_P(Rates, Azimut4CrossfadeLengthTest,
                         ::testing::Values(LengthCase{"At44100", 44100.0f, 44100.0f, 8820},
                                           LengthCase{"At48000", 48000.0f, 48000.0f, 9600},
                                           LengthCase{"From44100To48000", 44100.0f, 48000.0f, 9600},
                                           LengthCase{"From48000To96000", 48000.0f, 96000.0f, 19200}),
                         [](const auto& info) { return std::string(info.param.name); });

// Rebuilds the expected output from two single cores, one at each placement, mixed with a linear
// ramp, and compares it with the processor sample by sample.
TEST(Azimut4Test, MoveBlendsLinearlyFromTheOldPlacementToTheNewSampleBySample)
{
    const float rate = 48000.0f;
    TestCabinet cabinet(rate, 0, 1.0f, 3, -0.5f);
    auto processor = makeCabinet(&cabinet.handler, rate);
    BlockRunner runner;
    // Silence lets the processor settle while leaving its signal history at zero. The fresh
    // reference cores below start from the same state, so the outputs can be compared from the
    // first sample of the noise.
    runner.run(*processor, std::vector<float>(4 * block, 0.0f), processor.get());

    // The running core stands at 0.5, so this asks for a move from the centre to the rim.
    processor->setParameterValue(Azimut4::xIndex, 1.0f);
    // The block that picks the move up still runs the old placement alone; the fade starts once the idle core's
    // response is in force.
    runner.run(*processor, std::vector<float>(block, 0.0f));
    EXPECT_TRUE(processor->isWaitingToFade());
    EXPECT_FALSE(processor->isFading());
    // The previous run was not given the cabinet to drain. The build is run here instead, after
    // the waiting state has been checked, so the fade begins with the first sample of the next
    // block.
    drain(*processor);

    const int32_t length = processor->getCrossfadeLength();
    ASSERT_EQ(length, 9600);
    // Eight blocks beyond the fade show that the new placement then sounds alone.
    const std::vector<float> input = noise(static_cast<size_t>(length + 8 * block), 21u);
    std::vector<float> output(input.size());
    std::vector<int> fadingAfter;
    for (size_t at = 0; at < input.size(); at += block) {
        Vantor::testing::ScopedAllocationCounter counter;
        processor->processMonoFloat(input.data() + at, output.data() + at, block);
        runner.allocations += counter.count();
        // Taken after the block, so the block in which the fade ends already counts as not fading.
        fadingAfter.push_back(processor->isFading() ? 1 : 0);
    }
    EXPECT_EQ(runner.allocations, 0u);

    auto oldPlacement = makeCore(&cabinet.handler, rate, 0.5f);
    auto newPlacement = makeCore(&cabinet.handler, rate, 1.0f);
    BlockRunner references;
    const std::vector<float> a = references.run(*oldPlacement, input);
    const std::vector<float> b = references.run(*newPlacement, input);
    const float step = 1.0f / static_cast<float>(length);
    int reported = 0;
    for (size_t n = 0; n < input.size(); ++n) {
        // The ramp starts at 0, so the first sample is wholly the old placement, and sample 4800
        // is half of each. From sample 9600 on the clamp holds it at 1 for the remaining blocks.
        const float g = std::min(1.0f, static_cast<float>(n) * step);
        const float expected = g * b[n] + (1.0f - g) * a[n];
        // Listing stops after five differing samples, since a wrong ramp would otherwise print
        // thousands of lines.
        if (std::abs(output[n] - expected) > 1e-5f && reported++ < 5)
            ADD_FAILURE() << "sample " << n << ": " << output[n] << ", expected " << expected;
    }
    // 9600 samples are exactly 75 blocks: the fade ends with the 75th.
    EXPECT_EQ(std::count(fadingAfter.begin(), fadingAfter.end(), 1), 74);
    EXPECT_EQ(fadingAfter[74], 0);
    EXPECT_EQ(processor->getRunningCore().getParameterValue(Azimut4::xIndex), 1.0f);
    // The core that was faded out has to take the new value as well, or the next move would start
    // from settings that differ between the two.
    EXPECT_EQ(processor->getIdleCore().getParameterValue(Azimut4::xIndex), 1.0f);
}

// Changes x three times, the last two while the first fade still runs, and records the state after
// each block. The middle value 0.25 must get no fade of its own: two fades are expected, and both
// cores end at 0.75.
TEST(Azimut4Test, MovesDuringAFadeCollapseIntoTheNewestAndStartAfterIt)
{
    const float rate = 44100.0f;
    TestCabinet cabinet(rate, 0, 1.0f, 3, -0.5f);
    auto processor = makeCabinet(&cabinet.handler, rate);
    const std::vector<float> silence(block, 0.0f);
    BlockRunner runner;
    std::vector<int> states; // 0 idle, 1 waiting, 2 fading, after each block
    int lastBlock = 0;
    auto runBlocks = [&](int count) {
        for (int i = 0; i < count; ++i, ++lastBlock) {
            // Draining after each block puts the idle core's response in force before the next
            // one, so the waiting state lasts exactly one block per move.
            runner.run(*processor, silence, processor.get());
            states.push_back(processor->isFading() ? 2 : processor->isWaitingToFade() ? 1 : 0);
        }
    };

    processor->setParameterValue(Azimut4::xIndex, 1.0f);
    runBlocks(10);
    // Ten blocks in, the first fade has run for nine of its 69 blocks, so this value has to be
    // held back. The one set ten blocks later replaces it.
    processor->setParameterValue(Azimut4::xIndex, 0.25f);
    runBlocks(10);
    processor->setParameterValue(Azimut4::xIndex, 0.75f);
    runBlocks(150);
    EXPECT_EQ(runner.allocations, 0u);

    // 8820 samples take 69 blocks (the fade ends at the first block end at or after its length); the first block of
    // each move only wakes the idle core, and after the first fade the former running core must be current again.
    std::vector<int> expected;
    expected.push_back(1);
    expected.insert(expected.end(), 68, 2);
    expected.push_back(0);
    expected.push_back(1);
    expected.insert(expected.end(), 68, 2);
    // The 139 entries so far are filled up with zeros to the 170 blocks run. The first zero is the
    // block that ends the second fade, the other 30 show that no third fade follows.
    expected.resize(170, 0);
    EXPECT_EQ(states, expected);
    EXPECT_EQ(processor->getRunningCore().getParameterValue(Azimut4::xIndex), 0.75f);
    EXPECT_EQ(processor->getIdleCore().getParameterValue(Azimut4::xIndex), 0.75f);
}

// Writes back the value already in force for the four placement parameters. Neither a wait nor a
// fade may follow, since a fade would blend two identical placements for nothing.
TEST(Azimut4Test, SettingTheRunningValueGivesNoCrossfade)
{
    TestCabinet cabinet(48000.0f, 0, 1.0f, 3, -0.5f);
    auto processor = makeCabinet(&cabinet.handler, 48000.0f);
    BlockRunner runner;
    for (const int index : {Azimut4::xIndex, Azimut4::yIndex, Azimut4::zIndex, Azimut4::wIndex}) {
        processor->setParameterValue(index, processor->getRunningCore().getParameterValue(index));
        runner.run(*processor, std::vector<float>(2 * block, 0.0f), processor.get());
        EXPECT_FALSE(processor->isFading() || processor->isWaitingToFade()) << index;
    }
}

// First sample and strongest tap of the response to a unit impulse, after the worker has built everything.
struct ImpulseResponse
{
    std::vector<float> samples;
    size_t peak = 0;
};

// Resets the processor so nothing from earlier blocks rings into the result, then feeds a single 1
// at sample 0. It does not drain, so a change that needs a rebuild must be drained before the
// call. The default two blocks give 256 samples; a longer delay or tail needs more.
template <typename P>
ImpulseResponse impulseResponse(P& processor, int blocks = 2)
{
    std::vector<float> input(static_cast<size_t>(blocks * block), 0.0f);
    input[0] = 1.0f;
    BlockRunner runner;
    ImpulseResponse r;
    processor.reset();
    r.samples = runner.run(processor, input);
    // Compared by magnitude, so that an inverted response still reports its strongest tap. Of
    // equal taps the earliest is returned.
    auto magnitude = [](float a, float b) { return std::abs(a) < std::abs(b); };
    r.peak = static_cast<size_t>(std::max_element(r.samples.begin(), r.samples.end(), magnitude) - r.samples.begin());
    return r;
}

TEST(Azimut4Test, PeakStatusOffPassesThatPeakUnchangedWhileTheOthersFilter)
{
    const float rate = 48000.0f;
    TestCabinet cabinet(rate, 0, 1.0f, 3, -0.5f);
    const std::vector<float> input = noise(8 * block, 9u);
    // Gains of peaks 1, 2 and 3 (normalised; 0.5 is 0 dB) and peak 1's status.
    auto run = [&](float gain1, float gain2, float status1) {
        // A fresh core for each run keeps filter state from one setting out of the next, which the
        // exact comparisons below depend on.
        auto core = makeCore(&cabinet.handler, rate);
        core->setParameterValue(Azimut4::peak1FrequencyIndex, 0.05f);
        core->setParameterValue(Azimut4::peak1GainIndex, gain1);
        // The settings of one peak lie parametersPerPeak indices after those of the peak before
        // it, so one stride reaches peak 2 and two strides reach peak 3.
        core->setParameterValue(Azimut4::peak1GainIndex + Azimut4::parametersPerPeak, gain2);
        core->setParameterValue(Azimut4::peak1GainIndex + 2 * Azimut4::parametersPerPeak, 0.8f);
        core->setParameterValue(Azimut4::peak1StatusIndex, status1);
        EXPECT_TRUE(core->isEqualiserStageIn());
        BlockRunner runner;
        return runner.run(*core, input);
    };
    const std::vector<float> offBoost = run(0.9f, 0.8f, 0.0f);
    // With peak 1 off, its gain may go from 0.9 to 0.1 without changing a single bit, and a status
    // of 0.4 counts as off just as 0 does. The two checks after it show that switching peak 1 on,
    // or changing peak 2, does alter the output.
    EXPECT_EQ(offBoost, run(0.1f, 0.8f, 0.4f));
    EXPECT_NE(offBoost, run(0.9f, 0.8f, 1.0f));
    EXPECT_NE(offBoost, run(0.9f, 0.2f, 0.0f));
}

// The three peaks run skewed by one sample each within a block: blocks shorter than the skew and the state left
// between blocks are where a fault would show, so any split of the stream must give the output of whole blocks.
TEST(Azimut4Test, EqualiserGivesTheSameOutputForEveryBlockSplit)
{
    const float rate = 48000.0f;
    TestCabinet cabinet(rate, 0, 1.0f, 3, -0.5f);
    const std::vector<float> input = noise(8 * block, 5u);
    auto configured = [&] {
        auto core = makeCore(&cabinet.handler, rate);
        core->setParameterValue(Azimut4::peak1FrequencyIndex, 0.05f);
        core->setParameterValue(Azimut4::peak1GainIndex, 0.9f);
        core->setParameterValue(Azimut4::peak1GainIndex + Azimut4::parametersPerPeak, 0.2f);
        core->setParameterValue(Azimut4::peak1GainIndex + 2 * Azimut4::parametersPerPeak, 0.8f);
        EXPECT_TRUE(core->isEqualiserStageIn());
        return core;
    };
    auto whole = configured();
    BlockRunner runner;
    const std::vector<float> reference = runner.run(*whole, input);

    auto split = configured();
    std::vector<float> output(input.size());
    // Covers blocks shorter than, equal to and longer than the three peaks. One pass adds up to
    // 255 samples, so the 1024 samples take four passes and then 1, 2 and a last block cut from 3
    // to 1.
    const int32_t sizes[] = {1, 2, 3, 5, 64, 1, 7, 128, 4, 40};
    size_t at = 0;
    for (size_t k = 0; at < input.size(); ++k) {
        const auto n =
            static_cast<int32_t>(std::min<size_t>(static_cast<size_t>(sizes[k % std::size(sizes)]), input.size() - at));
        split->processMonoFloat(input.data() + at, output.data() + at, n);
        at += static_cast<size_t>(n);
    }
    // The convolution ahead of the equaliser rounds a little differently for other block lengths (single
    // precision, about 1e-7); a lost peak state or a sample handed to the wrong peak differs by far more.
    for (size_t i = 0; i < input.size(); ++i)
        ASSERT_NEAR(output[i], reference[i], 1e-5f) << "sample " << i;
}

// The skewed equaliser against the three peaks run one after the other over the whole stream, each designed here
// from the core's own settings; the stream before the equaliser comes from a core whose peaks are all switched off.
TEST(Azimut4Test, EqualiserMatchesThePeaksRunOneAfterTheOther)
{
    const float rate = 48000.0f;
    TestCabinet cabinet(rate, 0, 1.0f, 3, -0.5f);
    const std::vector<float> input = noise(8 * block, 11u);
    // Normalised settings, different for each peak, so that swapped peaks or mixed-up parameters
    // would show in the output.
    const float frequencies[] = {0.05f, 0.4f, 0.7f};
    const float gains[] = {0.9f, 0.2f, 0.8f};
    const float qs[] = {0.3f, 0.6f, 0.9f};
    auto configured = [&](float status) {
        auto core = makeCore(&cabinet.handler, rate);
        for (int32_t k = 0; k < 3; ++k) {
            const int32_t offset = k * Azimut4::parametersPerPeak;
            core->setParameterValue(Azimut4::peak1FrequencyIndex + offset, frequencies[k]);
            core->setParameterValue(Azimut4::peak1GainIndex + offset, gains[k]);
            core->setParameterValue(Azimut4::peak1QIndex + offset, qs[k]);
            core->setParameterValue(Azimut4::peak1StatusIndex + offset, status);
        }
        EXPECT_TRUE(core->isEqualiserStageIn());
        return core;
    };
    auto equalised = configured(1.0f);
    // Switched off by status with the other settings kept, so this core's equaliser stage stays in
    // and passes the signal unfiltered.
    auto dry = configured(0.0f);
    BlockRunner runner;
    const std::vector<float> output = runner.run(*equalised, input);
    std::vector<float> expected = runner.run(*dry, input);

    double signal = 0.0;
    for (int32_t k = 0; k < 3; ++k) {
        const int32_t offset = k * Azimut4::parametersPerPeak;
        Vantor::MatchedBiquadCoefficients peak;
        peak.type = Vantor::MatchedBiquadCoefficients::Type::peak;
        peak.sampleRate = rate;
        // Plain values are read back from the core, so the reference filter is designed from what
        // the core really uses and does not repeat its parameter ranges here.
        peak.frequency = equalised->getParameterPlainValue(Azimut4::peak1FrequencyIndex + offset);
        peak.q = equalised->getParameterPlainValue(Azimut4::peak1QIndex + offset);
        // The plain gain is in decibels and the filter takes a linear factor: 6 dB becomes
        // 10^(6/20), about 1.995.
        peak.gain = std::pow(10.0f, equalised->getParameterPlainValue(Azimut4::peak1GainIndex + offset) / 20.0f);
        peak.update();
        // Filtering in place makes the output of one peak the input of the next, which gives the
        // series connection.
        for (float& x : expected)
            x = static_cast<float>(peak.processSample(x));
    }
    double error = 0.0;
    for (size_t i = 0; i < expected.size(); ++i) {
        signal += static_cast<double>(expected[i]) * expected[i];
        const double d = static_cast<double>(output[i]) - expected[i];
        error += d * d;
    }
    ASSERT_GT(signal, 0.0);
    // Shows that the peaks changed the signal at all; otherwise two unfiltered streams would agree
    // and the error check would pass without testing anything.
    EXPECT_NE(output, runner.run(*configured(0.0f), input));
    // The error energy must lie 100 dB below the signal, an amplitude ratio of 1e-5. The tiny
    // addend keeps the logarithm finite when both streams agree exactly.
    EXPECT_LT(10.0 * std::log10(error / signal + 1e-300), -100.0);
}

TEST(Azimut4Test, LateReflectionsSetHalfTheirValueAsWetLevelAndZeroTakesTheStageOut)
{
    const float rate = 48000.0f;
    TestCabinet cabinet(rate, 0, 1.0f, 3, -0.5f);
    auto plain = makeCore(&cabinet.handler, rate);
    auto late = makeCore(&cabinet.handler, rate);
    EXPECT_FALSE(late->isLateStageIn());

    late->setParameterValue(Azimut4::lateReflectionsIndex, 0.6f);
    EXPECT_TRUE(late->isLateStageIn());
    EXPECT_FLOAT_EQ(late->getLateReflections().getWetGain(), 0.3f);
    // 120 blocks are 15360 samples, or 320 ms, which leaves 120 ms to measure after the 200 ms
    // mark.
    const ImpulseResponse withTail = impulseResponse(*late, 120);
    const ImpulseResponse without = impulseResponse(*plain, 120);
    // 200 ms on, the path without reflections has long settled; the reflections still sound.
    double tail = 0.0, settled = 0.0;
    for (size_t n = 9600; n < withTail.samples.size(); ++n) {
        tail = std::max(tail, static_cast<double>(std::abs(withTail.samples[n])));
        settled = std::max(settled, static_cast<double>(std::abs(without.samples[n])));
    }
    EXPECT_GT(tail, 1e-4);
    EXPECT_LT(settled, 1e-6);

    late->setParameterValue(Azimut4::lateReflectionsIndex, 0.0f);
    EXPECT_FALSE(late->isLateStageIn());
    // Exact equality with the core that never had reflections: once the stage is out and the core
    // is reset, the earlier tail must leave no trace.
    EXPECT_EQ(impulseResponse(*late, 120).samples, without.samples);
}

TEST(Azimut4Test, PhaseToggledTwiceGivesTheFirstSignBackAndAMoveKeepsIt)
{
    const float rate = 48000.0f;
    TestCabinet cabinet(rate, 0, 1.0f, 3, 0.5f);
    auto processor = makeCabinet(&cabinet.handler, rate);
    const float first = impulseResponse(*processor).samples[0];
    // The sign must be known to be positive and clear of zero, or the comparisons with -first
    // would hold for a silent output too.
    EXPECT_GT(first, 0.3f);
    processor->setParameterValue(Azimut4::phaseIndex, 1.0f);
    EXPECT_FLOAT_EQ(impulseResponse(*processor).samples[0], -first);
    processor->setParameterValue(Azimut4::phaseIndex, 0.0f);
    EXPECT_FLOAT_EQ(impulseResponse(*processor).samples[0], first);

    processor->setParameterValue(Azimut4::phaseIndex, 1.0f);
    processor->setParameterValue(Azimut4::xIndex, 1.0f);
    BlockRunner runner;
    // One waiting block and 75 fading blocks make 76, so 80 are enough to finish the move.
    runner.run(*processor, std::vector<float>(80 * block, 0.0f), processor.get());
    ASSERT_FALSE(processor->isFading() || processor->isWaitingToFade());
    const ImpulseResponse moved = impulseResponse(*processor);
    EXPECT_EQ(moved.peak, 3u);
    // The rim tap is +0.5 at sample 3. A clearly negative value there shows that the inversion set
    // before the move also holds on the core that was faded in.
    EXPECT_LT(moved.samples[3], -0.4f);
}

TEST(Azimut4Test, LevelOnTheChainsRangeAtHalfIsMinus18Decibels)
{
    const float rate = 48000.0f;
    TestCabinet cabinet(rate, 0, 1.0f, 3, 0.5f);
    auto reference = makeCabinet(&cabinet.handler, rate);
    auto processor = makeCabinet(&cabinet.handler, rate);
    processor->setParameterRange(Azimut4::levelIndex, {-36.0f, 0.0f});
    processor->setParameterValue(Azimut4::levelIndex, 0.5f);
    // Both cores must take the range as well as the value, otherwise the level would jump when a
    // move swaps them. Halfway between -36 and 0 lies -18 dB.
    for (Azimut4::Core* core : {&processor->getRunningCore(), &processor->getIdleCore()})
        EXPECT_FLOAT_EQ(core->getParameterPlainValue(Azimut4::levelIndex), -18.0f);
    EXPECT_FLOAT_EQ(processor->getParameterPlainValue(Azimut4::levelIndex), -18.0f);
    const float ratio = impulseResponse(*processor).samples[0] / impulseResponse(*reference).samples[0];
    // -18 dB is the factor 10^(-18/20) = 0.12589, measured against a cabinet left at its default
    // level.
    EXPECT_NEAR(ratio, 0.12589f, 1e-4f);
}

TEST(Azimut4Test, DelayAtHalfIsTwoMillisecondsAndSurvivesAMove)
{
    const float rate = 48000.0f;
    TestCabinet cabinet(rate, 0, 1.0f, 3, 0.5f);
    auto processor = makeCabinet(&cabinet.handler, rate);
    processor->setParameterValue(Azimut4::delayIndex, 0.5f);
    // The delay is part of the radial stage's build, so it is heard once the rebuild has run;
    // impulseResponse does not drain by itself.
    drain(*processor);
    for (Azimut4::Core* core : {&processor->getRunningCore(), &processor->getIdleCore()}) {
        EXPECT_FLOAT_EQ(core->getParameterPlainValue(Azimut4::delayIndex), 2.0f);
        EXPECT_FLOAT_EQ(core->getRadial().getLastBuild().preDelayMs, 2.0f);
    }
    // 2 ms at 48 kHz is 96 samples, heard 95 samples late.
    EXPECT_EQ(impulseResponse(*processor, 3).peak, 95u);

    processor->setParameterValue(Azimut4::xIndex, 1.0f);
    BlockRunner runner;
    runner.run(*processor, std::vector<float>(80 * block, 0.0f), processor.get());
    ASSERT_FALSE(processor->isFading() || processor->isWaitingToFade());
    for (Azimut4::Core* core : {&processor->getRunningCore(), &processor->getIdleCore()})
        EXPECT_FLOAT_EQ(core->getRadial().getLastBuild().preDelayMs, 2.0f);
    // The rim tap lies three samples after the centre tap, so the peak moves from 95 to 98 while
    // the delay itself stays. Three blocks, 384 samples, hold both.
    EXPECT_EQ(impulseResponse(*processor, 3).peak, 95u + 3u);
}

TEST(Azimut4Test, MonoToStereoWithCentrePanHalvesBothOutputs)
{
    const float rate = 48000.0f;
    TestCabinet cabinet(rate, 0, 1.0f, 3, 0.5f);
    auto mono = makeCabinet(&cabinet.handler, rate);
    auto stereo = makeCabinet(&cabinet.handler, rate);
    const std::vector<float> input = noise(4 * block, 4u);
    BlockRunner runner;
    const std::vector<float> expected = runner.run(*mono, input);
    std::vector<float> left(input.size()), right(input.size());
    for (size_t at = 0; at < input.size(); at += block)
        stereo->processMonoToStereoFloat(input.data() + at, left.data() + at, right.data() + at, block);
    for (size_t n = 0; n < input.size(); ++n) {
        // Exact comparison is possible because both cabinets get the same block lengths, and
        // halving a float of this size loses no bits.
        ASSERT_EQ(left[n], 0.5f * expected[n]) << n;
        ASSERT_EQ(right[n], 0.5f * expected[n]) << n;
    }
}

TEST(Azimut4Test, CabinetChangeSwitchesAtTheBlockBoundaryWithoutAFade)
{
    const float rate = 48000.0f;
    // Centre and rim share one delay within each cabinet, so the peak's position tells which
    // cabinet sounds, whatever the placement: 0 for the first, 5 for the second.
    TestCabinet first(rate, 0, 1.0f, 0, 1.0f);
    TestCabinet second(rate, 5, 1.0f, 5, 1.0f);
    auto processor = makeCabinet(&first.handler, rate);
    std::vector<float> impulse(block, 0.0f);
    impulse[0] = 1.0f;
    BlockRunner runner;
    runner.run(*processor, std::vector<float>(2 * block, 0.0f), processor.get());

    processor->setIRHandler(&second.handler);
    EXPECT_EQ(processor->getIRHandler(), &second.handler);
    // The block that takes the handler posts the rebuild: it sounds one cabinet whole, normally the first (the second
    // only when the worker is done before the block's convolution starts). Once the rebuild is in, the next block
    // sounds the second cabinet from its first sample.
    auto peakOf = [&] {
        // The drain after the block puts the rebuild in force, so the following call hears the new
        // cabinet. Responses are 64 samples long and the impulse sits at the start of a 128-sample
        // block, so no tail reaches the next block.
        const std::vector<float> out = runner.run(*processor, impulse, processor.get());
        auto magnitude = [](float a, float b) { return std::abs(a) < std::abs(b); };
        EXPECT_FALSE(processor->isFading() || processor->isWaitingToFade());
        return static_cast<size_t>(std::max_element(out.begin(), out.end(), magnitude) - out.begin());
    };
    const size_t taking = peakOf();
    EXPECT_TRUE(taking == 0u || taking == 5u) << taking;
    EXPECT_EQ(peakOf(), 5u);
    EXPECT_EQ(runner.allocations, 0u);
    // The idle core took the handler too, when it was next woken.
    processor->setParameterValue(Azimut4::yIndex, 1.0f);
    runner.run(*processor, std::vector<float>(80 * block, 0.0f), processor.get());
    // After the fade the cores have swapped roles, so checking both shows that neither is left on
    // the first handler.
    EXPECT_EQ(processor->getRunningCore().getRadial().getCurrentHandler(), &second.handler);
    EXPECT_EQ(processor->getIdleCore().getRadial().getCurrentHandler(), &second.handler);
}

// At the transparent cabinet's own rate, so only this processor's stages are measured.
TEST(Azimut4Test, DefaultsWithTheTransparentCabinetKeepAMidFrequencySine)
{
    const float rate = 44100.0f;
    auto processor = makeCabinet(ZelvikCabinet::getTransparentCabinet()->irHandler.get(), rate);
    std::vector<float> input(static_cast<size_t>(192 * block));
    for (size_t n = 0; n < input.size(); ++n)
        input[n] = 0.5f * std::sin(2.0f * 3.14159265f * 1000.0f * static_cast<float>(n) / rate);
    BlockRunner runner;
    const std::vector<float> output = runner.run(*processor, input);
    double in = 0.0, out = 0.0;
    // Measured over the second half, 12288 samples, so the onset of the sine does not count
    // towards the level.
    for (size_t n = input.size() / 2; n < input.size(); ++n) {
        in += static_cast<double>(input[n]) * input[n];
        out += static_cast<double>(output[n]) * output[n];
    }
    EXPECT_NEAR(10.0 * std::log10(out / in), 0.0, 0.1);
    EXPECT_EQ(processor->getLatency(), 0.0f);
}

// The control thread moves the microphone, changes cabinets and parameters while the audio thread processes and the
// worker rebuilds; the audio thread never allocates.
TEST(Azimut4Test, MovesAndCabinetChangesFromAnotherThreadWhileProcessingAllocateNothing)
{
    const float rate = 48000.0f;
    TestCabinet first(rate, 0, 1.0f, 3, -0.5f);
    TestCabinet second(rate, 2, 0.8f, 7, 0.4f);
    auto processor = makeCabinet(&first.handler, rate);
    std::atomic<bool> done{false};
    std::atomic<size_t> allocations{0};
    std::atomic<bool> finite{true};

    std::thread audio([&] {
        const std::vector<float> input = noise(block, 3u);
        std::vector<float> left(block), right(block);
        // Opened after the thread's own buffers exist, so just the processing, the resets and the
        // checks are counted. Allocations on the control thread do not enter, since the count is
        // per thread.
        Vantor::testing::ScopedAllocationCounter counter;
        for (int i = 0; i < 600; ++i) {
            processor->processMonoToStereoFloat(input.data(), left.data(), right.data(), block);
            // Resets at block 0 and then every 97th block, so they fall at varying points of the
            // moves and rebuilds in progress.
            if (i % 97 == 0)
                processor->reset();
            for (int k = 0; k < block; ++k)
                if (!std::isfinite(left[static_cast<size_t>(k)]) || !std::isfinite(right[static_cast<size_t>(k)]))
                    finite = false;
        }
        allocations = counter.count();
        // Set last, because it ends the control loop; the results are read after the join, when
        // the audio thread has stored them.
        done = true;
    });
    std::mt19937 random(17u);
    std::uniform_real_distribution<float> uniform(0.0f, 1.0f);
    for (int i = 0; !done; ++i) {
        processor->setParameterValue(Azimut4::xIndex, uniform(random));
        processor->setParameterValue(Azimut4::yIndex, uniform(random));
        processor->setParameterValue(Azimut4::zIndex, uniform(random));
        processor->setParameterValue(Azimut4::peak1GainIndex, uniform(random));
        processor->setParameterValue(Azimut4::panningIndex, uniform(random));
        processor->setParameterValue(Azimut4::phaseIndex, uniform(random));
        if (i % 3 == 0)
            processor->setIRHandler(i % 2 == 0 ? &second.handler : &first.handler);
        std::this_thread::sleep_for(std::chrono::microseconds(300));
    }
    audio.join();
    EXPECT_EQ(allocations.load(), 0u);
    EXPECT_TRUE(finite.load());
}

} // namespace
