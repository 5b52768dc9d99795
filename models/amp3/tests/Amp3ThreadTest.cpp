/*
 * Stresses one amp from two threads, then compares it with a second amp that never saw the race.
 * The test's own thread runs the blocks while a control thread keeps rewriting parameters, and an
 * atomic flag ends that thread. After the join, the final parameter values are copied to the fresh
 * amp, both go through the same channel sequence and silence, and their filter coefficients must
 * match exactly.
 */
#include "models/amp3/Amp3.h"

#include "testing/AmpTestSignals.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <memory>
#include <thread>
#include <vector>

namespace {

using Vantor::Amp3;

constexpr int blockSize = 64;

std::vector<double> run(Amp3& amp, const std::vector<double>& in)
{
    return Vantor::testing::runInBlocks(amp, in, blockSize);
}

// Exact equality with no tolerance: equal parameters must lead through the same arithmetic to
// bit-equal coefficients, whatever path the amp took to get there.
template <typename Wrapper>
bool sameAnalogSet(const Wrapper& a, const Wrapper& b)
{
    return a.filter->analogNumerator == b.filter->analogNumerator &&
           a.filter->analogDenominator == b.filter->analogDenominator && a.filter->parameters == b.filter->parameters;
}

// Channels and modes switched as fast as one thread can (2 -> 3 -> 2 included) while another runs blocks: the
// switches and the resets they bring happen on the audio thread only, so nothing races with a running block, and
// the processor ends on the set-up its final values give.
TEST(Amp3ThreadTest, RapidChannelAndModeSwitchesRaceWithNoBlock)
{
    const auto amp = std::make_unique<Amp3>(Vantor::String("Amp 3"), 44100.0f);
    amp->setBlockSize(blockSize);
    std::atomic<bool> stop{false};
    std::thread control([&] {
        unsigned state = 777u;
        const float channels[] = {0.5f, 1.0f, 0.5f, 0.0f};
        int step = 0;
        while (!stop.load(std::memory_order_relaxed)) {
            // Unsigned arithmetic wraps without undefined behaviour, so the sequence is
            // repeatable. The top 24 bits divided by 2^24 fit a float exactly and keep r in 0 to
            // just under 1.
            state = state * 1664525u + 1013904223u;
            const float r = static_cast<float>(state >> 8) / 16777216.0f;
            amp->setParameterValue(Amp3::channel, channels[step++ % 4]);
            // Multiplier and increment are both odd, so the low bit flips on each pass: the first
            // pass writes ch2Mode itself, the second the parameter seven places after it.
            amp->setParameterValue(Amp3::ch2Mode + 7 * static_cast<int>(state % 2), r);
            amp->setParameterValue(Amp3::ch1Mode, r);
            amp->setParameterValue(Amp3::ch2Presence, r);
            amp->setParameterValue(Amp3::ch3Master, r);
            amp->setParameterValue(Amp3::powerSupplyMode, 1.0f - r);
            amp->setParameterValue(Amp3::ch2Gain, r);
            amp->setParameterValue(Amp3::ch1Treble, r);
        }
    });
    const std::vector<double> in(blockSize, 0.2);
    std::vector<double> out(blockSize);
    bool finite = true;
    for (int block = 0; block < 600; ++block) {
        amp->processMonoDouble(in.data(), out.data(), blockSize);
        // The flag is sticky, so one non-finite sample in any of the 600 blocks fails the test
        // after the join.
        for (const double v : out)
            finite = finite && std::isfinite(v);
    }
    // Relaxed order is enough because the flag carries no other data. The join is what makes the
    // control thread's last writes visible to the reads below.
    stop.store(true, std::memory_order_relaxed);
    control.join();
    EXPECT_TRUE(finite);

    const auto reference = std::make_unique<Amp3>(Vantor::String("Amp 3"), 44100.0f);
    reference->setBlockSize(blockSize);
    for (int index = 0; index < Amp3::numParameters; ++index)
        reference->setParameterValue(index, amp->getParameterValue(index));
    // Each channel set up once more with its final mode on both, the final channel last.
    const float finalChannel = amp->getParameterValue(Amp3::channel);
    const std::vector<double> block(blockSize, 0.0);
    // finalChannel is read before this loop because the loop overwrites the channel parameter. A
    // block runs after each change so that the switch is taken up before the next one.
    for (const float channel : {0.0f, 0.5f, 1.0f, finalChannel})
        for (Amp3* processor : {amp.get(), reference.get()}) {
            processor->setParameterValue(Amp3::channel, channel);
            run(*processor, block);
        }
    // 1200 blocks of 64 samples, about 1.74 s at 44100 Hz, with no parameter changing in either
    // amp before the comparison.
    const std::vector<double> silence(static_cast<std::size_t>(blockSize * 1200), 0.0);
    run(*amp, silence);
    run(*reference, silence);
    EXPECT_EQ(amp->getCurrentChannel(), reference->getCurrentChannel());
    for (int c = 0; c < 3; ++c)
        EXPECT_EQ(amp->getChannelMode(c), reference->getChannelMode(c)) << c;
    EXPECT_TRUE(sameAnalogSet(amp->getChannel1PresenceMaster(), reference->getChannel1PresenceMaster()));
    EXPECT_TRUE(sameAnalogSet(amp->getTonestack(1), reference->getTonestack(1)));
    EXPECT_TRUE(sameAnalogSet(amp->getTonestack(2), reference->getTonestack(2)));
    EXPECT_TRUE(sameAnalogSet(amp->getPowerAmp().getPowerAmpFilterA(), reference->getPowerAmp().getPowerAmpFilterA()));
    EXPECT_TRUE(sameAnalogSet(amp->getPowerAmp().getPowerAmpFilterB(), reference->getPowerAmp().getPowerAmpFilterB()));
}

} // namespace
