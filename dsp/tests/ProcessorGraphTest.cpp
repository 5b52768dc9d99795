#include "dsp/ProgrammableSpecializedAudioProcessorGraph.h"
#include "dsp/RaisedCosineFade.h"
#include "dsp/tests/GainProcessor.h"
#include "testing/AllocationCounter.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>
#include <vector>

namespace Vantor {
namespace {

using Graph = ProgrammableSpecializedAudioProcessorGraph<double>;
using Gain = testing::GainProcessor<double>;

std::vector<int32_t> keysOf(const Graph& g)
{
    std::vector<int32_t> keys;
    for (const Graph::Node* n = g.getInputNode()->getNext(); n->getKind() != Graph::Node::Kind::Exit; n = n->getNext())
        keys.push_back(n->getKey());
    return keys;
}

struct GraphTest : ::testing::Test
{
    // Processors outlive the graph, as their owners' do: nodes stop listening to them when freed.
    std::vector<std::unique_ptr<Gain>> owned;
    Graph graph{2, 2, 44100.0f};

    Gain& make(double gain, bool splits = false, float latency = 0.0f)
    {
        owned.push_back(std::make_unique<Gain>(gain, splits, latency));
        return *owned.back();
    }

    std::vector<double> left = std::vector<double>(64, 0.5), right = std::vector<double>(64, -0.25);
};

TEST_F(GraphTest, EmptyGraphPassesEverythingThrough)
{
    graph.processMonoDouble(left.data(), left.data(), 64);
    EXPECT_EQ(left[10], 0.5);
    std::vector<double> l(64), r(64);
    graph.processMonoToStereoDouble(left.data(), l.data(), r.data(), 64);
    EXPECT_EQ(l[3], 0.5);
    EXPECT_EQ(r[3], 0.5);
    graph.processStereoDouble(left.data(), right.data(), l.data(), r.data(), 64);
    EXPECT_EQ(l[5], 0.5);
    EXPECT_EQ(r[5], -0.25);
}

TEST_F(GraphTest, NodesStayInKeyOrderAndAKeyIsReplacedInPlace)
{
    Gain& a = make(0.5);
    Gain& b = make(0.25);
    Gain& c = make(0.125);
    Gain& d = make(0.0);
    graph.setNodeProcessor(3, &c);
    graph.setNodeProcessor(1, &a);
    graph.setNodeProcessor(2, &b);
    EXPECT_EQ(keysOf(graph), (std::vector<int32_t>{1, 2, 3}));
    graph.setNodeProcessor(2, &d);
    EXPECT_EQ(keysOf(graph), (std::vector<int32_t>{1, 2, 3}));
    EXPECT_EQ(graph.getInputNode()->getNext()->getNext()->getProcessor(), &d);
    graph.removeNode(7); // absent: nothing
    EXPECT_EQ(keysOf(graph), (std::vector<int32_t>{1, 2, 3}));
    graph.removeNode(2);
    EXPECT_EQ(keysOf(graph), (std::vector<int32_t>{1, 3}));

    std::vector<double> x{1.0, 2.0};
    graph.processMonoDouble(x.data(), x.data(), 2);
    EXPECT_DOUBLE_EQ(x[1], 2.0 * 0.5 * 0.125); // the replaced and removed processors no longer run
}

TEST_F(GraphTest, LatencyIsTheSumOfTheProcessorsBypassedOnesCountingZero)
{
    Gain& a = make(1.0, false, 3.0f);
    Gain& b = make(1.0, false, 5.0f);
    Gain& c = make(1.0, false, 11.0f);
    graph.setNodeProcessor(1, &a);
    graph.setNodeProcessor(2, &b);
    graph.setNodeProcessor(3, &c);
    EXPECT_EQ(graph.getLatency(), 19.0f);
    b.setParameterValue(1, 1.0f); // bypass
    EXPECT_EQ(graph.getLatency(), 14.0f);
}

TEST_F(GraphTest, ChainTurnsStereoAtTheFirstSplittingProcessorUnlessItIsBypassed)
{
    Gain& a = make(0.5, false);
    Gain& b = make(1.0, true);
    graph.setNodeProcessor(1, &a);
    graph.setNodeProcessor(2, &b);
    std::vector<double> in{1.0, 1.0}, l(2), r(2);
    graph.processMonoToStereoDouble(in.data(), l.data(), r.data(), 2);
    EXPECT_EQ(l[0], 0.5);
    EXPECT_EQ(r[0], -0.5); // B made the pair
    b.setParameterValue(1, 1.0f);
    graph.processMonoToStereoDouble(in.data(), l.data(), r.data(), 2);
    EXPECT_EQ(l[0], 0.5);
    EXPECT_EQ(r[0], 0.5); // the exit duplicates A's output
}

TEST_F(GraphTest, PlacedProcessorsTakeTheGraphsRateBlockSizeAndTempo)
{
    Gain& early = make(1.0);
    graph.setNodeProcessor(1, &early);
    EXPECT_EQ(early.getBlockSize(), 1024); // the graph's block size is still unset
    graph.setSampleRate(48000.0f);
    graph.setBlockSize(256);
    graph.setTempo(140.0f);
    Gain& late = make(1.0);
    graph.setNodeProcessor(2, &late);
    for (Gain* p : {&early, &late}) {
        EXPECT_EQ(p->getSampleRate(), 48000.0f);
        EXPECT_EQ(p->getBlockSize(), 256);
        EXPECT_EQ(p->getTempo(), 140.0f);
    }
    const Graph::Node* second = graph.getInputNode()->getNext()->getNext();
    EXPECT_EQ(second->getBlockSize(), 256);
    EXPECT_EQ(second->getTempo(), 140.0f);
}

TEST_F(GraphTest, TempoReachesEveryNodeEvenPastOneThatAlreadyHasIt)
{
    Gain& a = make(1.0);
    Gain& b = make(1.0);
    Gain& c = make(1.0);
    graph.setNodeProcessor(1, &a);
    graph.setNodeProcessor(2, &b);
    graph.setNodeProcessor(3, &c);
    a.setTempo(150.0f); // the first processor already has the coming tempo
    const_cast<Graph::Node*>(graph.getInputNode()->getNext())->setTempo(150.0f);
    graph.setTempo(150.0f);
    for (Gain* p : {&a, &b, &c})
        EXPECT_EQ(p->getTempo(), 150.0f);
}

TEST_F(GraphTest, ResetAndRatesReachEveryProcessor)
{
    Gain& a = make(1.0);
    Gain& b = make(1.0);
    graph.setNodeProcessor(1, &a);
    graph.setNodeProcessor(2, &b);
    b.setSampleRate(96000.0f); // differs from a's; both must end at the new rate
    graph.setSampleRate(96000.0f);
    EXPECT_EQ(a.getSampleRate(), 96000.0f);
    graph.reset();
    EXPECT_EQ(a.resets.load(), 1);
    EXPECT_EQ(b.resets.load(), 1);
}

TEST_F(GraphTest, RemovedNodesAreFreedOnceNoBlockCanBeInsideThemWithoutACountLimit)
{
    for (int k = 0; k < 20; ++k)
        graph.setNodeProcessor(k, &make(1.0));
    for (int k = 0; k < 20; ++k)
        graph.removeNode(k);
    // No block was running: the next edit frees every removed node at once, however many there were.
    EXPECT_LE(graph.getNumDetachedNodes(), 1);
    Gain& extra = make(1.0);
    graph.setNodeProcessor(5, &extra);
    EXPECT_EQ(graph.getNumDetachedNodes(), 0);
}

// A crossfaded replacement runs the old processor beside the new one on the same input, in place, and leaves it
// alone once the fade is over; a reset ends a fade at once.
TEST_F(GraphTest, CrossfadedReplacementMixesOldIntoNewAndThenDropsTheOld)
{
    Gain& front = make(2.0);
    Gain& old = make(0.5);
    Gain& young = make(0.25);
    graph.setBlockSize(16);
    graph.setNodeProcessor(1, &front);
    graph.setNodeProcessor(2, &old);
    graph.setNodeProcessor(2, &young, 1.0f);
    const int32_t length = 45; // 1 ms at 44100 Hz, rounded up
    EXPECT_TRUE(graph.isFadingOut(&old));
    EXPECT_FALSE(graph.isFadingOut(&young));

    std::vector<double> mono, stereoL, stereoR;
    for (int block = 0; block < 4; ++block) {
        std::vector<double> x(16, 1.0);
        graph.processMonoDouble(x.data(), x.data(), 16);
        mono.insert(mono.end(), x.begin(), x.end());
        if (block == 1)
            graph.setNodeProcessor(2, &old, 1.0f); // back before the end: the new fade starts from young alone
    }
    ASSERT_EQ(mono.size(), 64u);
    for (int k = 0; k < 32; ++k)
        EXPECT_DOUBLE_EQ(mono[static_cast<size_t>(k)], 2.0 * (0.5 + raisedCosineRise(k, length) * (0.25 - 0.5))) << k;
    // The second fade went from young back to old, from the start of block 2 on.
    for (int k = 32; k < 64; ++k)
        EXPECT_DOUBLE_EQ(mono[static_cast<size_t>(k)], 2.0 * (0.25 + raisedCosineRise(k - 32, length) * (0.5 - 0.25)))
            << k;
    EXPECT_TRUE(graph.isFadingOut(&young)); // 32 of 45 samples in
    EXPECT_FALSE(graph.isFadingOut(&old));  // its fade went with the node it left

    // Stereo, in place: the fade ends after its length and the old processor is then never run again.
    graph.setNodeProcessor(2, &young, 1.0f);
    for (int block = 0; block < 4; ++block) {
        std::vector<double> l(16, 1.0), r(16, -1.0);
        graph.processStereoDouble(l.data(), r.data(), l.data(), r.data(), 16);
        stereoL.insert(stereoL.end(), l.begin(), l.end());
        stereoR.insert(stereoR.end(), r.begin(), r.end());
    }
    for (int k = 0; k < 64; ++k) {
        const double expected = 2.0 * (0.5 + raisedCosineRise(k, length) * (0.25 - 0.5));
        EXPECT_DOUBLE_EQ(stereoL[static_cast<size_t>(k)], expected) << k;
        EXPECT_DOUBLE_EQ(stereoR[static_cast<size_t>(k)], -expected) << k;
    }
    EXPECT_FALSE(graph.isFadingOut(&old));
    const int oldBlocks = old.blocks.load();
    std::vector<double> x(16, 1.0);
    graph.processMonoDouble(x.data(), x.data(), 16);
    EXPECT_EQ(old.blocks.load(), oldBlocks);

    graph.setNodeProcessor(2, &old, 1.0f);
    EXPECT_TRUE(graph.isFadingOut(&young));
    graph.reset();
    EXPECT_FALSE(graph.isFadingOut(&young));
    x.assign(16, 1.0);
    graph.processMonoDouble(x.data(), x.data(), 16);
    EXPECT_DOUBLE_EQ(x[0], 2.0 * 0.5);
}

TEST_F(GraphTest, ProcessingAllocatesNothing)
{
    Gain& a = make(0.5, false);
    Gain& b = make(1.0, true);
    Gain& c = make(2.0);
    graph.setBlockSize(64);
    graph.setNodeProcessor(1, &a);
    graph.setNodeProcessor(2, &b);
    graph.setNodeProcessor(3, &c);
    Gain& d = make(3.0);
    graph.setNodeProcessor(3, &d, 10.0f); // a fade running through the blocks below
    std::vector<double> l(64), r(64);
    testing::ScopedAllocationCounter counter;
    graph.processMonoDouble(left.data(), l.data(), 64);
    graph.processMonoToStereoDouble(left.data(), l.data(), r.data(), 64);
    graph.processStereoDouble(l.data(), r.data(), l.data(), r.data(), 64);
    graph.setTempo(99.0f);
    graph.reset();
    EXPECT_EQ(counter.count(), 0u);
}

} // namespace
} // namespace Vantor
