#include "dsp/ProgrammableSpecializedAudioProcessorGraph.h"
#include "dsp/SpecializedAudioProcessorCrossfader.h"
#include "dsp/tests/GainProcessor.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <random>
#include <thread>
#include <vector>

namespace Vantor {
namespace {

using Graph = ProgrammableSpecializedAudioProcessorGraph<double>;
using Gain = testing::GainProcessor<double>;
using GainF = testing::GainProcessor<float>;

// One thread edits the graph (inserts, replacements, removals, bypass switches) and publishes crossfaded values
// while another processes blocks and changes the tempo. Run under ThreadSanitizer this shows the hand-overs race
// free; in any build it checks that no published value and no tempo change is lost.
TEST(GraphConcurrencyTest, EditsAndPublicationsWhileBlocksRunLoseNothing)
{
    constexpr int32_t blockSize = 64;
    std::vector<std::unique_ptr<Gain>> processors; // editing thread only until both threads have finished
    processors.reserve(1 << 16);
    Graph graph(2, 2, 44100.0f);
    graph.setBlockSize(blockSize);

    auto a = std::make_unique<GainF>(0.0f, false, 0.0f, 1);
    auto b = std::make_unique<GainF>(0.0f, false, 0.0f, 1);
    SpecializedAudioProcessorCrossfader<float> fader(std::move(a), std::move(b), 1.0f, 3);
    fader.addCrossfadedParameter(0);
    fader.setBlockSize(blockSize);

    std::atomic<bool> editing{true};
    std::atomic<bool> processing{true};
    std::atomic<int64_t> blocks{0};
    float lastTempo = 0.0f;

    std::thread audio([&] {
        std::vector<double> l(blockSize, 0.5), r(blockSize, 0.25);
        std::vector<float> f(blockSize, 1.0f);
        int64_t n = 0;
        while (processing.load(std::memory_order_acquire)) {
            if (n % 7 == 0) {
                lastTempo = 60.0f + static_cast<float>(n % 97);
                graph.setTempo(lastTempo);
            }
            if (n % 2 == 0)
                graph.processMonoToStereoDouble(l.data(), l.data(), r.data(), blockSize);
            else
                graph.processStereoDouble(l.data(), r.data(), l.data(), r.data(), blockSize);
            fader.processMonoFloat(f.data(), f.data(), blockSize);
            for (int i = 0; i < blockSize; ++i) { // keep the signal bounded
                l[i] = 0.5;
                r[i] = 0.25;
            }
            blocks.store(++n, std::memory_order_release);
        }
        // A last block after the edits stopped, at the final tempo.
        graph.processStereoDouble(l.data(), r.data(), l.data(), r.data(), blockSize);
    });

    std::mt19937 random(7);
    float lastPublished = 0.0f;
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(3);
    int64_t edits = 0;
    while (std::chrono::steady_clock::now() < end) {
        const int32_t key = static_cast<int32_t>(random() % 12);
        switch (random() % 4) {
        case 0:
        case 1:
            processors.push_back(std::make_unique<Gain>(1.0, random() % 2 == 0));
            graph.setNodeProcessor(key, processors.back().get());
            break;
        case 2:
            graph.removeNode(key);
            break;
        default:
            for (const Graph::Node* node = graph.getInputNode()->getNext(); node->getProcessor() != nullptr;
                 node = node->getNext())
                if (node->getKey() == key)
                    node->getProcessor()->setParameterValue(1, (random() % 2) ? 1.0f : 0.0f);
            break;
        }
        lastPublished = static_cast<float>(random() % 1000) / 1000.0f;
        fader.setParameterValue(0, lastPublished);
        ++edits;
        std::this_thread::sleep_for(std::chrono::microseconds(50));
    }
    editing.store(false);
    // Let the last publication be picked up and its fade finish (45 samples at 44100 Hz).
    const int64_t seen = blocks.load(std::memory_order_acquire);
    while (blocks.load(std::memory_order_acquire) < seen + 8)
        std::this_thread::yield();
    processing.store(false, std::memory_order_release);
    audio.join();

    EXPECT_GT(edits, 1000);
    EXPECT_FLOAT_EQ(fader.getCurrent().getParameterValue(0), lastPublished);
    EXPECT_FALSE(fader.isFading());
    int nodes = 0;
    for (const Graph::Node* node = graph.getInputNode()->getNext(); node->getProcessor() != nullptr;
         node = node->getNext(), ++nodes) {
        EXPECT_EQ(node->getTempo(), lastTempo) << "node " << node->getKey();
        EXPECT_EQ(node->getProcessor()->getTempo(), lastTempo) << "node " << node->getKey();
    }
    EXPECT_GT(nodes, 0);
}

} // namespace
} // namespace Vantor
