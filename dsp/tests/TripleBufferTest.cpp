/*
 * Checks a buffer that passes whole blocks from one writer to one reader, first on a single thread
 * and then on two. The writer fills its slot and publishes it; the reader keeps its old slot until
 * update takes the newest publication.
 */
#include "dsp/TripleBuffer.h"

#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <thread>

namespace Vantor {
namespace {

using Block = std::array<long, 64>;

// Equal values throughout make a block mixed from two publications easy to detect.
Block filled(long value)
{
    Block b;
    b.fill(value);
    return b;
}

TEST(TripleBufferTest, ReaderTakesOnlyTheNewestPublicationOnce)
{
    TripleBuffer<Block> buffer;
    buffer.fillAll(filled(0));
    EXPECT_FALSE(buffer.hasPending());
    EXPECT_FALSE(buffer.update());
    EXPECT_EQ(buffer.readSlot()[0], 0);

    for (long v : {1L, 2L, 3L}) {
        buffer.writeSlot() = filled(v);
        buffer.publish();
    }
    EXPECT_TRUE(buffer.hasPending());
    EXPECT_TRUE(buffer.update());
    EXPECT_EQ(buffer.readSlot(), filled(3));
    EXPECT_FALSE(buffer.update()) << "a publication is taken once";
    EXPECT_EQ(buffer.readSlot(), filled(3));

    // The writer never gets the slot the reader holds.
    for (long v = 4; v < 20; ++v) {
        EXPECT_NE(&buffer.writeSlot(), &buffer.readSlot());
        buffer.writeSlot() = filled(v);
        buffer.publish();
        EXPECT_EQ(buffer.readSlot(), filled(v - 1));
        ASSERT_TRUE(buffer.update());
        EXPECT_EQ(buffer.readSlot(), filled(v));
    }
}

TEST(TripleBufferTest, ConcurrentHandOverIsNeverTornAndEndsWithTheLastPublication)
{
    TripleBuffer<Block> buffer;
    buffer.fillAll(filled(0));
    constexpr long lastValue = 200000;
    std::atomic<bool> done{false};
    std::thread writer([&] {
        for (long v = 1; v <= lastValue; ++v) {
            buffer.writeSlot() = filled(v);
            buffer.publish();
        }
        // Pairs with the acquire load in the reader's loop: once the reader sees true, every
        // publication has happened before.
        done.store(true, std::memory_order_release);
    });
    long seen = 0;
    long takes = 0;
    bool whole = true, ordered = true;
    auto check = [&] {
        const Block& b = buffer.readSlot();
        for (long v : b)
            whole = whole && v == b[0];
        ordered = ordered && b[0] >= seen;
        seen = b[0];
    };
    while (!done.load(std::memory_order_acquire)) {
        if (buffer.update()) {
            ++takes;
            check();
        }
    }
    writer.join();
    // The loop may have ended with the last block untaken, or already taken. The result is
    // therefore ignored, and check accepts seeing the same value twice.
    buffer.update();
    check();
    EXPECT_TRUE(whole);
    EXPECT_TRUE(ordered);
    EXPECT_EQ(seen, lastValue);
    EXPECT_GT(takes, 0);
}

} // namespace
} // namespace Vantor
