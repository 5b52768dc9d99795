/*
 * Runs namespaces of timestamped items through merging, text conversion and storage, checking the
 * items in memory, the dirty flag and the stored row. The merge and conversion tests work on
 * copies built by record() and need no database. The ConfigNamespaceTest cases write through
 * DbStorage and read the row back with their own SQL, so a wrong write can't hide behind an
 * equally wrong load. The last tests add a second process and then two threads, where persisting
 * has to merge with the row it finds.
 */
#include "services/local/ConfigNamespace.h"
#include "services/local/DbStorage.h"
#include "services/local/tests/ExchangeDbPeerProcess.h"
#include "testing/TempFolder.h"

#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace {

using Vantor::testing::ExchangeDbPeerProcess;
using json = nlohmann::json;

// The raw columns of one row, read without ConfigNamespace so that the tests see what was really
// written.
struct StoredRow
{
    std::string items;
    int64_t dirty;
};

std::optional<StoredRow> readRow(DbStorage& db, const std::string& user, const std::string& name)
{
    // The return type is spelled out because the two returns, nullopt and a StoredRow, would
    // otherwise deduce different types.
    return db.withConnection([&](SqlConnection& connection) -> std::optional<StoredRow> {
        SqlStatement select = connection.prepare("SELECT \"mItems\", \"mDirty\" FROM \"config_namespaces\" "
                                                 "WHERE \"mUserId\" = ?1 AND \"mNamespace\" = ?2");
        select.bind(1, user).bind(2, name);
        // No row gives nullopt, which keeps a missing row apart from a stored but empty one, whose
        // items are "{}".
        if (!select.step())
            return std::nullopt;
        return StoredRow{select.columnText(0), select.columnInt64(1)};
    });
}

int64_t rowCount(DbStorage& db)
{
    return db.withConnection([](SqlConnection& connection) {
        SqlStatement count = connection.prepare("SELECT COUNT(*) FROM \"config_namespaces\"");
        // COUNT(*) without grouping yields exactly one row, even for an empty table, so the result
        // of step() needs no check.
        count.step();
        return count.columnInt64(0);
    });
}

ConfigNamespace::Items itemsOf(const std::map<std::string, std::pair<json, int64_t>>& entries)
{
    ConfigNamespace::Items items;
    for (const auto& [key, entry] : entries)
        items[key] = ConfigNamespace::Item{entry.first, entry.second};
    return items;
}

// Builds a copy in memory only, standing in for a server answer or another holder's state. The
// name is fixed, so tests vary just the user and the items.
ConfigNamespace record(const std::string& user, const std::map<std::string, std::pair<json, int64_t>>& entries)
{
    ConfigNamespace copy;
    copy.setName("favourites");
    copy.setUserId(user);
    for (const auto& [key, entry] : entries)
        copy.setItem(key, entry.first, entry.second);
    // Cleared after the items are set, so that a dirty flag seen after a merge can only come from
    // that merge.
    copy.setDirty(false);
    return copy;
}

class ConfigNamespaceTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // GoogleTest makes a new fixture for each test, so no rows carry over from one test to the
        // next. A failed assertion here skips the test body.
        db = DbStorage::getInstance(folder.child(".dbqv"));
        ASSERT_NE(db, nullptr);
    }

    // Declared before the storage pointer, because members are destroyed in reverse order: the
    // fixture lets go of the database before its folder goes.
    Vantor::testing::TempFolder folder;
    std::shared_ptr<DbStorage> db;
};

struct MergeCase
{
    // Becomes the suffix of the test's name, so it must be unique in the suite and hold only
    // letters, digits and underscores.
    const char* name;
    std::map<std::string, std::pair<json, int64_t>> here;
    std::map<std::string, std::pair<json, int64_t>> other;
    std::string otherUser;
    std::map<std::string, std::pair<json, int64_t>> expected;
    // True exactly in the cases where the merge takes at least one item from the other copy.
    bool expectedDirty;
};

class ConfigNamespaceMergeTest : public ::testing::TestWithParam<MergeCase>
{};

TEST_P(ConfigNamespaceMergeTest, TakesOnlyStrictlyNewerOrMissingItemsOfTheSameUser)
{
    const MergeCase& c = GetParam();
    ConfigNamespace here = record("user", c.here);
    here.mergeFrom(record(c.otherUser, c.other));
    EXPECT_EQ(here.getItems(), itemsOf(c.expected));
    EXPECT_EQ(here.isDirty(), c.expectedDirty);
}

// The cases sit around the boundary of "strictly newer": against an own item of time 5, time 6
// wins while 4 and 5 lose, so a tie keeps the own value. Another user's copy is ignored as a
// whole, even with a later time 9 and a key that is missing here.
INSTANTIATE_TEST_SUITE_P(
    Cases, ConfigNamespaceMergeTest,
    ::testing::Values(
        MergeCase{"NewerTaken", {{"k", {"mine", 5}}}, {{"k", {"theirs", 6}}}, "user", {{"k", {"theirs", 6}}}, true},
        MergeCase{"OlderIgnored", {{"k", {"mine", 5}}}, {{"k", {"theirs", 4}}}, "user", {{"k", {"mine", 5}}}, false},
        MergeCase{"EqualKeepsOwn", {{"k", {"mine", 5}}}, {{"k", {"theirs", 5}}}, "user", {{"k", {"mine", 5}}}, false},
        MergeCase{"NegativeTimesCompareSigned",
                  {{"k", {"mine", -5}}},
                  {{"k", {"theirs", -4}}},
                  "user",
                  {{"k", {"theirs", -4}}},
                  true},
        MergeCase{"MissingAddedOwnKept",
                  {{"a", {1, 1}}},
                  {{"b", {json::array({true, nullptr}), 2}}},
                  "user",
                  {{"a", {1, 1}}, {"b", {json::array({true, nullptr}), 2}}},
                  true},
        MergeCase{"OtherUserChangesNothing",
                  {{"k", {"mine", 5}}},
                  {{"k", {"theirs", 9}}, {"new", {1, 9}}},
                  "someone else",
                  {{"k", {"mine", 5}}},
                  false}),
    [](const ::testing::TestParamInfo<MergeCase>& info) { return std::string(info.param.name); });

TEST(ConfigNamespaceItemsTest, StoredFormIsCompactKeySortedAndKeepsUtf8)
{
    ConfigNamespace space =
        record("user", {{"b", {"é", 2}}, {"a", {json{{"z", 1}, {"y", json::array({true, nullptr})}}, 1}}});
    const std::string stored = space.getItemsJson();
    EXPECT_EQ(stored, "{\"a\":{\"timestamp\":1,\"value\":{\"y\":[true,null],\"z\":1}},"
                      "\"b\":{\"timestamp\":2,\"value\":\"\xC3\xA9\"}}");
    ConfigNamespace back;
    back.setItemsJson(stored);
    EXPECT_EQ(back.getItems(), space.getItems());
    EXPECT_EQ(ConfigNamespace().getItemsJson(), "{}");
}

class ConfigNamespaceBadItemsTest : public ::testing::TestWithParam<const char*>
{};

TEST_P(ConfigNamespaceBadItemsTest, IsRefusedAndLeavesTheItems)
{
    ConfigNamespace space = record("user", {{"k", {"kept", 3}}});
    // The texts fail at different depths: no JSON at all, an array instead of an object, an item
    // that is a number, a missing value, a missing timestamp, and a timestamp given as text.
    EXPECT_ANY_THROW(space.setItemsJson(GetParam()));
    // Refusal is all or nothing: the item from before the call is still there with its time 3.
    EXPECT_EQ(space.getItems(), itemsOf({{"k", {"kept", 3}}}));
}

INSTANTIATE_TEST_SUITE_P(Texts, ConfigNamespaceBadItemsTest,
                         ::testing::Values("not json", "[]", "{\"k\":5}", "{\"k\":{\"timestamp\":1}}",
                                           "{\"k\":{\"value\":1}}", "{\"k\":{\"value\":1,\"timestamp\":\"1\"}}"));

// Memory and row differ on purpose here: the new namespace is dirty while the row it inserts is
// clean.
TEST_F(ConfigNamespaceTest, NewUserGetsAnEmptyCleanRowAndADirtyNamespace)
{
    const ConfigNamespace space("favourites", "user", true, *db);
    EXPECT_TRUE(space.isDirty());
    EXPECT_TRUE(space.getItems().empty());
    const std::optional<StoredRow> row = readRow(*db, "user", "favourites");
    ASSERT_TRUE(row.has_value());
    EXPECT_EQ(row->items, "{}");
    EXPECT_EQ(row->dirty, 0);
}

TEST_F(ConfigNamespaceTest, StoredItemsAreLoadedAndTheRowRewrittenDirty)
{
    {
        ConfigNamespace first("favourites", "user", true, *db);
        first.setItemAndPersist(*db, "k", "v", 7);
        ConfigNamespace clean = record("user", {});
        first.applyRemote(*db, clean); // nothing newer: the row is written clean
        // Establishes the starting point: the row is clean now, so the 1 read at the end must have
        // been written by the second constructor.
        EXPECT_EQ(readRow(*db, "user", "favourites")->dirty, 0);
    }
    const ConfigNamespace second("favourites", "user", true, *db);
    EXPECT_EQ(second.getItems(), itemsOf({{"k", {"v", 7}}}));
    EXPECT_TRUE(second.isDirty());
    EXPECT_EQ(readRow(*db, "user", "favourites")->dirty, 1);
}

TEST_F(ConfigNamespaceTest, AnswerWithNothingNewerLeavesItClean)
{
    ConfigNamespace space("favourites", "user", true, *db);
    // An answer for the same user with no items takes nothing, which clears the flag the
    // constructor had raised, in memory and in the row.
    space.applyRemote(*db, record("user", {}));
    EXPECT_FALSE(space.isDirty());
    EXPECT_EQ(readRow(*db, "user", "favourites")->dirty, 0);

    space.setItemAndPersist(*db, "k", "mine", 10);
    space.applyRemote(*db, record("user", {{"k", {"older", 9}}}));
    EXPECT_FALSE(space.isDirty());
    EXPECT_EQ(space.getItems(), itemsOf({{"k", {"mine", 10}}}));

    // Time 11 beats the own 10, so the item is taken, and taking it raises the flag again and
    // rewrites the row.
    space.applyRemote(*db, record("user", {{"k", {"newer", 11}}}));
    EXPECT_TRUE(space.isDirty());
    EXPECT_EQ(readRow(*db, "user", "favourites")->items, "{\"k\":{\"timestamp\":11,\"value\":\"newer\"}}");
}

TEST_F(ConfigNamespaceTest, AnswerOfAnotherUserChangesAndWritesNothing)
{
    ConfigNamespace space("favourites", "user", true, *db);
    space.setItemAndPersist(*db, "k", "mine", 10);
    const StoredRow before = *readRow(*db, "user", "favourites");
    space.applyRemote(*db, record("someone else", {{"k", {"theirs", 20}}}));
    // The flag is still up from before; an answer of the same user with nothing newer would have
    // cleared it.
    EXPECT_TRUE(space.isDirty());
    EXPECT_EQ(space.getItems(), itemsOf({{"k", {"mine", 10}}}));
    const StoredRow after = *readRow(*db, "user", "favourites");
    EXPECT_EQ(after.items, before.items);
    EXPECT_EQ(after.dirty, before.dirty);
    EXPECT_FALSE(readRow(*db, "someone else", "favourites").has_value());
}

TEST_F(ConfigNamespaceTest, UnreadableStoredItemsReadEmptyAndAreRewritten)
{
    // The row is planted before any namespace exists, with its values in column order: name,
    // items, user, dirty flag.
    db->withConnection([](SqlConnection& connection) {
        connection.execute("INSERT INTO \"config_namespaces\" VALUES ('favourites', 'not json', 'user', 1)");
    });
    ::testing::internal::CaptureStdout();
    // The optional lets the constructor run inside the macro and the output capture while the
    // object stays usable afterwards.
    std::optional<ConfigNamespace> space;
    EXPECT_NO_THROW(space.emplace("favourites", "user", true, *db));
    const std::string output = ::testing::internal::GetCapturedStdout();
    ASSERT_TRUE(space.has_value());
    EXPECT_TRUE(space->getItems().empty());
    EXPECT_EQ(readRow(*db, "user", "favourites")->items, "{}");
    // The message has to name the namespace, so that a log reader can tell which row was dropped.
    EXPECT_NE(output.find("favourites"), std::string::npos) << output;

    ::testing::internal::CaptureStdout();
    space->setItemAndPersist(*db, "k", 1, 1);
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), ""); // logged once: the row is readable again
}

TEST_F(ConfigNamespaceTest, QuotesInNamesAndUserIdsAreData)
{
    // Spliced into SQL text, the quote would end the literal, the condition would match every row
    // and the dashes would comment out the rest. Bound as a value it is an ordinary name.
    const std::string hostile = "' OR 1=1 --";
    ConfigNamespace other("favourites", "user", true, *db);
    other.setItemAndPersist(*db, "k", "other's", 1);
    {
        ConfigNamespace space(hostile, hostile, true, *db);
        space.setItemAndPersist(*db, hostile, hostile, 2);
    }
    const ConfigNamespace back(hostile, hostile, true, *db);
    EXPECT_EQ(back.getItems(), itemsOf({{hostile, {hostile, 2}}}));
    // One row for each of the two users: loading the quoted name again found its row instead of
    // adding a third.
    EXPECT_EQ(rowCount(*db), 2);
    EXPECT_EQ(readRow(*db, "user", "favourites")->items, "{\"k\":{\"timestamp\":1,\"value\":\"other's\"}}");
}

struct TwoProcessCase
{
    const char* name;
    int64_t hereTimestamp;
    int64_t peerTimestamp;
    const char* expected;
};

// Adds the parameter through WithParamInterface, since TestWithParam would bring in a second
// ::testing::Test base next to the fixture's.
class ConfigNamespaceTwoProcessTest : public ConfigNamespaceTest, public ::testing::WithParamInterface<TwoProcessCase>
{};

TEST_P(ConfigNamespaceTwoProcessTest, LaterValueWinsEverywhere)
{
    const TwoProcessCase& c = GetParam();
    ConfigNamespace here("favourites", "user", true, *db);
    here.setItemAndPersist(*db, "k", "here", c.hereTimestamp);
    // The value is passed as JSON text, hence the inner quotes around peer.
    ExchangeDbPeerProcess peer(
        {"set-item", db->getPath(), "user", "favourites", "k", "\"peer\"", std::to_string(c.peerTimestamp)});
    ASSERT_EQ(peer.readLine(), "done");
    // Waiting for the exit ensures the other process has finished writing before this one persists
    // again.
    ASSERT_EQ(peer.wait(), 0);

    // Memory still holds "here" at this point. In PeerLater the row has time 2000 against the own
    // 1000, so persisting must adopt the row's value instead of overwriting it; in HereLater the
    // own 2000 stands.
    here.persist(*db);
    const json expected = c.expected;
    EXPECT_EQ(here.getItems().at("k").value, expected);
    // The winner is checked in three places: the namespace that persisted, one loaded anew, and
    // the raw row.
    const ConfigNamespace fresh("favourites", "user", true, *db);
    EXPECT_EQ(fresh.getItems().at("k").value, expected);
    const json stored = json::parse(readRow(*db, "user", "favourites")->items);
    EXPECT_EQ(stored.at("k").at("value"), expected);
}

INSTANTIATE_TEST_SUITE_P(Orders, ConfigNamespaceTwoProcessTest,
                         ::testing::Values(TwoProcessCase{"PeerLater", 1000, 2000, "peer"},
                                           TwoProcessCase{"HereLater", 2000, 1000, "here"}),
                         [](const ::testing::TestParamInfo<TwoProcessCase>& info) {
                             return std::string(info.param.name);
                         });

TEST_F(ConfigNamespaceTest, ThreadsPersistingTheSameNamespaceEndWithTheUnion)
{
    constexpr int keysPerThread = 15;
    std::vector<std::thread> threads;
    for (int t = 0; t < 2; ++t) {
        threads.emplace_back([this, t] {
            // Each thread has its own namespace object and shares just the storage, so the threads
            // meet only in the row.
            ConfigNamespace space("favourites", "user", true, *db);
            // The keys never collide: "0-0" to "0-14" from one thread, "1-0" to "1-14" from the
            // other.
            for (int i = 0; i < keysPerThread; ++i)
                space.setItemAndPersist(*db, std::to_string(t) + "-" + std::to_string(i), i, i);
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    const ConfigNamespace all("favourites", "user", true, *db);
    // All 30 keys survive only if each write merges the row's current items; a plain overwrite
    // could drop what the other thread had just stored.
    EXPECT_EQ(all.getItems().size(), 2u * keysPerThread);
}

} // namespace
