/*
 * Pins down the layout of HashMap as well as its results: the bucket a key lands in, the order
 * within a chain, the points where the table grows and the hooks that run. Helpers walk buckets()
 * and the next() links directly, so a test sees where an entry sits and not just whether get finds
 * it. The exact orders rest on two rules: a new entry goes to the head of its chain, and iteration
 * takes buckets from 0 upward, each chain from its head. Changing the hash, growth or insertion
 * order therefore breaks these tests even if lookups still work.
 */
#include "core/HashMap.h"
#include "core/String.h"
#include "core/tests/ContainerTestSupport.h"
#include "core/tests/TrackedValue.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <string>
#include <vector>

namespace {

using Vantor::HashMap;
using Vantor::String;
using Vantor::testing::longText;
using Vantor::testing::TrackedValue;

// The bucket whose chain holds `key`, found by walking the table, or -1.
template <typename Map, typename Key>
int bucketHolding(const Map& map, const Key& key)
{
    for (int i = 0; i < map.bucketCount(); ++i)
        for (auto* entry = map.buckets()[i]; entry != nullptr; entry = entry->next())
            if (entry->key == key)
                return i;
    return -1;
}

template <typename Map>
auto keysInVisitOrder(const Map& map)
{
    // The type comes from map.begin() inside decltype, which isn't run, so an empty map is fine.
    // decay_t strips const and reference so that the vector can hold copies.
    std::vector<std::decay_t<decltype(map.begin()->key)>> keys;
    for (const auto& entry : map)
        keys.push_back(entry.key);
    return keys;
}

std::vector<int> chainOf(const HashMap<int, int>& map, int bucket)
{
    std::vector<int> keys;
    for (auto* entry = map.buckets()[bucket]; entry != nullptr; entry = entry->next())
        keys.push_back(entry->key);
    return keys;
}

template <typename Key>
struct BucketCase
{
    Key key;
    // Has to be a power of two, since expectBuckets requires rehash to give exactly this count and
    // rehash rounds other numbers up.
    int numBuckets;
    int expectedBucket;
};

// Checks both the rule on its own and where a map of that size really stores the key.
template <typename Key>
void expectBuckets(const std::vector<BucketCase<Key>>& cases)
{
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << "buckets " << c.numBuckets << ", expected " << c.expectedBucket);
        EXPECT_EQ((HashMap<Key, int>::bucketIndex(c.key, c.numBuckets)), c.expectedBucket);
        HashMap<Key, int> map;
        map.rehash(c.numBuckets);
        ASSERT_EQ(map.bucketCount(), c.numBuckets);
        // Set after the rehash: one entry is far below the threshold of 12 that 16 buckets have,
        // so the table keeps the size under test.
        map.set(c.key, 1);
        EXPECT_EQ(bucketHolding(map, c.key), c.expectedBucket);
        EXPECT_TRUE(map.containsKey(c.key));
    }
}

TEST(HashMapBucketTest, StringKeysLandInTheirFixedBuckets)
{
    // Makes sure that a negative hash is among the rows, since a plain remainder of one could give
    // a negative index.
    EXPECT_LT(String("Routing").hashCode(), 0);
    expectBuckets<String>({
        {"a", 16, 1},
        {"ab", 16, 1},
        {"Routing", 16, 6},
        {"Routing", 32, 7},
        {"", 16, 0},
        {"Cab1Model", 16, 12},
        {"Cab1Model", 32, 28},
        {"Preset BPM", 32, 30},
        {"\xC3\xA9", 16, 6},
    });
}

TEST(HashMapBucketTest, IntegerKeysHashByAbsoluteValue)
{
    // With 16 buckets these rows match the absolute value modulo 16: -17 gives 1. With more
    // buckets they don't: 16 lands in 17 of 32 and 33 in 35 of 64, so a key can't be placed by its
    // low bits alone. INT_MIN has no absolute value that fits an int, yet must still get a valid
    // index, here 0.
    expectBuckets<int>({
        {16, 16, 0},
        {-17, 16, 1},
        {16, 32, 17},
        {-17, 32, 16},
        {5, 16, 5},
        {-5, 16, 5},
        {INT_MIN, 16, 0},
        {INT_MAX, 32, 30},
        {33, 64, 35},
    });
    // Called directly, because expectBuckets would build a table of that size.
    EXPECT_EQ((HashMap<int, int>::bucketIndex(INT_MAX, 1 << 30)), 1014774727);
}

TEST(HashMapBucketTest, ByteAndPointerKeys)
{
    expectBuckets<unsigned char>({{255, 16, 15}, {255, 256, 241}, {200, 16, 8}, {0, 16, 0}});

    // The addresses serve as numbers only and are never dereferenced. The first and the negative
    // one have the same low 32 bits, 0x11, yet land in 16 and 19 of 64 buckets, so the upper half
    // of a pointer takes part in the hash.
    const auto address = [](std::int64_t value) { return reinterpret_cast<const void*>(std::intptr_t(value)); };
    expectBuckets<const void*>({
        {address(0x100000000011), 16, 1},
        {address(0x100000000011), 64, 16},
        {address(-0x7fffffffffef), 16, 1},
        {address(-0x7fffffffffef), 64, 19},
        {address(0x7fffffffffff), 64, 60},
    });
}

TEST(HashMapTest, NewMapHasSixteenBucketsWithRoomForExactlySixteen)
{
    const HashMap<String, int> map;
    EXPECT_EQ(map.bucketCount(), 16);
    EXPECT_EQ(map.buckets().capacity(), 16);
    EXPECT_EQ(map.count(), 0);
    // The bucket count times the load factor: 16 * 0.75 = 12.
    EXPECT_EQ(map.threshold(), 12);
    EXPECT_FLOAT_EQ(map.loadFactor(), 0.75f);
    EXPECT_TRUE(map.begin() == map.end());
}

TEST(HashMapTest, GrowsAtTheThirteenthAndTwentyFifthInsertion)
{
    struct GrowthPoint
    {
        int entries;
        int buckets;
        int threshold;
        // After a growth the bucket array holds one and a half times the bucket count plus one: 32
        // buckets give 48 + 1 = 49. Only the first table is sized exactly.
        int bucketCapacity;
    };
    // Each pair of rows sits on both sides of a threshold. Twelve entries still fit 16 buckets;
    // the thirteenth doubles them to 32 with threshold 24, the twenty-fifth to 64 with 48, and the
    // forty-ninth to 128 with 96.
    const GrowthPoint points[] = {
        {12, 16, 12, 16}, {13, 32, 24, 49}, {24, 32, 24, 49}, {25, 64, 48, 97}, {48, 64, 48, 97}, {49, 128, 96, 193},
    };
    HashMap<String, int> map;
    int inserted = 0;
    for (const GrowthPoint& point : points) {
        for (; inserted < point.entries; ++inserted)
            map.set(String(longText("key " + std::to_string(inserted))), inserted);
        SCOPED_TRACE(::testing::Message() << point.entries << " entries");
        EXPECT_EQ(map.count(), point.entries);
        EXPECT_EQ(map.bucketCount(), point.buckets);
        EXPECT_EQ(map.threshold(), point.threshold);
        EXPECT_EQ(map.buckets().capacity(), point.bucketCapacity);
    }
    // The table has grown three times by now. An entry left in the bucket of an earlier size would
    // still be counted but no longer found.
    for (int i = 0; i < inserted; ++i) {
        const String key(longText("key " + std::to_string(i)));
        ASSERT_TRUE(map.containsKey(key)) << i;
        EXPECT_EQ(map.get(key), i);
    }
}

TEST(HashMapTest, RehashRoundsUpToAPowerOfTwoWithinTheLimit)
{
    struct RehashCase
    {
        int requested;
        int buckets;
        int threshold;
    };
    // 17 and 33 round up and 32 stays. Requests of 1, 0 and -4 all end at one bucket, whose
    // threshold 0.75 is cut to 0; the ten entries then share a single chain and must still be
    // found.
    const RehashCase cases[] = {{17, 32, 24}, {32, 32, 24}, {33, 64, 48}, {1, 1, 0}, {0, 1, 0}, {-4, 1, 0}};
    for (const RehashCase& c : cases) {
        SCOPED_TRACE(c.requested);
        HashMap<int, int> map;
        for (int key = 0; key < 10; ++key)
            map.set(key * 7, key);
        map.rehash(c.requested);
        EXPECT_EQ(map.bucketCount(), c.buckets);
        EXPECT_EQ(map.threshold(), c.threshold);
        EXPECT_EQ(map.count(), 10);
        for (int key = 0; key < 10; ++key)
            EXPECT_EQ(map.get(key * 7), key);
    }

    // Tables that large cannot be built in a test, so the sizing rule is checked on its own.
    EXPECT_EQ((HashMap<int, int>::bucketCountFor((1 << 30) + 1)), 1 << 30);
    // The next power of two above INT_MAX would be 2^31, which doesn't fit an int, so the count
    // stops at 2^30.
    EXPECT_EQ((HashMap<int, int>::bucketCountFor(INT_MAX)), 1 << 30);
    EXPECT_EQ((HashMap<int, int>::thresholdFor(1 << 30)), 3 * (1 << 28));
}

TEST(HashMapTest, RehashReinsertsChainsFromTheirHeads)
{
    HashMap<int, int> map;
    for (const int key : {1, 17, 33})
        map.set(key, key);
    // All three keys fall in bucket 1 of 16, and each was put in front of the one before.
    EXPECT_EQ(chainOf(map, 1), (std::vector<int>{33, 17, 1}));

    // 33 and 1 stay together in bucket 1 of 32, taken in the old chain order and each put at the head.
    map.rehash(32);
    EXPECT_EQ(chainOf(map, 1), (std::vector<int>{1, 33}));
    EXPECT_EQ(chainOf(map, 16), (std::vector<int>{17}));
    EXPECT_EQ(keysInVisitOrder(map), (std::vector<int>{1, 33, 17}));
}

TEST(HashMapTest, VisitsBucketsFromZeroAndChainsFromTheirHeads)
{
    HashMap<int, int> map;
    for (const int key : {2, 1, 17, 15})
        map.set(key, key * 10);
    // 17 shares bucket 1 with 1 and was added later, so it comes first; 2 and 15 follow in their
    // own buckets.
    EXPECT_EQ(keysInVisitOrder(map), (std::vector<int>{17, 1, 2, 15}));
    // Iteration hands out the stored entries, not copies, so a value written here is the one get
    // returns afterwards.
    for (auto& entry : map)
        entry.value += 1;
    EXPECT_EQ(map.get(17), 171);
    EXPECT_EQ(map.get(15), 151);
}

TEST(HashMapTest, RemovingFromAChainKeepsTheOthersInOrder)
{
    struct RemoveCase
    {
        int key;
        bool removed;
        std::vector<int> chainAfter;
    };
    // The chain starts as 33, 17, 1, so the first three rows unlink its head, middle and tail. 49
    // belongs to the same bucket but isn't stored, and 2 belongs to an empty one; both must leave
    // the chain alone.
    const RemoveCase cases[] = {
        {33, true, {17, 1}}, {17, true, {33, 1}}, {1, true, {33, 17}}, {49, false, {33, 17, 1}}, {2, false, {33, 17, 1}},
    };
    for (const RemoveCase& c : cases) {
        SCOPED_TRACE(c.key);
        HashMap<int, int> map;
        for (const int key : {1, 17, 33})
            map.set(key, key);
        EXPECT_EQ(map.remove(c.key), c.removed);
        EXPECT_EQ(chainOf(map, 1), c.chainAfter);
        EXPECT_EQ(map.count(), int(c.chainAfter.size()));
        for (const int key : c.chainAfter)
            EXPECT_EQ(map.get(key), key);
        // Removing entries doesn't shrink the table.
        EXPECT_EQ(map.bucketCount(), 16);
    }
}

TEST(HashMapTest, KeysSharingABucketAreFoundApart)
{
    HashMap<String, String> map;
    map.set("a", longText("first"));
    map.set("ab", longText("second"));
    // Without a shared bucket the rest would pass even if lookups never compared the keys within a
    // chain.
    ASSERT_EQ(bucketHolding(map, String("a")), bucketHolding(map, String("ab")));
    EXPECT_EQ(map.get("a"), String(longText("first")));
    EXPECT_EQ(map.get("ab"), String(longText("second")));

    EXPECT_TRUE(map.remove("a"));
    EXPECT_FALSE(map.containsKey("a"));
    EXPECT_TRUE(map.containsKey("ab"));
    EXPECT_EQ(map.get("ab"), String(longText("second")));
    EXPECT_FALSE(map.remove("a"));
}

TEST(HashMapTest, NegativeAndPositiveIntegersShareABucketButNotAnEntry)
{
    HashMap<int, int> map;
    map.set(5, 50);
    map.set(-5, -50);
    map.set(INT_MIN, 1);
    EXPECT_EQ(map.count(), 3);
    EXPECT_EQ(map.get(5), 50);
    EXPECT_EQ(map.get(-5), -50);
    EXPECT_EQ(map.get(INT_MIN), 1);
    // The absolute value picks the bucket, but the key itself decides equality, so 5 and -5 are
    // two entries in bucket 5, the later one in front.
    EXPECT_EQ(chainOf(map, 5), (std::vector<int>{-5, 5}));
}

TEST(HashMapTest, NullStringIsNeverAKeyButTheEmptyStringIs)
{
    HashMap<String, int> map;
    // A null key is dropped silently: nothing is stored, and the caller gets no sign of it.
    map.set(String(), 1);
    EXPECT_EQ(map.count(), 0);
    EXPECT_FALSE(map.containsKey(String()));
    EXPECT_FALSE(map.remove(String()));

    map.set(String::empty, 2);
    map.set(String::empty, 3);
    EXPECT_EQ(map.count(), 1);
    EXPECT_EQ(map.get(String::empty), 3);
    EXPECT_EQ(bucketHolding(map, String::empty), 0);
    // Asked again with the empty key stored, since the two must not be taken for each other.
    EXPECT_FALSE(map.containsKey(String()));
}

TEST(HashMapTest, GetOfAnAbsentKeyGivesAnEmptyValueDetachedFromTheMap)
{
    HashMap<String, String> map;
    map.set("present", "value");
    // Even for an absent key get returns a reference that can be written to, but the value behind
    // it isn't part of the map. Writing there stores nothing; only set adds an entry.
    String& absent = map.get("absent");
    EXPECT_TRUE(absent.isNull());
    absent = "written";
    EXPECT_FALSE(map.containsKey("absent"));
    // The text written above must not show up as the value of another absent key.
    EXPECT_TRUE(map.get("other").isNull());
    EXPECT_EQ(map.count(), 1);

    const HashMap<String, String>& readOnly = map;
    EXPECT_EQ(readOnly.get("present"), String("value"));
    EXPECT_TRUE(readOnly.get("absent").isNull());
}

TEST(HashMapTest, ValueReferencesSurviveGrowthAndValuesAreNeverLeaked)
{
    TrackedValue::resetCounters();
    {
        HashMap<int, TrackedValue> map;
        map.set(0, TrackedValue(100));
        // Taken before the table grows several times. It stays valid only if a rehash relinks the
        // existing entries and doesn't copy them.
        TrackedValue& first = map.get(0);
        for (int key = 1; key < 200; ++key)
            map.set(key, TrackedValue(key));
        // Key 192 is the 193rd entry and passes the threshold 256 * 0.75 = 192, which doubles the
        // table to 512.
        EXPECT_EQ(map.bucketCount(), 512);
        EXPECT_EQ(first.id, 100);
        first.id = 101;
        EXPECT_EQ(map.get(0).id, 101);
        EXPECT_EQ(TrackedValue::alive, 200);

        for (int key = 0; key < 50; ++key)
            EXPECT_TRUE(map.remove(key));
        EXPECT_EQ(TrackedValue::alive, 150);
        map.clear();
        EXPECT_EQ(TrackedValue::alive, 0);
        // clear destroys the values but keeps the buckets.
        EXPECT_EQ(map.bucketCount(), 512);
        // Leaves seven values in the map at the end of the block, so the count of 0 after it shows
        // that the destructor frees them.
        for (int key = 0; key < 7; ++key)
            map.set(key, TrackedValue(key));
    }
    EXPECT_EQ(TrackedValue::alive, 0);
}

TEST(HashMapTest, CopyKeepsTheLayoutAndIsIndependent)
{
    HashMap<String, String> original;
    for (int i = 0; i < 20; ++i)
        original.set(String(longText(std::to_string(i))), String(longText("value " + std::to_string(i))));

    HashMap<String, String> copy(original);
    EXPECT_EQ(copy.bucketCount(), original.bucketCount());
    EXPECT_EQ(copy.threshold(), original.threshold());
    EXPECT_EQ(copy.count(), original.count());
    // The order inside the chains is kept too. Adding the entries again in visit order would
    // reverse each shared chain, since new ones go to the head.
    EXPECT_EQ(keysInVisitOrder(copy), keysInVisitOrder(original));

    copy.set(String(longText("3")), "changed");
    copy.remove(String(longText("4")));
    EXPECT_EQ(original.get(String(longText("3"))), String(longText("value 3")));
    EXPECT_TRUE(original.containsKey(String(longText("4"))));
    EXPECT_EQ(original.count(), 20);
}

TEST(HashMapTest, AssignmentReplacesTheEntriesAndKeepsTheLargerTable)
{
    HashMap<int, int> small;
    small.set(1, 10);
    small.set(2, 20);
    HashMap<int, int> large;
    for (int key = 100; key < 130; ++key)
        large.set(key, key);
    // 30 entries are more than the threshold 24 of 32 buckets.
    ASSERT_EQ(large.bucketCount(), 64);

    large = small;
    EXPECT_EQ(large.count(), 2);
    EXPECT_EQ(large.bucketCount(), 64);
    EXPECT_EQ(large.get(1), 10);
    EXPECT_EQ(large.get(2), 20);
    EXPECT_FALSE(large.containsKey(100));

    const HashMap<int, int>& alias = large;
    // Assigns the map to itself through the alias. Clearing the target before reading the source
    // would lose both entries here.
    large = alias;
    EXPECT_EQ(large.count(), 2);
    EXPECT_EQ(large.get(2), 20);
}

TEST(HashMapTest, SetAllReplacesSharedKeysAndAddsTheRest)
{
    HashMap<String, int> target;
    target.set("kept", 1);
    target.set("shared", 2);
    HashMap<String, int> source;
    source.set("shared", 20);
    source.set("new", 30);

    target.setAll(source);
    // Two and two entries with one key in common make three, and for that key the source's value
    // wins.
    EXPECT_EQ(target.count(), 3);
    EXPECT_EQ(target.get("kept"), 1);
    EXPECT_EQ(target.get("shared"), 20);
    EXPECT_EQ(target.get("new"), 30);
}

// Records every hook with the key and the count the map reports at the time of the call.
class RecordingMap : public HashMap<String, int>
{
public:
    std::vector<std::string> events;

    void rehash(int requestedBucketCount) override
    {
        // Logged before the work is done, so the event stands ahead of anything the base class
        // might record. The base call needs its qualified name, or it would come back here without
        // end.
        events.push_back("rehash " + std::to_string(requestedBucketCount));
        HashMap::rehash(requestedBucketCount);
    }

protected:
    void entryAccessed(Entry& entry) override { record("accessed", entry); }
    void entryAdded(Entry& entry) override { record("added", entry); }
    void entryReplaced(Entry& entry) override { record("replaced", entry); }
    void entryRemoved(Entry& entry) override { record("removed", entry); }

private:
    // count() is read while the hook runs, so the number after "@" shows whether the map calls the
    // hook before or after it changes its count.
    void record(const char* hook, const Entry& entry)
    {
        events.push_back(std::string(hook) + " " + entry.key.toStdString() + "=" + std::to_string(entry.value) + " @" +
                         std::to_string(count()));
    }
};

TEST(HashMapHookTest, EachOperationCallsItsHookAtItsStep)
{
    RecordingMap map;
    // The added hook runs before the count goes up, so the first entry is logged with "@0". The
    // replaced hook already sees the new value.
    map.set("a", 1);
    map.set("b", 2);
    map.set("a", 3);
    EXPECT_EQ(map.get("b"), 2);
    // A failed get, containsKey and a failed remove call no hook and leave no line in the expected
    // list.
    map.get("missing");
    EXPECT_TRUE(map.containsKey("a"));
    EXPECT_TRUE(map.remove("a"));
    EXPECT_FALSE(map.remove("a"));
    map.set("c", 4);
    // The order differs from remove. With two entries stored, remove lowers the count first and
    // logs "@1", while clear calls the hook first: b is logged with "@2" and c with "@1".
    map.clear();

    // "a", "b" and "c" sit in buckets 1, 2 and 3, so clear meets b before c.
    const std::vector<std::string> expected = {
        "added a=1 @0",   "added b=2 @1",   "replaced a=3 @2", "accessed b=2 @2",
        "removed a=3 @1", "added c=4 @1",   "removed b=2 @2",  "removed c=4 @1",
    };
    EXPECT_EQ(map.events, expected);
    EXPECT_EQ(map.count(), 0);
}

TEST(HashMapHookTest, GrowthFollowsTheAddedHookAndCallsNoHookItself)
{
    RecordingMap map;
    // Twelve entries reach the threshold without passing it, so the next insertion is the one that
    // grows the table.
    for (int i = 0; i < 12; ++i)
        map.set(String(std::to_string(i)), i);
    map.events.clear();

    map.set("12", 12);
    // The hook still sees 12, and the rehash follows once the entry is linked in. It goes through
    // the virtual function, so an override sees growth as well as direct calls, and moving the
    // thirteen entries is no add or remove to the hooks.
    EXPECT_EQ(map.events, (std::vector<std::string>{"added 12=12 @12", "rehash 32"}));
    EXPECT_EQ(map.bucketCount(), 32);

    map.events.clear();
    // The implicit copy constructor copies the event list too, which is why it was cleared above.
    // While the base part is being copied, virtual calls don't reach the overrides of this class.
    RecordingMap copy(map);
    copy.rehash(64);
    EXPECT_EQ(copy.events, (std::vector<std::string>{"rehash 64"}));
    EXPECT_TRUE(map.events.empty());
}

} // namespace
