/*
 * Checks the queue's limits and order from a single thread, then runs four producers against one
 * consumer to look for lost, repeated or reordered items.
 */
#include "services/local/BoundedRecordQueue.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <thread>
#include <vector>

namespace {

using Vantor::BoundedRecordQueue;

TEST(BoundedRecordQueueTest, KeepsOrderRefusesWhenFullAndAcceptsAgainAfterAPop)
{
    BoundedRecordQueue<int> queue(3);
    // The requested 3 is rounded up to 4, so four pushes fit and the fifth is refused.
    EXPECT_EQ(queue.capacity(), 4u);
    for (int i = 0; i < 4; ++i) {
        int value = i;
        EXPECT_TRUE(queue.tryPush(value)) << i;
    }
    int extra = 99;
    EXPECT_FALSE(queue.tryPush(extra));
    // A refused push must leave the caller's value intact, because callers retry with the same
    // variable.
    EXPECT_EQ(extra, 99);

    int out = -1;
    ASSERT_TRUE(queue.tryPop(out));
    EXPECT_EQ(out, 0);
    EXPECT_TRUE(queue.tryPush(extra));
    std::vector<int> rest;
    while (queue.tryPop(out))
        rest.push_back(out);
    EXPECT_EQ(rest, (std::vector<int>{1, 2, 3, 99}));
    EXPECT_FALSE(queue.tryPop(out));
}

TEST(BoundedRecordQueueTest, EveryItemOfSeveralProducersArrivesExactlyOnce)
{
    BoundedRecordQueue<int> queue(64);
    constexpr int producers = 4;
    constexpr int perProducer = 5000;
    std::vector<std::thread> threads;
    for (int p = 0; p < producers; ++p)
        threads.emplace_back([&queue, p] {
            for (int i = 0; i < perProducer; ++i) {
                // The value carries its origin: 12345 is item 2345 of producer 2, as 12345 / 5000
                // = 2 with remainder 2345.
                int value = p * perProducer + i;
                while (!queue.tryPush(value))
                    std::this_thread::yield();
            }
        });

    std::vector<int> seen(producers * perProducer, 0);
    std::vector<int> lastOfProducer(producers, -1);
    bool ordered = true;
    for (int received = 0; received < producers * perProducer;) {
        int value;
        if (!queue.tryPop(value)) {
            std::this_thread::yield();
            continue;
        }
        ++seen[value];
        // Order is only checked within one producer; items of different producers may interleave
        // freely.
        ordered = ordered && value % perProducer > lastOfProducer[value / perProducer];
        lastOfProducer[value / perProducer] = value % perProducer;
        ++received;
    }
    for (auto& thread : threads)
        thread.join();
    // All 20000 slots must hold exactly 1; a repeated item would leave its slot at 2 and another
    // at 0.
    EXPECT_EQ(std::count(seen.begin(), seen.end(), 1), producers * perProducer);
    EXPECT_TRUE(ordered);
}

} // namespace
