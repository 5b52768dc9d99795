/*
 * Checks that sets refuse duplicates however an element is offered, and that the owning variant
 * deletes its objects at the right moments. Plain sets are exercised through an Array reference,
 * so the calls have to reach the set's own behaviour by virtual dispatch. The owning tests use
 * objects that write their id to a log when destroyed, which makes both the number and the order
 * of deletions visible.
 */
#include "core/Set.h"
#include "core/OwnedPointersSet.h"
#include "core/PointersSet.h"
#include "core/tests/ContainerTestSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

using Vantor::Array;
using Vantor::OwnedPointersSet;
using Vantor::PointersSet;
using Vantor::Set;
using Vantor::testing::arrayOf;
using Vantor::testing::elementsOf;

using Strings = std::vector<std::string>;

struct Listener
{
    int id;
};

TEST(SetTest, AddingTheSamePointerTwiceKeepsOne)
{
    Listener listener{1};
    Set<Listener*> listeners;
    EXPECT_TRUE(listeners.add(&listener));
    EXPECT_FALSE(listeners.add(&listener));
    EXPECT_EQ(listeners.count(), 1);
}

// The expected contents are needed beside the return value because a bulk add can return false and
// still have added elements.
struct RefusalCase
{
    const char* name;
    std::function<bool(Array<std::string>&)> operation;
    bool expectedResult;
    Strings expected;
};

class SetRefusalTest : public ::testing::TestWithParam<RefusalCase>
{};

// Each operation runs on the set held as a plain array, so the refusal must come from the set's overrides.
TEST_P(SetRefusalTest, RefusesDuplicatesThroughEveryInsertion)
{
    const RefusalCase& c = GetParam();
    Set<std::string> set;
    set.add("a");
    set.add("b");
    Array<std::string>& asArray = set;
    EXPECT_EQ(c.operation(asArray), c.expectedResult);
    EXPECT_EQ(elementsOf(set), c.expected);
}

// The set starts as a, b. Through the array interface, set and insertAll return false and change
// nothing even for values the set does not hold. addAll continues past duplicates: from c, a, d, c
// it adds c, refuses a, adds d and refuses the second c, so it returns false with a, b, c, d
// stored. An empty source returns true because nothing was refused, while adding the set to itself
// returns false.
INSTANTIATE_TEST_SUITE_P(
    Operations, SetRefusalTest,
    ::testing::Values(
        RefusalCase{"AddDuplicate", [](auto& s) { return s.add("a"); }, false, {"a", "b"}},
        RefusalCase{"AddNew", [](auto& s) { return s.add("c"); }, true, {"a", "b", "c"}},
        RefusalCase{"AddFirstDuplicate", [](auto& s) { return s.addFirst("b"); }, false, {"a", "b"}},
        RefusalCase{"AddFirstNew", [](auto& s) { return s.addFirst("c"); }, true, {"c", "a", "b"}},
        RefusalCase{"InsertDuplicate", [](auto& s) { return s.insert(1, "a"); }, false, {"a", "b"}},
        RefusalCase{"InsertNew", [](auto& s) { return s.insert(1, "c"); }, true, {"a", "c", "b"}},
        RefusalCase{"AddLastDuplicate", [](auto& s) { return s.addLast("b"); }, false, {"a", "b"}},
        RefusalCase{"AddIfAbsentDuplicate", [](auto& s) { return s.addIfAbsent("a"); }, false, {"a", "b"}},
        RefusalCase{"SetAbsentValue", [](auto& s) { return s.set(0, "z"); }, false, {"a", "b"}},
        RefusalCase{"InsertAllAbsentValues",
                    [](auto& s) {
                        const auto other = arrayOf<std::string>({"y", "z"});
                        return s.insertAll(0, other);
                    },
                    false,
                    {"a", "b"}},
        RefusalCase{"AddAllWithADuplicate",
                    [](auto& s) {
                        const auto other = arrayOf<std::string>({"c", "a", "d", "c"});
                        return s.addAll(other);
                    },
                    false,
                    {"a", "b", "c", "d"}},
        RefusalCase{"AddAllNew",
                    [](auto& s) {
                        const auto other = arrayOf<std::string>({"c", "d"});
                        return s.addAll(other);
                    },
                    true,
                    {"a", "b", "c", "d"}},
        RefusalCase{"AddAllEmpty", [](auto& s) { return s.addAll(Array<std::string>()); }, true, {"a", "b"}},
        RefusalCase{"AddAllItself", [](auto& s) { return s.addAll(s); }, false, {"a", "b"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(SetTest, TextsAreTheSameOnlyWhenTheirBytesMatch)
{
    Set<std::string> texts;
    EXPECT_TRUE(texts.add("abc"));
    EXPECT_FALSE(texts.add("abc"));
    EXPECT_TRUE(texts.add("ABC"));
    EXPECT_EQ(elementsOf(texts), (Strings{"abc", "ABC"}));
}

TEST(SetTest, PointerSetAddAllReportsTheRefusedDuplicate)
{
    Listener x{1};
    Listener y{2};
    PointersSet<Listener> set;
    Array<Listener*> offered;
    offered.add(&x);
    offered.add(&y);
    offered.add(&x);
    EXPECT_FALSE(set.addAll(offered));
    // The two distinct pointers stay in the set although the call returned false for the repeated
    // one.
    EXPECT_EQ(elementsOf(set), (std::vector<Listener*>{&x, &y}));
    EXPECT_TRUE(set.addAll(Array<Listener*>()));
}

// The copy still refuses 2, so it keeps set behaviour, and adding 3 to it leaves the original at
// two elements.
TEST(SetTest, CopiesAreSetsToo)
{
    Set<int> original;
    original.add(1);
    original.add(2);
    Set<int> copy(original);
    EXPECT_FALSE(copy.add(2));
    EXPECT_TRUE(copy.add(3));
    EXPECT_EQ(original.count(), 2);
}

using Log = std::vector<int>;

// The log is held by reference and written in the destructor, so it must be declared before the
// set that owns the objects and outlive it.
struct Recorded
{
    Recorded(int id, Log& log) : id(id), log(log) {}
    ~Recorded() { log.push_back(id); }
    int id;
    Log& log;
};

TEST(OwnedPointersSetTest, DeletesFirstToLastWhenDestroyedOrCleared)
{
    Log log;
    {
        OwnedPointersSet<Recorded> set;
        for (int id = 1; id <= 4; ++id)
            set.add(new Recorded(id, log));
        // The null pointer leaves no entry in the log when the set is cleared.
        set.add(nullptr);
        const int capacity = set.capacity();
        // Clearing deletes the objects at once but keeps the allocated capacity for the next
        // additions.
        set.clear();
        EXPECT_EQ(log, (Log{1, 2, 3, 4}));
        EXPECT_EQ(set.count(), 0);
        EXPECT_EQ(set.capacity(), capacity);
        for (int id = 5; id <= 7; ++id)
            set.add(new Recorded(id, log));
    }
    EXPECT_EQ(log, (Log{1, 2, 3, 4, 5, 6, 7}));
}

// The refused pointer is the one the set already owns, so deleting it on refusal, or replacing
// slot 0 with itself by deleting first, would leave a dangling element.
TEST(OwnedPointersSetTest, RefusingADuplicateDeletesNothing)
{
    Log log;
    OwnedPointersSet<Recorded> set;
    Recorded* first = new Recorded(1, log);
    EXPECT_TRUE(set.add(first));
    EXPECT_FALSE(set.add(first));
    EXPECT_FALSE(set.addFirst(first));
    EXPECT_FALSE(set.set(0, first));
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(set.count(), 1);
}

TEST(OwnedPointersSetTest, RemovalsAndReplacementDelete)
{
    Log log;
    OwnedPointersSet<Recorded> set;
    for (int id = 1; id <= 5; ++id)
        set.add(new Recorded(id, log));
    Array<Recorded*>& asArray = set;

    // Removing by index deletes object 2 and returns null, because the removed object no longer
    // exists. The set is now 1, 3, 4, 5.
    EXPECT_EQ(asArray.remove(1), nullptr);
    // Unlike the plain set above, the owning set accepts a replacement it does not hold yet.
    // Object 1 is deleted and the set becomes 9, 3, 4, 5, so index 3 on the next line is object 5.
    EXPECT_TRUE(asArray.set(0, new Recorded(9, log)));
    EXPECT_TRUE(asArray.removeLastOccurrence(asArray[3]));
    EXPECT_EQ(log, (Log{2, 1, 5}));

    Array<Recorded*> keep;
    keep.add(asArray[1]);
    // Only object 3 is in keep, so 9 and 4 are deleted in slot order.
    asArray.retainAll(keep);
    EXPECT_EQ(log, (Log{2, 1, 5, 9, 4}));
    ASSERT_EQ(set.count(), 1);
    EXPECT_EQ(set[0]->id, 3);
}

// Truncating an owned set leaves the dropped objects to whoever else holds them.
TEST(OwnedPointersSetTest, ResizeDropsWithoutDeleting)
{
    Log log;
    Recorded* dropped = nullptr;
    {
        OwnedPointersSet<Recorded> set;
        set.add(new Recorded(1, log));
        dropped = new Recorded(2, log);
        set.add(dropped);
        set.resize(1);
        EXPECT_TRUE(log.empty());
        EXPECT_EQ(set.count(), 1);
    }
    EXPECT_EQ(log, (Log{1}));
    // The test held on to this pointer and has to delete it, since the set gave up ownership when
    // it was cut to one element.
    delete dropped;
    EXPECT_EQ(log, (Log{1, 2}));
}

} // namespace
