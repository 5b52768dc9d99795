/*
 * Drives the sign-in flow of MirrexManager from a component in the main editor against the local
 * test server, and checks when the caller's callback runs, which alerts appear and which session
 * is filled. Each test prepares the registered session, the account or a server fault, calls
 * ensureUserIsLogged, and then pumps messages, because the answers arrive through the message
 * loop. The service clock is held at one instant, so expiry limits can be tested to the
 * millisecond. Tables cover expiry, failures and answers held back while the component or the
 * manager is deleted.
 */
#include "services/exchange/MirrexClock.h"
#include "ui/exchange/tests/ServiceFlowTestSupport.h"

#include <atomic>

namespace {

using namespace ServiceFlowTesting;

// The clock source is a plain function and cannot capture a fixture, so the held time lives here.
// It is atomic so that a read from another thread is well defined.
std::atomic<std::int64_t> fixedNowMs{0};
std::int64_t fixedNow()
{
    return fixedNowMs.load();
}

/** The sign-in flow with the service clock held still, so expiry boundaries are exact. */
class SignInFlowTest : public ServiceFlowTest
{
protected:
    void SetUp() override
    {
        // The clock is held before the base set-up makes the processor, editor and manager, so
        // they see the held time from the start.
        fixedNowMs = juce::Time::currentTimeMillis();
        MirrexClock::setSource(fixedNow);
        ServiceFlowTest::SetUp();
    }
    void TearDown() override
    {
        ServiceFlowTest::TearDown();
        // The real clock comes back only after the base tear-down has destroyed the manager and
        // editor, so they never see the time jump.
        MirrexClock::setSource(nullptr);
    }

    // Makes a registered session that expires `validForMs` after the held time, which may differ
    // from the real time by now.
    void setSession(std::int64_t validForMs, const juce::String& userId = signedInUserId.c_str(),
                    const juce::String& email = accountEmail.c_str())
    {
        // The base method counts from the real clock, so its expiry is replaced below. Had 5 ms
        // passed since set-up, a validity of 180000 would be 180005 against the held clock, and
        // the three-minute row would no longer sign in.
        setRegisteredSession(0, userId, email);
        const juce::ScopedLock lock(registeredUserSession.lock);
        registeredUserSession.expiryMs = fixedNowMs.load() + validForMs;
    }

    /** Starts a sign-in from `component` that counts its callbacks. */
    void signIn(juce::Component& component, bool openSignUp = false)
    {
        manager->ensureUserIsLogged(
            component, [this] { ++callbacks; }, openSignUp);
    }

    // Counted rather than flagged, so that a second call of the callback is noticed as well as a
    // missing one.
    int callbacks = 0;
};

struct ExpiryRow
{
    const char* name;
    std::int64_t validForMs;
    juce::String userId;
    juce::String email;
    bool signsIn;
};

// The fixture already derives from the test base class, so the parameter comes in through the
// interface alone; TestWithParam would bring in a second test base.
class SignInExpiryTest : public SignInFlowTest, public ::testing::WithParamInterface<ExpiryRow>
{};

TEST_P(SignInExpiryTest, DecidesWhetherToSignIn)
{
    setSession(GetParam().validForMs, GetParam().userId, GetParam().email);
    signIn(child);
    if (!GetParam().signsIn) {
        // With a valid session the callback runs inside ensureUserIsLogged itself. The messages
        // run afterwards would reveal a late login request or a second call.
        EXPECT_EQ(callbacks, 1) << "called at once";
        ToolkitTesting::deliverPendingMessages(50);
        EXPECT_EQ(requestsTo("/v1/login"), 0);
        EXPECT_EQ(callbacks, 1);
        return;
    }
    EXPECT_EQ(callbacks, 0);
    ASSERT_TRUE(pumpUntil([this] { return callbacks == 1; }));
    EXPECT_EQ(requestsTo("/v1/login"), 1);
}

// A session counts as valid only with more than 180000 ms left: exactly 180000 signs in again,
// 180001 does not. An empty user id or e-mail forces a sign-in even with an hour left.
INSTANTIATE_TEST_SUITE_P(
    Table, SignInExpiryTest,
    ::testing::Values(ExpiryRow{"ExactlyThreeMinutesAhead", 180000, "user-7", "player@example.com", true},
                      ExpiryRow{"OneMillisecondMore", 180001, "user-7", "player@example.com", false},
                      ExpiryRow{"FarAheadWithoutUserId", 3600000, "", "player@example.com", true},
                      ExpiryRow{"FarAheadWithoutEmail", 3600000, "user-7", "", true}),
    [](const ::testing::TestParamInfo<ExpiryRow>& info) { return std::string(info.param.name); });

TEST_F(SignInFlowTest, AValidSessionWithAnEmptyCallbackDoesNothingAtAll)
{
    setSession(3600000);
    // With a valid session the callback would be called at once, so an empty one has to be checked
    // for before the call.
    manager->ensureUserIsLogged(child, {}, true);
    ToolkitTesting::deliverPendingMessages(50);
    EXPECT_TRUE(alertsIn(*editor).empty());
    EXPECT_EQ(requestsTo("/v1/login"), 0);
}

TEST_F(SignInFlowTest, AComponentOutsideAnyMainEditorShowsNothing)
{
    juce::Component outside;
    juce::Component inner;
    outside.addAndMakeVisible(inner);
    // Two cases that would show a result inside the editor: a valid session, which calls back at
    // once, and then a signed-out account with no session, which raises the "Error" alert.
    setSession(3600000);
    signIn(inner);
    account->signIn("", "");
    registeredUserSession.clear();
    signIn(inner);
    ToolkitTesting::deliverPendingMessages(50);
    EXPECT_EQ(callbacks, 0);
    EXPECT_TRUE(alertsIn(outside).empty());
    EXPECT_TRUE(alertsIn(*editor).empty());
}

struct FailureRow
{
    const char* name;
    /** What the account sign-in answers: empty e-mail signs out, a renewal error fails the renewal. */
    std::string email;
    std::string renewalError;
    /** The status "/v1/login" answers instead of its own (0: its own). */
    int loginStatus;
    /** The message of the "Error" alert, empty for none. */
    std::string alert;
    /** Whether "/v1/login" is reached. */
    bool requested;
};

// Each row breaks the flow at a different step: account, token renewal or login request. In all of
// them the callback must not run and the registered session must stay empty.
class SignInFailureTest : public SignInFlowTest, public ::testing::WithParamInterface<FailureRow>
{};

TEST_P(SignInFailureTest, DropsTheCallback)
{
    const FailureRow& row = GetParam();
    if (row.email.empty())
        account->signIn("", "");
    account->setRenewal(row.renewalError, accountToken);
    if (row.loginStatus != 0) {
        Vantor::testing::MirrexTestFault fault;
        fault.answer = answerOf(row.loginStatus, R"({"detail":"no"})");
        server->setFault("/v1/login", fault);
    }
    signIn(child, false);
    if (row.alert.empty()) {
        // With no alert to wait for, the request reaching the server marks the progress. The busy
        // window must then close, and the extra messages give an unexpected alert time to appear.
        ASSERT_TRUE(pumpUntil([this] { return requestsTo("/v1/login") == 1; }));
        EXPECT_TRUE(waitForBusyWindowsToClose());
        ToolkitTesting::deliverPendingMessages(50);
        EXPECT_TRUE(alertsIn(*editor).empty());
    } else {
        ASSERT_TRUE(pumpUntil([this] { return shownAlert(*editor, "Error") != nullptr; }));
        EXPECT_EQ(shownMessage(*editor, "Error"), row.alert);
        // One button tells the error alert from a busy window, which has none.
        EXPECT_EQ(shownAlert(*editor, "Error")->getNumButtons(), 1);
        EXPECT_EQ(requestsTo("/v1/login"), row.requested ? 1 : 0);
    }
    EXPECT_EQ(callbacks, 0);
    EXPECT_EQ(registeredUserSession.token, juce::String());
}

// A renewal error is shown word for word and stops the flow before "/v1/login". A 401 becomes
// "Login failed", while a 404 ends silently because sign-up was not asked for.
INSTANTIATE_TEST_SUITE_P(Table, SignInFailureTest,
                         ::testing::Values(FailureRow{"NoAccount", "", "", 0,
                                                      "Please log-in through the account section first.", false},
                                           FailureRow{"RenewalFails", accountEmail, "The account service is away", 0,
                                                      "The account service is away", false},
                                           FailureRow{"Unauthorised", accountEmail, "", 401, "Login failed", true},
                                           FailureRow{"NoServiceUserAndNoSignUp", accountEmail, "", 404, "", true}),
                         [](const ::testing::TestParamInfo<FailureRow>& info) { return std::string(info.param.name); });

TEST_F(SignInFlowTest, ASuccessFillsOnlyTheRegisteredSession)
{
    // The automatic sign-in of the processor settles first; its session and stored login must stay as they are.
    ASSERT_TRUE(pumpUntil([] {
        const juce::ScopedLock lock(automaticSession.lock);
        return automaticSession.token.isNotEmpty();
    }));
    ToolkitTesting::deliverPendingMessages(100);
    // The stored login is compared byte for byte before and after, so a flow that rewrote it with
    // other content would fail here.
    const juce::File storedLogin = manager->getClient()->getConfig().loginFile;
    juce::MemoryBlock loginBefore;
    storedLogin.loadFileAsData(loginBefore);
    juce::String automaticTokenBefore;
    {
        const juce::ScopedLock lock(automaticSession.lock);
        automaticTokenBefore = automaticSession.token;
    }

    signIn(child);
    ASSERT_TRUE(pumpUntil([this] { return callbacks == 1; }));
    {
        const juce::ScopedLock lock(registeredUserSession.lock);
        EXPECT_EQ(registeredUserSession.userId, juce::String(signedInUserId));
        EXPECT_EQ(registeredUserSession.userEmail, juce::String(accountEmail));
        EXPECT_EQ(registeredUserSession.userName, "player1");
        EXPECT_TRUE(registeredUserSession.token.isNotEmpty());
    }
    {
        const juce::ScopedLock lock(automaticSession.lock);
        EXPECT_EQ(automaticSession.token, automaticTokenBefore);
    }
    juce::MemoryBlock loginAfter;
    storedLogin.loadFileAsData(loginAfter);
    EXPECT_EQ(loginAfter, loginBefore);
    // Lets a busy window that is still up close before the tear-down begins.
    waitForBusyWindowsToClose();
}

struct HeldAnswerRow
{
    const char* name;
    int status; ///< 0: the server's own success
};

// Deletes one side of the flow while the login answer is held at the server, once for each kind of
// answer.
class SignInHeldAnswerTest : public SignInFlowTest, public ::testing::WithParamInterface<HeldAnswerRow>
{
protected:
    // Call it before signIn, since the fault has to be in place when the request arrives. With
    // status 0 no answer is set, so the server gives its own once released.
    void holdLogin()
    {
        Vantor::testing::MirrexTestFault fault;
        fault.holdUntilReleased = true;
        if (GetParam().status != 0)
            fault.answer = answerOf(GetParam().status, R"({"detail":"no"})");
        server->setFault("/v1/login", fault);
    }

    /** Lets the held answer go and runs the messages until the busy window has gone. */
    void releaseAndSettle()
    {
        server->releaseHeldRequests();
        // The fixed wait is needed because no busy window may be left, as after the manager's
        // deletion; the wait below would then return at once, before a late answer could do
        // anything.
        ToolkitTesting::deliverPendingMessages(300);
        waitForBusyWindowsToClose();
        ToolkitTesting::deliverPendingMessages(100);
    }
};

TEST_P(SignInHeldAnswerTest, ADeletedComponentGetsNothing)
{
    holdLogin();
    auto starter = std::make_unique<juce::Component>();
    editor->addAndMakeVisible(*starter);
    signIn(*starter, true);
    // Makes sure the request has reached the server, so that the deletion falls in the middle of
    // the flow and not before it.
    ASSERT_TRUE(server->waitUntilHeld(1, std::chrono::seconds(5)));
    starter.reset();
    releaseAndSettle();
    EXPECT_EQ(callbacks, 0);
    EXPECT_TRUE(alertsIn(*editor).empty());
    // Sign-up was allowed in signIn, so the 404 row also checks that no registration window opens
    // for a deleted component.
    EXPECT_EQ(manager->getRegisterAlertWindow(), nullptr);
}

TEST_P(SignInHeldAnswerTest, ADeletedManagerLetsNothingRunAfterIt)
{
    holdLogin();
    signIn(child, true);
    ASSERT_TRUE(server->waitUntilHeld(1, std::chrono::seconds(5)));
    manager.reset();
    // Its request was cancelled: the busy window goes while the server still holds the answer.
    EXPECT_TRUE(waitForBusyWindowsToClose(3000));
    // The answer is released only now, with the manager already gone, to show that it reaches
    // neither the callback nor the editor.
    releaseAndSettle();
    EXPECT_EQ(callbacks, 0);
    EXPECT_TRUE(alertsIn(*editor).empty());
}

INSTANTIATE_TEST_SUITE_P(Answers, SignInHeldAnswerTest,
                         ::testing::Values(HeldAnswerRow{"Success", 0}, HeldAnswerRow{"Failure", 500},
                                           HeldAnswerRow{"NoServiceUser", 404}),
                         [](const ::testing::TestParamInfo<HeldAnswerRow>& info) {
                             return std::string(info.param.name);
                         });

// Uses the processor's own manager instead of the fixture's. The alert is up as soon as the call
// returns, without any messages being run, and its parent is the editor rather than the child that
// started the flow.
TEST_F(SignInFlowTest, TheProcessorsManagerShowsItsAlertsOverTheEditor)
{
    account->signIn("", "");
    application->services.manager.ensureUserIsLogged(
        child, [this] { ++callbacks; }, true);
    EXPECT_EQ(shownMessage(*editor, "Error"), "Please log-in through the account section first.");
    juce::AlertWindow* alert = shownAlert(*editor, "Error");
    ASSERT_NE(alert, nullptr);
    EXPECT_EQ(alert->getParentComponent(), editor.get());
    EXPECT_EQ(&alert->getLookAndFeel(), static_cast<juce::LookAndFeel*>(PopupAlertsLookAndFeel::getInstanceIfHeld()));
    ASSERT_TRUE(pressButton(*alert, "OK"));
    // The press is delivered as a message, so the alert closes only once messages run.
    ToolkitTesting::deliverPendingMessages(50);
    EXPECT_EQ(shownAlert(*editor, "Error"), nullptr);
    EXPECT_EQ(callbacks, 0);
}

// The manager was made in set-up with another provider installed, so it has to look up the current
// one when a sign-in starts. The single renewal counted on the later provider, and the refusal of
// its unknown token, show that it was the one used.
TEST_F(SignInFlowTest, AProviderInstalledAfterTheManagerIsUsed)
{
    auto later = std::make_shared<Vantor::testing::FakeAccountSignIn>();
    later->signIn("other@example.com", "token-the-server-does-not-know");
    later->setRenewal("", "token-the-server-does-not-know");
    AccountSignIn::install(later);
    signIn(child);
    ASSERT_TRUE(pumpUntil([this] { return shownAlert(*editor, "Error") != nullptr; }));
    EXPECT_EQ(shownMessage(*editor, "Error"), "Login failed");
    EXPECT_EQ(later->getRenewalCount(), 1);
    EXPECT_EQ(callbacks, 0);
}

TEST_F(SignInFlowTest, PreInitialisingStartsTheConfigurationSync)
{
    manager->preInitSyncConfigManager();
    // Nothing has been sent when the call returns; the first request follows while messages run,
    // within the longer limit of 8 seconds.
    EXPECT_EQ(requestsTo("/v1/user_config_sync"), 0);
    EXPECT_TRUE(pumpUntil([this] { return requestsTo("/v1/user_config_sync") > 0; }, 8000));
}

TEST_F(SignInFlowTest, TheReportHandlerIsMadeOnce)
{
    const auto first = manager->getReportHandler();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(manager->getReportHandler(), first);
}

} // namespace
