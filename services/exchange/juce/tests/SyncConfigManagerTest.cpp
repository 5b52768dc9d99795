#include "services/exchange/juce/SyncConfigManager.h"
#include "services/exchange/juce/AutoLoginManager.h"
#include "services/exchange/juce/MirrexSession.h"
#include "services/exchange/juce/tests/AutoLoginTestSupport.h"
#include "services/local/DbStorage.h"
#include "services/local/tests/ExchangeDbPeerProcess.h"
#include "testing/TempFolder.h"
#include "testing/exchange/FakeAccountSignIn.h"
#include "testing/exchange/ManualSyncConfigClock.h"
#include "testing/exchange/MirrexTestServer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <future>
#include <optional>
#include <set>
#include <thread>

namespace {

namespace fs = std::filesystem;
using json = nlohmann::json;
using Vantor::testing::FakeAccountSignIn;
using Vantor::testing::ManualSyncConfigClock;
using Vantor::testing::MirrexRecordedRequest;
using Vantor::testing::MirrexTestServer;
using Vantor::testing::TestMessageThread;
using Vantor::testing::TestMirrexBinding;
using namespace std::chrono_literals;

const std::string accountToken = MirrexTestServer::encodeToken(R"({"sub":"account","exp":4000000000})");
const std::string packFavourites = "test_product_artist_pack_favourites";
const std::string presetFavourites = "test_product_artist_preset_favourites";
constexpr auto justUnderInterval = SyncConfigManager::minSyncInterval - SyncConfigManager::pollInterval;

struct StoredRow
{
    json items;
    int64_t dirty = 0;
};

class SyncConfigManagerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        automaticSession.clear();
        registeredUserSession.clear();
        server.addAccount(accountToken, {"player@example.com", "user-7", std::string("player1"), false});
        account->signIn("player@example.com", accountToken);
        AccountSignIn::install(account);
    }

    void TearDown() override
    {
        sync.reset();
        owner.reset();
        AccountSignIn::install(nullptr);
        automaticSession.clear();
        registeredUserSession.clear();
    }

    MirrexServiceConfig config() const
    {
        MirrexServiceConfig made("test_product", juce::String(server.baseUrl()), "Test Product", "1.0.4", "1.0.4",
                                 juce::File(folder.child(".qv")), juce::File(databasePath.string()),
                                 juce::File(folder.child("img_cache")));
        made.timeoutMs = 2000;
        return made;
    }

    /** The process's automatic sign-in, signed in and with its announcement delivered. */
    void startOwner()
    {
        owner = AutoLoginManager::getInstance(binding);
        waitForOwnerWorker();
    }

    void waitForOwnerWorker()
    {
        for (int i = 0; i < 1000 && owner->getWorkerPool().getNumJobs() > 0; ++i)
            std::this_thread::sleep_for(5ms);
        ASSERT_EQ(owner->getWorkerPool().getNumJobs(), 0);
        TestMessageThread::flush();
    }

    /** The sync manager on the manual clock, once its worker has done its first look and sleeps. */
    void startSync()
    {
        sync = std::make_shared<SyncConfigManagerMakeSharedEnabler>(*owner, clock);
        ASSERT_TRUE(clock->waitUntilSleeping());
    }

    /** Moves the manual time on and waits until the worker has done what that started. */
    void advance(std::chrono::milliseconds step)
    {
        clock->advance(step);
        ASSERT_TRUE(clock->waitUntilSleeping());
    }

    std::vector<MirrexRecordedRequest> syncRequests() const
    {
        std::vector<MirrexRecordedRequest> found;
        for (const MirrexRecordedRequest& request : server.requests())
            if (request.path == "/v1/user_config_sync")
                found.push_back(request);
        return found;
    }

    static std::set<std::string> namesSent(const MirrexRecordedRequest& request)
    {
        std::set<std::string> names;
        for (const json& space : json::parse(request.body))
            names.insert(space.at("name").get<std::string>());
        return names;
    }

    std::optional<StoredRow> storedRow(const std::string& userId, const std::string& name) const
    {
        const std::shared_ptr<DbStorage> db = DbStorage::getInstance(databasePath.string());
        if (db == nullptr)
            return std::nullopt;
        return db->withConnection([&](SqlConnection& connection) -> std::optional<StoredRow> {
            SqlStatement select = connection.prepare("SELECT \"mItems\", \"mDirty\" FROM \"config_namespaces\" "
                                                     "WHERE \"mUserId\" = ?1 AND \"mNamespace\" = ?2");
            select.bind(1, userId).bind(2, name);
            if (!select.step())
                return std::nullopt;
            return StoredRow{json::parse(select.columnText(0)), select.columnInt64(1)};
        });
    }

    void answerSyncWith(int status, const std::string& body)
    {
        Vantor::testing::MirrexTestFault fault;
        fault.answer = Vantor::testing::MirrexTestAnswer{status, body, "application/json", {}};
        server.setFault("/v1/user_config_sync", fault);
    }

    TestMessageThread messages;
    Vantor::testing::TempFolder folder;
    fs::path databasePath = folder.child(".dbqv");
    MirrexTestServer server;
    std::shared_ptr<FakeAccountSignIn> account = std::make_shared<FakeAccountSignIn>();
    TestMirrexBinding binding{config(), {"extra_synced"}, {"extra_local"}};
    std::shared_ptr<ManualSyncConfigClock> clock = std::make_shared<ManualSyncConfigClock>();
    std::shared_ptr<AutoLoginManager> owner;
    std::shared_ptr<SyncConfigManager> sync;
};

TEST_F(SyncConfigManagerTest, SignedInStartSendsTheSyncedNamespacesAtOnceAndNeverTheLocalOnes)
{
    startOwner();
    startSync();

    const auto sent = syncRequests();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(namesSent(sent[0]), (std::set<std::string>{packFavourites, presetFavourites, "extra_synced"}));
    for (const char* name : {"local_def", "extra_local", "extra_synced"})
        EXPECT_TRUE(sync->hasNamespace(name)) << name;

    // A local namespace is written but never sent, however many passes come.
    sync->setValue("local_def", "qv_popular_packs", json{{"packs", {1, 2}}});
    advance(SyncConfigManager::minSyncInterval);
    advance(SyncConfigManager::minSyncInterval);
    EXPECT_EQ(syncRequests().size(), 1u);
    const auto local = storedRow("user-7", "local_def");
    ASSERT_TRUE(local.has_value());
    EXPECT_EQ(local->items.at("qv_popular_packs").at("value"), json({{"packs", {1, 2}}}));
}

TEST_F(SyncConfigManagerTest, NewerItemsOfTheAnswerAreWrittenAndSentOnceMore)
{
    server.setConfigItems("user-7", packFavourites, R"({"srv":{"timestamp":5,"value":"from server"}})");
    startOwner();
    startSync();

    const auto row = storedRow("user-7", packFavourites);
    ASSERT_TRUE(row.has_value());
    EXPECT_EQ(row->items.at("srv").at("value"), "from server");
    EXPECT_EQ(row->dirty, 1);

    // Taking an item made it dirty again: it alone goes out in the next due pass, then nothing.
    advance(justUnderInterval);
    EXPECT_EQ(syncRequests().size(), 1u);
    advance(SyncConfigManager::pollInterval);
    const auto sent = syncRequests();
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(namesSent(sent[1]), std::set<std::string>{packFavourites});
    advance(SyncConfigManager::minSyncInterval);
    EXPECT_EQ(syncRequests().size(), 2u);
    EXPECT_EQ(storedRow("user-7", packFavourites)->dirty, 0);
}

TEST_F(SyncConfigManagerTest, SignOutRemovesEveryNamespaceAndSetValueThenDoesNothing)
{
    startOwner();
    startSync();

    account->signIn("", "");
    waitForOwnerWorker();
    advance(SyncConfigManager::pollInterval);
    for (const std::string& name : {std::string("local_def"), packFavourites, presetFavourites})
        EXPECT_FALSE(sync->hasNamespace(name)) << name;

    sync->setValue("local_def", "k", 1);
    EXPECT_EQ(storedRow("user-7", "local_def")->items, json::object());
    advance(SyncConfigManager::minSyncInterval);
    EXPECT_EQ(syncRequests().size(), 1u);
}

TEST_F(SyncConfigManagerTest, RenewalForTheSameUserRebuildsDirtyAndSendsAtTheNextDuePass)
{
    startOwner();
    startSync();
    ASSERT_EQ(syncRequests().size(), 1u);

    owner->sendActionMessage("USER_ID_CHANGED");
    TestMessageThread::flush();
    advance(SyncConfigManager::pollInterval);
    advance(justUnderInterval - SyncConfigManager::pollInterval);
    EXPECT_EQ(syncRequests().size(), 1u);

    advance(SyncConfigManager::pollInterval);
    const auto sent = syncRequests();
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(namesSent(sent[1]), (std::set<std::string>{packFavourites, presetFavourites, "extra_synced"}));
}

TEST_F(SyncConfigManagerTest, SignInAfterAStartWithoutUserBuildsAndSendsAtOnce)
{
    account->signIn("", "");
    startOwner();
    startSync();
    EXPECT_FALSE(sync->hasNamespace("local_def"));
    EXPECT_TRUE(syncRequests().empty());

    account->signIn("player@example.com", accountToken);
    waitForOwnerWorker();
    advance(SyncConfigManager::pollInterval);
    EXPECT_TRUE(sync->hasNamespace(packFavourites));
    ASSERT_EQ(syncRequests().size(), 1u);
}

TEST_F(SyncConfigManagerTest, NamespaceTheAnswerOmitsEndsCleanWithItsItems)
{
    answerSyncWith(200, "[]");
    startOwner();
    startSync();
    ASSERT_EQ(syncRequests().size(), 1u);
    advance(SyncConfigManager::minSyncInterval);
    EXPECT_EQ(syncRequests().size(), 1u);

    sync->setValue(packFavourites, "k", "kept");
    EXPECT_EQ(storedRow("user-7", packFavourites)->dirty, 1);
    advance(SyncConfigManager::minSyncInterval);
    ASSERT_EQ(syncRequests().size(), 2u);
    const auto row = storedRow("user-7", packFavourites);
    EXPECT_EQ(row->dirty, 0);
    EXPECT_EQ(row->items.at("k").at("value"), "kept");
    advance(SyncConfigManager::minSyncInterval);
    EXPECT_EQ(syncRequests().size(), 2u);
}

TEST_F(SyncConfigManagerTest, TwoValuesBeforeAPassGoOutInOneRequestWithTheLaterValue)
{
    startOwner();
    startSync();
    sync->setValue(packFavourites, "k", "first");
    sync->setValue(packFavourites, "k", "second");
    advance(SyncConfigManager::minSyncInterval);

    const auto sent = syncRequests();
    ASSERT_EQ(sent.size(), 2u);
    const json body = json::parse(sent[1].body);
    ASSERT_EQ(body.size(), 1u);
    EXPECT_EQ(body[0].at("name"), packFavourites);
    EXPECT_EQ(body[0].at("items").at("k").at("value"), "second");
    EXPECT_EQ(server.configItems("user-7", packFavourites), body[0].at("items").dump());
}

TEST_F(SyncConfigManagerTest, ValueSetWhileARequestRunsGoesOutInTheNextPass)
{
    Vantor::testing::MirrexTestFault hold;
    hold.holdUntilReleased = true;
    server.setFault("/v1/user_config_sync", hold);
    startOwner();
    sync = std::make_shared<SyncConfigManagerMakeSharedEnabler>(*owner, clock);
    ASSERT_TRUE(server.waitUntilHeld(1, 5s));
    sync->setValue(packFavourites, "k", "during");
    server.setFault("/v1/user_config_sync", {});
    server.releaseHeldRequests();
    ASSERT_TRUE(clock->waitUntilSleeping());

    // The answer confirmed what was sent, not the value set meanwhile.
    advance(SyncConfigManager::minSyncInterval);
    const auto sent = syncRequests();
    ASSERT_EQ(sent.size(), 2u);
    const json body = json::parse(sent[1].body);
    ASSERT_EQ(body.size(), 1u);
    EXPECT_EQ(body[0].at("items").at("k").at("value"), "during");
}

TEST_F(SyncConfigManagerTest, FailedSyncIsSentAgainAfterTheInterval)
{
    answerSyncWith(500, R"({"detail":"down"})");
    startOwner();
    startSync();
    ASSERT_EQ(syncRequests().size(), 1u);

    advance(justUnderInterval);
    EXPECT_EQ(syncRequests().size(), 1u);
    advance(SyncConfigManager::pollInterval);
    EXPECT_EQ(syncRequests().size(), 2u);
}

TEST_F(SyncConfigManagerTest, DatabaseThatCannotBeOpenedIsTriedAgainAtTheNextDuePass)
{
    // A file where the database's folder should be: the folder cannot be made.
    const fs::path blocker = folder.child("blocker");
    std::ofstream(blocker) << "not a folder";
    databasePath = blocker / ".dbqv";
    binding = TestMirrexBinding{config(), {}, {}};
    startOwner();
    startSync();
    EXPECT_FALSE(sync->hasNamespace("local_def"));
    sync->setValue("local_def", "k", 1);
    EXPECT_TRUE(syncRequests().empty());

    fs::remove(blocker);
    advance(justUnderInterval);
    EXPECT_FALSE(sync->hasNamespace("local_def"));
    advance(SyncConfigManager::pollInterval);
    EXPECT_TRUE(sync->hasNamespace("local_def"));
    ASSERT_EQ(syncRequests().size(), 1u);
    EXPECT_EQ(namesSent(syncRequests()[0]), (std::set<std::string>{packFavourites, presetFavourites}));
}

TEST_F(SyncConfigManagerTest, AutoLoginManagerBuildsOneManagerForEveryCaller)
{
    startOwner();
    std::promise<SyncConfigManager*> other;
    std::thread second([&] { other.set_value(owner->getSyncConfigManager()); });
    SyncConfigManager* first = owner->getSyncConfigManager();
    second.join();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(other.get_future().get(), first);
    EXPECT_EQ(owner->getSyncConfigManager(), first);
}

using SyncThreadsTest = SyncConfigManagerTest;

TEST_F(SyncThreadsTest, UserIdChangedReturnsOnTheMessageThreadWhileAnotherProcessHoldsTheDatabase)
{
    startOwner();
    startSync();
    ASSERT_EQ(syncRequests().size(), 1u);

    Vantor::testing::ExchangeDbPeerProcess peer({"transaction", databasePath.string(), "2500"});
    ASSERT_EQ(peer.readLine(), "ready");
    owner->sendActionMessage("USER_ID_CHANGED");
    TestMessageThread::flush();
    EXPECT_TRUE(peer.isRunning());

    // The worker's rebuild waits for the peer's commit, then the rebuilt namespaces go out at the next due pass.
    advance(SyncConfigManager::pollInterval);
    EXPECT_EQ(peer.wait(), 0);
    EXPECT_TRUE(sync->hasNamespace(packFavourites));
    advance(justUnderInterval);
    EXPECT_EQ(syncRequests().size(), 2u);
}

TEST_F(SyncThreadsTest, DestructionDuringAPassCancelsTheRequestInsteadOfWaiting)
{
    Vantor::testing::MirrexTestFault hold;
    hold.holdUntilReleased = true;
    server.setFault("/v1/user_config_sync", hold);
    startOwner();
    sync = std::make_shared<SyncConfigManagerMakeSharedEnabler>(*owner, clock);
    ASSERT_TRUE(server.waitUntilHeld(1, 5s));

    sync.reset();
    // Had the destructor waited for the pass, the server would no longer hold the request.
    EXPECT_TRUE(server.waitUntilHeld(1, 0ms));
    server.releaseHeldRequests();
}

} // namespace
