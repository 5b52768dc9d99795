/*
 * Checks, for float and double, that a pair of real and imaginary arrays keeps its contents,
 * length and alignment through resizing, and is left empty by release and by a move.
 */
#include "dsp/AlignedBufferPair.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace {

template <typename T>
class AlignedBufferPairTest : public ::testing::Test
{};

using SampleTypes = ::testing::Types<float, double>;
TYPED_TEST_SUITE(AlignedBufferPairTest, SampleTypes);

template <typename T>
bool isAligned16(const T* p)
{
    return reinterpret_cast<std::uintptr_t>(p) % 16 == 0;
}

TYPED_TEST(AlignedBufferPairTest, ResizeKeepsSharedPrefixAndZeroFillsTheRest)
{
    struct Case
    {
        std::int64_t from;
        std::int64_t to;
    };
    // The cases cover growing, shrinking and an unchanged length.
    for (const Case c : {Case{5, 9}, Case{9, 3}, Case{1, 1}, Case{4, 17}}) {
        Vantor::AlignedBufferPair<TypeParam> pair(c.from);
        for (std::int64_t i = 0; i < c.from; ++i) {
            pair.real()[i] = static_cast<TypeParam>(i + 1);
            // The opposite sign makes a mix-up of the two arrays visible.
            pair.imaginary()[i] = static_cast<TypeParam>(-(i + 1));
        }
        pair.resize(c.to);
        ASSERT_EQ(pair.getLength(), c.to);
        EXPECT_TRUE(isAligned16(pair.real()));
        EXPECT_TRUE(isAligned16(pair.imaginary()));
        for (std::int64_t i = 0; i < c.to; ++i) {
            // For 5 to 9, indices 0 to 4 must still hold 1 to 5 and indices 5 to 8 must be 0.
            const TypeParam kept = i < c.from ? static_cast<TypeParam>(i + 1) : TypeParam(0);
            EXPECT_EQ(pair.real()[i], kept) << c.from << "->" << c.to << " at " << i;
            // For the filled part this compares with -0.0, which equals 0.0.
            EXPECT_EQ(pair.imaginary()[i], -kept) << c.from << "->" << c.to << " at " << i;
        }
    }
}

TYPED_TEST(AlignedBufferPairTest, ReleaseAndMoveLeaveEmptyPairs)
{
    Vantor::AlignedBufferPair<TypeParam> pair(6);
    pair.real()[5] = 2;
    Vantor::AlignedBufferPair<TypeParam> moved(std::move(pair));
    // The moved-from pair is read on purpose: being empty is part of what is tested.
    EXPECT_EQ(pair.getLength(), 0);
    EXPECT_EQ(pair.real(), nullptr);
    ASSERT_EQ(moved.getLength(), 6);
    EXPECT_EQ(moved.real()[5], TypeParam(2));
    moved.release();
    EXPECT_EQ(moved.getLength(), 0);
    EXPECT_EQ(moved.real(), nullptr);
    EXPECT_EQ(moved.imaginary(), nullptr);
}

} // namespace
