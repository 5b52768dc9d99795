/*
 * Checks a circular delay line for float and double samples: index wrapping, reading by age,
 * interpolation, growth, clearing and copying. A processed sample is written at the write index
 * while the output comes from the read index, which trails it by the delay modulo the size.
 * Several tests read or set these indices and the buffer directly, so they depend on a new line
 * being twice as long as its delay.
 */
#include "dsp/DelayLine.h"

#include <gtest/gtest.h>

#include <cmath>

namespace Vantor {
namespace {

template <typename T>
class DelayLineTest : public ::testing::Test
{};

using SampleTypes = ::testing::Types<float, double>;
TYPED_TEST_SUITE(DelayLineTest, SampleTypes);

TYPED_TEST(DelayLineTest, SetDelayWrapsBehindTheWritePosition)
{
    DelayLine<TypeParam> line(44100.0f, 4); // size 8, write index 4
    // With the write index at 3, a delay of 5 gives 3 - 5 = -2, which wraps to 6 in a line of 8; a
    // delay of 2 gives 1 without wrapping.
    line.writeIndex = 3;
    line.setDelay(5);
    EXPECT_EQ(line.readIndex, 6);
    line.setDelay(2);
    EXPECT_EQ(line.readIndex, 1);
}

TYPED_TEST(DelayLineTest, ReturnsTheInputDelaySamplesLaterAndReadsBackByAge)
{
    DelayLine<TypeParam> line(44100.0f, 3);
    for (int i = 1; i <= 10; ++i) {
        const TypeParam y = line.processSample(static_cast<TypeParam>(i));
        EXPECT_EQ(y, i > 3 ? i - 3 : 0) << "sample " << i;
    }
    // The sample written n before the next write: 10 was the last one written.
    EXPECT_EQ(line.readAt(1), 10);
    EXPECT_EQ(line.readAt(4), 7);
    // The tenth call returned 7, so 8 is due next. Peek finding it again shows that readCurrent
    // did not advance the line.
    EXPECT_EQ(line.readCurrent(), 8);
    EXPECT_EQ(line.peek(), 8);
}

TYPED_TEST(DelayLineTest, InterpolatesBetweenNeighbouringAges)
{
    // At 1000 Hz a millisecond is one sample, so both reading methods can use the same data.
    DelayLine<TypeParam> line(1000.0f, 4);
    for (int i = 1; i <= 6; ++i)
        line.processSample(static_cast<TypeParam>(10 * i));
    // 2 before the next write is 50, 3 before is 40.
    EXPECT_NEAR(line.readInterpolated(2.25), 0.75 * 50 + 0.25 * 40, 1e-5);
    // 2.5 ms at 1 kHz is 2.5 samples.
    EXPECT_NEAR(line.readInterpolatedMs(2.5), 45.0, 1e-4);
}

TYPED_TEST(DelayLineTest, EnsureCapacityGrowsPastTheRequestAndRestartsEmpty)
{
    struct Case
    {
        int32_t request;
        int32_t expectedSize;
    };
    // The size has to exceed the request, so 8 already doubles a line of 8. A request of 100
    // passes 16, 32 and 64 before reaching 128.
    const Case cases[] = {{7, 8}, {8, 16}, {9, 16}, {100, 128}};
    for (const Case& c : cases) {
        DelayLine<TypeParam> line(44100.0f, 4); // size 8
        for (int i = 0; i < 8; ++i)
            line.processSample(1);
        line.ensureCapacity(c.request);
        EXPECT_EQ(line.size, c.expectedSize) << c.request;
        if (c.expectedSize != 8) {
            EXPECT_EQ(line.readIndex, 0);
            // The delay of 4 survives the growth, with the read index restarting at 0.
            EXPECT_EQ(line.writeIndex, 4);
            for (int i = 0; i < line.size; ++i)
                ASSERT_EQ(line.buffer[i], 0) << c.request;
        }
    }
}

TYPED_TEST(DelayLineTest, ClearKeepsSizeAndDelay)
{
    DelayLine<TypeParam> line(44100.0f, 3);
    for (int i = 0; i < 5; ++i)
        line.processSample(1);
    line.clear();
    EXPECT_EQ(line.size, 6);
    EXPECT_EQ(line.delaySamples, 3);
    EXPECT_EQ(line.readIndex, 0);
    EXPECT_EQ(line.writeIndex, 3);
    // Three zeros come out before any new input, so none of the ones written earlier remain.
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(line.processSample(5), 0);
}

TYPED_TEST(DelayLineTest, ClearZeroesEverySampleOfALongLineBitForBit)
{
    // A line of many pages, written here and there: a page's first and last sample, a negative zero, a run over a
    // page boundary, the partial last page, and a page left alone between them.
    DelayLine<TypeParam> line(48000.0f, 10007);
    const int32_t perPage = static_cast<int32_t>(4096 / sizeof(TypeParam));
    const int32_t written[] = {0, perPage - 1, perPage, 3 * perPage + 5, line.size - 1};
    for (int32_t at : written)
        line.buffer[at] = TypeParam(0.25);
    // This is the only write on its page, so a clear that skipped pages comparing equal to zero
    // would leave the sign bit behind.
    line.buffer[2 * perPage + 7] = -TypeParam(0);
    for (int32_t at = 5 * perPage - 3; at < 5 * perPage + 3; ++at)
        line.buffer[at] = TypeParam(-1);
    line.clear();
    int32_t nonZeroBits = 0;
    for (int32_t i = 0; i < line.size; ++i) {
        const TypeParam x = line.buffer[i];
        if (x != TypeParam(0) || std::signbit(x))
            ++nonZeroBits;
    }
    EXPECT_EQ(nonZeroBits, 0);
    EXPECT_EQ(line.writeIndex, line.delaySamples);
}

TYPED_TEST(DelayLineTest, CopyFromTakesSamplesAndOptionallyPositions)
{
    DelayLine<TypeParam> a(44100.0f, 2), b(44100.0f, 2);
    for (int i = 1; i <= 3; ++i)
        a.processSample(static_cast<TypeParam>(i));
    b.copyFrom(a, false);
    // Three samples moved the other line's write index from 2 around to 1; without positions this
    // line stays at 2.
    EXPECT_EQ(b.writeIndex, 2);
    b.copyFrom(a, true);
    EXPECT_EQ(b.writeIndex, a.writeIndex);
    EXPECT_EQ(b.readIndex, a.readIndex);
    // Four calls go round the whole line of size 4, so every copied sample is compared.
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(b.processSample(0), a.processSample(0));
}

} // namespace
} // namespace Vantor
