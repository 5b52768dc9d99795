/*
 * Runs the SpectralPeaks functions over small hand-written spectra and compares their integer
 * results exactly. Spectra reach the functions through GuardedPower, which supplies the cells
 * beyond both ends. Regions are described throughout by one peak bin each and by one boundary
 * fewer than there are regions, and the merge tests rewrite those boundaries in place. The
 * table-driven tests take their cases from the row arrays, while band edges, local maxima and
 * sorting have tests of their own.
 */
#include "models/pedals_effects/SpectralPeaks.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numeric>
#include <random>
#include <string>
#include <vector>

namespace {

namespace Peaks = Vantor::SpectralPeaks;

// A power spectrum with the two zero guard cells on each side that the peak functions read.
class GuardedPower
{
public:
    // Two extra cells at each end start at zero, and the values are copied in after the first two.
    // Five values therefore need nine cells.
    explicit GuardedPower(std::vector<double> values) : cells(values.size() + 4, 0.0)
    {
        std::copy(values.begin(), values.end(), cells.begin() + 2);
    }
    // Points at bin 0, not at the start of the storage, so indices -2 to bins() + 1 can be read.
    // The pointer is valid only while this object lives.
    const double* data() const { return cells.data() + 2; }
    int32_t bins() const { return static_cast<int32_t>(cells.size()) - 4; }

private:
    std::vector<double> cells;
};

TEST(SpectralPeaksTest, BandEdgesAreLogarithmicAndTheSameForBothRatios)
{
    for (double ratio : {0.5, 2.0}) {
        // 250 bands have 249 inner edges, so that is the room needed. The -1 fill would break the
        // sorted check if an entry were left unwritten.
        std::vector<int32_t> edges(249, -1);
        ASSERT_EQ(Peaks::computeBandEdges(2049, 250, ratio, edges.data()), 249) << ratio;
        const std::vector<int32_t> first(edges.begin(), edges.begin() + 6);
        const std::vector<int32_t> last(edges.end() - 3, edges.end());
        // At the low end logarithmic steps would be narrower than one bin, so the edges advance
        // bin by bin. At the top they are 53 and 55 bins apart, a ratio of about 1.028 each time.
        EXPECT_EQ(first, (std::vector<int32_t>{2, 3, 4, 5, 6, 7})) << ratio;
        EXPECT_EQ(last, (std::vector<int32_t>{1884, 1937, 1992})) << ratio;
        EXPECT_TRUE(std::is_sorted(edges.begin(), edges.end()));
        // Sorted and without equal neighbours together mean strictly increasing, so no band is
        // empty.
        EXPECT_EQ(std::adjacent_find(edges.begin(), edges.end()), edges.end()) << "edges repeat";
    }
}

TEST(SpectralPeaksTest, BandEdgesStayWithinTheirCapacity)
{
    // Few bins: the single-bin steps reach the top early and end the list.
    std::vector<int32_t> edges(249, -1);
    const int32_t count = Peaks::computeBandEdges(33, 250, 0.5, edges.data());
    EXPECT_EQ(count, 32);
    EXPECT_EQ(edges[0], 1);
    EXPECT_EQ(edges[31], 32);
    // A single band has nothing to separate, so no edge is reported.
    EXPECT_EQ(Peaks::computeBandEdges(2049, 1, 0.5, edges.data()), 0);
}

// peaks[i] is the bin that region i climbed to, which may lie outside the region. There is one
// more peak than there are boundaries.
struct MergeRow
{
    const char* name;
    int32_t bins;
    std::vector<int32_t> peaks;
    std::vector<int32_t> boundaries;
    std::vector<int32_t> merged;
};

// GoogleTest finds this overload by argument-dependent lookup and prints the case name in place of
// the raw bytes of the struct.
void PrintTo(const MergeRow& row, std::ostream* os)
{
    *os << row.name;
}

class MergeRegionsTest : public ::testing::TestWithParam<MergeRow>
{};

// A region that contains its own peak is an anchor, and neighbours that climbed to the same peak
// are absorbed by moving boundaries. In ForwardRun, region [0, 5) holds peak 3 and the next two
// regions climbed to 3 as well, so boundaries 5 and 10 both move to 15: the anchor becomes [0, 15)
// and the other two become empty.
TEST_P(MergeRegionsTest, ExtendsAnchorsOverTheRegionsThatClimbedToTheirPeak)
{
    const MergeRow& row = GetParam();
    // Works on a copy because mergeRegions() overwrites the boundaries and the row is a const test
    // parameter.
    std::vector<int32_t> boundaries = row.boundaries;
    Peaks::mergeRegions(row.bins, static_cast<int32_t>(row.peaks.size()), row.peaks.data(), boundaries.data());
    EXPECT_EQ(boundaries, row.merged);
}

// 20 bins; the last region ends at bin 19. Regions are [0, b0), [b0, b1), ...
const MergeRow mergeRows[] = {
    {"ForwardRun", 20, {3, 3, 3, 17}, {5, 10, 15}, {15, 15, 15}},
    {"ForwardRunOpenAtTheEnd", 20, {3, 3, 3, 3}, {5, 10, 15}, {19, 19, 19}},
    {"BackwardRunOpenAtTheStart", 20, {12, 12, 12, 17}, {5, 10, 15}, {0, 0, 15}},
    {"BackwardRunClosedByAnotherPeak", 20, {1, 12, 12, 17}, {5, 10, 15}, {5, 5, 15}},
    {"BothWays", 20, {8, 8, 8, 8}, {5, 10, 15}, {0, 19, 19}},
    {"ARunBrokenByAnotherPeakEndsTheAnchor", 20, {3, 12, 3, 17}, {5, 10, 15}, {5, 10, 15}},
    {"EmptyRegionsAreSkipped", 20, {3, 99, 3, 3, 17}, {5, 5, 10, 15}, {15, 15, 15, 15}},
    {"EveryPeakInside", 20, {2, 7, 12, 17}, {5, 10, 15}, {5, 10, 15}},
    {"NoAnchorNoMerge", 20, {7, 2, 2, 2}, {5, 10, 15}, {5, 10, 15}},
};

// NoAnchorNoMerge is the crossed case: region 0 climbed to 7 inside region 1, and region 1 climbed
// to 2 inside region 0. Neither holds its own peak, so nothing may move.
INSTANTIATE_TEST_SUITE_P(Cases, MergeRegionsTest, ::testing::ValuesIn(mergeRows),
                         [](const auto& info) { return std::string(info.param.name); });

// One spectrum with the result expected for both settings of merge: boundaries is the plain result
// and merged the one after merging. The peaks are the same in both.
struct BandRow
{
    const char* name;
    std::vector<double> power;
    std::vector<int32_t> edges;
    std::vector<int32_t> peaks;
    std::vector<int32_t> boundaries;
    std::vector<int32_t> merged;
};

void PrintTo(const BandRow& row, std::ostream* os)
{
    *os << row.name;
}

class BandRegionsTest : public ::testing::TestWithParam<BandRow>
{};

TEST_P(BandRegionsTest, PlacesBoundariesInValleysAndMergesRegionsThatClimbedAway)
{
    const BandRow& row = GetParam();
    const GuardedPower power(row.power);
    const auto count = static_cast<int32_t>(row.edges.size());
    for (bool merge : {false, true}) {
        // The number of regions equals the number of edges here, so three edges give three peaks
        // and two boundaries.
        std::vector<int32_t> boundaries(static_cast<std::size_t>(count - 1), -1);
        std::vector<int32_t> peaks(static_cast<std::size_t>(count), -1);
        Peaks::pickBandRegions(power.data(), power.bins(), row.edges.data(), count, merge, boundaries.data(),
                               peaks.data());
        EXPECT_EQ(peaks, row.peaks) << merge;
        EXPECT_EQ(boundaries, merge ? row.merged : row.boundaries) << merge;
    }
}

// 16 bins, edges 4, 8, 12: three regions, the boundaries at the lowest adjacent pair near edges 4 and 8.
const BandRow bandRows[] = {
    // The last region [14, 15) climbs down to the peak at 9, which the middle region holds: the middle one grows.
    {"ForwardIntoTheRegionBelow",
     {1, 3, 10, 3, 1, 0.5, 0.2, 2, 5, 8, 5, 2, 1, 0.5, 0.3, 0.1},
     {4, 8, 12},
     {2, 9, 9},
     {6, 14},
     {6, 15}},
    // The middle region [6, 7) climbs up to the peak at 13, which the last region holds: the last one grows down.
    {"BackwardIntoTheRegionAbove",
     {0.1, 0.3, 0.5, 1, 0.4, 0.2, 0.1, 0.3, 0.6, 1, 2, 4, 6, 9, 5, 1},
     {4, 8, 12},
     {3, 13, 13},
     {6, 7},
     {6, 6}},
    // Every region holds its own peak: nothing merges.
    {"SeparatePeaks",
     {0, 4, 1, 0.5, 0.1, 0.5, 1, 6, 1, 0.2, 0.1, 0.3, 1, 3, 1, 0},
     {4, 8, 12},
     {1, 7, 13},
     {4, 10},
     {4, 10}},
};

// In SeparatePeaks the pair of bins 9 and 10 sums to 0.3, the lowest near edge 8, and the boundary
// is the upper bin of that pair, 10. In the first row, merging moves boundary 14 to 15, which
// leaves the last region empty.
INSTANTIATE_TEST_SUITE_P(Spectra, BandRegionsTest, ::testing::ValuesIn(bandRows),
                         [](const auto& info) { return std::string(info.param.name); });

struct ClimbRow
{
    const char* name;
    std::vector<double> power;
    int32_t start;
    int32_t peak;
};

void PrintTo(const ClimbRow& row, std::ostream* os)
{
    *os << row.name;
}

class ClimbTest : public ::testing::TestWithParam<ClimbRow>
{};

// The start bin is climbed from by comparing its neighbours, so reads past either end of the
// spectrum land in the zero guards.
TEST_P(ClimbTest, StopsAtTheLocalMaximum)
{
    const ClimbRow& row = GetParam();
    const GuardedPower power(row.power);
    EXPECT_EQ(Peaks::climbToPeak(power.data(), power.bins(), row.start), row.peak);
}

const ClimbRow climbRows[] = {
    {"Up", {1, 2, 3, 4, 3}, 0, 3},
    {"Down", {5, 4, 3, 2, 1}, 4, 0},
    {"AlreadyThere", {1, 5, 1}, 1, 1},
    {"PlateauStopsWhereTheNeighboursAreLevel", {1, 4, 4, 4, 2}, 3, 2},
    {"LevelNeighboursStop", {2, 1, 2}, 1, 1},
    {"TopBin", {1, 2, 3}, 0, 2},
    {"SilenceStaysPut", {0, 0, 0, 0}, 2, 2},
};

// The plateau row starts at bin 3 with 4 on its left and 2 on its right, and moves to bin 2
// although that is no louder. There both neighbours are 4, so it stops. For the same reason a
// start in a valley with equal sides, as in {2, 1, 2}, stays where it is.
INSTANTIATE_TEST_SUITE_P(Cases, ClimbTest, ::testing::ValuesIn(climbRows),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(SpectralPeaksTest, LocalMaximaKeepTheStrongestInBinOrderWithValleyBoundaries)
{
    // Peaks at 1 (5), 4 (7: level with 5, which is not one) and 10 (9); bin 8 loses to the 9 two bins up.
    const GuardedPower power({0, 5, 1, 1, 7, 7, 2, 0, 3, 0.5, 9, 0, 0});
    struct Row
    {
        int32_t maxRegions;
        std::vector<int32_t> peaks;
        std::vector<int32_t> boundaries;
    };
    // With room for five regions all three peaks are kept; with two, the weakest (5 at bin 1)
    // goes, and its boundary with it. Boundary 6 is the lower bin of the pair 6 and 7, whose sum
    // of 2 is the least between the peaks at 4 and 10.
    const Row rows[] = {
        {5, {1, 4, 10}, {2, 6}},
        {2, {4, 10}, {6}},
        {1, {10}, {}},
    };
    for (const Row& row : rows) {
        // There is room for one entry per bin, far more than maxRegions. Entries after the
        // returned count are not examined.
        std::vector<int32_t> peaks(static_cast<std::size_t>(power.bins()), -1);
        std::vector<int32_t> boundaries(4, -1);
        const int32_t count =
            Peaks::pickLocalMaximaRegions(power.data(), power.bins(), row.maxRegions, peaks.data(), boundaries.data());
        ASSERT_EQ(count, static_cast<int32_t>(row.peaks.size())) << row.maxRegions;
        EXPECT_EQ(std::vector<int32_t>(peaks.begin(), peaks.begin() + count), row.peaks) << row.maxRegions;
        // The clamp keeps the end of the range from falling before its start if the count were 0.
        EXPECT_EQ(std::vector<int32_t>(boundaries.begin(), boundaries.begin() + std::max(0, count - 1)), row.boundaries)
            << row.maxRegions;
    }
}

TEST(SpectralPeaksTest, ShellSortIncrementsFollowTheInterleavedSequence)
{
    // Even places follow 9 * 4^k - 9 * 2^k + 1 (1, 19, 109, ...) and odd places 4^k - 3 * 2^k + 1
    // from k = 2 (5, 41, 209, ...).
    const int64_t expected[] = {1, 5, 19, 41, 109, 209, 505, 929, 2161, 3905, 8929, 16001, 36289, 64769};
    for (int32_t i = 0; i < static_cast<int32_t>(std::size(expected)); ++i)
        EXPECT_EQ(Peaks::shellSortIncrement(i), expected[i]) << i;
}

TEST(SpectralPeaksTest, ShellSortOrdersByDescendingPowerAroundEveryIncrement)
{
    std::mt19937 random(99);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    std::vector<double> power(40000);
    for (double& p : power)
        p = unit(random);
    // The counts sit just below, on and just above several increments, where an off-by-one in
    // choosing the first gap would show. 0 and 1 cover lists with nothing to sort.
    for (int32_t count : {0, 1, 2, 4, 5, 6, 18, 19, 20, 41, 42, 109, 500, 3905, 20000}) {
        std::vector<int32_t> bins(static_cast<std::size_t>(count));
        std::iota(bins.begin(), bins.end(), 0);
        std::shuffle(bins.begin(), bins.end(), random);
        Peaks::sortByDescendingPower(bins.data(), count, power.data());
        EXPECT_TRUE(std::is_sorted(bins.begin(), bins.end(), [&](int32_t a, int32_t b) {
            return power[static_cast<std::size_t>(a)] > power[static_cast<std::size_t>(b)];
        })) << count;
        // Order alone would also pass if one bin had been written over the others, so the bins are
        // sorted back and must be exactly 0 to count - 1.
        std::sort(bins.begin(), bins.end());
        for (int32_t i = 0; i < count; ++i)
            ASSERT_EQ(bins[static_cast<std::size_t>(i)], i) << "not a permutation at count " << count;
    }
}

struct RefineRow
{
    const char* name;
    std::vector<double> power;
    int32_t bin;
    double position;
};

void PrintTo(const RefineRow& row, std::ostream* os)
{
    *os << row.name;
}

class RefinePeakTest : public ::testing::TestWithParam<RefineRow>
{};

// refinePeakPosition() gets no bin count, so at bin 0 it depends on the guard cell to the left.
TEST_P(RefinePeakTest, FindsTheVertexOfTheDecibelParabola)
{
    const RefineRow& row = GetParam();
    const GuardedPower power(row.power);
    EXPECT_NEAR(Peaks::refinePeakPosition(power.data(), row.bin), row.position, 1e-12);
}

// Levels −10, 0, −20 dB put the vertex 1/6 bin towards the louder side.
const RefineRow refineRows[] = {
    {"LouderLeft", {0.1, 1.0, 0.01}, 1, 1.0 - 1.0 / 6.0},
    {"LouderRight", {0.01, 1.0, 0.1}, 1, 1.0 + 1.0 / 6.0},
    {"Symmetric", {0.5, 2.0, 0.5}, 1, 1.0},
    {"SilentNeighboursFloorAtMinus100dB", {0.0, 1.0, 1e-12}, 1, 1.0},
    {"AtBinZeroTheGuardCounts", {1.0, 0.1}, 0, 0.5 * (-100.0 + 10.0) / (-100.0 - 10.0)},
    {"AllSilentIsTheBinItself", {0.0, 0.0, 0.0}, 1, 1.0},
};

// With levels l, c and r the vertex lies 0.5 * (l - r) / (l - 2c + r) bins from the centre; -10, 0
// and -20 dB give 0.5 * 10 / -30 = -1/6. Levels stop at -100 dB, so power 0 and 1e-12 count as
// equal. Equal levels throughout would make the divisor zero, and the bin itself is expected.
INSTANTIATE_TEST_SUITE_P(Cases, RefinePeakTest, ::testing::ValuesIn(refineRows),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
