#include "models/amp3/Amp3Preamp.h"

#include "testing/AllocationCounter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

namespace {

using namespace Vantor;

struct Pass
{
    double processSample(double x) noexcept { return x; }
};

struct Filters
{
    Pass inputFilter, channel1PresenceMaster, channel2Tonestack, channel3Tonestack;
};

std::vector<double> impulseResponse(Amp3Preamp& preamp, int length)
{
    Filters filters;
    std::vector<double> signal(static_cast<std::size_t>(length), 0.0);
    signal[0] = 1.0;
    preamp.processPreamp(signal.data(), signal.data(), length, filters);
    return signal;
}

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
    std::vector<double> out(512, 1.0);
    for (int channel = 0; channel < 3; ++channel) {
        preamp->selectChannel(channel);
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
    for (int lane = 1; lane < 4; ++lane)
        EXPECT_EQ(switched->getChannel3Network().getLaneInput(lane), 0.0f);
    auto fresh = std::make_unique<Amp3Preamp>();
    fresh->selectChannel(2);
    EXPECT_EQ(impulseResponse(*switched, 64), impulseResponse(*fresh, 64));
}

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
