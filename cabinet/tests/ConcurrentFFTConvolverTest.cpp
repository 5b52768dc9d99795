#include "cabinet/ConcurrentFFTConvolver.h"

#include "testing/AllocationCounter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <thread>
#include <vector>

namespace {

using HandOver = Vantor::ConcurrentObject<Vantor::FFTConvolver<float, 1>>;

// Publication number tag has a length and samples that follow from the tag alone, so the audio thread can tell
// from the convolver it holds whether it is whole: its first sample is tag / 10000.
int taggedLength(int tag)
{
    return 1 + (tag * 7919) % 200;
}

float taggedSample(int tag, int k)
{
    return k == 0 ? static_cast<float>(tag) * 1e-4f : static_cast<float>((tag * 31 + k * 17) % 101) / 101.0f - 0.5f;
}

std::vector<float> taggedResponse(int tag)
{
    std::vector<float> response(static_cast<size_t>(taggedLength(tag)));
    for (int k = 0; k < taggedLength(tag); ++k)
        response[static_cast<size_t>(k)] = taggedSample(tag, k);
    return response;
}

int tagOf(const Vantor::FFTConvolver<float, 1>& convolver)
{
    return static_cast<int>(std::lround(convolver.getImpulseResponse()[0] * 1e4f));
}

TEST(ConcurrentFFTConvolverTest, StartsWithTheUnitImpulseAndHandsOverOnlyAtAcquire)
{
    HandOver handOver;
    Vantor::FFTConvolver<float, 1>& initial = handOver.acquireLatest();
    EXPECT_EQ(initial.getBlockSize(), 64);
    ASSERT_EQ(initial.getImpulseResponseLength(), Vantor::unitImpulseLength);
    EXPECT_EQ(initial.getImpulseResponse()[0], 1.0f);

    const std::vector<float> first = taggedResponse(5), second = taggedResponse(6);
    handOver.publish(first.data(), static_cast<int>(first.size()), 0.0f);
    handOver.publish(second.data(), static_cast<int>(second.size()), 0.0f);
    Vantor::FFTConvolver<float, 1>& latest = handOver.acquireLatest();
    EXPECT_NE(&latest, &initial);
    EXPECT_EQ(tagOf(latest), 6) << "publications between two blocks collapse into the newest";
    EXPECT_EQ(&handOver.acquireLatest(), &latest) << "nothing new: the same convolver";
}

// The companion travels with its convolver: it is reported at the one block that takes the convolver over, and a
// publication without one (or a newer one) replaces it.
TEST(ConcurrentFFTConvolverTest, CompanionArrivesWithItsConvolverOnlyAtTheBlockThatTakesItOver)
{
    HandOver handOver;
    const HandOver::Companion* fresh = nullptr;
    handOver.acquireLatest(fresh);
    EXPECT_EQ(fresh, nullptr) << "nothing published yet";

    const std::vector<float> first = taggedResponse(3), second = taggedResponse(4);
    handOver.publish(first.data(), static_cast<int>(first.size()), 256, 0.0f, {2.5f, 0.25f});
    Vantor::FFTConvolver<float, 1>& taken = handOver.acquireLatest(fresh);
    ASSERT_NE(fresh, nullptr);
    EXPECT_EQ(fresh->preDelayMs, 2.5f);
    EXPECT_EQ(fresh->inputGain, 0.25f);
    EXPECT_EQ(tagOf(taken), 3);
    EXPECT_EQ(taken.getBlockSize(), 256) << "published at the block size given, not the last one";
    handOver.acquireLatest(fresh);
    EXPECT_EQ(fresh, nullptr) << "reported once";

    handOver.publish(second.data(), static_cast<int>(second.size()), 64, 0.0f, {1.0f, 0.5f});
    handOver.publish(first.data(), static_cast<int>(first.size()), 0.0f);
    EXPECT_EQ(tagOf(handOver.acquireLatest(fresh)), 3);
    EXPECT_EQ(fresh, nullptr) << "the newer publication without a companion replaced both";
}

TEST(ConcurrentFFTConvolverTest, RepublishKeepsTheResponseAtTheNewPartition)
{
    HandOver handOver;
    std::vector<float> response(150, 1e-8f); // 100 loud samples, then a quiet tail the file threshold trims
    for (int k = 0; k < 100; ++k)
        response[static_cast<size_t>(k)] = taggedSample(3, k);
    handOver.publish(response.data(), static_cast<int>(response.size()), 0.0f);
    EXPECT_EQ(handOver.acquireLatest().getImpulseResponseLength(), 150);

    handOver.republishAtBlockSize(100);
    const Vantor::FFTConvolver<float, 1>& rebuilt = handOver.acquireLatest();
    EXPECT_EQ(rebuilt.getBlockSize(), 128);
    ASSERT_EQ(rebuilt.getImpulseResponseLength(), 100);
    EXPECT_TRUE(std::equal(rebuilt.getImpulseResponse(), rebuilt.getImpulseResponse() + 100, response.begin()));

    // The partition carries over to the next publication.
    const std::vector<float> next = taggedResponse(4);
    handOver.publish(next.data(), static_cast<int>(next.size()), 0.0f);
    EXPECT_EQ(handOver.acquireLatest().getBlockSize(), 128);

    handOver.republishAtBlockSize(0);
    const Vantor::FFTConvolver<float, 1>& fallback = handOver.acquireLatest();
    EXPECT_EQ(fallback.getBlockSize(), 64);
    EXPECT_EQ(fallback.getImpulseResponseLength(), Vantor::unitImpulseLength);
}

TEST(ConcurrentFFTConvolverTest, AcquireAndProcessNeverAllocate)
{
    HandOver handOver;
    const std::vector<float> response = taggedResponse(8);
    handOver.publish(response.data(), static_cast<int>(response.size()), 0.0f);
    std::vector<float> block(64, 0.25f);
    size_t allocations = 0;
    {
        Vantor::testing::ScopedAllocationCounter counter;
        for (int i = 0; i < 3; ++i)
            handOver.acquireLatest().process(block.data(), block.data(), 64);
        allocations = counter.count();
    }
    EXPECT_EQ(allocations, 0u);
}

// One thread publishes, another runs blocks and checks each one against the response of the convolver it holds.
// Under the thread sanitizer this also shows the hand-over free of data races.
TEST(ConcurrentFFTConvolverTest, AudioThreadAlwaysRunsAWholeConvolverAndEndsWithTheNewest)
{
    HandOver handOver;
    constexpr int publications = 10000;
    constexpr int block = 64;
    std::atomic<bool> done{false};
    std::thread builder([&] {
        for (int tag = 1; tag <= publications; ++tag) {
            const std::vector<float> response = taggedResponse(tag);
            handOver.publish(response.data(), static_cast<int>(response.size()), 0.0f);
        }
        done.store(true, std::memory_order_release);
    });

    // The input since the current convolver was taken over, newest last; a new convolver starts with no history.
    std::vector<float> history;
    std::vector<float> input(block), output(block);
    // Before any take-over the audio thread holds the initial unit impulse, tag 0.
    const Vantor::FFTConvolver<float, 1>* held = &handOver.acquireLatest();
    int heldTag = 0, switches = 0, blocks = 0;
    unsigned phase = 1;
    bool failed = false;
    for (bool finished = false; !finished && !failed;) {
        finished = done.load(std::memory_order_acquire);
        Vantor::FFTConvolver<float, 1>& convolver = handOver.acquireLatest();
        if (&convolver != held) {
            // Whole: the stored response is exactly the tagged one, and tags only grow.
            const int tag = tagOf(convolver);
            EXPECT_GT(tag, heldTag);
            EXPECT_EQ(convolver.getImpulseResponseLength(), taggedLength(tag));
            for (int k = 0; k < convolver.getImpulseResponseLength() && k < taggedLength(tag); ++k)
                EXPECT_EQ(convolver.getImpulseResponse()[k], taggedSample(tag, k)) << "tag " << tag;
            held = &convolver;
            heldTag = tag;
            history.clear();
            ++switches;
        }
        for (float& x : input) {
            phase = phase * 1664525u + 1013904223u;
            x = static_cast<float>(phase >> 8) / 16777216.0f - 0.5f;
        }
        convolver.process(input.data(), output.data(), block);
        history.insert(history.end(), input.begin(), input.end());
        const int length = convolver.getImpulseResponseLength();
        const float* response = convolver.getImpulseResponse();
        for (int n = 0; n < block; ++n) {
            const int now = static_cast<int>(history.size()) - block + n;
            double expected = 0.0;
            for (int k = 0; k < length && k <= now; ++k)
                expected += static_cast<double>(response[k]) * history[static_cast<size_t>(now - k)];
            if (std::abs(output[static_cast<size_t>(n)] - expected) > 1e-4) {
                ADD_FAILURE() << "block " << blocks << " sample " << n << " of tag " << heldTag << ": "
                              << output[static_cast<size_t>(n)] << " instead of " << expected;
                failed = true;
                break;
            }
        }
        if (history.size() > 4096)
            history.erase(history.begin(), history.end() - 1024);
        ++blocks;
        failed = failed || ::testing::Test::HasFailure();
    }
    builder.join();
    ASSERT_FALSE(failed);
    EXPECT_EQ(tagOf(handOver.acquireLatest()), publications) << "the newest publication wins";
    EXPECT_GT(switches, 1);
}

} // namespace
