/*
 * Checks which objects an OwnedPointersArray deletes, and in what order. Each Recorded object
 * writes its name to a shared log from its destructor, so the log is the list of deletions. Layout
 * strings describe the array itself, with a letter for an object and '-' for a null slot; fill
 * builds an array from one and layoutOf reads it back. A table of operations runs through one
 * parameterised test, followed by separate tests for handing objects over, storage and
 * destruction. The log belongs to the fixture, so it outlives the arrays that tests create as
 * locals.
 */
#include "core/OwnedPointersArray.h"
#include "core/tests/ContainerTestSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

using Vantor::Array;
using Vantor::OwnedPointersArray;

using Log = std::vector<char>;

// Objects that write their name into a shared log when they are deleted.
class Recorded
{
public:
    Recorded(char name, Log& log) : name(name), log(log) {}
    virtual ~Recorded() { log.push_back(name); }
    const char name;

private:
    Log& log;
};

// A derived class whose own destructor must run when the container deletes it through the base pointer.
class RecordedTwice : public Recorded
{
public:
    // Deleting one of these logs '*' first and then the name, because the derived destructor runs
    // before the base one. Without a virtual base destructor the '*' could not be relied on.
    RecordedTwice(char name, Log& log) : Recorded(name, log), ownLog(log) {}
    ~RecordedTwice() override { ownLog.push_back('*'); }

private:
    Log& ownLog;
};

class OwnedPointersArrayTest : public ::testing::Test
{
protected:
    // Builds an owned array from a layout like "AB-C": letters are new objects, '-' a null slot.
    void fill(Array<Recorded*>& array, const std::string& layout)
    {
        for (const char slot : layout)
            array.add(slot == '-' ? nullptr : make(slot));
    }

    // The caller owns the new object until it is stored in an array that deletes it.
    Recorded* make(char name) { return new Recorded(name, log); }

    static std::string layoutOf(const Array<Recorded*>& array)
    {
        std::string layout;
        for (const Recorded* slot : array)
            layout += slot == nullptr ? '-' : slot->name;
        return layout;
    }

    Log log;
};

struct DeletionCase
{
    const char* name;
    std::string before;
    std::function<void(Array<Recorded*>&)> operation;
    // Layout after the operation. Its letters, without the '-' slots, are also what the array's
    // destructor is expected to delete.
    std::string after;
    // Names in the order of deletion during the operation, not counting the array's destructor.
    std::string deleted;
};

// Uses WithParamInterface and not TestWithParam, since the fixture already derives from
// ::testing::Test and a second copy of that base would be ambiguous.
class OwnedPointersArrayDeletionTest : public OwnedPointersArrayTest, public ::testing::WithParamInterface<DeletionCase>
{};

// The operation runs on the array held as its base class, so each row also shows the override is the one that runs.
TEST_P(OwnedPointersArrayDeletionTest, DeletesWhatItDropsInIndexOrder)
{
    const DeletionCase& c = GetParam();
    {
        OwnedPointersArray<Recorded> array;
        fill(array, c.before);
        Array<Recorded*>& asBase = array;
        c.operation(asBase);
        EXPECT_EQ(layoutOf(array), c.after);
        // Checked while the array is still alive, so these deletions come from the operation
        // alone. Clearing the log below then separates them from the destructor's.
        EXPECT_EQ(std::string(log.begin(), log.end()), c.deleted);
        EXPECT_TRUE(Vantor::testing::slackIsZero(array));
        log.clear();
    }
    std::string remaining;
    // Null slots leave no entry in the log, so an expected layout of "-B" becomes "B".
    for (const char slot : c.after)
        if (slot != '-')
            remaining += slot;
    EXPECT_EQ(std::string(log.begin(), log.end()), remaining) << "deleted by the destructor";
}

// A null of the array's own element type, for the rows that pass null to set.
Recorded* const noObject = nullptr;

// Each row gives the name, the layout before, the operation, the layout after and the names
// deleted. The remove calls that delete an object return null, since the pointer would no longer
// be valid. An index outside the array deletes nothing, and resize never adds slots, so a size of
// 6 leaves "ABCD" as it is.
INSTANTIATE_TEST_SUITE_P(
    Operations, OwnedPointersArrayDeletionTest,
    ::testing::Values(
        DeletionCase{"RemoveMiddle", "ABC", [](auto& a) { EXPECT_EQ(a.remove(1), nullptr); }, "AC", "B"},
        DeletionCase{"RemoveOutside", "ABC", [](auto& a) { EXPECT_EQ(a.remove(3), nullptr); }, "ABC", ""},
        DeletionCase{"RemoveFirstAnswersNull", "ABC", [](auto& a) { EXPECT_EQ(a.removeFirst(), nullptr); }, "BC", "A"},
        DeletionCase{"RemoveLastAnswersNull", "ABC", [](auto& a) { EXPECT_EQ(a.removeLast(), nullptr); }, "AB", "C"},
        DeletionCase{"RemoveFirstOccurrence", "ABC", [](auto& a) { EXPECT_TRUE(a.removeFirstOccurrence(a[2])); }, "AB",
                     "C"},
        DeletionCase{"RemoveNullSlotDeletesNothing", "A-B", [](auto& a) { a.remove(1); }, "AB", ""},
        DeletionCase{"ResizeSmaller", "ABCD", [](auto& a) { a.resize(1); }, "A", "BCD"},
        DeletionCase{"ResizeLargerChangesNothing", "ABCD", [](auto& a) { a.resize(6); }, "ABCD", ""},
        DeletionCase{"Clear", "ABC", [](auto& a) { a.clear(); }, "", "ABC"},
        DeletionCase{"ClearSkipsNulls", "-A-B", [](auto& a) { a.clear(); }, "", "AB"},
        DeletionCase{"RemoveAllOfOther", "ABCD",
                     [](auto& a) {
                         // A plain Array does not delete what it points to, so it can list the
                         // same objects. Deletion follows the order of this list: D was added
                         // first, hence "DB" and not "BD".
                         Array<Recorded*> other;
                         other.add(a[3]);
                         other.add(a[1]);
                         a.removeAll(other);
                     },
                     "AC", "DB"},
        DeletionCase{"RemoveAllOfItself", "ABC", [](auto& a) { a.removeAll(a); }, "", "ABC"},
        DeletionCase{"RetainAllOfOther", "ABCD",
                     [](auto& a) {
                         // Everything not listed here is deleted in index order: keeping C deletes
                         // A, B and D.
                         Array<Recorded*> other;
                         other.add(a[2]);
                         a.retainAll(other);
                     },
                     "C", "ABD"},
        DeletionCase{"RetainAllOfItself", "ABC", [](auto& a) { a.retainAll(a); }, "ABC", ""},
        DeletionCase{"SetSamePointer", "AB", [](auto& a) { EXPECT_FALSE(a.set(0, a[0])); }, "AB", ""},
        DeletionCase{"SetNullDeletesOld", "AB", [](auto& a) { EXPECT_TRUE(a.set(0, noObject)); }, "-B", "A"},
        DeletionCase{"SetOutsideDeletesNothing", "AB", [](auto& a) { EXPECT_FALSE(a.set(2, noObject)); }, "AB", ""},
        DeletionCase{"ResetAllDropsWithoutDeleting", "AB",
                     [](auto& a) {
                         // resetAll sets the slots to null without deleting and keeps the count,
                         // hence "--". The pointers must be copied first, as this row has to
                         // delete the objects itself; those deletes produce the "AB" in the log.
                         std::vector<Recorded*> kept(a.begin(), a.end());
                         a.resetAll();
                         for (Recorded* object : kept)
                             delete object;
                     },
                     "--", "AB"},
        DeletionCase{"RemoveRangeDropsWithoutDeleting", "ABC",
                     [](auto& a) {
                         // removeRange drops the slot but leaves the object alive, so the pointer
                         // is saved beforehand and deleted here.
                         Recorded* kept = a[1];
                         a.removeRange(1, 1, true);
                         EXPECT_EQ(a.count(), 2);
                         delete kept;
                     },
                     "AC", "B"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(OwnedPointersArrayTest, DestructorDeletesFirstToLastSkippingNulls)
{
    {
        OwnedPointersArray<Recorded> array;
        fill(array, "AB-CD");
    }
    EXPECT_EQ(log, (Log{'A', 'B', 'C', 'D'}));
}

TEST_F(OwnedPointersArrayTest, SetCountDeletesTruncatedObjectsAndAddsNullSlots)
{
    OwnedPointersArray<Recorded> array;
    fill(array, "ABCD");
    // Shrinking deletes from the first dropped slot onwards, B, C, D. Growing to 5 adds four null
    // slots, and a negative count is ignored.
    array.setCount(1);
    EXPECT_EQ(log, (Log{'B', 'C', 'D'}));
    EXPECT_EQ(layoutOf(array), "A");
    array.setCount(5);
    EXPECT_EQ(layoutOf(array), "A----");
    array.setCount(-2);
    EXPECT_EQ(layoutOf(array), "A----");
    EXPECT_EQ(log.size(), 3u);
}

TEST_F(OwnedPointersArrayTest, SetReplacesAndDeletesTheOldObject)
{
    OwnedPointersArray<Recorded> array;
    fill(array, "A");
    // The old object is deleted at once; B stays alive until the array goes out of scope, after
    // the checks.
    EXPECT_TRUE(array.set(0, make('B')));
    EXPECT_EQ(log, (Log{'A'}));
    EXPECT_EQ(layoutOf(array), "B");
}

TEST_F(OwnedPointersArrayTest, ClearKeepsTheStorage)
{
    OwnedPointersArray<Recorded> array;
    fill(array, "ABC");
    const int capacity = array.capacity();
    array.clear();
    EXPECT_EQ(array.count(), 0);
    // clear deletes the objects but keeps the allocated slots, so refilling up to the same size
    // needs no new storage.
    EXPECT_EQ(array.capacity(), capacity);
    EXPECT_NE(array.data(), nullptr);
}

// An owner moves an object between two owned arrays with the base remove and a write through element access.
TEST_F(OwnedPointersArrayTest, BaseRemoveAndElementWritesHandOverWithoutDeleting)
{
    OwnedPointersArray<Recorded> pool(16);
    OwnedPointersArray<Recorded> slots(10);
    // The constructor argument does not create slots; this call does, and slots[4] needs them to
    // exist.
    slots.setCount(10);
    fill(pool, "AB");

    // Naming the base class bypasses the override that deletes, so the object comes back alive and
    // the caller is responsible for it.
    Recorded* taken = pool.Array<Recorded*>::remove(0);
    ASSERT_NE(taken, nullptr);
    EXPECT_EQ(taken->name, 'A');
    // Writing through operator[] deletes nothing. That loses no object here because the slot is
    // still null, and from now on slots owns A.
    slots[4] = taken;
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(layoutOf(pool), "B");
    EXPECT_EQ(layoutOf(slots), "----A-----");

    // Moving shifts the slots in between and deletes nothing, so A ends up at the front with nine
    // nulls behind it.
    slots.move(4, 0, true);
    EXPECT_EQ(layoutOf(slots), "A---------");
    EXPECT_TRUE(log.empty());
}

TEST_F(OwnedPointersArrayTest, AddAllTakesOwnershipAndRefusesItself)
{
    {
        OwnedPointersArray<Recorded> array;
        // A plain Array that still holds both pointers after addAll but never deletes them, so
        // each object is deleted once, by the owning array.
        Array<Recorded*> handedOver;
        handedOver.add(make('A'));
        handedOver.add(make('B'));
        EXPECT_TRUE(array.addAll(handedOver));
        EXPECT_TRUE(array.addAll(Array<Recorded*>()));
        // Adding an array to itself would make it own each object twice, so the call is refused
        // and the layout stays "AB". Adding an empty array counts as success.
        EXPECT_FALSE(array.addAll(array));
        EXPECT_EQ(layoutOf(array), "AB");
    }
    EXPECT_EQ(log, (Log{'A', 'B'}));
}

TEST_F(OwnedPointersArrayTest, DeletesThroughTheVirtualDestructor)
{
    {
        OwnedPointersArray<Recorded> array;
        array.add(new RecordedTwice('A', log));
        array.add(make('B'));
    }
    EXPECT_EQ(log, (Log{'*', 'A', 'B'}));
}

} // namespace
