/*
 * Drives the manager's sign-up flow against a test server, from a first sign-in with no service
 * user to the profile dialog and the final callback. The fixture signs in from a host component,
 * types into the register window and looks for alerts under the editor. The tests then check
 * windows, request counts, sessions and the callback count. Clicks and answers take effect through
 * messages, so a test waits with pumpUntil before it touches the next window. Tests of the profile
 * step alone set a registered session first and skip the register window.
 */
#include "services/exchange/juce/tests/ProfileImageTestSupport.h"
#include "testing/TempFolder.h"
#include "ui/exchange/UserProfileEditor.h"
#include "ui/exchange/tests/ServiceFlowTestSupport.h"

#include <memory>
#include <optional>
#include <string>

namespace {

using namespace ServiceFlowTesting;
using Vantor::testing::MirrexTestAnswer;
using Vantor::testing::MirrexTestFault;

// Wraps a fixed JSON answer as a fault, which setFault then puts in place of the server's own
// answer for a path. The other fault fields keep their defaults, so nothing here asks for the
// request to be held.
MirrexTestFault answering(int status, std::string body)
{
    MirrexTestFault fault;
    fault.answer = MirrexTestAnswer{status, std::move(body), "application/json", {}};
    return fault;
}

/** The sign-up flow, started by a sign-in that the service answers 404: the account has no service user yet. */
class SignUpFlowTest : public ServiceFlowTest
{
protected:
    void SetUp() override
    {
        // The server and the editor used below are inherited, so the base set-up has to run first.
        ServiceFlowTest::SetUp();
        // The empty optional means that this account has no user name yet, which leads the sign-in
        // to registration. The second account owns "takenname", so registering that name collides.
        server->addAccount(accountToken, {accountEmail, signedInUserId, std::nullopt, true});
        server->addAccount("someone-else", {"other@example.com", "user-9", std::string("takenname"), false});
        host = std::make_unique<juce::Component>();
        editor->addAndMakeVisible(*host);
        host->setBounds(editor->getLocalBounds());
    }
    void TearDown() override
    {
        // The host is a child of the editor, so it goes before the base fixture takes its own
        // objects down. Tests that have already reset it are fine, as a second reset does nothing.
        host.reset();
        // A registration writes the stored login, which the next test's processor would sign in with.
        ZelvikMirrexImpl(*application).getServiceConfig().loginFile.deleteFile();
        ServiceFlowTest::TearDown();
    }

    /** Signs in from the host with sign-up allowed and waits for the register window; true once it shows. */
    bool startSignUp()
    {
        manager->ensureUserIsLogged(
            *host, [this] { ++callbacks; }, true);
        return pumpUntil([this] { return registerShown(); });
    }

    // A pointer alone is not enough: during an error alert the manager keeps the register window
    // but hides it. isCurrentlyModal looks at the foremost modal component by default, so this
    // turns true again only when the window is back in front.
    bool registerShown() const
    {
        return manager->getRegisterAlertWindow() != nullptr && manager->getRegisterAlertWindow()->isCurrentlyModal();
    }

    /** The manager's open registration panel as the product draws it, or null. */
    RegisterWindow* registerPanel() const { return dynamic_cast<RegisterWindow*>(manager->getRegisterWindow()); }

    /** Types `name` into the register window and presses "Save username". */
    void submit(const juce::String& name)
    {
        // An ASSERT leaves only this helper. The calling test records the failure but runs on to
        // its next line.
        ASSERT_NE(registerPanel(), nullptr);
        registerPanel()->usernameEditor.setText(name);
        // triggerClick posts the click as a message, so nothing has happened yet when submit
        // returns. Callers pump until the result shows.
        registerPanel()->saveButton.triggerClick();
    }

    /** The shown alert holding the profile panel, or null. */
    juce::AlertWindow* profileDialog() const
    {
        // Only direct children of an alert are searched, and a hidden alert does not count even if
        // it still holds the panel.
        for (juce::AlertWindow* alert : alertsIn(*editor))
            for (juce::Component* child : alert->getChildren())
                if (dynamic_cast<UserProfileEditor*>(child) != nullptr && alert->isVisible())
                    return alert;
        return nullptr;
    }

    // Goes through profileDialog, so it too gives null when the dialog is absent or hidden. The
    // panel belongs to the dialog, so the pointer must not be used once a button has closed it.
    UserProfileEditor* profilePanel() const
    {
        if (juce::AlertWindow* dialog = profileDialog())
            for (juce::Component* child : dialog->getChildren())
                if (auto* panel = dynamic_cast<UserProfileEditor*>(child))
                    return panel;
        return nullptr;
    }

    // Filters on the method because loading the profile uses the same path. With requestsTo, the
    // load would be counted as an upload.
    int postsTo(const std::string& path) const
    {
        int count = 0;
        for (const auto& request : server->requests())
            count += request.path == path && request.method == "POST" ? 1 : 0;
        return count;
    }

    // The component that the flow is started for. Tests reset it in mid-flow to act out a user
    // closing it.
    std::unique_ptr<juce::Component> host;
    // How often the flow has reported its end. Each test gets a new fixture, so it starts from 0.
    int callbacks = 0;
};

TEST_F(SignUpFlowTest, EmptyNameAsksForOneAndBringsTheSameWindowBack)
{
    ASSERT_TRUE(startSignUp());
    // Kept to compare with the panel after the alert: equal pointers show that the window was
    // hidden and brought back, not rebuilt.
    RegisterWindow* panel = registerPanel();
    ASSERT_NE(panel, nullptr);

    submit("");
    ASSERT_TRUE(pumpUntil([this] { return shownAlert(*editor, "Error") != nullptr; }));
    EXPECT_EQ(shownMessage(*editor, "Error"), "Please enter user name");
    EXPECT_FALSE(manager->getRegisterAlertWindow()->isVisible());
    ASSERT_TRUE(pressButton(*shownAlert(*editor, "Error"), "OK"));

    ASSERT_TRUE(pumpUntil([this] { return registerShown(); }));
    EXPECT_EQ(registerPanel(), panel);
    // An empty name is turned down before any request is made.
    EXPECT_EQ(requestsTo("/v1/register"), 0);
    EXPECT_EQ(callbacks, 0);
}

struct RejectionRow
{
    const char* name;
    const char* typed;
    /** Replaces the service's own answer when set. */
    std::optional<int> forcedStatus;
    std::string message;
    // True where another name can solve the problem, so the user gets the window back; false where
    // the flow ends with the alert.
    bool windowReturns;
};

class SignUpRejectionTest : public SignUpFlowTest, public ::testing::WithParamInterface<RejectionRow>
{};

TEST_P(SignUpRejectionTest, ShowsTheServiceTextAndReturnsOnlyForNameProblems)
{
    const RejectionRow& row = GetParam();
    // Without a forced status the server judges the name itself. The forced answer has an empty
    // JSON object as its body, so the text shown for it cannot come from the service.
    if (row.forcedStatus)
        server->setFault("/v1/register", answering(*row.forcedStatus, "{}"));
    ASSERT_TRUE(startSignUp());

    submit(row.typed);
    ASSERT_TRUE(pumpUntil([this] { return shownAlert(*editor, "Error") != nullptr; }));
    EXPECT_EQ(shownMessage(*editor, "Error"), row.message);
    ASSERT_TRUE(pressButton(*shownAlert(*editor, "Error"), "OK"));
    // The result is left unchecked on purpose. In the row where the window must stay away, this
    // wait runs out, which gives a wrongly returning window time to appear before the checks
    // below.
    pumpUntil([this] { return registerShown(); }, 500);

    if (row.windowReturns) {
        ASSERT_TRUE(registerShown());
        ASSERT_NE(registerPanel(), nullptr);
        // The returned window still holds the rejected name, so the user can correct it instead of
        // typing it again.
        EXPECT_EQ(registerPanel()->usernameEditor.getText(), row.typed);
        EXPECT_EQ(registerPanel()->getTypedUsername(), row.typed);
    } else {
        EXPECT_EQ(manager->getRegisterAlertWindow(), nullptr);
        EXPECT_EQ(manager->getRegisterWindow(), nullptr);
    }
    // A rejected registration must leave no token behind. The session is read under its own lock,
    // as everywhere in these tests.
    const juce::ScopedLock lock(registeredUserSession.lock);
    EXPECT_TRUE(registeredUserSession.token.isEmpty());
    EXPECT_EQ(callbacks, 0);
}

// The last argument names each case after its first field, so those fields must be unique and
// usable as test names. "abc" has 3 characters, below the 6 that its message asks for.
INSTANTIATE_TEST_SUITE_P(Registrations, SignUpRejectionTest,
                         ::testing::Values(RejectionRow{"NameTaken409", "takenname", std::nullopt,
                                                        "This user name is already taken", true},
                                           RejectionRow{"NameTooShort400", "abc", std::nullopt,
                                                        "The user name must have at least 6 characters", true},
                                           RejectionRow{"ServerError500", "freshname", 500,
                                                        "Unexpected server error. Please try again later.", false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(SignUpFlowTest, SuccessWritesBothSessionsThenTheStoredLoginAndLoadsTheProfileWithoutASecondSignIn)
{
    ASSERT_TRUE(startSignUp());

    submit("newplayer");
    ASSERT_TRUE(pumpUntil([this] { return profileDialog() != nullptr; }));

    EXPECT_EQ(manager->getRegisterAlertWindow(), nullptr);
    // The one login request is the sign-in that led here. The registration itself supplies the
    // session, so a second login would raise this count.
    EXPECT_EQ(requestsTo("/v1/login"), 1);
    EXPECT_EQ(requestsTo("/v1/register"), 1);
    EXPECT_EQ(requestsTo("/v1/user_info"), 1);
    juce::String token;
    {
        // Both locks are held together so that the two records are compared in one state. The
        // token is copied out for the check after the reload.
        const juce::ScopedLock lock(registeredUserSession.lock);
        const juce::ScopedLock other(automaticSession.lock);
        token = registeredUserSession.token;
        EXPECT_TRUE(token.isNotEmpty());
        EXPECT_EQ(automaticSession.token, token);
        EXPECT_EQ(registeredUserSession.userEmail, juce::String(accountEmail));
        EXPECT_EQ(automaticSession.userEmail, juce::String(accountEmail));
        EXPECT_EQ(registeredUserSession.userName, "newplayer");
        EXPECT_EQ(automaticSession.userName, "newplayer");
        EXPECT_EQ(automaticSession.userId, juce::String(signedInUserId));
    }
    // The stored login was written after the automatic session: reading it back restores the same record.
    automaticSession.clear();
    // With the automatic session just cleared, the token and name checked below can only come from
    // the stored login.
    manager->getAutoLoginManager()->readStoredLogin();
    {
        const juce::ScopedLock lock(automaticSession.lock);
        EXPECT_EQ(automaticSession.token, token);
        EXPECT_EQ(automaticSession.userName, "newplayer");
    }
    EXPECT_EQ(callbacks, 0) << "the callback waits for the profile dialog";
}

TEST_F(SignUpFlowTest, DeletingTheHostDuringTheEmptyNameAlertRemovesTheWindowsAndShowsNothingAfter)
{
    ASSERT_TRUE(startSignUp());
    submit("");
    ASSERT_TRUE(pumpUntil([this] { return shownAlert(*editor, "Error") != nullptr; }));

    // Deletes the host while the register window is hidden behind the alert, so both have to go.
    // The messages delivered next would bring out anything still queued to open.
    host.reset();
    ToolkitTesting::deliverPendingMessages(20);

    EXPECT_EQ(manager->getRegisterAlertWindow(), nullptr);
    EXPECT_EQ(manager->getRegisterWindow(), nullptr);
    EXPECT_TRUE(alertsIn(*editor).empty());
    EXPECT_EQ(callbacks, 0);
}

TEST_F(SignUpFlowTest, ProfileLoadFailureShowsTheWarningWithClose)
{
    // Puts a session in place directly, so the profile step runs without a registration before it.
    setRegisteredSession(3600 * 1000);
    server->setFault("/v1/user_info", answering(500, "{}"));

    manager->requestUserInfoEditForSignUp(*host, [this] { ++callbacks; });
    ASSERT_TRUE(pumpUntil([this] { return shownAlert(*editor, "Error") != nullptr; }));

    juce::AlertWindow* alert = shownAlert(*editor, "Error");
    EXPECT_EQ(shownMessage(*editor, "Error"), "Unexpected server error. Please try again later.");
    EXPECT_EQ(alert->getAlertType(), juce::MessageBoxIconType::WarningIcon);
    EXPECT_TRUE(pressButton(*alert, "Close"));
    ToolkitTesting::deliverPendingMessages(20);
    EXPECT_EQ(profileDialog(), nullptr);
    // A failed load ends the flow without the callback, unlike Save and Skip in the dialog.
    EXPECT_EQ(callbacks, 0);
}

struct DialogRow
{
    const char* name;
    const char* button;
    // The expected number of uploads, which also sets how long the test waits for one.
    int profilePosts;
};

class SignUpProfileDialogTest : public SignUpFlowTest, public ::testing::WithParamInterface<DialogRow>
{};

TEST_P(SignUpProfileDialogTest, BothButtonsEndWithTheCallbackAndOnlySaveUploads)
{
    setRegisteredSession(3600 * 1000);
    manager->requestUserInfoEditForSignUp(*host, [this] { ++callbacks; });
    ASSERT_TRUE(pumpUntil([this] { return profileDialog() != nullptr; }));
    UserProfileEditor* panel = profilePanel();
    ASSERT_NE(panel, nullptr);
    // Both rows need the edit: it gives Save something to upload, and it shows that Skip drops a
    // change. The editor reports the change through a message, hence the wait.
    panel->getBioEditor().setText("a new bio");
    ASSERT_TRUE(pumpUntil([panel] { return panel->isBioChanged(); }));

    ASSERT_TRUE(pressButton(*profileDialog(), GetParam().button));
    ASSERT_TRUE(pumpUntil([this] { return callbacks > 0; }));
    // For Save this waits for the upload to arrive. For Skip it gives an unwanted upload a short
    // time to show before the count is checked to be 0.
    pumpUntil([this] { return postsTo("/v1/user_info") > 0; }, GetParam().profilePosts > 0 ? 5000 : 300);
    waitForBusyWindowsToClose();

    // Counted after the busy windows have closed, so a second call at the end of the upload would
    // be noticed.
    EXPECT_EQ(callbacks, 1);
    EXPECT_EQ(profileDialog(), nullptr);
    EXPECT_EQ(postsTo("/v1/user_info"), GetParam().profilePosts);
    EXPECT_EQ(shownAlert(*editor, "Error"), nullptr);
}

INSTANTIATE_TEST_SUITE_P(Buttons, SignUpProfileDialogTest,
                         ::testing::Values(DialogRow{"Save", "Save", 1}, DialogRow{"Skip", "Skip", 0}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(SignUpFlowTest, ComponentDeletedWhileLoadingGetsNoDialog)
{
    setRegisteredSession(3600 * 1000);
    MirrexTestFault held;
    held.holdUntilReleased = true;
    server->setFault("/v1/user_info", held);

    manager->requestUserInfoEditForSignUp(*host, [this] { ++callbacks; });
    // Waits until the request has reached the server, so the host is deleted during the load and
    // not before it. The release comes after the deletion, so the answer finds its component gone.
    ASSERT_TRUE(server->waitUntilHeld(1, std::chrono::seconds(5)));
    host.reset();
    server->releaseHeldRequests();
    waitForBusyWindowsToClose();
    ToolkitTesting::deliverPendingMessages(50);

    EXPECT_EQ(profileDialog(), nullptr);
    EXPECT_TRUE(alertsIn(*editor).empty());
    EXPECT_EQ(callbacks, 0);
}

TEST_F(SignUpFlowTest, HeldPictureEndsLoadingAtTheConfiguredLimit)
{
    Vantor::testing::TempFolder pictures;
    // This is a copy, so the folder and the limit set below apply to this test's own manager only.
    // The fresh cache folder keeps a picture from an earlier run from being found on disk.
    MirrexServiceConfig config = ZelvikMirrexImpl(*application).getServiceConfig();
    config.imageCacheFolder = juce::File(pictures.child("img_cache"));
    config.profileImageWaitMs = 300;
    auto shortWait =
        std::make_unique<MirrexManager>(std::make_unique<TestUploadBinding>(config), &ZelvikMirrexWindows::instance());
    MirrexTestFault heldPicture;
    heldPicture.holdUntilReleased = true;
    Vantor::testing::servePicture(*server, "/pic/me.png", Vantor::testing::makePictureBytes(8, 8, juce::Colours::red),
                                  heldPicture);
    // The picture's address is built on this server's base address, so the download meets the held
    // fault set above.
    server->setFault("/v1/user_info", answering(200, R"({"name":"newplayer","image":"me.png","bio":"","image_url":")" +
                                                         server->baseUrl() + R"(/pic/me.png"})"));
    setRegisteredSession(3600 * 1000);

    shortWait->requestUserInfoEditForSignUp(*host, [this] { ++callbacks; });
    // The panel is built under the message-manager lock, so the messages run while the download starts.
    ASSERT_TRUE(pumpUntil([this] { return server->waitUntilHeld(1, std::chrono::milliseconds(1)); }));

    // The server holds the picture for 10 s; the dialog comes once the limit has passed.
    ASSERT_TRUE(pumpUntil([this] { return profileDialog() != nullptr; }, 4000));
    // The picture is still missing, so the limit must have opened the dialog, not a finished
    // download.
    EXPECT_FALSE(profilePanel()->isImageReady());
    ASSERT_TRUE(pressButton(*profileDialog(), "Skip"));
    ASSERT_TRUE(pumpUntil([this] { return callbacks == 1; }));
    // Lets the held request go before the manager is destroyed, while its cache folder still
    // exists.
    server->releaseHeldRequests();
    ToolkitTesting::deliverPendingMessages(20);
    shortWait.reset();
}

} // namespace
