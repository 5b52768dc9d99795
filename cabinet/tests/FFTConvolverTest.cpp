/*
 * Checks an FFT convolver against simpler references: the input itself for a unit impulse, a
 * double-precision direct sum for longer responses, and the stored taps when an impulse is sent
 * in. Seeded noise goes through processInCalls in calls of several lengths, so a result that
 * depends on how the stream is cut shows up as a mismatch. Parameterised suites vary block size,
 * response length, trimming threshold and rebuild order. The other tests pin down which state
 * survives copying and clearing, and that processing does not allocate.
 */
#include "cabinet/FFTConvolver.h"

#include "testing/AllocationCounter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <random>
#include <string>
#include <tuple>
#include <vector>

namespace {

using Convolver = Vantor::FFTConvolver<float, 1>;

// A fixed seed repeats the same samples from run to run. The standard does not specify the
// distribution bit for bit, so another library may give other values; the tests therefore derive
// their expectations from the returned vector, not from stored numbers.
std::vector<float> noise(int length, unsigned seed, float amplitude = 1.0f)
{
    std::mt19937 random(seed);
    std::uniform_real_distribution<float> uniform(-amplitude, amplitude);
    std::vector<float> samples(static_cast<size_t>(length));
    for (float& x : samples)
        x = uniform(random);
    return samples;
}

// A decaying noise burst, the typical shape of a cabinet response.
std::vector<float> decayingResponse(int length)
{
    // The seed depends on the length, so a response of 300 taps (seed 307) is not just the start
    // of a longer one.
    std::vector<float> response = noise(length, 7u + static_cast<unsigned>(length));
    // The envelope falls from 1 at the first tap to about exp(-4) = 0.018 at the last, whatever
    // the length, so late partitions still carry weight in the comparisons.
    for (int i = 0; i < length; ++i)
        response[static_cast<size_t>(i)] *= std::exp(-4.0f * static_cast<float>(i) / static_cast<float>(length));
    return response;
}

// Runs input through the convolver in calls of callLength samples (the last call takes what is left).
std::vector<float> processInCalls(Convolver& convolver, const std::vector<float>& input, int callLength,
                                  bool inPlace = false)
{
    // NaN marks samples that process() has not written: a comparison with NaN fails, so a gap
    // cannot pass as a plausible value. In place, the buffer has to start as the input instead.
    std::vector<float> output(input.size(), std::numeric_limits<float>::quiet_NaN());
    if (inPlace)
        output = input;
    for (size_t start = 0; start < input.size(); start += static_cast<size_t>(callLength)) {
        // With 500 samples in calls of 37 this gives 13 full calls, 481 samples, and a last one of
        // 19.
        const int count = static_cast<int>(std::min(input.size() - start, static_cast<size_t>(callLength)));
        convolver.process(inPlace ? output.data() + start : input.data() + start, output.data() + start, count);
    }
    return output;
}

// Sums response[k] * input[n - k] for each output in double precision, so its rounding is
// negligible beside the float convolver's. The output is as long as the input, so the tail after
// the last input sample is left out. The cost grows with the product of both lengths: 20000 taps
// on 20700 samples take about 214 million products.
std::vector<double> directConvolution(const std::vector<float>& input, const std::vector<float>& response)
{
    std::vector<double> output(input.size(), 0.0);
    for (size_t n = 0; n < input.size(); ++n) {
        double sum = 0.0;
        // Early outputs have fewer than response.size() inputs behind them. The limit n + 1 treats
        // the time before the input as silence and keeps the unsigned n - k from wrapping below
        // zero.
        const size_t taps = std::min(response.size(), n + 1);
        for (size_t k = 0; k < taps; ++k)
            sum += static_cast<double>(response[k]) * static_cast<double>(input[n - k]);
        output[n] = sum;
    }
    return output;
}

// Against a partition of 128 these are sample by sample, a length that keeps straddling block
// boundaries, exactly one block, and a call that spans several blocks and ends inside one.
const int callLengths[] = {1, 37, 128, 1000};

// The parameters are the requested block size and the call length, in that order.
class UnitImpulseTest : public ::testing::TestWithParam<std::tuple<int, int>>
{};

TEST_P(UnitImpulseTest, PassesAnyInputThroughInPlaceOrNot)
{
    const auto [blockSize, callLength] = GetParam();
    // Every row crosses at least one block boundary.
    const std::vector<float> input = noise(blockSize + 1017, 3u);
    for (const bool inPlace : {false, true}) {
        // Each pass gets a fresh convolver, so the in-place run cannot inherit history from the
        // run before it.
        Convolver convolver(Vantor::unitImpulse.data(), Vantor::unitImpulseLength, blockSize, 0.0f);
        const std::vector<float> output = processInCalls(convolver, input, callLength, inPlace);
        for (size_t i = 0; i < input.size(); ++i)
            ASSERT_NEAR(output[i], input[i], 1e-6f) << "sample " << i << (inPlace ? " in place" : "");
    }
}

INSTANTIATE_TEST_SUITE_P(BlockSizesAndCallLengths, UnitImpulseTest,
                         ::testing::Combine(::testing::Values(1, 64, 100, 128, 4096), ::testing::ValuesIn(callLengths)),
                         [](const auto& info) {
                             // GoogleTest accepts only letters, digits and underscores in these
                             // names and needs them unique within the suite. Block size 64 with
                             // calls of 37 becomes block64_call37.
                             return "block" + std::to_string(std::get<0>(info.param)) + "_call" +
                                    std::to_string(std::get<1>(info.param));
                         });

TEST(FFTConvolverTest, DefaultConvolverHoldsTheUnitImpulseAtPartition64)
{
    Convolver convolver;
    EXPECT_EQ(convolver.getBlockSize(), 64);
    // This has to be an ASSERT: the comparison below reads as many taps from the returned pointer
    // as the unit impulse has, so a shorter response must stop the test first.
    ASSERT_EQ(convolver.getImpulseResponseLength(), 64);
    EXPECT_TRUE(std::equal(Vantor::unitImpulse.begin(), Vantor::unitImpulse.end(), convolver.getImpulseResponse()));
    const std::vector<float> input = noise(500, 5u);
    const std::vector<float> output = processInCalls(convolver, input, 37);
    for (size_t i = 0; i < input.size(); ++i)
        ASSERT_NEAR(output[i], input[i], 1e-6f);
}

// Parameters are the response length and the call length; the partition stays at 128.
class DirectConvolutionTest : public ::testing::TestWithParam<std::tuple<int, int>>
{
protected:
    // The reference is the expensive part; every call length of one response shares it.
    struct Case
    {
        std::vector<float> response, input;
        std::vector<double> expected;
        // Largest magnitude in expected. Tolerances are scaled by it, so they follow the level of
        // the output rather than being absolute.
        double peak = 0.0;
    };

    // Builds the case for a length on first use and keeps it until the program ends. The returned
    // reference stays valid while other lengths are added, because std::map does not move its
    // elements on insertion. There is no lock, so callers must stay on one thread.
    static const Case& caseFor(int length)
    {
        static std::map<int, Case> cases;
        auto found = cases.find(length);
        if (found != cases.end())
            return found->second;
        Case c;
        c.response = decayingResponse(length);
        // The extra 700 samples take the stream past the point where the whole response overlaps
        // the input; the last 701 outputs use every tap.
        c.input = noise(length + 700, 11u, 0.5f);
        c.expected = directConvolution(c.input, c.response);
        for (double y : c.expected)
            c.peak = std::max(c.peak, std::abs(y));
        // The vectors are moved into the map, so c must not be read after this line.
        return cases.emplace(length, std::move(c)).first->second;
    }
};

TEST_P(DirectConvolutionTest, MatchesDirectConvolutionHoweverTheInputIsCut)
{
    const auto [length, callLength] = GetParam();
    const Case& c = caseFor(length);
    Convolver convolver(c.response.data(), length, 128, 0.0f);
    // A threshold of 0 trims nothing. If taps were dropped here, the reference would belong to a
    // different response.
    ASSERT_EQ(convolver.getImpulseResponseLength(), length);
    const std::vector<float> output = processInCalls(convolver, c.input, callLength);
    // Single-precision rounding adds up over more terms in a long response, so 20000 taps get ten
    // times the relative tolerance of the shorter ones.
    const double tolerance = (length >= 20000 ? 1e-4 : 1e-5) * c.peak;
    for (size_t i = 0; i < output.size(); ++i)
        ASSERT_NEAR(output[i], c.expected[i], tolerance) << "sample " << i;
}

// In partitions of 128 the lengths fill part of one (1 and 64), spill into a third (300), end
// exactly on the sixteenth (2048) and run far beyond that (20000).
INSTANTIATE_TEST_SUITE_P(ResponseLengthsAndCallLengths, DirectConvolutionTest,
                         ::testing::Combine(::testing::Values(1, 64, 300, 2048, 20000),
                                            ::testing::ValuesIn(callLengths)),
                         [](const auto& info) {
                             return "taps" + std::to_string(std::get<0>(info.param)) + "_call" +
                                    std::to_string(std::get<1>(info.param));
                         });

// Small partitions put a long response into several stages of growing partitions; the sum must still be the direct
// convolution, however the input is cut.
class StagedConvolutionTest : public ::testing::TestWithParam<std::tuple<int, int, int>>
{};

// Works like the direct comparison above but also varies the partition, and builds its reference
// afresh for each row since few rows share a response.
TEST_P(StagedConvolutionTest, MatchesDirectConvolution)
{
    const auto [blockSize, length, callLength] = GetParam();
    const std::vector<float> response = decayingResponse(length);
    const std::vector<float> input = noise(length + 300, 19u, 0.5f);
    const std::vector<double> expected = directConvolution(input, response);
    double peak = 0.0;
    for (double y : expected)
        peak = std::max(peak, std::abs(y));
    Convolver convolver(response.data(), length, blockSize, 0.0f);
    const std::vector<float> output = processInCalls(convolver, input, callLength);
    for (size_t i = 0; i < output.size(); ++i)
        ASSERT_NEAR(output[i], expected[i], 1e-5 * peak) << "sample " << i;
}

// The rows pair partition, taps and call length. The last one, 2049 taps on partition 64, is a
// single tap more than 32 full partitions, so that lone tap must not get lost.
INSTANTIATE_TEST_SUITE_P(SmallPartitions, StagedConvolutionTest,
                         ::testing::Values(std::make_tuple(1, 3000, 1), std::make_tuple(1, 3000, 37),
                                           std::make_tuple(16, 5000, 37), std::make_tuple(16, 5000, 1000),
                                           std::make_tuple(64, 2049, 37)),
                         [](const auto& info) {
                             return "block" + std::to_string(std::get<0>(info.param)) + "_taps" +
                                    std::to_string(std::get<1>(info.param)) + "_call" +
                                    std::to_string(std::get<2>(info.param));
                         });

// Describes a response that is 0.5 everywhere except for a quiet end, and the length that should
// remain after trimming.
struct TrimCase
{
    const char* name;
    int length;
    int quietFrom;       // samples from here on are quiet
    float quietValue;    // their value
    int thresholdSample; // a sample set to exactly minus the threshold, or -1
    float threshold;
    // One past the last sample whose magnitude reaches the threshold, but at least 64, or the full
    // length if the response is shorter than that.
    int expectedLength;
};

class TrimmingTest : public ::testing::TestWithParam<TrimCase>
{};

// The threshold counts by magnitude, so the sign of the threshold or of a sample does not matter.
// With a threshold of 0 no magnitude lies strictly below it, which is why even exact zeros are
// kept.
TEST_P(TrimmingTest, DropsOnlyTrailingSamplesStrictlyBelowTheThresholdDownTo64)
{
    const TrimCase& c = GetParam();
    std::vector<float> response(static_cast<size_t>(c.length), 0.5f);
    for (int i = c.quietFrom; i < c.length; ++i)
        response[static_cast<size_t>(i)] = c.quietValue;
    // Must come after the quiet fill, which would overwrite it. In SampleAtThresholdStopsTrimming,
    // sample 84 sits exactly on the threshold, so samples 85 to 99 go and 85 remain.
    if (c.thresholdSample >= 0)
        response[static_cast<size_t>(c.thresholdSample)] = -c.threshold;
    Convolver convolver(response.data(), c.length, 128, c.threshold);
    ASSERT_EQ(convolver.getImpulseResponseLength(), c.expectedLength);
    EXPECT_TRUE(std::equal(response.begin(), response.begin() + c.expectedLength, convolver.getImpulseResponse()));
    // The partition count is the trimmed length divided by 128, rounded up. It follows the length
    // after trimming, not the one passed in.
    EXPECT_EQ(convolver.getSegmentCount(), (c.expectedLength + 127) / 128);
}

// In the first row samples from 50 on are quiet, yet 64 are kept because of the lower limit. In
// the second the loud part reaches sample 79, above that limit, so trimming stops at 80.
INSTANTIATE_TEST_SUITE_P(Responses, TrimmingTest,
                         ::testing::Values(TrimCase{"Last50QuietKeep64", 100, 50, 1e-7f, -1, 1e-6f, 64},
                                           TrimCase{"Last20QuietKeep80", 100, 80, -1e-7f, -1, 1e-6f, 80},
                                           TrimCase{"FortyQuietSamplesAreNeverTrimmed", 40, 0, 1e-9f, -1, 1e-6f, 40},
                                           TrimCase{"SixtyFiveSilentSamplesKeep64", 65, 0, 0.0f, -1, 1e-6f, 64},
                                           TrimCase{"SampleAtThresholdStopsTrimming", 100, 70, 1e-7f, 84, 1e-6f, 85},
                                           TrimCase{"ZeroThresholdTrimsNothing", 100, 10, 0.0f, -1, 0.0f, 100},
                                           TrimCase{"NegativeThresholdActsByMagnitude", 100, 80, 1e-7f, -1, -1e-6f,
                                                    80}),
                         [](const auto& info) { return std::string(info.param.name); });

// One constructor request and the sizes that must follow from it.
struct PartitionCase
{
    const char* name;
    int requestedBlockSize;
    int responseLength;
    // The sizes depend on each other: segmentSize is twice blockSize, complexSize is segmentSize /
    // 2 + 1, the number of bins of a real transform of that size, and segmentCount is the response
    // length over blockSize, rounded up. For block 128 and 257 taps that is 256, 129 and 3.
    int blockSize, segmentSize, complexSize, segmentCount;
    bool unitImpulse; // the invalid request falls back to the unit impulse
};

class PartitionTest : public ::testing::TestWithParam<PartitionCase>
{};

TEST_P(PartitionTest, PartitionIsThePowerOfTwoAtOrAboveTheBlockSize)
{
    const PartitionCase& c = GetParam();
    const std::vector<float> response = decayingResponse(std::max(c.responseLength, 1));
    // A row with no taps passes a null pointer together with length 0, while the local vector
    // keeps at least one element.
    Convolver convolver(c.responseLength > 0 ? response.data() : nullptr, c.responseLength, c.requestedBlockSize, 0.0f);
    EXPECT_EQ(convolver.getBlockSize(), c.blockSize);
    EXPECT_EQ(convolver.getSegmentSize(), c.segmentSize);
    EXPECT_EQ(convolver.getComplexSize(), c.complexSize);
    EXPECT_EQ(convolver.getSegmentCount(), c.segmentCount);
    // What triggers the fallback decides the partition: a zero or negative block size gives 64,
    // while an empty response with a valid block size of 256 keeps 256.
    if (c.unitImpulse) {
        ASSERT_EQ(convolver.getImpulseResponseLength(), Vantor::unitImpulseLength);
        EXPECT_TRUE(std::equal(Vantor::unitImpulse.begin(), Vantor::unitImpulse.end(), convolver.getImpulseResponse()));
    } else {
        EXPECT_EQ(convolver.getImpulseResponseLength(), c.responseLength);
    }
}

INSTANTIATE_TEST_SUITE_P(
    BlockSizes, PartitionTest,
    ::testing::Values(PartitionCase{"Block100", 100, 300, 128, 256, 129, 3, false},
                      PartitionCase{"Block128", 128, 300, 128, 256, 129, 3, false},
                      PartitionCase{"ExactMultiple", 128, 256, 128, 256, 129, 2, false},
                      PartitionCase{"OneOver", 128, 257, 128, 256, 129, 3, false},
                      PartitionCase{"Block1", 1, 5, 1, 2, 2, 5, false},
                      PartitionCase{"HugeBlockIsCapped", 1 << 20, 300, 8192, 16384, 8193, 1, false},
                      PartitionCase{"ZeroBlockLoadsUnitImpulse", 0, 300, 64, 128, 65, 1, true},
                      PartitionCase{"NegativeBlockLoadsUnitImpulse", -3, 300, 64, 128, 65, 1, true},
                      PartitionCase{"EmptyResponseLoadsUnitImpulse", 256, 0, 256, 512, 257, 1, true}),
    [](const auto& info) { return std::string(info.param.name); });

// A convolver is built at one block size, used, and then moved to another.
struct ReblockCase
{
    const char* name;
    int taps;
    int firstBlockSize, secondBlockSize;
    bool reinitialiseLater; // setBlockSize without reinitialising, then initialise
    int expectedBlockSize;
};

class ReblockTest : public ::testing::TestWithParam<ReblockCase>
{};

// The reference assumes silence before the first sample, so any state left from the earlier
// partition shows up as an error near the start of the output.
TEST_P(ReblockTest, RebuiltConvolverStartsAfreshAtTheNewPartition)
{
    const ReblockCase& c = GetParam();
    const std::vector<float> response = decayingResponse(c.taps);
    const std::vector<float> input = noise(c.taps + 500, 21u, 0.5f);
    const std::vector<double> expected = directConvolution(input, response);
    double peak = 0.0;
    for (double y : expected)
        peak = std::max(peak, std::abs(y));
    Convolver convolver(response.data(), c.taps, c.firstBlockSize, 0.0f);
    // The output is dropped; the call matters for the state it leaves. With 300 taps on partition
    // 64, the 377 samples fill five blocks and leave 57 samples in a sixth.
    processInCalls(convolver, noise(c.taps + 77, 4u), 1000); // history and a part-filled block
    // Rows with reinitialiseLater pass false here and call initialise() before any processing. In
    // SamePartitionThenInitialise, 100 rounds up to 128 again, so the fresh start must happen
    // although the partition size does not change.
    convolver.setBlockSize(c.secondBlockSize, !c.reinitialiseLater);
    if (c.reinitialiseLater)
        convolver.initialise();
    EXPECT_EQ(convolver.getBlockSize(), c.expectedBlockSize);
    const std::vector<float> output = processInCalls(convolver, input, 37);
    for (size_t i = 0; i < output.size(); ++i)
        ASSERT_NEAR(output[i], expected[i], 1e-5 * peak) << "sample " << i;
}

INSTANTIATE_TEST_SUITE_P(Changes, ReblockTest,
                         ::testing::Values(ReblockCase{"Grow", 300, 64, 200, false, 256},
                                           ReblockCase{"Shrink", 300, 256, 3, false, 4},
                                           ReblockCase{"SamePartitionThenInitialise", 20000, 128, 100, true, 128},
                                           ReblockCase{"LongResponseGrows", 20000, 100, 1000, true, 1024}),
                         [](const auto& info) { return std::string(info.param.name); });

// Responses short enough for one stage and long enough for a tail stage (on partition 128, 20000 taps; on partition
// 1, 3000 taps run in four stages).
struct HistoryCase
{
    const char* name;
    int taps;
    int blockSize;
};

class HistoryTest : public ::testing::TestWithParam<HistoryCase>
{
protected:
    // After a silent lead-in, an impulse must bring back exactly the response: nothing from before remains.
    static void expectOnlyTheResponseAfter(Convolver& convolver, const std::vector<float>& response)
    {
        // Old input can sound for at most taps - 1 further samples. With 300 taps the lead-in of
        // 400 covers all of that; with longer responses leftovers would also disturb the tap
        // comparison after the impulse.
        const int lead = 400;
        std::vector<float> input(static_cast<size_t>(lead) + response.size() + 10, 0.0f);
        // Since 400 is 3 * 128 + 16, the impulse falls inside a block of 128 rather than on its
        // edge. Output 400 + i must then equal tap i.
        input[lead] = 1.0f;
        const std::vector<float> output = processInCalls(convolver, input, 37);
        for (int i = 0; i < lead; ++i)
            ASSERT_NEAR(output[static_cast<size_t>(i)], 0.0f, 1e-6f) << "earlier input still heard at " << i;
        for (size_t i = 0; i < response.size(); ++i)
            ASSERT_NEAR(output[lead + i], response[i], 1e-5f) << "tap " << i;
    }
};

TEST_P(HistoryTest, CopyStartsSilentWithTheSourceResponseAndPartition)
{
    const HistoryCase& c = GetParam();
    const std::vector<float> response = decayingResponse(c.taps);
    Convolver source(response.data(), c.taps, c.blockSize, 0.0f);
    processInCalls(source, noise(c.taps + 437, 9u), 1000); // a full history and part-filled blocks
    // Starts as the default unit impulse on partition 64, so the matches below can only come from
    // copyFrom.
    Convolver copy;
    copy.copyFrom(source);
    EXPECT_EQ(copy.getBlockSize(), source.getBlockSize());
    ASSERT_EQ(copy.getImpulseResponseLength(), c.taps);
    EXPECT_TRUE(std::equal(response.begin(), response.end(), copy.getImpulseResponse()));
    expectOnlyTheResponseAfter(copy, response);
}

TEST_P(HistoryTest, ClearHistoryAfterANonFiniteBlockGivesSilenceAtOnce)
{
    const HistoryCase& c = GetParam();
    const std::vector<float> response = decayingResponse(c.taps);
    Convolver convolver(response.data(), c.taps, c.blockSize, 0.0f);
    std::vector<float> bad = noise(c.taps + 200, 13u);
    // Both bad values fall in the second call of 100. A transform spreads a non-finite sample over
    // its whole block, and the stored history would go on feeding it into later outputs until
    // cleared.
    bad[150] = std::numeric_limits<float>::quiet_NaN();
    bad[160] = std::numeric_limits<float>::infinity();
    processInCalls(convolver, bad, 100);
    convolver.clearHistory();
    expectOnlyTheResponseAfter(convolver, response);
}

INSTANTIATE_TEST_SUITE_P(Responses, HistoryTest,
                         ::testing::Values(HistoryCase{"Short", 300, 100}, HistoryCase{"LongWithTailStage", 20000, 128},
                                           HistoryCase{"FourStages", 3000, 1}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(FFTConvolverTest, ClearHistoryLeavesExactSilenceUntilNewInput)
{
    const std::vector<float> response = decayingResponse(300);
    Convolver convolver(response.data(), 300, 128, 0.0f);
    // The 200 samples fill one block of 128 and leave 72 in the next, so both the finished history
    // and the part-filled block hold NaN when the clear comes.
    std::vector<float> bad(200, std::numeric_limits<float>::quiet_NaN());
    processInCalls(convolver, bad, 100);
    convolver.clearHistory();
    // Cleared state and zero input make every product and sum zero, so the check can ask for
    // equality instead of a tolerance.
    const std::vector<float> output = processInCalls(convolver, std::vector<float>(1000, 0.0f), 37);
    for (size_t i = 0; i < output.size(); ++i)
        ASSERT_EQ(output[i], 0.0f) << "sample " << i;
}

TEST(FFTConvolverTest, ClearOverlapDropsOnlyThePendingTail)
{
    // A 200-sample response on partition 128: an impulse at the start of a block spills into the next block only
    // through the overlap, so clearing it after the first block leaves the second block silent.
    std::vector<float> response = decayingResponse(200);
    Convolver convolver(response.data(), 200, 128, 0.0f);
    std::vector<float> block(128, 0.0f);
    // At sample 100 the impulse splits the response three ways: taps 0 to 27 sound in this block,
    // taps 28 to 127 wait in the overlap, and taps 128 to 199 belong to the second partition.
    block[100] = 1.0f;
    std::vector<float> out(128);
    convolver.process(block.data(), out.data(), 128);
    for (int i = 0; i < 28; ++i)
        ASSERT_NEAR(out[static_cast<size_t>(100 + i)], response[static_cast<size_t>(i)], 1e-6f);
    convolver.clearOverlap();
    std::fill(block.begin(), block.end(), 0.0f);
    convolver.process(block.data(), out.data(), 128);
    // Only the older partition's share is left: the taps from 128 on, reaching the second block from sample 100.
    for (int k = 0; k < 128; ++k) {
        // Output k of the second block would carry tap 28 + k. Up to k = 99 those taps sat in the
        // cleared overlap and give 0; from k = 100, tap 128 on, they come from the stored older
        // block.
        const int tap = 28 + k;
        const float fromRing = tap >= 128 ? response[static_cast<size_t>(tap)] : 0.0f;
        ASSERT_NEAR(out[static_cast<size_t>(k)], fromRing, 1e-6f) << "sample " << k;
    }
}

TEST(FFTConvolverTest, ProcessAndClearingNeverAllocate)
{
    // Long enough for a tail stage, whose blocks of 1024 samples run inside the calls below.
    const std::vector<float> response = decayingResponse(20000);
    Convolver convolver(response.data(), 20000, 100, 1e-6f);
    std::vector<float> buffer = noise(4096, 17u);
    std::vector<float> out(buffer.size());
    size_t allocations = 0;
    {
        // Counting starts after the convolver and buffers exist. The count is copied out inside
        // the scope, so whatever the assertion allocates is not included.
        Vantor::testing::ScopedAllocationCounter counter;
        // The lengths add up to 4096 samples, four tail blocks of 1024, and include an empty call.
        // Each call reads from the start of the buffer, as the values do not matter here.
        for (int call : {1, 37, 128, 1000, 0, 2930})
            convolver.process(buffer.data(), out.data(), call);
        convolver.process(buffer.data(), buffer.data(), 512);
        convolver.clearOverlap();
        convolver.clearHistory();
        // Runs once more after both clears, so memory released by clearing and fetched again on
        // the next call would be counted.
        convolver.process(buffer.data(), out.data(), 300);
        allocations = counter.count();
    }
    EXPECT_EQ(allocations, 0u);
}

} // namespace
