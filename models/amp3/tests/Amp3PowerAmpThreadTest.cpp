#include "models/amp3/Amp3PowerAmp.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <thread>
#include <vector>

namespace {

using Vantor::Amp3PowerAmp;

constexpr double cabinetLoad[11] = {32.0, 4.1, 117.5, 117.5, 1e-12, 14382.0, 0.0105, 0.0002, 0.000135, 0.0135, 1.0};
constexpr double transparentLoad[11] = {0.0, 4.0, 0.001, 0.001, 0.001, 14382.0, 0.0105, 1e-12, 1e-12, 1e-12, 1e-12};

Vantor::MatchedBiquadCoefficients shelfDesign(float frequencyHz)
{
    Vantor::MatchedBiquadCoefficients d;
    d.sampleRate = 44100.0f;
    d.frequency = frequencyHz;
    d.q = 2.0f;
    d.gain = 1.4125375747680664f;
    d.type = Vantor::MatchedBiquadCoefficients::Type::lowShelfFirstOrder;
    d.update();
    return d;
}

// Run under ThreadSanitizer: the shelf frequency, the speaker load, the reactive controls and the supply change on
// other threads while the audio thread runs blocks. Every shelf coefficient set the audio thread runs with must be
// one of the three designs, never a mix of two.
TEST(Amp3PowerAmpThreadTest, ChangesFromOtherThreadsWhileBlocksRun)
{
    Amp3PowerAmp amp(44100.0f);
    ASSERT_TRUE(amp.setSpeakerLoad(cabinetLoad));
    const float frequencies[3] = {10.0f, 50.0f, 630.0f};
    const Vantor::MatchedBiquadCoefficients designs[3] = {shelfDesign(10.0f), shelfDesign(50.0f), shelfDesign(630.0f)};

    std::atomic<bool> stop{false};
    std::atomic<int> blocksRun{0};
    std::thread shelfWriter([&] {
        for (int k = 0; !stop.load(std::memory_order_relaxed); ++k)
            amp.setShelfFrequency(frequencies[k % 3]);
    });
    std::thread loadWriter([&] {
        for (int k = 0; !stop.load(std::memory_order_relaxed); ++k) {
            amp.setSpeakerLoad(k % 2 == 0 ? transparentLoad : cabinetLoad);
            std::this_thread::yield();
        }
    });
    std::thread controlWriter([&] {
        for (int k = 0; !stop.load(std::memory_order_relaxed); ++k) {
            amp.setReactiveControl(k % 4, 0.1f * static_cast<float>(k % 10));
            amp.selectSupply(k % 2 == 0 ? Amp3PowerAmp::Supply::nominal : Amp3PowerAmp::Supply::reduced);
            std::this_thread::yield();
        }
    });

    std::vector<double> block(256);
    bool finite = true;
    int mixedShelves = 0;
    for (int b = 0; b < 400; ++b) {
        for (int i = 0; i < 256; ++i)
            block[static_cast<std::size_t>(i)] = 3.0 * std::sin(0.03 * (256 * b + i));
        amp.processPowerAmp(block.data(), block.data(), 256);
        for (double v : block)
            finite = finite && std::isfinite(v);
        // The audio thread owns the shelf record; reading it between its own blocks is safe.
        const auto& s = amp.getOutputShelf();
        bool known = false;
        for (const auto& d : designs)
            known = known || (s.a1 == d.a1 && s.b0 == d.b0 && s.b1 == d.b1);
        mixedShelves += known ? 0 : 1;
        blocksRun.fetch_add(1, std::memory_order_relaxed);
    }
    stop.store(true);
    shelfWriter.join();
    loadWriter.join();
    controlWriter.join();

    EXPECT_TRUE(finite);
    EXPECT_EQ(mixedShelves, 0);
    EXPECT_EQ(blocksRun.load(), 400);
    // After the writers stop, the last requested values take effect at the next block.
    ASSERT_TRUE(amp.setShelfFrequency(50.0f));
    ASSERT_TRUE(amp.setSpeakerLoad(transparentLoad));
    amp.processPowerAmp(block.data(), block.data(), 256);
    EXPECT_EQ(amp.getOutputShelf().a1, designs[1].a1);
    EXPECT_EQ(amp.getPowerAmpFilterB().filter->speakerLoad[1], transparentLoad[1]);
}

} // namespace
