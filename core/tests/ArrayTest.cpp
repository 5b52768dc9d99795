/*
 * Pins down the behaviour of Array: growth, removal, insertion, searches, reordering, copying,
 * sorting and calls through overridden methods. Many groups are tables: a case struct holds the
 * inputs and expected results, a parameterized test runs each case on a fresh array, and the case
 * name becomes part of the test name. Operations with different signatures are wrapped in lambdas
 * that take the array by reference, so one test body can run a whole table. Contents are compared
 * as vectors through elementsOf, and tests that move or drop elements often check the capacity and
 * the slots past the count as well.
 */
#include "core/Array.h"
#include "core/tests/ContainerTestSupport.h"
#include "testing/AllocationCounter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <utility>
#include <vector>

namespace {

using Vantor::Array;
using Vantor::testing::arrayOf;
using Vantor::testing::elementsOf;
using Vantor::testing::longText;
using Vantor::testing::slackIsZero;

using Strings = std::vector<std::string>;

// Appends one text at a time, so the capacity follows the growth rule instead of matching the
// count: two texts end with capacity 2, and three to five texts with capacity 5. Several tests
// below depend on that spare room or on its absence.
Array<std::string> stringArray(const Strings& texts)
{
    Array<std::string> array;
    for (const auto& text : texts)
        array.add(text);
    return array;
}

// Growth -------------------------------------------------------------------------------------------------------------

struct GrowthCase
{
    const char* name;
    int initialCapacity;
    std::vector<std::pair<int, int>> countAndNewCapacity; // the append that raised the capacity, and its value
};

class ArrayGrowthTest : public ::testing::TestWithParam<GrowthCase>
{};

TEST_P(ArrayGrowthTest, AppendingOneAtATimeFollowsTheGrowthRule)
{
    const GrowthCase& c = GetParam();
    Array<int> array(c.initialCapacity);
    // A negative initial capacity counts as zero.
    EXPECT_EQ(array.capacity(), std::max(c.initialCapacity, 0));

    std::vector<std::pair<int, int>> changes;
    int capacity = array.capacity();
    // The loop stops at the last append listed in the case, so a table must end with a growth
    // step; later growth is not observed.
    const int lastCount = c.countAndNewCapacity.back().first;
    for (int n = 1; n <= lastCount; ++n) {
        ASSERT_TRUE(array.add(n));
        // Records only the appends that changed the capacity, and updates the remembered value in
        // the same expression.
        if (array.capacity() != capacity)
            changes.emplace_back(n, capacity = array.capacity());
        ASSERT_TRUE(slackIsZero(array)) << "after append " << n;
    }
    EXPECT_EQ(changes, c.countAndNewCapacity);
    for (int i = 0; i < array.count(); ++i)
        ASSERT_EQ(array[i], i + 1);
}

// When the count n no longer fits, the new capacity is n + n / 2 + 1 with integer division. Append
// 3 gives 3 + 1 + 1 = 5 and append 6 gives 6 + 3 + 1 = 10. From an initial capacity of 16 the
// first growth comes at append 17, with 17 + 8 + 1 = 26.
INSTANTIATE_TEST_SUITE_P(
    Capacities, ArrayGrowthTest,
    ::testing::Values(
        GrowthCase{
            "FromEmpty",
            0,
            {{1, 2}, {3, 5}, {6, 10}, {11, 17}, {18, 28}, {29, 44}, {45, 68}, {69, 104}, {105, 158}, {159, 239}}},
        GrowthCase{"FromSixteen", 16, {{17, 26}, {27, 41}, {42, 64}, {65, 98}, {99, 149}, {150, 226}}},
        GrowthCase{"NegativeInitialCapacityStartsEmpty", -3, {{1, 2}, {3, 5}}}),
    [](const auto& info) { return std::string(info.param.name); });

struct BulkGrowthCase
{
    const char* name;
    std::function<void(Array<int>&)> operation;
    int expectedCount;
    int expectedCapacity;
};

class ArrayBulkGrowthTest : public ::testing::TestWithParam<BulkGrowthCase>
{};

// Every operation that raises the count grows once for the count it reaches, not element by element.
TEST_P(ArrayBulkGrowthTest, GrowsForTheCountItReaches)
{
    // arrayOf gives a capacity equal to the count here, so an operation that needs a fourth slot
    // has to grow at once.
    Array<int> array = arrayOf<int>({1, 2, 3});
    ASSERT_EQ(array.capacity(), 3);
    GetParam().operation(array);
    EXPECT_EQ(array.count(), GetParam().expectedCount);
    EXPECT_EQ(array.capacity(), GetParam().expectedCapacity);
    EXPECT_TRUE(slackIsZero(array));
}

// The capacities follow from the final count. Adding ten reaches 13, hence 13 + 6 + 1 = 20;
// appending singly would have gone through 7 and 13 and stopped at 13. Reserving 40 gives 61
// although the count is 0. Resizing to 2 stays within the capacity of 3 and leaves it alone, while
// clear drops it to 0.
INSTANTIATE_TEST_SUITE_P(
    Operations, ArrayBulkGrowthTest,
    ::testing::Values(BulkGrowthCase{"AddAllTen",
                                     [](Array<int>& a) { a.addAll(Array<int>(std::vector<int>(10, 7).data(), 10)); },
                                     13, 20},
                      BulkGrowthCase{"InsertAllFourAtFront",
                                     [](Array<int>& a) {
                                         // Reaches a count of 7, so the capacity is 7 + 3 + 1 =
                                         // 11.
                                         a.insertAll(0, arrayOf<int>({4, 5, 6, 7}));
                                     },
                                     7, 11},
                      BulkGrowthCase{"ResizeToTwelve", [](Array<int>& a) { a.resize(12); }, 12, 19},
                      BulkGrowthCase{"ClearAndReserveForty", [](Array<int>& a) { a.clearAndReserve(40); }, 0, 61},
                      BulkGrowthCase{"AssignFromEight",
                                     [](Array<int>& a) {
                                         // Assignment grows the target by its own rule: eight
                                         // elements do not fit in 3 slots, so the capacity becomes
                                         // 8 + 4 + 1 = 13.
                                         const Array<int> eight = arrayOf<int>({1, 2, 3, 4, 5, 6, 7, 8});
                                         a = eight;
                                     },
                                     8, 13},
                      BulkGrowthCase{"ResizeWithinCapacity", [](Array<int>& a) { a.resize(2); }, 2, 3},
                      BulkGrowthCase{"ClearFreesStorage", [](Array<int>& a) { a.clear(); }, 0, 0}),
    [](const auto& info) { return std::string(info.param.name); });

// Removal and slack --------------------------------------------------------------------------------------------------

struct RemoveRangeCase
{
    const char* name;
    int first;
    int last;
    // Decides whether the element at last goes too: with first 1 and last 3, true drops three
    // elements and false drops two.
    bool includeLast;
    // Holds the short tags of the survivors; the test passes them through longText before
    // comparing.
    Strings expected;
};

class ArrayRemoveRangeTest : public ::testing::TestWithParam<RemoveRangeCase>
{};

TEST_P(ArrayRemoveRangeTest, DropsTheRunAndZeroesTheSlotsLeftBehind)
{
    const RemoveRangeCase& c = GetParam();
    Array<std::string> array = stringArray({longText("0"), longText("1"), longText("2"), longText("3"), longText("4")});
    // Removing a range must not give storage back, even when no element is left.
    const int capacity = array.capacity();
    array.removeRange(c.first, c.last, c.includeLast);
    Strings expected;
    for (const auto& tag : c.expected)
        expected.push_back(longText(tag));
    EXPECT_EQ(elementsOf(array), expected);
    EXPECT_EQ(array.capacity(), capacity);
    EXPECT_TRUE(slackIsZero(array));
}

// Bounds are checked, not clamped. Range 0 to 5 is valid for five elements when last is excluded,
// but with last included it would need an element 5, so nothing is removed. Equal bounds drop
// nothing or one element, depending on includeLast.
INSTANTIATE_TEST_SUITE_P(
    Ranges, ArrayRemoveRangeTest,
    ::testing::Values(RemoveRangeCase{"MiddleIncludingLast", 1, 3, true, {"0", "4"}},
                      RemoveRangeCase{"MiddleExcludingLast", 1, 3, false, {"0", "3", "4"}},
                      RemoveRangeCase{"EverythingExcludingEnd", 0, 5, false, {}},
                      RemoveRangeCase{"EverythingIncludingLast", 0, 4, true, {}},
                      RemoveRangeCase{"TailOnly", 3, 4, true, {"0", "1", "2"}},
                      RemoveRangeCase{"EmptyRun", 2, 2, false, {"0", "1", "2", "3", "4"}},
                      RemoveRangeCase{"SingleIncluded", 2, 2, true, {"0", "1", "3", "4"}},
                      RemoveRangeCase{"ReversedRangeChangesNothing", 3, 1, false, {"0", "1", "2", "3", "4"}},
                      RemoveRangeCase{"NegativeFirstChangesNothing", -1, 2, false, {"0", "1", "2", "3", "4"}},
                      RemoveRangeCase{"PastTheEndChangesNothing", 0, 5, true, {"0", "1", "2", "3", "4"}}),
    [](const auto& info) { return std::string(info.param.name); });

// The removed element is returned by value, and the capacity stays as it was even though the array
// is now empty; only the slot has to be zeroed.
TEST(ArrayTest, RemoveGivesTheElementBackAndKeepsCapacity)
{
    Array<std::string> array = stringArray({longText("only")});
    const int capacity = array.capacity();
    EXPECT_EQ(array.remove(0), longText("only"));
    EXPECT_EQ(array.count(), 0);
    EXPECT_EQ(array.capacity(), capacity);
    EXPECT_TRUE(slackIsZero(array));
}

// A slot vacated by a removal must not keep a second handle to a text that is still alive elsewhere.
TEST(ArrayTest, ResizeAfterRemovalYieldsEmptyValuesNotStaleElements)
{
    Array<std::string> array = stringArray({longText("a"), longText("b"), longText("c")});
    EXPECT_EQ(array.remove(1), longText("b"));
    EXPECT_TRUE(slackIsZero(array));
    // Three texts gave a capacity of 5, so this resize does not reallocate: it exposes the very
    // slot that the removal vacated. If that slot still held its old content, the third element
    // would not be empty.
    array.resize(3);
    EXPECT_EQ(elementsOf(array), (Strings{longText("a"), longText("c"), ""}));
}

TEST(ArrayTest, ResizeGainsEmptyValuesAndDestroysDroppedOnes)
{
    Array<std::string> strings = stringArray({longText("a"), longText("b"), longText("c"), longText("d")});
    strings.resize(1);
    EXPECT_EQ(elementsOf(strings), (Strings{longText("a")}));
    EXPECT_TRUE(slackIsZero(strings));
    // Slots 1 and 2 held "b" and "c" before the shrink and are reused here without a reallocation,
    // so they must come back as empty strings.
    strings.resize(3);
    EXPECT_EQ(elementsOf(strings), (Strings{longText("a"), "", ""}));

    Array<float> floats = arrayOf<float>({1.5f});
    floats.resize(4);
    EXPECT_EQ(elementsOf(floats), (std::vector<float>{1.5f, 0.0f, 0.0f, 0.0f}));
    // Elements gained by resize have the empty value of their type: "" for strings, 0 for numbers
    // and null for pointers.
    Array<int*> pointers;
    pointers.resize(2);
    EXPECT_EQ(elementsOf(pointers), (std::vector<int*>{nullptr, nullptr}));
}

TEST(ArrayTest, ClearFreesStorageAndResetAllKeepsIt)
{
    Array<std::string> array = stringArray({longText("a"), longText("b"), longText("c")});
    const int capacity = array.capacity();
    // resetAll turns each element into an empty value but keeps count and capacity, whereas clear
    // below drops the elements and the storage, leaving data() null.
    array.resetAll();
    EXPECT_EQ(elementsOf(array), (Strings{"", "", ""}));
    EXPECT_EQ(array.capacity(), capacity);
    array.clear();
    EXPECT_EQ(array.count(), 0);
    EXPECT_EQ(array.capacity(), 0);
    EXPECT_EQ(array.data(), nullptr);
}

// Insertion ----------------------------------------------------------------------------------------------------------

TEST(ArrayTest, InsertAndInsertAllPlaceElementsAtTheirPositions)
{
    Array<std::string> array = stringArray({"a", "d"});
    EXPECT_TRUE(array.insert(1, "c"));
    EXPECT_TRUE(array.insert(1, "b"));
    // The index equals the count here, which is allowed and appends. One step further would be
    // refused.
    EXPECT_TRUE(array.insert(4, "e"));
    EXPECT_TRUE(array.addFirst("start"));
    EXPECT_EQ(elementsOf(array), (Strings{"start", "a", "b", "c", "d", "e"}));

    EXPECT_TRUE(array.insertAll(2, stringArray({"x", "y"})));
    EXPECT_EQ(elementsOf(array), (Strings{"start", "a", "x", "y", "b", "c", "d", "e"}));
    // Inserting an empty array at a valid position answers true, but addAll with an empty array
    // answers false. Neither changes the count, so callers must not read the two results in the
    // same way.
    EXPECT_TRUE(array.insertAll(3, Array<std::string>()));
    EXPECT_EQ(array.count(), 8);
    EXPECT_FALSE(array.addAll(Array<std::string>()));
    EXPECT_EQ(array.count(), 8);
}

// Inserting an element of the array itself must survive the reallocation that the insertion causes.
TEST(ArrayTest, InsertingItsOwnElementSurvivesReallocation)
{
    Array<std::string> array = stringArray({longText("a"), longText("b")});
    // The test needs a full array, so that the next add has to move the elements to new storage
    // while its argument still refers to the old one.
    ASSERT_EQ(array.count(), array.capacity());
    EXPECT_TRUE(array.add(array[0]));
    // There is spare room now, so nothing is reallocated, but the shift changes the slot the
    // argument refers to: slot 2 receives "b". The value has to be taken before the shift for "a"
    // to arrive at the front.
    EXPECT_TRUE(array.insert(0, array[2]));
    EXPECT_EQ(elementsOf(array), (Strings{longText("a"), longText("a"), longText("b"), longText("a")}));
}

TEST(ArrayTest, BulkOperationsWithItselfUseASnapshot)
{
    Array<int> added = arrayOf<int>({1, 2});
    // Reading the source's count while appending to it would chase a growing end; the count and
    // elements from before the call are what gets added.
    EXPECT_TRUE(added.addAll(added));
    EXPECT_EQ(elementsOf(added), (std::vector<int>{1, 2, 1, 2}));

    Array<int> inserted = arrayOf<int>({1, 2, 3});
    // The original 1, 2, 3 goes in between the 1 and the 2, giving 1, then 1, 2, 3, then 2, 3.
    EXPECT_TRUE(inserted.insertAll(1, inserted));
    EXPECT_EQ(elementsOf(inserted), (std::vector<int>{1, 1, 2, 3, 2, 3}));

    Array<int> removed = arrayOf<int>({1, 2, 2, 3});
    // Both duplicates have to go as well, although the list of values to remove is the array that
    // shrinks.
    removed.removeAll(removed);
    EXPECT_EQ(removed.count(), 0);

    Array<int> retained = arrayOf<int>({1, 2, 2, 3});
    retained.retainAll(retained);
    EXPECT_EQ(elementsOf(retained), (std::vector<int>{1, 2, 2, 3}));
}

// Value searches -----------------------------------------------------------------------------------------------------

struct OccurrenceCase
{
    const char* name;
    Strings initial;
    // Answers with the operation's own result; the lambdas for removeAll and retainAll answer true
    // themselves, so those cases rest on the remaining elements alone.
    std::function<bool(Array<std::string>&)> operation;
    bool expectedResult;
    Strings expected;
};

class ArrayOccurrenceTest : public ::testing::TestWithParam<OccurrenceCase>
{};

TEST_P(ArrayOccurrenceTest, RemovesTheRightElementsAndAnswers)
{
    const OccurrenceCase& c = GetParam();
    Array<std::string> array = stringArray(c.initial);
    EXPECT_EQ(c.operation(array), c.expectedResult);
    EXPECT_EQ(elementsOf(array), c.expected);
    EXPECT_TRUE(slackIsZero(array));
}

// Searching from the back has to include index 0, which "LastOccurrenceAtIndexZero" covers. In
// "AllOccurrencesOfItsOwnElement" the argument refers to slot 0 of the same array; once that
// element is removed, "b" moves into the slot, so the value must be copied before the first
// removal.
INSTANTIATE_TEST_SUITE_P(
    Operations, ArrayOccurrenceTest,
    ::testing::Values(
        OccurrenceCase{
            "LastOccurrenceAtIndexZero", {"x", "a"}, [](auto& a) { return a.removeLastOccurrence("x"); }, true, {"a"}},
        OccurrenceCase{"LastOccurrenceOfTwo",
                       {"a", "x", "b", "x"},
                       [](auto& a) { return a.removeLastOccurrence("x"); },
                       true,
                       {"a", "x", "b"}},
        OccurrenceCase{"FirstOccurrenceOfTwo",
                       {"a", "x", "b", "x"},
                       [](auto& a) { return a.removeFirstOccurrence("x"); },
                       true,
                       {"a", "b", "x"}},
        OccurrenceCase{
            "FirstOccurrenceAbsent", {"a"}, [](auto& a) { return a.removeFirstOccurrence("x"); }, false, {"a"}},
        OccurrenceCase{
            "AllOccurrences", {"a", "b", "a", "a"}, [](auto& a) { return a.removeAllOccurrences("a"); }, true, {"b"}},
        OccurrenceCase{"AllOccurrencesOfItsOwnElement",
                       {"a", "b", "a", "a"},
                       [](auto& a) { return a.removeAllOccurrences(a[0]); },
                       true,
                       {"b"}},
        OccurrenceCase{
            "AllOccurrencesAbsent", {"a", "b"}, [](auto& a) { return a.removeAllOccurrences("z"); }, false, {"a", "b"}},
        OccurrenceCase{"AddIfAbsentPresent", {"a", "b"}, [](auto& a) { return a.addIfAbsent("b"); }, false, {"a", "b"}},
        OccurrenceCase{"AddIfAbsentAbsent", {"a"}, [](auto& a) { return a.addIfAbsent("b"); }, true, {"a", "b"}},
        OccurrenceCase{"RemoveAllOfOther",
                       {"a", "b", "a", "c"},
                       [](auto& a) {
                           // Both occurrences of "a" go although the argument holds it once:
                           // membership decides, not the number of copies.
                           a.removeAll(stringArray({"a", "c"}));
                           return true;
                       },
                       true,
                       {"b"}},
        OccurrenceCase{"RemoveAllOfEmpty",
                       {"a", "b"},
                       [](auto& a) {
                           a.removeAll(Array<std::string>());
                           return true;
                       },
                       true,
                       {"a", "b"}},
        OccurrenceCase{"RetainAllOfOther",
                       {"a", "b", "a", "c"},
                       [](auto& a) {
                           // "z" is not in the array and has no effect, and both copies of "a"
                           // stay.
                           a.retainAll(stringArray({"a", "z"}));
                           return true;
                       },
                       true,
                       {"a", "a"}},
        OccurrenceCase{"RetainAllOfEmptyEmpties",
                       {"a", "b"},
                       [](auto& a) {
                           // Nothing is a member of an empty array, so nothing is retained.
                           a.retainAll(Array<std::string>());
                           return true;
                       },
                       true,
                       {}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ArrayTest, CountsAndFindsWithTheElementsOwnEquality)
{
    const Array<std::string> array = stringArray({"a", "b", "a"});
    EXPECT_EQ(array.countOccurrences("a"), 2);
    EXPECT_EQ(array.countOccurrences("z"), 0);
    EXPECT_EQ(array.indexOf("b"), 1);
    EXPECT_EQ(array.indexOf("z"), -1);

    const Array<float> zeros = arrayOf<float>({0.0f});
    // 0.0f and -0.0f compare equal but have different bit patterns, so a search that compared
    // bytes would miss this.
    EXPECT_EQ(zeros.indexOf(-0.0f), 0);
}

TEST(ArrayTest, NaNIsNeverFound)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    Array<float> array = arrayOf<float>({1.0f, nan, 2.0f});
    EXPECT_EQ(array.countOccurrences(nan), 0);
    EXPECT_EQ(array.indexOf(nan), -1);
    EXPECT_FALSE(array.removeFirstOccurrence(nan));
    EXPECT_FALSE(array.removeLastOccurrence(nan));
    EXPECT_FALSE(array.removeAllOccurrences(nan));
    // NaN is unequal even to itself, so it counts as absent each time and is appended twice,
    // taking the count from 3 to 5.
    EXPECT_TRUE(array.addIfAbsent(nan));
    EXPECT_TRUE(array.addIfAbsent(nan));
    EXPECT_EQ(array.count(), 5);
    // equals has to compare the elements even when both sides are the same object; a shortcut on
    // the address would answer true.
    EXPECT_FALSE(array.equals(array));
}

// An element that equals nothing cannot be removed by value; keeping it must not stall the walk.
TEST(ArrayTest, RetainAllLeavesNaNInPlaceAndTerminates)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    Array<float> array = arrayOf<float>({1.0f, nan, 2.0f, 1.0f});
    // The NaN in the argument matches nothing, so the one in the array is not found among the
    // values to keep, yet removing it by value fails too and it stays. Only 2.0f goes, leaving 1,
    // NaN, 1.
    array.retainAll(arrayOf<float>({1.0f, nan}));
    ASSERT_EQ(array.count(), 3);
    EXPECT_EQ(array[0], 1.0f);
    EXPECT_TRUE(std::isnan(array[1]));
    EXPECT_EQ(array[2], 1.0f);

    // With itself as the argument the NaN again cannot be matched, and the count must still stay
    // at 3.
    array.retainAll(array);
    EXPECT_EQ(array.count(), 3);
}

struct EqualsCase
{
    const char* name;
    std::vector<int> a;
    std::vector<int> b;
    bool equal;
};

class ArrayEqualsTest : public ::testing::TestWithParam<EqualsCase>
{};

TEST_P(ArrayEqualsTest, ComparesCountsAndElementsInOrder)
{
    const EqualsCase& c = GetParam();
    // For an empty vector data() may be null, so the constructor has to accept a null pointer
    // together with a count of 0.
    const Array<int> a(c.a.data(), int(c.a.size()));
    const Array<int> b(c.b.data(), int(c.b.size()));
    EXPECT_EQ(a.equals(b), c.equal);
    // Comparing both ways catches a check that walks only one side: {1, 2} matches the start of
    // {1, 2, 3}, but not the other way round.
    EXPECT_EQ(b.equals(a), c.equal);
}

INSTANTIATE_TEST_SUITE_P(Pairs, ArrayEqualsTest,
                         ::testing::Values(EqualsCase{"BothEmpty", {}, {}, true},
                                           EqualsCase{"Same", {1, 2, 3}, {1, 2, 3}, true},
                                           EqualsCase{"Reordered", {1, 2, 3}, {1, 3, 2}, false},
                                           EqualsCase{"Prefix", {1, 2}, {1, 2, 3}, false},
                                           EqualsCase{"EmptyAndOne", {}, {0}, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// Reordering ---------------------------------------------------------------------------------------------------------

struct MoveCase
{
    const char* name;
    int from;
    // The index at which the element ends up, counted after it has been taken out: moving 0 to 3
    // in a, b, c, d, e gives b, c, d, a, e.
    int to;
    Strings expected;
};

class ArrayMoveTest : public ::testing::TestWithParam<MoveCase>
{};

TEST_P(ArrayMoveTest, ShiftsTheElementsBetweenTowardsFrom)
{
    const MoveCase& c = GetParam();
    Array<std::string> array = stringArray({"a", "b", "c", "d", "e"});
    array.move(c.from, c.to);
    EXPECT_EQ(elementsOf(array), c.expected);
}

// Elements between the two positions shift by one and the others stay. An index outside 0 to 4
// leaves the array as it is; a target of 5 is not taken to mean the end.
INSTANTIATE_TEST_SUITE_P(Positions, ArrayMoveTest,
                         ::testing::Values(MoveCase{"ForwardZeroToThree", 0, 3, {"b", "c", "d", "a", "e"}},
                                           MoveCase{"BackThreeToZero", 3, 0, {"d", "a", "b", "c", "e"}},
                                           MoveCase{"SamePosition", 2, 2, {"a", "b", "c", "d", "e"}},
                                           MoveCase{"LastToFirst", 4, 0, {"e", "a", "b", "c", "d"}},
                                           MoveCase{"Neighbours", 1, 2, {"a", "c", "b", "d", "e"}},
                                           MoveCase{"TargetPastEnd", 0, 5, {"a", "b", "c", "d", "e"}},
                                           MoveCase{"NegativeSource", -1, 2, {"a", "b", "c", "d", "e"}}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ArrayTest, SwapExchangesTwoElements)
{
    Array<std::string> array = stringArray({longText("a"), longText("b"), longText("c")});
    array.swap(0, 2);
    // Swapping a slot with itself has to keep its element, and the next call names index 3 of a
    // three-element array, which is ignored.
    array.swap(1, 1);
    array.swap(1, 3);
    EXPECT_EQ(elementsOf(array), (Strings{longText("c"), longText("b"), longText("a")}));
}

// Indices outside the array ------------------------------------------------------------------------------------------

struct OutOfRangeCase
{
    const char* name;
    std::function<bool(Array<std::string>&)> operation; // answers whether the operation's own result was the safe one
};

class ArrayOutOfRangeTest : public ::testing::TestWithParam<OutOfRangeCase>
{};

TEST_P(ArrayOutOfRangeTest, ChangesNothingAndAnswersSafely)
{
    // Three texts leave a capacity of 5, so index 3 lies within the storage but past the count. A
    // bounds check against the capacity would let it through.
    Array<std::string> array = stringArray({longText("a"), longText("b"), longText("c")});
    const int capacity = array.capacity();
    EXPECT_TRUE(GetParam().operation(array));
    EXPECT_EQ(elementsOf(array), (Strings{longText("a"), longText("b"), longText("c")}));
    EXPECT_EQ(array.capacity(), capacity);
    EXPECT_TRUE(slackIsZero(array));
}

// The first refused index depends on the operation: set and remove already refuse 3, the count,
// while insert accepts 3 as an append and refuses 4. A refused remove answers with the empty
// value.
INSTANTIATE_TEST_SUITE_P(
    Operations, ArrayOutOfRangeTest,
    ::testing::Values(OutOfRangeCase{"SetPastEnd", [](auto& a) { return !a.set(3, "x"); }},
                      OutOfRangeCase{"SetNegative", [](auto& a) { return !a.set(-1, "x"); }},
                      OutOfRangeCase{"InsertPastCount", [](auto& a) { return !a.insert(4, "x"); }},
                      OutOfRangeCase{"InsertNegative", [](auto& a) { return !a.insert(-1, "x"); }},
                      OutOfRangeCase{"InsertAllPastCount", [](auto& a) { return !a.insertAll(5, stringArray({"x"})); }},
                      OutOfRangeCase{"RemovePastEnd", [](auto& a) { return a.remove(3).empty(); }},
                      OutOfRangeCase{"RemoveNegative", [](auto& a) { return a.remove(-2).empty(); }},
                      OutOfRangeCase{"ResizeNegative",
                                     [](auto& a) {
                                         // resize gives no answer to judge, so the lambda returns
                                         // true and the unchanged elements and capacity decide the
                                         // test.
                                         a.resize(-1);
                                         return true;
                                     }},
                      OutOfRangeCase{"SwapPastEnd",
                                     [](auto& a) {
                                         a.swap(0, 3);
                                         return true;
                                     }},
                      OutOfRangeCase{"WriteThroughElementAccess",
                                     [](auto& a) {
                                         // Element access with a bad index still yields something
                                         // that can be assigned to. The text must not reach the
                                         // array, and the next bad access must read as empty
                                         // instead of giving back what was written.
                                         a[3] = "written";
                                         a[-1] = "written";
                                         // std::as_const makes the second read go through a const
                                         // array.
                                         return a[3].empty() && std::as_const(a)[7].empty();
                                     }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ArrayTest, RemovingFromAnEmptyArrayGivesTheEmptyValue)
{
    Array<int> array;
    // The empty value for int is 0, which looks the same as a removed element of value 0, so a
    // caller who needs to tell them apart must check the count first.
    EXPECT_EQ(array.removeFirst(), 0);
    EXPECT_EQ(array.removeLast(), 0);
    EXPECT_EQ(array.count(), 0);
}

// Copying ------------------------------------------------------------------------------------------------------------

TEST(ArrayTest, CopiesKeepCapacityAndAssignmentNeverShrinks)
{
    Array<std::string> original(16);
    original.add(longText("a"));
    original.add(longText("b"));
    const Array<std::string> copy(original);
    // The copy takes over the capacity of 16, not just room for its two elements.
    EXPECT_EQ(copy.capacity(), 16);
    EXPECT_TRUE(copy.equals(original));

    Array<std::string> large = stringArray({"1", "2", "3", "4", "5", "6", "7", "8", "9", "10", "11"});
    const int capacity = large.capacity();
    // Eleven appends gave large a capacity of 17. Assigning two elements reuses that storage, so
    // nine former elements have to be destroyed and their slots zeroed.
    large = copy;
    EXPECT_EQ(elementsOf(large), (Strings{longText("a"), longText("b")}));
    EXPECT_EQ(large.capacity(), capacity);
    EXPECT_TRUE(slackIsZero(large));

    const auto& self = large;
    // The const reference selects copy assignment with the array as its own source; dropping the
    // old elements before copying would lose both texts.
    large = self;
    EXPECT_EQ(elementsOf(large), (Strings{longText("a"), longText("b")}));
}

TEST(ArrayTest, MovingTakesTheStorageAndLeavesTheSourceEmpty)
{
    Array<std::string> source = stringArray({longText("a"), longText("b")});
    // Remembered so that the comparison after the move shows the same storage changing hands, with
    // no element copied.
    const std::string* storage = source.data();
    Array<std::string> target(std::move(source));
    EXPECT_EQ(target.data(), storage);
    // Reading the source after the move is intended: Array promises that it is empty and without
    // storage, not merely in some valid state.
    EXPECT_EQ(source.count(), 0);
    EXPECT_EQ(source.capacity(), 0);

    Array<std::string> assigned = stringArray({"old"});
    // The target already owns an element, which must be replaced and not kept alongside the new
    // ones.
    assigned = std::move(target);
    EXPECT_EQ(elementsOf(assigned), (Strings{longText("a"), longText("b")}));
    EXPECT_EQ(target.count(), 0);
}

// Dispatch through the overridable operations -------------------------------------------------------------------------

// Refuses negative values at insert and records every removal and swap, to show which compound operations reach them.
class GuardedArray : public Array<int>
{
public:
    using Array<int>::Array;

    // A negative value is refused without reaching the base. The qualified call runs the base
    // version directly; an unqualified one would call this override again.
    bool insert(int index, const int& value) override { return value >= 0 && Array<int>::insert(index, value); }

    int remove(int index) override
    {
        // Recorded before the base checks the index, so a refused removal would show up as well.
        removals.push_back(index);
        return Array<int>::remove(index);
    }

    void swap(int i, int j) override
    {
        // Counts calls, including any that the base ignores because of a bad index.
        ++swaps;
        Array<int>::swap(i, j);
    }

    // Indices in call order, each valid for the array as it was at that moment, after the earlier
    // removals had shifted it.
    std::vector<int> removals;
    int swaps = 0;
};

struct DispatchCase
{
    const char* name;
    std::function<void(Array<int>&)> operation;
    std::vector<int> expected;
    std::vector<int> expectedRemovals;
};

class ArrayDispatchTest : public ::testing::TestWithParam<DispatchCase>
{};

TEST_P(ArrayDispatchTest, CompoundOperationsReachTheOverride)
{
    const DispatchCase& c = GetParam();
    GuardedArray guarded;
    // The qualified call fills the array past the override, so the starting content does not
    // depend on the behaviour under test.
    for (const int value : {5, 6, 5, 7})
        guarded.Array<int>::insert(guarded.count(), value);
    // Working through a base reference shows that add, removeFirst and the rest, defined in the
    // base, reach the overrides by virtual dispatch.
    Array<int>& asBase = guarded;
    c.operation(asBase);
    EXPECT_EQ(elementsOf(asBase), c.expected);
    EXPECT_EQ(guarded.removals, c.expectedRemovals);
}

// The recorded indices fix the order of the removals. Taking each 5 out of 5, 6, 5, 7 removes
// index 0, leaving 6, 5, 7, and then index 1. Retaining only 6 removes index 0, then index 1
// twice, as the next element slides into the freed place.
INSTANTIATE_TEST_SUITE_P(
    Operations, ArrayDispatchTest,
    ::testing::Values(DispatchCase{"AddRefused", [](auto& a) { a.add(-1); }, {5, 6, 5, 7}, {}},
                      DispatchCase{"AddFirstRefused", [](auto& a) { a.addFirst(-1); }, {5, 6, 5, 7}, {}},
                      DispatchCase{"AddLastRefused", [](auto& a) { a.addLast(-1); }, {5, 6, 5, 7}, {}},
                      DispatchCase{"AddIfAbsentRefused", [](auto& a) { a.addIfAbsent(-1); }, {5, 6, 5, 7}, {}},
                      DispatchCase{"AddAccepted", [](auto& a) { a.add(8); }, {5, 6, 5, 7, 8}, {}},
                      DispatchCase{"RemoveFirst", [](auto& a) { a.removeFirst(); }, {6, 5, 7}, {0}},
                      DispatchCase{"RemoveLast", [](auto& a) { a.removeLast(); }, {5, 6, 5}, {3}},
                      DispatchCase{"RemoveAllOccurrences", [](auto& a) { a.removeAllOccurrences(5); }, {6, 7}, {0, 1}},
                      DispatchCase{"RemoveLastOccurrence", [](auto& a) { a.removeLastOccurrence(5); }, {5, 6, 7}, {2}},
                      DispatchCase{"RemoveAll",
                                   [](auto& a) {
                                       // The argument's order drives the work: 7 is removed first,
                                       // at index 3, then 6 at index 1. A walk along the array
                                       // would have recorded 1 and then 2.
                                       a.removeAll(arrayOf<int>({7, 6}));
                                   },
                                   {5, 5},
                                   {3, 1}},
                      DispatchCase{"RetainAll", [](auto& a) { a.retainAll(arrayOf<int>({6})); }, {6}, {0, 1, 1}}),
    [](const auto& info) { return std::string(info.param.name); });

// Sorting ------------------------------------------------------------------------------------------------------------

struct SortCase
{
    const char* name;
    std::vector<int> input;
    bool ascending;
    std::vector<int> expected;
};

class ArraySortTest : public ::testing::TestWithParam<SortCase>
{};

TEST_P(ArraySortTest, OrdersByTheComparatorInTheAskedDirection)
{
    const SortCase& c = GetParam();
    Array<int> array(c.input.data(), int(c.input.size()));
    // The comparator stays the same in both directions; the flag alone turns the order around.
    array.sort(Vantor::testing::IntComparator::instance(), c.ascending);
    EXPECT_EQ(elementsOf(array), c.expected);
}

// "Extremes" covers values whose difference does not fit in an int, where comparing by subtraction
// would overflow and give the wrong sign. Empty and single-element inputs have to pass through
// unchanged.
INSTANTIATE_TEST_SUITE_P(
    Inputs, ArraySortTest,
    ::testing::Values(SortCase{"Empty", {}, true, {}}, SortCase{"Single", {4}, false, {4}},
                      SortCase{"TwoAscending", {2, 1}, true, {1, 2}}, SortCase{"TwoDescending", {1, 2}, false, {2, 1}},
                      SortCase{"Shuffled", {5, 3, 9, 1, 7, 2, 8}, true, {1, 2, 3, 5, 7, 8, 9}},
                      SortCase{"ShuffledDescending", {5, 3, 9, 1, 7, 2, 8}, false, {9, 8, 7, 5, 3, 2, 1}},
                      SortCase{"Duplicates", {3, 1, 3, 2, 1, 3}, true, {1, 1, 2, 3, 3, 3}},
                      SortCase{"AllEqual", {4, 4, 4, 4, 4}, false, {4, 4, 4, 4, 4}},
                      SortCase{"AlreadySorted", {1, 2, 3, 4, 5, 6}, true, {1, 2, 3, 4, 5, 6}},
                      SortCase{"Reversed", {6, 5, 4, 3, 2, 1}, true, {1, 2, 3, 4, 5, 6}},
                      SortCase{"Extremes", {INT_MAX, INT_MIN, 0, -1}, true, {INT_MIN, -1, 0, INT_MAX}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ArrayTest, SortMatchesTheStandardSortOnPseudoRandomInput)
{
    // A fixed seed and wrapping unsigned arithmetic give the same values on each run, so a failure
    // can be repeated.
    unsigned state = 12345;
    for (const int size : {2, 3, 17, 100, 1000, 20000}) {
        std::vector<int> values;
        for (int i = 0; i < size; ++i) {
            state = state * 1103515245u + 12345u;
            // The range is kept small to force duplicates: 17 elements take values from 0 to 8, so
            // some must repeat.
            values.push_back(int(state >> 16) % (size / 2 + 1));
        }
        for (const bool ascending : {true, false}) {
            // Each direction starts again from the unsorted values and not from the previous
            // result.
            Array<int> array(values.data(), size);
            array.sort(Vantor::testing::IntComparator::instance(), ascending);
            std::vector<int> expected = values;
            if (ascending)
                std::sort(expected.begin(), expected.end());
            else
                std::sort(expected.begin(), expected.end(), std::greater<>());
            EXPECT_EQ(elementsOf(array), expected) << size << (ascending ? " ascending" : " descending");
        }
    }
}

TEST(ArrayTest, SortOfARangeLeavesTheRestAndExchangesThroughSwap)
{
    const int unsorted[] = {9, 4, 3, 2, 1, 0};
    GuardedArray array(unsorted, 6);
    const Vantor::AbstractComparator<int>& comparator = Vantor::testing::IntComparator::instance();
    // Both bounds are inclusive: indices 1 to 4 hold 4, 3, 2, 1 and become 1, 2, 3, 4. The 9 and
    // the 0 at the ends would move if the sort strayed outside the range.
    array.sort(comparator, 1, 4, true);
    EXPECT_EQ(elementsOf(array), (std::vector<int>{9, 1, 2, 3, 4, 0}));
    // Shows that sorting exchanges elements through the virtual swap, so a subclass sees the
    // exchanges.
    EXPECT_GT(array.swaps, 0);

    const int swapsBefore = array.swaps;
    // Bad ranges are ignored as a whole, not clamped. Clamped to 3 to 5, this call would move the
    // 0, and the next one, clamped to 0 to 2, would move the 9. The third has its bounds reversed.
    array.sort(comparator, 3, 9, true);
    array.sort(comparator, -1, 2, true);
    array.sort(comparator, 4, 2, true);
    EXPECT_EQ(array.swaps, swapsBefore);
    EXPECT_EQ(elementsOf(array), (std::vector<int>{9, 1, 2, 3, 4, 0}));
}

// A comparator that breaks the ordering rules may leave any order but must keep every element and stay in bounds.
class InconsistentComparator final : public Vantor::AbstractComparator<int>
{
public:
    explicit InconsistentComparator(int mode) : mode(mode) {}
    int compare(const int& a, const int& b) const override
    {
        // Claims that a is below b for any pair, even for a value and itself. A scan that counts
        // on the pivot to stop it would run past the end, so the sort needs its own bounds.
        if (mode == 0)
            return -1;
        if (mode == 1)
            return 1;
        // The masked bit is 0 or 4, so the answer is -2 or 2 and never 0. For equal arguments the
        // sum is 48 * a, whose bit of value 4 is clear, so each value ranks below itself.
        return ((a * 31 + b * 17) & 4) - 2;
    }
    // Agrees with compare, which never reports two values as equal.
    bool equals(const int&, const int&) const override { return false; }

private:
    // 0 and 1 select a constant answer; other values select the mixed one.
    int mode;
};

TEST(ArrayTest, InconsistentComparatorKeepsEveryElement)
{
    std::vector<int> values(300);
    for (int i = 0; i < 300; ++i)
        values[i] = (i * 7919) % 300;
    for (const int mode : {0, 1, 2}) {
        for (const bool ascending : {true, false}) {
            Array<int> array(values.data(), int(values.size()));
            array.sort(InconsistentComparator(mode), ascending);
            // The order the sort leaves is unspecified here, so both sides are put in order by
            // std::sort before they are compared.
            std::vector<int> sorted = elementsOf(array);
            std::sort(sorted.begin(), sorted.end());
            std::vector<int> expected = values;
            std::sort(expected.begin(), expected.end());
            EXPECT_EQ(sorted, expected) << mode;
        }
    }
}

TEST(ArrayTest, WorkWithinCapacityDoesNotAllocate)
{
    // Created before the counter, so its own allocation is not counted.
    Array<int> array(64);
    std::size_t allocations = 0;
    {
        // The inner block limits the counting to the array operations; the result is copied out
        // and checked afterwards, so that nothing the assertions allocate can be counted.
        Vantor::testing::ScopedAllocationCounter counter;
        for (int i = 0; i < 40; ++i)
            array.add(40 - i);
        array.insert(3, 99);
        array.remove(10);
        array.removeRange(0, 4, false);
        array.move(0, 20);
        // Sorting has to work in place too: a temporary buffer would show up in the count.
        array.sort(Vantor::testing::IntComparator::instance());
        // The count went 40, 41, 40 and 36 before this, so 60 is the highest it reaches and still
        // fits within 64.
        array.resize(60);
        allocations = counter.count();
    }
    EXPECT_EQ(allocations, 0u);
    EXPECT_EQ(array.capacity(), 64);
}

} // namespace
