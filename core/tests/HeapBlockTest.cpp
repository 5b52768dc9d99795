/*
 * Pins what callers may rely on in HeapBlock: its size, zero filling, kept contents, moves and
 * alignment. Each test builds its own block, resizes or moves it, and reads the outcome back
 * through data() and size(), so no state passes between tests.
 */
#include "core/HeapBlock.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace {

using Vantor::HeapBlock;

// An empty range counts as all zero, so the result says something only when the block reaches past
// first.
bool allZero(const HeapBlock<std::int32_t>& block, std::int64_t first)
{
    for (std::int64_t i = first; i < block.size(); ++i)
        if (block.data()[i] != 0)
            return false;
    return true;
}

TEST(HeapBlockTest, SizeBelowOneHoldsNoData)
{
    for (const std::int64_t size : {std::int64_t(0), std::int64_t(-1), std::int64_t(-1000)}) {
        const HeapBlock<std::int32_t> block(size);
        EXPECT_EQ(block.data(), nullptr) << size;
        EXPECT_EQ(block.size(), 0) << size;
    }
}

TEST(HeapBlockTest, NewStorageIsZeroFilled)
{
    const HeapBlock<std::int32_t> block(1000);
    ASSERT_NE(block.data(), nullptr);
    EXPECT_EQ(block.size(), 1000);
    EXPECT_TRUE(allZero(block, 0));
}

TEST(HeapBlockTest, GrowingKeepsBytesAndZeroFillsTheRest)
{
    HeapBlock<std::int32_t> block(4);
    for (int i = 0; i < 4; ++i)
        block.data()[i] = 10 + i;
    ASSERT_TRUE(block.setSize(8));
    EXPECT_EQ(block.size(), 8);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(block.data()[i], 10 + i);
    EXPECT_TRUE(allZero(block, 4));
}

TEST(HeapBlockTest, ShrinkingKeepsTheFirstElementsAndZeroFillsOnRegrowth)
{
    HeapBlock<std::int32_t> block(6);
    for (int i = 0; i < 6; ++i)
        block.data()[i] = 1 + i;
    // Elements 2 to 5 held 3 to 6 before the shrink, so growing back to six would expose them if
    // setSize did not clear the regrown part.
    ASSERT_TRUE(block.setSize(2));
    EXPECT_EQ(block.size(), 2);
    EXPECT_EQ(block.data()[0], 1);
    EXPECT_EQ(block.data()[1], 2);
    ASSERT_TRUE(block.setSize(6));
    EXPECT_TRUE(allZero(block, 2));
}

TEST(HeapBlockTest, SetSizeZeroFreesAndSameSizeKeepsStorage)
{
    HeapBlock<std::int32_t> block(3);
    const std::int32_t* before = block.data();
    ASSERT_TRUE(block.setSize(3));
    EXPECT_EQ(block.data(), before);
    ASSERT_TRUE(block.setSize(0));
    EXPECT_EQ(block.data(), nullptr);
    EXPECT_EQ(block.size(), 0);
    // Unlike the constructor, which turns a negative size into an empty block, setSize reports
    // failure.
    EXPECT_FALSE(block.setSize(-5));
    EXPECT_EQ(block.size(), 0);
}

TEST(HeapBlockTest, MoveLeavesTheSourceEmpty)
{
    HeapBlock<unsigned char> source(16);
    source.data()[3] = 42;
    HeapBlock<unsigned char> target(std::move(source));
    EXPECT_EQ(source.data(), nullptr);
    EXPECT_EQ(source.size(), 0);
    EXPECT_EQ(target.size(), 16);
    EXPECT_EQ(target.data()[3], 42);

    HeapBlock<unsigned char> other(2);
    // The target already owns two elements, so the assignment has to replace storage as well as
    // take it over.
    other = std::move(target);
    EXPECT_EQ(target.data(), nullptr);
    EXPECT_EQ(other.size(), 16);
    EXPECT_EQ(other.data()[3], 42);
}

struct alignas(64) WideSlot
{
    double lanes[8];
};

TEST(HeapBlockTest, OverAlignedElementsAreAligned)
{
    const HeapBlock<WideSlot> block(3);
    ASSERT_NE(block.data(), nullptr);
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(block.data()) % 64, 0u);
    // The last double of the last slot, which shows that zero filling reaches the end of the
    // storage.
    EXPECT_EQ(block.data()[2].lanes[7], 0.0);
}

} // namespace
