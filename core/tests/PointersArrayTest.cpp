/*
 * Checks an array of pointers by writing its slots as short strings, so that a whole move can be
 * read as a before and after picture. Board builds the array from such a string and turns the
 * result back into one. The arrays point into the Board's own letters, so the Board has to outlive
 * them and the array must not delete what it holds.
 */
#include "core/PointersArray.h"
#include "core/tests/ContainerTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Vantor::PointersArray;

// Slots are written as letters, an empty slot as '-'.
struct Board
{
    char objects[8] = {'A', 'B', 'C', 'D', 'E', 'F', 'G', 'H'};

    // Layout letters must lie between 'A' and 'H', because the letter's distance from 'A' is used
    // as an index into objects.
    PointersArray<char> make(const std::string& layout)
    {
        PointersArray<char> array;
        for (const char slot : layout)
            array.add(slot == '-' ? nullptr : &objects[slot - 'A']);
        return array;
    }

    static std::string layoutOf(const PointersArray<char>& array)
    {
        std::string layout;
        for (const char* slot : array)
            layout += slot == nullptr ? '-' : *slot;
        return layout;
    }
};

struct GapMoveCase
{
    const char* name;
    std::string before;
    int from;
    int to;
    bool useEmptySlot;
    std::string after;
};

class PointersArrayMoveTest : public ::testing::TestWithParam<GapMoveCase>
{};

// The count is checked as well as the layout, because filling a gap moves an empty slot around but
// must not remove it.
TEST_P(PointersArrayMoveTest, FillsTheNearestGapOrShiftsLikeTheArray)
{
    const GapMoveCase& c = GetParam();
    Board board;
    PointersArray<char> array = board.make(c.before);
    array.move(c.from, c.to, c.useEmptySlot);
    EXPECT_EQ(Board::layoutOf(array), c.after);
    EXPECT_EQ(array.count(), int(c.before.size()));
}

// With gap search on, the gap nearest the target absorbs the shift and the source slot becomes
// empty. In "A-B-CD" from 0 to 4, slot 3 is the nearest gap, so C moves from 4 to 3 and A lands in
// 4, giving "--BCAD". When the only gap is the source itself, or the search is off, the elements
// between shift as in a plain array. An index outside the array changes nothing.
INSTANTIATE_TEST_SUITE_P(Examples, PointersArrayMoveTest,
                         ::testing::Values(GapMoveCase{"IntoEmptyTarget", "AB-C", 0, 2, true, "-BAC"},
                                           GapMoveCase{"NoGapShiftsAll", "ABCD", 0, 2, true, "BCAD"},
                                           GapMoveCase{"BackwardsFillsGap", "A-BC", 3, 0, true, "CAB-"},
                                           GapMoveCase{"GapBeforeTarget", "AB-C", 0, 3, true, "-BCA"},
                                           GapMoveCase{"EmptyTargetAtEnd", "ABC-", 1, 3, true, "A-CB"},
                                           GapMoveCase{"WithoutGapSearch", "AB-C", 0, 3, false, "B-CA"},
                                           GapMoveCase{"NearestGapFromTarget", "A-B-CD", 0, 4, true, "--BCAD"},
                                           GapMoveCase{"EmptyTargetBackwards", "-BCD", 3, 0, true, "DBC-"},
                                           GapMoveCase{"SourceSlotIsNotSearched", "AB-C", 2, 0, true, "-ABC"},
                                           GapMoveCase{"SamePosition", "AB-C", 2, 2, true, "AB-C"},
                                           GapMoveCase{"TargetOutside", "AB-C", 0, 4, true, "AB-C"},
                                           GapMoveCase{"SourceOutside", "AB-C", -1, 2, true, "AB-C"}),
                         [](const auto& info) { return std::string(info.param.name); });

// Growing again after a cut must show empty slots, not the old B, C and D, so dropped slots have
// to be cleared when the count shrinks. A negative count is ignored.
TEST(PointersArrayTest, SetCountNullsDroppedAndGainedSlots)
{
    Board board;
    PointersArray<char> array = board.make("ABCD");
    array.setCount(1);
    EXPECT_EQ(Board::layoutOf(array), "A");
    EXPECT_TRUE(Vantor::testing::slackIsZero(array));
    array.setCount(5);
    EXPECT_EQ(Board::layoutOf(array), "A----");
    EXPECT_EQ(array.capacity(), 5);
    array.setCount(-1);
    EXPECT_EQ(Board::layoutOf(array), "A----");

    PointersArray<char> fresh(10);
    fresh.setCount(10);
    EXPECT_EQ(Board::layoutOf(fresh), "----------");
    EXPECT_EQ(fresh.capacity(), 10);
}

// Writing through the copy is visible through the original because only the pointers are copied.
TEST(PointersArrayTest, CopiesShareThePointedObjects)
{
    Board board;
    const PointersArray<char> original = board.make("AB");
    PointersArray<char> copy(original);
    ASSERT_EQ(copy.count(), 2);
    EXPECT_EQ(copy[0], original[0]);
    *copy[1] = 'Z';
    EXPECT_EQ(*original[1], 'Z');
}

} // namespace
