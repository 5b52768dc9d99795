/*
 * Drives the four background managers inside AutoLoginManager, and the usage-report handler on top
 * of them, against a MirrexTestServer and a fake account sign-in. A test sets an answer or a fault
 * on the server, triggers a check, waits for the worker pool and the message thread, and then
 * compares the recorded requests, the counted messages and the stored values. The wait is
 * essential, because checks run as pool jobs and their messages arrive on another thread. The
 * second fixture adds rows in the report database and a clock that the test moves by hand.
 */
#include "services/exchange/juce/AutoLoginManager.h"
#include "services/exchange/juce/AutoLoginReportUploader.h"
#include "services/exchange/juce/MirrexSession.h"
#include "services/exchange/juce/tests/AutoLoginTestSupport.h"
#include "services/local/tests/ReportHandlerTestSupport.h"
#include "testing/TempFolder.h"
#include "testing/exchange/FakeAccountSignIn.h"
#include "testing/exchange/MirrexTestServer.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <nlohmann/json.hpp>

#include <atomic>
#include <chrono>
#include <future>
#include <map>
#include <mutex>
#include <string>
#include <thread>

namespace {

using Vantor::testing::FakeAccountSignIn;
using Vantor::testing::MirrexTestFault;
using Vantor::testing::MirrexTestServer;
using Vantor::testing::TestMessageThread;
using Vantor::testing::TestMirrexBinding;

// Read as seconds since 1970, the expiry falls in the year 2096, so the token does not run out
// while a test is running.
const std::string accountToken = MirrexTestServer::encodeToken(R"({"sub":"account","exp":4000000000})");

// Callbacks arrive on the message thread while the test reads the counts on its own thread, so
// both sides take the lock.
struct MessageCounter : juce::ActionListener
{
    void actionListenerCallback(const juce::String& message) override
    {
        const std::lock_guard<std::mutex> guard(lock);
        ++counts[message.toStdString()];
    }
    int count(const std::string& message)
    {
        const std::lock_guard<std::mutex> guard(lock);
        // The index operator adds a zero entry for a message that never came, so asking for it
        // gives 0; this is also why the method is not const.
        return counts[message];
    }
    std::mutex lock;
    std::map<std::string, int> counts;
};

// The stand-in for the configuration store: the values by namespace and key.
struct CapturingStore
{
    // The returned function keeps a pointer to this store, so the store must outlive the manager
    // that receives it. A write for space "local_def" and key "qv_popular_packs" ends up under
    // "local_def/qv_popular_packs", and a later write replaces the earlier one.
    LocalValueStore writer()
    {
        return [this](const std::string& space, const std::string& key, const nlohmann::json& value) {
            const std::lock_guard<std::mutex> guard(lock);
            values[space + "/" + key] = value;
        };
    }
    // Looks only in the "local_def" namespace, so a value written to another one counts as
    // missing. An empty optional means nothing was written, while an optional holding JSON null
    // means that null was written; the tests depend on that difference.
    std::optional<nlohmann::json> get(const std::string& key)
    {
        const std::lock_guard<std::mutex> guard(lock);
        const auto it = values.find("local_def/" + key);
        return it == values.end() ? std::nullopt : std::optional<nlohmann::json>(it->second);
    }
    std::mutex lock;
    std::map<std::string, nlohmann::json> values;
};

// The two sessions and the installed AccountSignIn are shared by the whole process, so they are
// reset around each test to keep one test's sign-in out of the next.
class BackgroundManagersTest : public ::testing::Test
{
protected:
    // The server must know the account, and the fake sign-in must be installed, before the manager
    // is created, because its first pool job already signs in. The value stores are set once that
    // job is done.
    void SetUp() override
    {
        automaticSession.clear();
        registeredUserSession.clear();
        server.addAccount(accountToken, {"player@example.com", "user-7", std::string("player1"), false});
        account->signIn("player@example.com", accountToken);
        AccountSignIn::install(account);
        manager = AutoLoginManager::getInstance(binding);
        manager->addActionListener(&messages);
        waitForPool(); // the sign-in of the first job
        // The base class is named because PopularPacksManager and ProductDataBroadcastManager each
        // have their own setLocalValueStore; setting one leaves the other without a writer. The
        // tests name the base for isEnabled, timerCallback and similar calls for the same reason.
        manager->PopularPacksManager::setLocalValueStore(store.writer());
        manager->ProductDataBroadcastManager::setLocalValueStore(store.writer());
    }

    void TearDown() override
    {
        // The listener is removed while the manager still exists, and the fixture gives up its
        // manager before the sign-in and the sessions it works with are taken away.
        manager->removeActionListener(&messages);
        manager.reset();
        AccountSignIn::install(nullptr);
        automaticSession.clear();
        registeredUserSession.clear();
    }

    MirrexServiceConfig config() const
    {
        // Every path lies in the temporary folder, so nothing is left in the user's own files. The
        // ".dbqv" file is the same one that the report tests open directly through DbStorage.
        MirrexServiceConfig made("test_product", juce::String(server.baseUrl()), "Test Product", "1.0.4", "1.0.4",
                                 juce::File(folder.child(".qv")), juce::File(folder.child(".dbqv")),
                                 juce::File(folder.child("img_cache")));
        made.timeoutMs = 2000;
        return made;
    }

    /** Waits until the pool has no job, then until the messages sent so far have arrived. */
    void waitForPool()
    {
        // Polls for at most 2000 x 5 ms, about 10 s, before giving up.
        for (int i = 0; i < 2000 && manager->getWorkerPool().getNumJobs() > 0; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        // A failed ASSERT leaves only this helper, not the test that called it, so the test's own
        // checks still run afterwards.
        ASSERT_EQ(manager->getWorkerPool().getNumJobs(), 0);
        // Has to follow the pool wait: the jobs send the messages, and an empty task queued behind
        // them runs only after they were delivered.
        TestMessageThread::run([] {});
    }

    // Matches the whole path, so "/v1/user_announcements" would not find requests to ".../seen".
    // Entries look like "POST []", the method and then the body.
    std::vector<std::string> requestsTo(const std::string& path)
    {
        std::vector<std::string> found;
        for (const auto& request : server.requests())
            if (request.path == path)
                found.push_back(request.method + " " + request.body);
        return found;
    }

    // Matches the start of the path, so listing and marking as seen appear together in the order
    // the server got them. rfind with position 0 can only match at the beginning.
    std::vector<std::string> announcementRequests()
    {
        std::vector<std::string> found;
        for (const auto& request : server.requests())
            if (request.path.rfind("/v1/user_announcements", 0) == 0)
                found.push_back(request.method + " " + request.path);
        return found;
    }

    // Answers with status 500 and a JSON body. The fault stays on its path for later requests as
    // well, which the product data test uses for its second call.
    static MirrexTestFault failing()
    {
        MirrexTestFault fault;
        fault.answer = Vantor::testing::MirrexTestAnswer{500, R"({"detail":"Down"})", "application/json", {}};
        return fault;
    }

    // Declared first so that it is built first and destroyed last; the other members can then rely
    // on a message loop for their whole life.
    TestMessageThread messageThread;
    Vantor::testing::TempFolder folder;
    MirrexTestServer server;
    std::shared_ptr<FakeAccountSignIn> account = std::make_shared<FakeAccountSignIn>();
    // The initialiser calls config(), which reads the folder and the server's address, so both
    // must be declared above it. "local_def" has to match the prefix that CapturingStore::get
    // searches.
    TestMirrexBinding binding{config(), {"synced"}, {"local_def"}};
    MessageCounter messages;
    CapturingStore store;
    std::shared_ptr<AutoLoginManager> manager;
};

// n2 and n4 are the unseen ones, which gives the count of 2 expected below.
const std::string fiveAnnouncements = R"([{"id":"n1","notification_type":"downloadable_pack","seen":true},)"
                                      R"({"id":"n2","notification_type":"downloadable_pack","seen":false},)"
                                      R"({"id":"n3","notification_type":"downloadable_pack","seen":true},)"
                                      R"({"id":"n4","notification_type":"downloadable_pack","seen":false},)"
                                      R"({"id":"n5","notification_type":"downloadable_pack","seen":true}])";

TEST_F(BackgroundManagersTest, AllFourAreBuiltDisabledAndARequestOnADisabledOneDoesNothing)
{
    EXPECT_FALSE(manager->AnnouncementManager::isEnabled());
    EXPECT_FALSE(manager->DownloadableContentManager::isEnabled());
    EXPECT_FALSE(manager->PopularPacksManager::isEnabled());
    EXPECT_FALSE(manager->ProductDataBroadcastManager::isEnabled());
    EXPECT_FALSE(manager->AnnouncementManager::isTimerRunning());
    EXPECT_FALSE(manager->DownloadableContentManager::isTimerRunning());

    // None of these may queue anything while the managers are disabled; the checks below look for
    // both requests and messages, since a message without a request would also be wrong.
    manager->requestNotificationCheck(false);
    manager->requestDownloadableContentCheck(false);
    manager->requestPopularPacksCheck(false);
    manager->requestAssistantBroadcastDataCheck(false);
    waitForPool();
    EXPECT_TRUE(announcementRequests().empty());
    EXPECT_TRUE(requestsTo("/v1/downloadable_packs").empty());
    EXPECT_TRUE(requestsTo("/v1/usage_reports/popular").empty());
    EXPECT_TRUE(requestsTo("/v1/product_data_broadcast").empty());
    for (const char* message : {"NUM_NOTIFICATIONS_UPDATED", "DOWNLOADABLE_CONTENT_UPDATED", "POPULAR_PACKS_UPDATED",
                                "ASSISTANT_BROADCAST_DATA_UPDATED"})
        EXPECT_EQ(messages.count(message), 0) << message;
    EXPECT_FALSE(manager->AnnouncementManager::isLoaded());
}

TEST_F(BackgroundManagersTest, AnnouncementTimerCallbackEnablesAndQueuesACheckEvery8Hours)
{
    server.setAnnouncements("test_product", fiveAnnouncements);
    // Called on the message thread, where JUCE runs timer callbacks. One call enables the manager,
    // sets the interval and queues the first check.
    TestMessageThread::run([this] { manager->AnnouncementManager::timerCallback(); });
    EXPECT_TRUE(manager->AnnouncementManager::isEnabled());
    // The interval is in milliseconds: 8 x 60 x 60 x 1000 = 28800000.
    EXPECT_EQ(manager->AnnouncementManager::getTimerInterval(), 28800000);
    waitForPool();
    EXPECT_EQ(announcementRequests(), std::vector<std::string>{"GET /v1/user_announcements"});
    EXPECT_EQ(messages.count("NUM_NOTIFICATIONS_UPDATED"), 1);
    EXPECT_TRUE(manager->AnnouncementManager::isLoaded());
    EXPECT_EQ(manager->getUnseenCount(), 2);
    EXPECT_EQ(manager->getNotifications().size(), 5u);

    // After a failed check the old announcements are dropped, so the unseen count goes from 2 to
    // 0, and listeners are still told. Popular packs behave differently and keep their last value.
    server.setFault("/v1/user_announcements", failing());
    manager->requestNotificationCheck(false);
    waitForPool();
    EXPECT_EQ(manager->getUnseenCount(), 0);
    EXPECT_TRUE(manager->getNotifications().empty());
    EXPECT_EQ(messages.count("NUM_NOTIFICATIONS_UPDATED"), 2);
}

TEST_F(BackgroundManagersTest, TwoQuickRequestsGiveOneCheck)
{
    MirrexTestFault held;
    held.holdUntilReleased = true;
    server.setFault("/v1/user_announcements", held);
    TestMessageThread::run([this] { manager->AnnouncementManager::timerCallback(); });
    // Makes sure the first check is really in progress before the next two requests are made;
    // otherwise they could arrive before it and the test would prove nothing.
    ASSERT_TRUE(server.waitUntilHeld(1, std::chrono::seconds(5)));
    manager->requestNotificationCheck(false);
    manager->requestNotificationCheck(false);
    // The answer must be released before waiting for the pool, because the held check keeps its
    // job occupied.
    server.releaseHeldRequests();
    waitForPool();
    EXPECT_EQ(announcementRequests().size(), 1u);

    // The default fault holds nothing back, so this check can finish. It shows that requests are
    // dropped only while a check is pending, and that a later one gets through: 1 request becomes
    // 2.
    server.setFault("/v1/user_announcements", MirrexTestFault{});
    manager->requestNotificationCheck(false);
    waitForPool();
    EXPECT_EQ(announcementRequests().size(), 2u);
}

TEST_F(BackgroundManagersTest, MarkingAllSeenWithNoneUnseenPostsAnEmptyListAndChecksAgain)
{
    server.setAnnouncements("test_product", R"([{"id":"n1","notification_type":"downloadable_pack","seen":true}])");
    // Nothing has been loaded yet, so there are no unseen ids to send and the body is an empty
    // list. The manager was not enabled beforehand either; this call does that itself.
    manager->markAllNotificationsSeen();
    waitForPool();
    EXPECT_EQ(requestsTo("/v1/user_announcements/seen"), std::vector<std::string>{"POST []"});
    // Marking comes before fetching, so the new list reflects what was just marked.
    EXPECT_EQ(announcementRequests(),
              (std::vector<std::string>{"POST /v1/user_announcements/seen", "GET /v1/user_announcements"}));
    EXPECT_TRUE(manager->AnnouncementManager::isEnabled());
    EXPECT_EQ(manager->AnnouncementManager::getTimerInterval(), 28800000);
}

TEST_F(BackgroundManagersTest, FailedPopularCheckKeepsThePreviousValue)
{
    // The managers start disabled and would ignore the request below.
    manager->PopularPacksManager::enableForTesting();
    server.setContent("/v1/usage_reports/popular", R"({"packs":[{"name":"Lead","image_url":"/l.png"}]})");
    manager->requestPopularPacksCheck(false);
    waitForPool();
    const nlohmann::json first = nlohmann::json::parse(R"({"packs":[{"name":"Lead","image_url":"/l.png"}]})");
    EXPECT_EQ(store.get("qv_popular_packs"), first);

    server.setFault("/v1/usage_reports/popular", failing());
    manager->requestPopularPacksCheck(false);
    waitForPool();
    // Two recorded requests prove that the second check reached the server; without this, an
    // unchanged value could simply mean that no check ran.
    EXPECT_EQ(requestsTo("/v1/usage_reports/popular").size(), 2u);
    EXPECT_EQ(store.get("qv_popular_packs"), first);
    EXPECT_EQ(messages.count("POPULAR_PACKS_UPDATED"), 2);
}

TEST_F(BackgroundManagersTest, ProductDataIsStoredWithIntegersAndNullAfterAFailure)
{
    manager->ProductDataBroadcastManager::enableForTesting();
    server.setContent("/v1/product_data_broadcast",
                      R"({"namespace":"assistant","value":null,"last_modified":1700000000123,)"
                      R"("expire_in_seconds":3600})");
    manager->requestAssistantBroadcastDataCheck(false);
    waitForPool();
    const std::optional<nlohmann::json> stored = store.get("qv_assistant_broadcast_data");
    ASSERT_TRUE(stored.has_value());
    // The answer's "namespace" is stored under "_namespace", and its null value is kept as an
    // entry instead of being left out.
    EXPECT_EQ(*stored, (nlohmann::json{{"_namespace", "assistant"},
                                       {"expire_in_seconds", 3600},
                                       {"last_modified", 1700000000123},
                                       {"value", nullptr}}));
    // Checked separately because nlohmann::json treats 3600 and 3600.0 as equal, so the comparison
    // above would not notice a number stored as floating point.
    EXPECT_TRUE(stored->at("last_modified").is_number_integer());
    EXPECT_TRUE(stored->at("expire_in_seconds").is_number_integer());
    EXPECT_FALSE(manager->getLastError().has_value());

    server.setFault("/v1/product_data_broadcast", failing());
    manager->requestAssistantBroadcastDataCheck(false);
    waitForPool();
    // The failure overwrites the stored object with JSON null. A store that was never written to
    // would return an empty optional and fail here.
    EXPECT_EQ(store.get("qv_assistant_broadcast_data"), nlohmann::json(nullptr));
    // The same call is made directly and meets the same fault, which yields the error text to
    // compare with, so the test need not spell out the wording.
    MirrexClient::ProductDataResponse direct;
    const std::string failure = manager->getClient().getAssistantBroadcastData(direct).getErrorMessage().toStdString();
    EXPECT_FALSE(failure.empty());
    EXPECT_EQ(manager->getLastError(), std::optional<std::string>(failure));
    EXPECT_EQ(messages.count("ASSISTANT_BROADCAST_DATA_UPDATED"), 2);
}

TEST_F(BackgroundManagersTest, FailedDownloadableCheckAfterAGoodOneEmptiesTheListAndSetsLoaded)
{
    server.setContent("/v1/downloadable_packs", R"([{"id":"p1","title":"One","_filename_in_bucket":"a.zip"},)"
                                                R"({"id":"p2","title":"Two"}])");
    TestMessageThread::run([this] { manager->DownloadableContentManager::timerCallback(); });
    // One day in milliseconds: 24 x 60 x 60 x 1000 = 86400000.
    EXPECT_EQ(manager->DownloadableContentManager::getTimerInterval(), 86400000);
    waitForPool();
    // The second pack has no "_filename_in_bucket" and is still listed.
    ASSERT_EQ(manager->getPacks().size(), 2u);
    EXPECT_EQ(manager->getPacks()[0].id, "p1");

    server.setFault("/v1/downloadable_packs", failing());
    manager->requestDownloadableContentCheck(false);
    waitForPool();
    // Loaded means that a check has finished, not that it succeeded: the list is empty again but
    // the flag stays set.
    EXPECT_TRUE(manager->getPacks().empty());
    EXPECT_TRUE(manager->DownloadableContentManager::isLoaded());
    EXPECT_EQ(messages.count("DOWNLOADABLE_CONTENT_UPDATED"), 2);
}

TEST_F(BackgroundManagersTest, ReportUploaderSendsRowsWithTheAutomaticSessionAndReportsFailure)
{
    AutoLoginReportUploader uploader(manager);
    EXPECT_EQ(uploader.getDatabasePath(), folder.child(".dbqv"));
    EXPECT_EQ(uploader.getAccountText(), "player@example.com");
    EXPECT_EQ(uploader.getEmailOfGeneration(account->getGeneration()), "player@example.com");

    ReportEntry row;
    row.mPackName = "Amp 2";
    row.mTotalUsec = 1500000000u;
    row.mInitialTstamp = 1700000000000;
    row.mLastCallTstamp = 1700000001000;
    ASSERT_TRUE(uploader.postUsageReports({row}));
    ASSERT_EQ(server.usageReports().size(), 1u);
    const nlohmann::json sent = nlohmann::json::parse(server.usageReports()[0]);
    EXPECT_EQ(sent[0]["pack_name"], "Amp 2");
    EXPECT_EQ(sent[0]["total_usec"], 1500000000);
    EXPECT_EQ(sent[0]["last_call_tstamp"], 1700000001000);

    // The false result is what tells a caller that the rows did not arrive.
    server.setFault("/v1/usage_reports", failing());
    EXPECT_FALSE(uploader.postUsageReports({row}));
}

// ---- the usage-report handler through the service -------------------------------------------------------------

class ReportHandlerServiceTest : public BackgroundManagersTest
{
protected:
    // Reads the states straight from the database in primary key order, so position i in the
    // result belongs to the i-th row, whatever the handler itself believes.
    std::vector<int64_t> statesOfRows()
    {
        std::vector<int64_t> states;
        DbStorage::getInstance(folder.child(".dbqv"))->withConnection([&](SqlConnection& connection) {
            SqlStatement select = connection.prepare("SELECT \"mEntryState\" FROM \"report\" ORDER BY \"mPrimaryId\"");
            while (select.step())
                states.push_back(select.columnInt64(0));
        });
        return states;
    }

    void addClosedRows(int count)
    {
        // The rows are written directly as closed, the state from which the handler claims rows
        // for upload, so no reports have to be played through first.
        DbStorage::getInstance(folder.child(".dbqv"))->withConnection([&](SqlConnection& connection) {
            for (int i = 0; i < count; ++i) {
                ReportEntry row;
                row.mUserEmail = "player@example.com";
                // Formatted into a buffer: building it with std::string operators trips a false -Wrestrict in
                // GCC 12 here.
                char name[16];
                // The buffer has room for any int: the longest text, "P-2147483648", takes 12
                // characters and the terminator.
                std::snprintf(name, sizeof name, "P%d", i);
                row.mPackName = name;
                row.mTotalUsec = 2000000;
                row.mEntryState = ReportEntry::stateClosed;
                row.insert(connection);
            }
        });
    }

    // Call this after adding rows and setting faults. The test then moves the handler's clock with
    // environment->advance instead of waiting in real time.
    std::shared_ptr<ReportHandler> startHandler()
    {
        return ReportHandler::makeUnshared(std::make_shared<AutoLoginReportUploader>(manager), environment);
    }

    std::shared_ptr<Vantor::testing::ManualEnvironment> environment =
        std::make_shared<Vantor::testing::ManualEnvironment>();
};

TEST_F(ReportHandlerServiceTest, RowsAreInsertedWhileTheServiceHoldsTheUploadAnswer)
{
    addClosedRows(10);
    MirrexTestFault held;
    held.holdUntilReleased = true;
    server.setFault("/v1/usage_reports", held);
    const std::shared_ptr<ReportHandler> handler = startHandler();
    // Moving the clock 360 s forward makes the upload due.
    environment->advance(std::chrono::seconds(360));
    ASSERT_TRUE(server.waitUntilHeld(1, std::chrono::seconds(5)));

    ASSERT_TRUE(handler->handleReport(Vantor::testing::makeReport(1, 2000000, "Amp 1", account->getGeneration())));
    // Reports are processed on another thread, so the test waits for the count before it reads the
    // table.
    ASSERT_TRUE(Vantor::testing::waitUntil([&] { return handler->getProcessedCount() == 1; }));
    // While the answer is held, the 10 uploaded rows are claimed and the new report is already an
    // open 11th row, so a slow server does not stop inserts.
    std::vector<int64_t> expected(10, ReportEntry::stateClaimed);
    expected.push_back(ReportEntry::stateOpen);
    EXPECT_EQ(statesOfRows(), expected);

    server.releaseHeldRequests();
    // Stops one short of the end: rows 1 to 10 become uploaded, and the 11th stays open because it
    // was not part of that upload.
    std::fill(expected.begin(), expected.end() - 1, int64_t{ReportEntry::stateUploaded});
    EXPECT_TRUE(Vantor::testing::waitUntil([&] { return statesOfRows() == expected; }));
    ASSERT_EQ(server.usageReports().size(), 1u);
    EXPECT_EQ(nlohmann::json::parse(server.usageReports()[0]).size(), 10u);
}

TEST_F(ReportHandlerServiceTest, ServerErrorReturnsTheClaimedRows)
{
    addClosedRows(12);
    server.setFault("/v1/usage_reports", failing());
    const std::shared_ptr<ReportHandler> handler = startHandler();
    environment->advance(std::chrono::seconds(360));
    // The rows are closed from the start, so the next wait would succeed at once. Waiting for the
    // request first makes sure the rows were claimed and then given back.
    ASSERT_TRUE(Vantor::testing::waitUntil([&] { return !requestsTo("/v1/usage_reports").empty(); }));
    EXPECT_TRUE(Vantor::testing::waitUntil(
        [&] { return statesOfRows() == std::vector<int64_t>(12, ReportEntry::stateClosed); }));
    // The request was recorded but its report was not accepted, so all 12 rows remain to be sent.
    EXPECT_TRUE(server.usageReports().empty());
}

} // namespace
