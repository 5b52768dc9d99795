/*
 * Builds small lists of one-letter strings, changes them and compares the resulting letter
 * sequence with a hand-written one. listOf turns a word into a list, and lettersOf turns the list
 * back into a word while checking that its different readings agree. The last test stores
 * TrackedValue objects instead and compares their shared alive counter after each copy,
 * assignment, move and clear, so that counter is reset before the first list is built.
 */
#include "core/LinkedList.h"
#include "core/tests/ContainerTestSupport.h"
#include "core/tests/TrackedValue.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Vantor::LinkedList;
using Vantor::testing::TrackedValue;

LinkedList<std::string> listOf(const std::string& letters)
{
    LinkedList<std::string> list;
    for (const char letter : letters)
        list.add(std::string(1, letter));
    return list;
}

// The contents read three ways (forward links, and by index from either end), so a broken link in either direction
// shows as a mismatch.
std::string lettersOf(const LinkedList<std::string>& list)
{
    std::string forward;
    for (const std::string& value : list)
        forward += value;
    std::string byIndex;
    for (int i = 0; i < list.count(); ++i)
        byIndex += list.get(i);
    std::string backward;
    // Visits the indices downwards but puts each value in front, so an intact "ABC" grows as "C",
    // "BC", "ABC" and equals the forward text.
    for (int i = list.count() - 1; i >= 0; --i)
        backward = list.get(i) + backward;
    EXPECT_EQ(forward, byIndex);
    EXPECT_EQ(forward, backward);
    EXPECT_EQ(int(forward.size()), list.count());
    return forward;
}

struct MoveCase
{
    std::string before;
    int from;
    int to;
    std::string after;
};

TEST(LinkedListTest, MovePutsTheElementAtTheTargetIndex)
{
    // The target is the index the element has afterwards, counted with the element already taken
    // out: "ABCDEF" 1->4 first leaves "ACDEF", then B goes in at 4, giving "ACDEBF". An index of
    // -1 or equal to the count, on either side, leaves the list unchanged.
    const MoveCase cases[] = {
        {"ABC", 0, 2, "BCA"},     {"ABC", 2, 0, "CAB"},     {"ABC", 1, 2, "ACB"},     {"ABC", 0, 1, "BAC"},
        {"ABC", 1, 1, "ABC"},     {"ABCDEF", 1, 4, "ACDEBF"}, {"ABCDEF", 5, 2, "ABFCDE"}, {"ABCDEF", 4, 0, "EABCDF"},
        {"AB", 1, 0, "BA"},       {"ABC", 3, 0, "ABC"},     {"ABC", 0, 3, "ABC"},     {"ABC", -1, 0, "ABC"},
        {"ABC", 0, -1, "ABC"},
    };
    for (const MoveCase& c : cases) {
        SCOPED_TRACE(c.before + " " + std::to_string(c.from) + "->" + std::to_string(c.to));
        LinkedList<std::string> list = listOf(c.before);
        list.move(c.from, c.to);
        EXPECT_EQ(lettersOf(list), c.after);
    }
}

TEST(LinkedListTest, RemoveGivesTheValueAndClosesTheGap)
{
    struct RemoveCase
    {
        std::string before;
        int index;
        std::string removed;
        std::string after;
    };
    // An index outside the list gives back an empty string and removes nothing.
    const RemoveCase cases[] = {
        {"ABC", 1, "B", "AC"}, {"ABC", 0, "A", "BC"}, {"ABC", 2, "C", "AB"},
        {"A", 0, "A", ""},     {"ABC", 3, "", "ABC"}, {"ABC", -1, "", "ABC"},
    };
    for (const RemoveCase& c : cases) {
        SCOPED_TRACE(c.before + " remove " + std::to_string(c.index));
        LinkedList<std::string> list = listOf(c.before);
        EXPECT_EQ(list.remove(c.index), c.removed);
        EXPECT_EQ(lettersOf(list), c.after);
        // Both ends must still be right after the removal.
        list.add("Y");
        list.addFirst("X");
        // After the row that removes the sole element this must read "XY", which needs both ends
        // to have been reset when the list became empty.
        EXPECT_EQ(lettersOf(list), "X" + c.after + "Y");
    }
}

TEST(LinkedListTest, GetReachesEveryIndexAndOutOfRangeIsDetached)
{
    LinkedList<std::string> list = listOf("AB");
    EXPECT_EQ(list.get(0), "A");
    EXPECT_EQ(list.get(1), "B");

    list = listOf("CDEFG");
    list.addFirst("B");
    list.addFirst("A");
    EXPECT_EQ(lettersOf(list), "ABCDEFG");
    list.get(3) = "d";
    EXPECT_EQ(lettersOf(list), "ABCdEFG");

    // Index 7 equals the count, so the reference leads to a value outside the list; writing "Z" to
    // it must not reach an element or show up in the later read at -1.
    std::string& outside = list.get(7);
    EXPECT_EQ(outside, "");
    outside = "Z";
    EXPECT_EQ(lettersOf(list), "ABCdEFG");
    const LinkedList<std::string>& readOnly = list;
    EXPECT_EQ(readOnly.get(-1), "");
}

TEST(LinkedListTest, ValuesStayInPlaceWhileOthersChange)
{
    LinkedList<std::string> list = listOf("ABCDE");
    // This reference must keep naming the same element through every change below: "ABCDE" becomes
    // "ABDEC", "BDEC", "XBDEC" and finally "CXBDE", where the write through it shows at the front.
    std::string& c = list.get(2);
    list.move(2, 4);
    list.remove(0);
    list.addFirst("X");
    list.move(4, 0);
    EXPECT_EQ(c, "C");
    c = "c";
    EXPECT_EQ(lettersOf(list), "cXBDE");
}

TEST(LinkedListTest, CopiesAreIndependentAndNothingLeaks)
{
    TrackedValue::resetCounters();
    {
        LinkedList<TrackedValue> list;
        for (int i = 0; i < 5; ++i)
            list.add(TrackedValue(i));
        EXPECT_EQ(TrackedValue::alive, 5);

        LinkedList<TrackedValue> copy(list);
        EXPECT_EQ(TrackedValue::alive, 10);
        copy.get(0).id = 50;
        copy.remove(4);
        EXPECT_EQ(list.get(0).id, 0);
        EXPECT_EQ(list.count(), 5);
        EXPECT_EQ(TrackedValue::alive, 9);

        // Assignment drops the five old values and copies four, so 4 + 4 are alive; the move below
        // hands over the existing four and leaves the total at 8.
        list = copy;
        EXPECT_EQ(list.count(), 4);
        EXPECT_EQ(list.get(0).id, 50);
        EXPECT_EQ(TrackedValue::alive, 8);

        LinkedList<TrackedValue> taken(std::move(copy));
        EXPECT_EQ(copy.count(), 0);
        EXPECT_EQ(taken.count(), 4);
        EXPECT_EQ(TrackedValue::alive, 8);

        list.clear();
        EXPECT_EQ(list.count(), 0);
        EXPECT_TRUE(list.begin() == list.end());
        EXPECT_EQ(TrackedValue::alive, 4);
        list.add(TrackedValue(7));
        EXPECT_EQ(list.get(0).id, 7);
    }
    EXPECT_EQ(TrackedValue::alive, 0);
}

} // namespace
