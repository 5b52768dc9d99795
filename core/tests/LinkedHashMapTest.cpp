/*
 * Checks that LinkedHashMap keeps a list order of its own beside the buckets of the HashMap
 * beneath it. In the default mode the order is that of first insertion; in access order mode the
 * latest use comes first. The tests change a map through its public calls and after each stage
 * compare orderOf with the expected keys, which also confirms that the list and the iteration
 * agree. Copies, rehashing and clearing are covered because each of them has to keep the list and
 * the table in step.
 */
#include "core/LinkedHashMap.h"
#include "core/Set.h"
#include "core/String.h"
#include "core/tests/ContainerTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Vantor::HashMap;
using Vantor::LinkedHashMap;
using Vantor::String;
using Vantor::testing::longText;

using TextMap = LinkedHashMap<String, String>;

// The keys in list order, read both through the list and through range-for, which must agree; the list also has to
// hold exactly one node per entry.
std::vector<std::string> orderOf(const TextMap& map)
{
    std::vector<std::string> listed;
    for (const TextMap::Entry* entry : map.order())
        listed.push_back(entry->key.toStdString());
    std::vector<std::string> visited;
    for (const TextMap::Entry& entry : map)
        visited.push_back(entry.key.toStdString());
    EXPECT_EQ(listed, visited);
    EXPECT_EQ(map.order().count(), map.count());
    return listed;
}

// Each value is derived from its key, so a later lookup can tell whether a value still belongs to
// its key after entries have moved.
void setAll(TextMap& map, const std::vector<std::string>& keys)
{
    for (const std::string& key : keys)
        map.set(String(key), String(longText(key)));
}

TEST(LinkedHashMapTest, KeepsInsertionOrderAcrossRemovalAndRehash)
{
    TextMap map;
    setAll(map, {"c", "a", "b"});
    EXPECT_EQ(orderOf(map), (std::vector<std::string>{"c", "a", "b"}));

    // The buckets alone would give a, b, c.
    std::vector<std::string> bucketOrder;
    // The cast selects the iteration of the base class, which goes by bucket; ranging over map
    // itself would follow the list.
    for (const auto& entry : static_cast<const HashMap<String, String>&>(map))
        bucketOrder.push_back(entry.key.toStdString());
    EXPECT_EQ(bucketOrder, (std::vector<std::string>{"a", "b", "c"}));

    EXPECT_TRUE(map.remove("a"));
    EXPECT_EQ(orderOf(map), (std::vector<std::string>{"c", "b"}));
    // Rehashing spreads the entries over new buckets, but the list must neither lose nor reorder
    // them.
    map.rehash(64);
    EXPECT_EQ(map.bucketCount(), 64);
    EXPECT_EQ(orderOf(map), (std::vector<std::string>{"c", "b"}));
    EXPECT_EQ(map.get("b"), String(longText("b")));
}

TEST(LinkedHashMapTest, OrderSurvivesRepeatedGrowthReplacementAndRemoval)
{
    TextMap map;
    std::vector<std::string> expected;
    for (int i = 0; i < 100; ++i) {
        // 37 and 100 share no factor, so the 100 keys are all different and arrive scrambled: 0,
        // 37, 74, 11 and so on. A repeated key would replace a value and leave expected one entry
        // too long.
        const std::string key = "key " + std::to_string(i * 37 % 100);
        map.set(String(key), "first");
        expected.push_back(key);
    }
    EXPECT_EQ(map.bucketCount(), 256);
    EXPECT_EQ(orderOf(map), expected);

    // Replacing a value in insertion order mode must leave the key where it is.
    for (const std::string& key : expected)
        map.set(String(key), String(longText(key)));
    EXPECT_EQ(orderOf(map), expected);

    std::vector<std::string> kept;
    for (std::size_t i = 0; i < expected.size(); ++i) {
        // Removes 34 entries, among them the first and the last, so both ends of the list are
        // tested as well as its middle.
        if (i % 3 == 0)
            EXPECT_TRUE(map.remove(String(expected[i])));
        else
            kept.push_back(expected[i]);
    }
    EXPECT_EQ(orderOf(map), kept);
    for (const std::string& key : kept)
        EXPECT_EQ(map.get(String(key)), String(longText(key)));

    // Re-adding a removed key puts it last.
    map.set(String(expected[0]), "again");
    kept.push_back(expected[0]);
    EXPECT_EQ(orderOf(map), kept);
}

TEST(LinkedHashMapTest, AccessOrderPutsTheLatestUseFirstAndKeepsItsModeWhenGrowing)
{
    TextMap map(true);
    ASSERT_TRUE(map.isAccessOrder());
    setAll(map, {"a", "b", "c"});
    EXPECT_EQ(orderOf(map), (std::vector<std::string>{"c", "b", "a"}));

    struct Step
    {
        const char* operation;
        const char* key;
        std::vector<std::string> orderAfter;
    };
    // Each step works on the order left by the one before, starting from c, b, a. A get or set
    // moves its key to the front, and a new key also starts there. containsKey does not count as a
    // use, and a get of an unknown key neither adds it nor moves others.
    const Step steps[] = {
        {"get", "a", {"a", "c", "b"}},      {"set", "b", {"b", "a", "c"}},      {"contains", "c", {"b", "a", "c"}},
        {"get", "missing", {"b", "a", "c"}}, {"remove", "a", {"b", "c"}},       {"set", "d", {"d", "b", "c"}},
        {"get", "c", {"c", "d", "b"}},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(std::string(step.operation) + " " + step.key);
        const std::string operation = step.operation;
        if (operation == "get")
            map.get(step.key);
        else if (operation == "set")
            map.set(step.key, "new");
        else if (operation == "contains")
            map.containsKey(step.key);
        else
            map.remove(step.key);
        EXPECT_EQ(orderOf(map), step.orderAfter);
    }

    for (int i = 0; i < 20; ++i)
        map.set(String("grow " + std::to_string(i)), "x");
    EXPECT_EQ(map.bucketCount(), 32);
    EXPECT_TRUE(map.isAccessOrder());
    // By now b is the last of 23 entries, so reaching the front proves that the mode still works
    // after growth, not just that its flag is kept.
    map.get("b");
    EXPECT_EQ(orderOf(map).front(), "b");
}

TEST(LinkedHashMapTest, CopiesKeepOrderAndModeAndAreIndependent)
{
    TextMap original;
    setAll(original, {"z", "y", "x", "w"});
    TextMap copy(original);
    EXPECT_EQ(orderOf(copy), (std::vector<std::string>{"z", "y", "x", "w"}));
    EXPECT_FALSE(copy.isAccessOrder());

    copy.remove("y");
    copy.set("v", "added");
    EXPECT_EQ(orderOf(original), (std::vector<std::string>{"z", "y", "x", "w"}));
    EXPECT_EQ(orderOf(copy), (std::vector<std::string>{"z", "x", "w", "v"}));
    EXPECT_EQ(original.get("x"), String(longText("x")));

    TextMap accessOrdered(true);
    accessOrdered.set("old", "gone");
    TextMap insertionOrdered;
    insertionOrdered.set("old", "gone");
    // Assignment replaces the content and takes over the order of the source, but each target
    // keeps its own mode. Adding the entries one by one with set would reverse them in the access
    // ordered map, giving v, w, x, z.
    for (TextMap* target : {&accessOrdered, &insertionOrdered}) {
        *target = copy;
        EXPECT_EQ(orderOf(*target), (std::vector<std::string>{"z", "x", "w", "v"}));
        EXPECT_FALSE(target->containsKey("old"));
    }
    EXPECT_TRUE(accessOrdered.isAccessOrder());

    const TextMap& alias = insertionOrdered;
    // Self-assignment has to keep the entries; emptying the target before copying would lose them.
    insertionOrdered = alias;
    EXPECT_EQ(orderOf(insertionOrdered), (std::vector<std::string>{"z", "x", "w", "v"}));
}

TEST(LinkedHashMapTest, ClearEmptiesTheOrderAndStartsAfresh)
{
    TextMap map;
    setAll(map, {"p", "q", "r", "s"});
    map.clear();
    EXPECT_EQ(map.count(), 0);
    EXPECT_TRUE(orderOf(map).empty());
    // The key s was last before clear and is first now, so no old position may linger.
    setAll(map, {"s", "p"});
    EXPECT_EQ(orderOf(map), (std::vector<std::string>{"s", "p"}));
}

// Names of the form prefix " - " suffix, grouped under their prefix in the order the prefixes first appear.
TEST(LinkedHashMapTest, GroupsGrowInPlaceThroughGet)
{
    const std::vector<std::string> names = {"Delta - 1", "Alpha - 2", "Delta - 3", "Kappa - x", "Alpha - 2",
                                            "Alpha - 9"};
    LinkedHashMap<String, Vantor::Set<String>> groups;
    for (const std::string& name : names) {
        // Every name must contain the separator. In "Delta - 1" it is found at 5, so the prefix is
        // the first five characters and the suffix starts at 8, past the three separator
        // characters.
        const std::size_t dash = name.find(" - ");
        const String prefix(name.substr(0, dash));
        const String suffix(name.substr(dash + 3));
        // Adding to the result of get changes the stored set itself, which is why Delta ends up
        // with both 1 and 3. The map is in insertion order mode, so this get does not move the
        // group, and the second "Alpha - 2" adds nothing to its set.
        if (groups.containsKey(prefix)) {
            groups.get(prefix).add(suffix);
        } else {
            Vantor::Set<String> first(6);
            first.add(suffix);
            groups.set(prefix, first);
        }
    }

    std::vector<std::string> visited;
    for (int i = 0; i < groups.order().count(); ++i) {
        const auto* entry = groups.order().get(i);
        std::string line = entry->key.toStdString() + ":";
        for (const String& suffix : entry->value)
            line += " " + suffix.toStdString();
        visited.push_back(line);
    }
    EXPECT_EQ(visited, (std::vector<std::string>{"Delta: 1 3", "Alpha: 2 9", "Kappa: x"}));
}

} // namespace
