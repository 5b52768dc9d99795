/*
 * Checks a hand-over in which the reader takes the newest published record and unread older ones
 * are dropped. One test calls publish and take in turn on a single thread to pin their results;
 * the other runs a writer thread against a reader, with records that repeat their sequence number
 * so that a mixture of two would show.
 */
#include "dsp/ConcurrentObject.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <thread>

namespace Vantor {
namespace {

struct Record
{
    int32_t parameter = 0;
    float value = -1.0f;
};

TEST(ConcurrentObjectTest, NothingToTakeUntilPublishedAndTwoPublicationsCollapseIntoTheLast)
{
    ConcurrentObject<Record> object(Record{3, -1.0f});
    Record r{};
    EXPECT_FALSE(object.take(r));
    EXPECT_EQ(r.value, -1.0f); // left alone
    object.publish({3, 0.25f});
    object.publish({3, 0.75f});
    ASSERT_TRUE(object.take(r));
    EXPECT_EQ(r.value, 0.75f);
    EXPECT_FALSE(object.take(r));
    for (float v : {0.1f, 0.2f, 0.3f}) { // alternating use cycles through every slot
        object.publish({3, v});
        ASSERT_TRUE(object.take(r));
        EXPECT_EQ(r.value, v);
    }
}

struct Stamped
{
    uint64_t sequence = 0;
    uint64_t twice = 0;
    uint64_t filler[6] = {};
};

TEST(ConcurrentObjectTest, ReaderNeverSeesATornRecordAndAlwaysEndsWithTheLastOne)
{
    ConcurrentObject<Stamped> object;
    constexpr uint64_t last = 200000;
    std::atomic<bool> done{false};
    std::thread writer([&] {
        for (uint64_t s = 1; s <= last; ++s) {
            Stamped r;
            r.sequence = s;
            r.twice = 2 * s;
            for (uint64_t& f : r.filler)
                f = s;
            object.publish(r);
        }
        done.store(true, std::memory_order_release);
    });
    uint64_t seen = 0;
    Stamped r;
    bool finished = false;
    while (!finished) {
        // Read before take: once the flag is seen as set, acquire and release make the last
        // publication visible to the take in this same pass.
        finished = done.load(std::memory_order_acquire);
        if (object.take(r)) {
            ASSERT_EQ(r.twice, 2 * r.sequence);
            for (uint64_t f : r.filler)
                ASSERT_EQ(f, r.sequence);
            // Gaps in the sequence are allowed because records may be dropped, but a repeat or a
            // step back is not.
            ASSERT_GT(r.sequence, seen);
            seen = r.sequence;
        }
    }
    writer.join();
    object.take(r);
    EXPECT_EQ(object.current().sequence, last);
}

} // namespace
} // namespace Vantor
