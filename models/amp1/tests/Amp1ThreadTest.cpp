#include "models/amp1/Amp1.h"

#include "testing/AmpTestSignals.h"

#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <cmath>
#include <cstring>
#include <memory>
#include <thread>
#include <vector>

namespace {

using Vantor::Amp1;

constexpr int blockSize = 64;

std::vector<double> run(Amp1& amp, const std::vector<double>& in)
{
    return Vantor::testing::runInBlocks(amp, in, blockSize);
}

std::vector<double> tone(int n, double peak)
{
    std::vector<double> x(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i)
        x[static_cast<std::size_t>(i)] = peak * std::sin(0.031 * i) * std::exp(-i / 20000.0);
    return x;
}

template <typename Wrapper>
bool sameAnalogSet(const Wrapper& a, const Wrapper& b)
{
    return a.filter->analogNumerator == b.filter->analogNumerator &&
           a.filter->analogDenominator == b.filter->analogDenominator && a.filter->parameters == b.filter->parameters;
}

// Every parameter automated on one thread and the speaker load changed on another while the audio thread runs
// blocks. Afterwards each filter's coefficient set must be the one its final controls and load give, as a processor
// set up on one thread computes it, and the two processors must then sound alike: a torn or lost set would leave
// a filter on coefficients no single setting produces.
TEST(Amp1ThreadTest, ControlsAndLoadsFromOtherThreadsNeverTearACoefficientSet)
{
    const auto amp = std::make_unique<Amp1>(Vantor::String("Amp 1"), 44100.0f);
    amp->setBlockSize(blockSize);
    const std::array<double, 11> loadA = Amp1::constructionSpeakerLoad;
    std::array<double, 11> loadB = loadA;
    loadB[1] = 6.0;
    loadB[2] = 60.0;
    loadB[3] = 40.0;
    loadB[8] = 0.0003;

    std::atomic<bool> stop{false};
    std::thread automation([&] {
        unsigned state = 12345u;
        while (!stop.load(std::memory_order_relaxed)) {
            for (int index = 0; index < Amp1::numParameters; ++index) {
                state = state * 1664525u + 1013904223u;
                amp->setParameterValue(index, static_cast<float>(state >> 8) / 16777216.0f);
            }
            std::this_thread::yield();
        }
    });
    std::thread cabinets([&] {
        bool flip = false;
        while (!stop.load(std::memory_order_relaxed)) {
            amp->setSpeakerLoad(flip ? loadB.data() : loadA.data());
            flip = !flip;
            std::this_thread::yield();
        }
    });

    const std::vector<double> in(blockSize, 0.1);
    std::vector<double> out(blockSize);
    bool finite = true;
    for (int block = 0; block < 400; ++block) {
        amp->processMonoDouble(in.data(), out.data(), blockSize);
        for (const double v : out)
            finite = finite && std::isfinite(v);
    }
    stop.store(true, std::memory_order_relaxed);
    automation.join();
    cabinets.join();
    EXPECT_TRUE(finite);

    // The last load written wins; post it again so both processors end on a known one. The active full amp keeps
    // every filter running, so that the crossfades below can end.
    ASSERT_TRUE(amp->setSpeakerLoad(loadB.data()));
    amp->setParameterValue(Amp1::circuitMode, 0.0f);
    amp->setParameterValue(Amp1::status, 1.0f);
    const auto reference = std::make_unique<Amp1>(Vantor::String("Amp 1"), 44100.0f);
    reference->setBlockSize(blockSize);
    for (int index = 0; index < Amp1::numParameters; ++index)
        reference->setParameterValue(index, amp->getParameterValue(index));
    ASSERT_TRUE(reference->setSpeakerLoad(loadB.data()));

    // Past every crossfade on both: a set that arrives during a crossfade waits for its end, then starts its own.
    const std::vector<double> silence(static_cast<std::size_t>(blockSize * 250), 0.0);
    run(*amp, silence);
    run(*reference, silence);
    ASSERT_FALSE(amp->getReactiveFilterA().crossfading);
    ASSERT_FALSE(amp->getReactiveFilterB().crossfading);
    ASSERT_FALSE(amp->getToneStack().crossfading);
    EXPECT_TRUE(sameAnalogSet(amp->getToneStack(), reference->getToneStack()));
    EXPECT_TRUE(sameAnalogSet(amp->getReactiveFilterA(), reference->getReactiveFilterA()));
    EXPECT_TRUE(sameAnalogSet(amp->getReactiveFilterB(), reference->getReactiveFilterB()));
    EXPECT_EQ(amp->getInputFilter().digitalNumerator, reference->getInputFilter().digitalNumerator);
    EXPECT_EQ(amp->getInputFilter().digitalDenominator, reference->getInputFilter().digitalDenominator);
    EXPECT_EQ(amp->getChannel(), reference->getChannel());
    EXPECT_EQ(amp->getProcessingVariant(), reference->getProcessingVariant());

    amp->reset();
    reference->reset();
    const std::vector<double> signal = tone(blockSize * 32, 0.5);
    const std::vector<double> a = run(*amp, signal);
    const std::vector<double> b = run(*reference, signal);
    // The cascades are factorized from the same sets by different histories of root searches, which may round
    // differently in the last places; a torn set would differ by far more.
    double worst = 0.0, peak = 0.0;
    for (std::size_t i = 0; i < a.size(); ++i) {
        worst = std::max(worst, std::abs(a[i] - b[i]));
        peak = std::max(peak, std::abs(b[i]));
    }
    EXPECT_GT(peak, 1e-3);
    EXPECT_LE(worst, 1e-9 * peak);
}

} // namespace
