#include "product/chain/ZelvikSignalChain.h"

#include "product/chain/tests/ChainProbes.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

namespace {

using ChainTesting::ProbeAmplifier;
using ChainTesting::ProbePair;
using ChainTesting::TestCabinetLibrary;

constexpr int blockSize = 128;

enum class Layouts
{
    StereoOnly,
    AllThree
};

// One thread processes blocks (and automates the balance, the stompbox status and resets, as a host would on the
// audio thread) while another keeps changing slots so that processors move between the base-rate and the
// oversampled section, the effect moves between slots and the cabinet type flips. The probes count a violation
// when they are prepared or reset while they process or run twice in one block; in stereo blocks both processors
// of a slot must have run equally often, or some block saw one channel's graph edited and not the other's.
void runStress(Layouts layouts)
{
    // Declared before the chain, which must go first.
    ProbePair plainA, plainB, plainC, oversampledStomp, effect;
    ProbeAmplifier ampLeft, ampRight;
    TestCabinetLibrary library;
    ZelvikSignalChain chain(&library, 44100.0f);
    chain.setSampleRate(48000.0f);
    chain.setBlockSize(blockSize);
    chain.setSlotProcessors(0, plainA.left.get(), plainA.right.get(), false);
    chain.setSlotProcessors(2, plainB.left.get(), plainB.right.get(), false);
    chain.setSlotProcessors(3, plainC.left.get(), plainC.right.get(), false);
    chain.setSlotProcessors(6, effect.left.get(), effect.right.get(), false);

    std::atomic<bool> stop{false};
    std::atomic<int64_t> processed{0};
    std::thread audio([&] {
        std::vector<double> inL(blockSize, 0.25), inR(blockSize, -0.25), outL(blockSize), outR(blockSize);
        int64_t block = 0;
        while (!stop.load(std::memory_order_relaxed)) {
            ChainTesting::currentBlock.store(++block, std::memory_order_relaxed);
            const int layout = layouts == Layouts::StereoOnly ? 2 : static_cast<int>(block % 3);
            if (layout == 0)
                chain.processMonoDouble(inL.data(), outL.data(), blockSize);
            else if (layout == 1)
                chain.processMonoToStereoDouble(inL.data(), outL.data(), outR.data(), blockSize);
            else
                chain.processStereoDouble(inL.data(), inR.data(), outL.data(), outR.data(), blockSize);
            if (block % 5 == 0)
                chain.setParameterValue(ZelvikSignalChain::balanceIndex, static_cast<float>(block % 10) / 10.0f);
            if (block % 17 == 0)
                chain.setParameterValue(ZelvikSignalChain::stompsStatusIndex, 1.0f);
            if (block % 23 == 0)
                chain.reset();
            processed.store(block, std::memory_order_relaxed);
        }
    });

    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(3);
    int edits = 0;
    for (; edits < 400 && std::chrono::steady_clock::now() < deadline; ++edits) {
        // Slot 1 oversampled pulls slots 2 and 3 into the oversampled graphs; emptying it sends them back.
        chain.setSlotProcessors(1, oversampledStomp.left.get(), oversampledStomp.right.get(), true);
        // At least one block runs with the oversampled stompbox in place.
        for (const int64_t before = processed.load(std::memory_order_relaxed);
             processed.load(std::memory_order_relaxed) < before + 1;)
            std::this_thread::yield();
        chain.setSlotProcessors(ZelvikSignalChain::amplifierSlot, &ampLeft, &ampRight, true);
        chain.clearSlotProcessors(1);
        chain.moveSlotProcessors(0, 1);
        chain.moveSlotProcessors(1, 0);
        chain.moveSlotProcessors(6, 8);
        chain.setMetadata(Vantor::String("Cab1Type"),
                          Vantor::Variant(Vantor::String(edits % 2 == 0 ? "Cab1TypeExternal" : "Cab1TypeInternal")));
        chain.setMetadata(Vantor::String("Cab2Model"), Vantor::Variant(Vantor::String(edits % 2 ? "Cab A" : "Cab B")));
        chain.moveSlotProcessors(8, 6);
        chain.clearSlotProcessors(ZelvikSignalChain::amplifierSlot);
    }
    // Let the audio thread run past the last edit.
    const int64_t seen = processed.load(std::memory_order_relaxed);
    while (processed.load(std::memory_order_relaxed) < seen + 2)
        std::this_thread::yield();
    stop.store(true, std::memory_order_relaxed);
    audio.join();

    EXPECT_GT(edits, 10);
    EXPECT_GT(processed.load(), 10);
    for (ProbePair* pair : {&plainA, &plainB, &plainC, &oversampledStomp, &effect}) {
        EXPECT_EQ(pair->left->violations.load(), 0);
        EXPECT_EQ(pair->right->violations.load(), 0);
        if (layouts == Layouts::StereoOnly && pair != &effect) {
            EXPECT_EQ(pair->left->blocks.load(), pair->right->blocks.load());
        }
    }
    EXPECT_GT(plainC.left->blocks.load(), 0);
    EXPECT_GT(oversampledStomp.left->blocks.load(), 0);
    EXPECT_EQ(ampLeft.violations.load(), 0);
    EXPECT_EQ(ampRight.violations.load(), 0);
    ChainTesting::currentBlock.store(0);
}

TEST(ZelvikSignalChainThreadTest, StereoBlocksNeverSeeHalfARebuildOrAProcessorPreparedWhileItRuns)
{
    runStress(Layouts::StereoOnly);
}

TEST(ZelvikSignalChainThreadTest, BlocksInEveryLayoutNeverRunAProcessorTwiceOrWhileItIsPrepared)
{
    runStress(Layouts::AllThree);
}

} // namespace
