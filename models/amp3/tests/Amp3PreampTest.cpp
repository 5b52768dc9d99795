/*
 * Exercises the three-channel preamp on its own: delay, silence, channel switching, block length
 * and an out-of-range channel. The preamp takes its filters as an argument of processPreamp, so
 * most tests pass copying filters and see the networks and high-passes alone, while the
 * block-length test passes the real circuit filters. A channel is chosen first, then samples go
 * through processPreamp, either in place or into a second buffer. Network and filter state carries
 * over from call to call, which is why comparisons use separate preamps.
 */
#include "models/amp3/Amp3Preamp.h"

#include "models/amp3/Amp3Ch1PresenceMaster.h"
#include "models/amp3/Amp3Ch2Ch3Tonestack.h"
#include "models/amp3/Amp3InputFilter.h"

#include "testing/AllocationCounter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

namespace {

using namespace Vantor;

struct Pass
{
    void processBlock(const double* in, double* out, int n) noexcept { std::copy_n(in, n, out); }
};

// Shares no base class with CircuitFilters, yet both go to processPreamp, so the two must keep the
// same four member names.
struct Filters
{
    Pass inputFilter, channel1PresenceMaster, channel2Tonestack, channel3Tonestack;
};

// Index n of the result is the response n samples after the impulse. The length must be at least
// 1, because signal[0] is written, and state already in the preamp shows up in the result.
std::vector<double> impulseResponse(Amp3Preamp& preamp, int length)
{
    Filters filters;
    std::vector<double> signal(static_cast<std::size_t>(length), 0.0);
    signal[0] = 1.0;
    preamp.processPreamp(signal.data(), signal.data(), length, filters);
    return signal;
}

// A four-lane network hands every lane's output to the next lane once per sample. An impulse at
// sample 0 therefore enters lanes 1, 2 and 3 at samples 1, 2 and 3, and the last lane answers at
// sample 3.
TEST(Amp3PreampTest, ChannelOneRespondsAtOnceAndTheFourLaneChannelsThreeSamplesLater)
{
    struct Row
    {
        int channel, firstResponse;
    };
    const Row rows[] = {{0, 0}, {1, 3}, {2, 3}};
    for (const Row& row : rows) {
        auto preamp = std::make_unique<Amp3Preamp>();
        preamp->selectChannel(row.channel);
        const auto y = impulseResponse(*preamp, 8);
        for (int n = 0; n < row.firstResponse; ++n)
            EXPECT_LT(std::abs(y[static_cast<std::size_t>(n)]), 1e-6) << "channel " << row.channel << " sample " << n;
        EXPECT_GT(std::abs(y[static_cast<std::size_t>(row.firstResponse)]), 1e-3) << "channel " << row.channel;
    }
}

TEST(Amp3PreampTest, SilenceLeavesEveryChannelAtZeroWithoutAllocating)
{
    auto preamp = std::make_unique<Amp3Preamp>();
    // The supplies the processor applies; the channel-1 operating points were solved with them.
    preamp->getChannel1FirstNetwork().setComponent(Channel1FirstCircuit::supplyVoltageA, 402.0);
    preamp->getChannel1FirstNetwork().setComponent(Channel1FirstCircuit::supplyVoltageB, 406.0);
    preamp->getChannel1SecondNetwork().setComponent(Channel1SecondCircuit::supplyVoltageA, 406.0);
    preamp->getChannel1SecondNetwork().setComponent(Channel1SecondCircuit::supplyVoltageB, 406.0);
    Filters filters;
    const std::vector<double> silence(512, 0.0);
    // Prefilled with 1.0 so that a preamp that writes nothing fails the near-zero check.
    std::vector<double> out(512, 1.0);
    for (int channel = 0; channel < 3; ++channel) {
        preamp->selectChannel(channel);
        // Created after the buffers and the channel selection, so it counts the processing alone.
        // The failure messages below are built only when an assertion fails.
        Vantor::testing::ScopedAllocationCounter allocations;
        for (int block = 0; block < 8; ++block) {
            preamp->processPreamp(silence.data(), out.data(), 512, filters);
            for (double v : out)
                ASSERT_LT(std::abs(v), 1e-6) << "channel " << channel << " block " << block;
        }
        EXPECT_EQ(allocations.count(), 0u);
    }
}

TEST(Amp3PreampTest, SwitchingFromChannelTwoToThreeStartsTheNewPipelineFromZeroLaneInputs)
{
    auto switched = std::make_unique<Amp3Preamp>();
    Filters filters;
    std::vector<double> loud(256);
    for (std::size_t n = 0; n < loud.size(); ++n)
        loud[n] = 0.5 * std::sin(0.05 * static_cast<double>(n));
    switched->selectChannel(2);
    switched->processPreamp(loud.data(), loud.data(), 256, filters); // leaves channel 3's lanes busy
    switched->selectChannel(1);
    switched->processPreamp(loud.data(), loud.data(), 256, filters);
    switched->selectChannel(2);
    // Lane 0 is left out because it takes the input sample, not another lane's output.
    for (int lane = 1; lane < 4; ++lane)
        EXPECT_EQ(switched->getChannel3Network().getLaneInput(lane), 0.0f);
    auto fresh = std::make_unique<Amp3Preamp>();
    fresh->selectChannel(2);
    EXPECT_EQ(impulseResponse(*switched, 64), impulseResponse(*fresh, 64));
}

// The circuit filters themselves, as the processor would run them unfactorized.
struct CircuitFilters
{
    Amp3InputFilter inputFilter{5000.0, 44100.0f};
    Amp3Ch1PresenceMaster channel1PresenceMaster{68152.86624203822, 44100.0f};
    Amp3Ch2Ch3Tonestack channel2Tonestack{2720.9246327955693, 44100.0f};
    Amp3Ch2Ch3Tonestack channel3Tonestack{2720.9246327955693, 44100.0f};
};

// Only the networks and high-passes run sample by sample; the filters run over whole blocks. Blocks of any length
// must give what one-sample blocks give, bit for bit, on every channel.
TEST(Amp3PreampTest, BlocksOfAnyLengthGiveWhatSingleSamplesGive)
{
    for (int channel = 0; channel < 3; ++channel) {
        // Separate preamps and filter sets keep the two runs from touching each other's state.
        Amp3Preamp blockwise, samplewise;
        blockwise.selectChannel(channel);
        samplewise.selectChannel(channel);
        CircuitFilters blockFilters, sampleFilters;
        // One round is 501 samples and three rounds are 1503, with state carried across every
        // block border.
        const int lengths[] = {1, 5, 128, 301, 64, 2};
        int n = 0;
        for (int repeat = 0; repeat < 3; ++repeat) {
            for (int length : lengths) {
                std::vector<double> block(static_cast<std::size_t>(length));
                for (int i = 0; i < length; ++i) {
                    // n still holds the start of the current block here; it advances in the
                    // comparison loop below, so the decaying tone continues without a jump between
                    // blocks.
                    const double t = (n + i) / 44100.0;
                    block[static_cast<std::size_t>(i)] = 0.5 * std::exp(-4.0 * t) * std::sin(2.0 * M_PI * 110.0 * t);
                }
                // The blockwise run overwrites block, so the sample-by-sample run needs this copy
                // of the input.
                const std::vector<double> input = block;
                blockwise.processPreamp(block.data(), block.data(), length, blockFilters);
                for (int i = 0; i < length; ++i, ++n) {
                    double expected = 0.0;
                    samplewise.processPreamp(&input[static_cast<std::size_t>(i)], &expected, 1, sampleFilters);
                    ASSERT_EQ(block[static_cast<std::size_t>(i)], expected) << "channel " << channel << " sample " << n;
                }
            }
        }
    }
}

// Index 3 is one past the last channel. The prefill of 7.0 tells an untouched output apart from a
// silenced one (0.0) and from a copied input (1.0 to 4.0).
TEST(Amp3PreampTest, AnUnknownChannelLeavesTheOutputUntouched)
{
    Amp3Preamp preamp;
    Filters filters;
    preamp.setChannel(3);
    const double in[4] = {1.0, 2.0, 3.0, 4.0};
    double out[4] = {7.0, 7.0, 7.0, 7.0};
    preamp.processPreamp(in, out, 4, filters);
    for (double v : out)
        EXPECT_EQ(v, 7.0);
}

} // namespace
