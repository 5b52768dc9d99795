#include "services/exchange/juce/AutoLoginManager.h"
#include "services/exchange/MirrexClock.h"
#include "services/exchange/MirrexLocalSecret.h"
#include "services/exchange/juce/MirrexSession.h"
#include "services/exchange/juce/tests/AutoLoginTestSupport.h"
#include "testing/TempFolder.h"
#include "testing/exchange/FakeAccountSignIn.h"
#include "testing/exchange/MirrexTestServer.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <future>
#include <iterator>
#include <sys/stat.h>
#include <thread>

namespace {

namespace fs = std::filesystem;
using Vantor::testing::FakeAccountSignIn;
using Vantor::testing::MirrexTestServer;
using TestBinding = Vantor::testing::TestMirrexBinding;
using MessageThread = Vantor::testing::TestMessageThread;

const std::string accountToken = MirrexTestServer::encodeToken(R"({"sub":"account","exp":4000000000})");
constexpr std::int64_t fixedNowMs = 1800000000000;

std::int64_t fixedClock()
{
    return fixedNowMs;
}

std::string readBytes(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void writeBytes(const fs::path& path, const std::string& bytes)
{
    std::ofstream(path, std::ios::binary) << bytes;
}

struct CountingListener : juce::ActionListener
{
    void actionListenerCallback(const juce::String& message) override
    {
        if (message == "USER_ID_CHANGED")
            ++userIdChanged;
    }
    std::atomic<int> userIdChanged{0};
};

class AutoLoginManagerTest : public ::testing::Test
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
        if (manager != nullptr)
            manager->removeActionListener(&listener);
        manager.reset();
        AccountSignIn::install(nullptr);
        MirrexClock::setSource(nullptr);
        automaticSession.clear();
        registeredUserSession.clear();
    }

    MirrexServiceConfig config() const
    {
        MirrexServiceConfig made("test_product", juce::String(server.baseUrl()), "Test Product", "1.0.4", "1.0.4",
                                 juce::File(loginFile.string()), juce::File(folder.child(".dbqv")),
                                 juce::File(folder.child("img_cache")));
        made.timeoutMs = 2000;
        return made;
    }

    /** The process's manager, with the test's listener, once its first job has finished. */
    void create()
    {
        manager = AutoLoginManager::getInstance(binding);
        manager->addActionListener(&listener);
        waitForWorker();
    }

    void waitForWorker()
    {
        for (int i = 0; i < 1000 && manager->getWorkerPool().getNumJobs() > 0; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        ASSERT_EQ(manager->getWorkerPool().getNumJobs(), 0);
        MessageThread::flush();
    }

    void storeLine(const std::string& line) const
    {
        const auto key = MirrexLocalSecret::loadOrCreate(keyFile);
        ASSERT_TRUE(key.has_value());
        ASSERT_TRUE(writeOwnerOnlyFileAtomically(loginFile, *sealStoredLogin(line, *key)));
    }

    std::size_t signInRequests() const
    {
        std::size_t count = 0;
        for (const auto& request : server.requests())
            if (request.path == "/v1/login_v2")
                ++count;
        return count;
    }

    static std::string sessionText(MirrexSession& session, juce::String MirrexSession::*field)
    {
        const juce::ScopedLock guard(session.lock);
        return (session.*field).toStdString();
    }

    static std::string tokenExpiringIn(std::int64_t seconds)
    {
        return MirrexTestServer::encodeToken(R"({"sub":"user-7","exp":)" + std::to_string(fixedNowMs / 1000 + seconds) +
                                             "}");
    }

    MessageThread messages;
    Vantor::testing::TempFolder folder;
    fs::path loginFile = folder.child(".qv");
    fs::path keyFile = folder.child(".qvkey");
    MirrexTestServer server;
    std::shared_ptr<FakeAccountSignIn> account = std::make_shared<FakeAccountSignIn>();
    TestBinding binding{config()};
    CountingListener listener;
    std::shared_ptr<AutoLoginManager> manager;
    const std::string storedToken = MirrexTestServer::encodeToken(R"({"sub":"user-7","exp":4000000000})");
};

struct StoredLineCase
{
    const char* name;
    const char* fields; // after the token
    bool registeredRestored;
    std::size_t signIns;
};

class AutoLoginStoredLineTest : public AutoLoginManagerTest, public ::testing::WithParamInterface<StoredLineCase>
{};

TEST_P(AutoLoginStoredLineTest, RestoresTheSessionsTheLineNames)
{
    const StoredLineCase& c = GetParam();
    storeLine(storedToken + c.fields);
    create();
    if (c.signIns == 0) {
        EXPECT_EQ(sessionText(automaticSession, &MirrexSession::token), storedToken);
    }
    EXPECT_EQ(sessionText(automaticSession, &MirrexSession::userId), "user-7");
    EXPECT_EQ(sessionText(automaticSession, &MirrexSession::productVersion), "1.0.4");
    EXPECT_EQ(sessionText(registeredUserSession, &MirrexSession::userName), c.registeredRestored ? "player1" : "");
    EXPECT_EQ(signInRequests(), c.signIns);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, AutoLoginStoredLineTest,
    ::testing::Values(StoredLineCase{"FalseRestoresBoth", "|player@example.com|1.0.4|player1|false", true, 0},
                      StoredLineCase{"TrueRestoresTheAutomaticOne", "|player@example.com|1.0.4|player1|true", false, 0},
                      StoredLineCase{"FourFieldsRestoreTheAutomaticOne", "|player@example.com|1.0.4|player1", false, 0},
                      StoredLineCase{"CapitalTrueRestoresBoth", "|player@example.com|1.0.4|player1|True", true, 0},
                      // No version: the first refresh signs in, and the service names the user.
                      StoredLineCase{"TwoFieldsSignInAgain", "|player@example.com", true, 1}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(AutoLoginManagerTest, ExpiredTokenIsRenewedOnlyWhenExpiryCounts)
{
    const std::string expired = MirrexTestServer::encodeToken(R"({"sub":"user-7","exp":1000})");
    storeLine(expired + "|player@example.com|1.0.4|player1|false");
    create();
    EXPECT_EQ(signInRequests(), 0u);
    EXPECT_EQ(sessionText(automaticSession, &MirrexSession::userName), "player1");
    EXPECT_EQ(sessionText(automaticSession, &MirrexSession::token), expired);

    manager->refreshLoginIfNeeded(false);
    EXPECT_EQ(signInRequests(), 1u);
    EXPECT_NE(sessionText(automaticSession, &MirrexSession::token), expired);
    EXPECT_EQ(account->getRenewalCount(), 0);
}

TEST_F(AutoLoginManagerTest, RenewsWithinThreeMinutesOfExpiry)
{
    MirrexClock::setSource(&fixedClock);
    for (const auto& [seconds, signIns] : {std::pair<std::int64_t, std::size_t>{181, 0}, {179, 1}}) {
        storeLine(tokenExpiringIn(seconds) + "|player@example.com|1.0.4|player1|false");
        manager.reset();
        automaticSession.clear();
        const std::size_t before = signInRequests();
        create();
        manager->refreshLoginIfNeeded(false);
        EXPECT_EQ(signInRequests() - before, signIns) << seconds << " s";
    }
}

TEST_F(AutoLoginManagerTest, SignOutDeletesTheFileAndAnnouncesOnce)
{
    storeLine(storedToken + "|player@example.com|1.0.4|player1|false");
    create();
    ASSERT_TRUE(fs::exists(loginFile));
    ASSERT_EQ(listener.userIdChanged.load(), 0);

    account->signIn("", "");
    waitForWorker();
    EXPECT_FALSE(fs::exists(loginFile));
    EXPECT_EQ(listener.userIdChanged.load(), 1);
    EXPECT_TRUE(sessionText(automaticSession, &MirrexSession::userEmail).empty());
    EXPECT_EQ(sessionText(registeredUserSession, &MirrexSession::userName), "player1");

    manager->refreshLoginIfNeeded(true);
    MessageThread::flush();
    EXPECT_EQ(listener.userIdChanged.load(), 1);
    EXPECT_EQ(signInRequests(), 0u);
}

TEST_F(AutoLoginManagerTest, DefaultAccountSignInSignsNothingIn)
{
    AccountSignIn::install(nullptr);
    EXPECT_EQ(AccountSignIn::getInstance()->getEmail(), "");
    EXPECT_EQ(AccountSignIn::getInstance()->getBearerToken(), "");
    EXPECT_NE(AccountSignIn::getInstance()->renewToken(), "");
    create();
    manager->refreshLoginIfNeeded(false);
    MessageThread::flush();
    EXPECT_TRUE(server.requests().empty());
    EXPECT_FALSE(fs::exists(loginFile));
    EXPECT_EQ(listener.userIdChanged.load(), 0);
}

TEST_F(AutoLoginManagerTest, FailedRenewalSendsNoRequest)
{
    account->signIn("player@example.com", "not-a-token");
    account->setRenewal("offline", "");
    create();
    EXPECT_EQ(account->getRenewalCount(), 1);
    EXPECT_EQ(server.requests().size(), 0u);
    EXPECT_TRUE(sessionText(automaticSession, &MirrexSession::token).empty());
    EXPECT_FALSE(fs::exists(loginFile));
}

TEST_F(AutoLoginManagerTest, RenewedTokenSignsIn)
{
    account->signIn("player@example.com", "not-a-token");
    account->setRenewal("", accountToken);
    create();
    EXPECT_EQ(account->getRenewalCount(), 1);
    EXPECT_EQ(signInRequests(), 1u);
    EXPECT_EQ(sessionText(automaticSession, &MirrexSession::userName), "player1");
}

TEST_F(AutoLoginManagerTest, RefusedSignInEmptiesTheSessionAndDeletesTheFile)
{
    Vantor::testing::MirrexTestFault refused;
    refused.answer = Vantor::testing::MirrexTestAnswer{401, R"({"detail":"no"})", "application/json", {}};
    server.setFault("/v1/login_v2", refused);
    storeLine(storedToken + "|player@example.com|0.9|player1|false");
    create();
    EXPECT_EQ(signInRequests(), 1u);
    EXPECT_TRUE(sessionText(automaticSession, &MirrexSession::token).empty());
    EXPECT_FALSE(fs::exists(loginFile));
    EXPECT_EQ(listener.userIdChanged.load(), 1);
}

TEST_F(AutoLoginManagerTest, StoredLoginIsOwnerOnlyAndSealed)
{
    create();
    ASSERT_EQ(signInRequests(), 1u);
    ASSERT_TRUE(fs::exists(loginFile));
    struct stat info
    {};
    ASSERT_EQ(::stat(loginFile.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0600u);
    const std::string bytes = readBytes(loginFile);
    EXPECT_EQ(bytes.find(sessionText(automaticSession, &MirrexSession::token)), std::string::npos);
    EXPECT_EQ(bytes.find("player@example.com"), std::string::npos);
    EXPECT_EQ(listener.userIdChanged.load(), 1);

    const std::string token = sessionText(automaticSession, &MirrexSession::token);
    automaticSession.clear();
    manager->readStoredLogin();
    EXPECT_EQ(sessionText(automaticSession, &MirrexSession::token), token) << "the file as written restores";

    struct Tamper
    {
        const char* name;
        std::function<void()> apply;
    };
    const Tamper tampers[] = {
        {"FlippedByte",
         [&] {
             std::string flipped = bytes;
             flipped[flipped.size() / 2] ^= 0x20;
             writeBytes(loginFile, flipped);
         }},
        {"BlockCipherForm", [&] { writeBytes(loginFile, std::string(64, '\x5a')); }},
        {"DeletedKeyFile",
         [&] {
             writeBytes(loginFile, bytes);
             fs::remove(keyFile);
         }},
    };
    for (const Tamper& tamper : tampers) {
        tamper.apply();
        automaticSession.clear();
        registeredUserSession.clear();
        manager->readStoredLogin();
        EXPECT_TRUE(sessionText(automaticSession, &MirrexSession::token).empty()) << tamper.name;
        EXPECT_TRUE(sessionText(registeredUserSession, &MirrexSession::token).empty()) << tamper.name;
    }
}

TEST_F(AutoLoginManagerTest, UnwritableStoredLoginStillAnnouncesTheSignIn)
{
    writeBytes(folder.child("blocked"), "a file where the folder would be");
    MirrexServiceConfig blocked = config();
    blocked.loginFile = juce::File(folder.child("blocked")).getChildFile(".qv");
    TestBinding blockedBinding(blocked);
    manager = AutoLoginManager::getInstance(blockedBinding);
    manager->addActionListener(&listener);
    waitForWorker();
    EXPECT_EQ(signInRequests(), 1u);
    EXPECT_EQ(sessionText(automaticSession, &MirrexSession::userName), "player1");
    EXPECT_EQ(listener.userIdChanged.load(), 1);
}

TEST_F(AutoLoginManagerTest, CreationDoesNotWaitForTheSignIn)
{
    Vantor::testing::MirrexTestFault held;
    held.holdUntilReleased = true;
    server.setFault("/v1/login_v2", held);

    manager = AutoLoginManager::getInstance(binding);
    ASSERT_TRUE(server.waitUntilHeld(1, std::chrono::seconds(5)));
    EXPECT_TRUE(sessionText(automaticSession, &MirrexSession::token).empty());
    EXPECT_EQ(AutoLoginManager::getInstance(binding), manager) << "a second processor shares the manager";

    server.releaseHeldRequests();
    waitForWorker();
    EXPECT_EQ(sessionText(automaticSession, &MirrexSession::userName), "player1");
    EXPECT_EQ(manager->getSyncedNamespaceNames(), std::vector<std::string>{"synced"});
    EXPECT_EQ(manager->getLocalNamespaceNames(), std::vector<std::string>{"local"});
}

TEST_F(AutoLoginManagerTest, DestructionCancelsAHeldRequestAndKeepsTheStoredLogin)
{
    storeLine(storedToken + "|player@example.com|0.9|player1|false");
    Vantor::testing::MirrexTestFault held;
    held.holdUntilReleased = true;
    server.setFault("/v1/login_v2", held);

    manager = AutoLoginManager::getInstance(binding);
    ASSERT_TRUE(server.waitUntilHeld(1, std::chrono::seconds(5)));
    const auto start = std::chrono::steady_clock::now();
    manager.reset();
    // The server holds the answer for 10 s and the client would wait 2 s to connect plus its transfer limit.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
    EXPECT_TRUE(fs::exists(loginFile));
    server.releaseHeldRequests();
}

} // namespace
