/*
 * Tests the main editor's header against a test HTTP server: the version check, the update popup,
 * the download and manual buttons and the routing lock. A global environment configures the
 * process-wide checker once, while each test has its own server and can hand an editor its own
 * checker through `setVersionChecker`. Clicks and check results arrive through the message loop,
 * so a test pumps messages before it asserts. Program starts go through `RecordingStarter`, which
 * must be in scope before the click that would start one.
 */
#include "ui/editor/tests/MainEditorTestSupport.h"

#include "app_framework/Program.h"
#include "app_framework/ProgramBank.h"
#include "app_framework/juce/JuceConversions.h"
#include "testing/exchange/MirrexTestServer.h"
#include "ui/editor/ZelvikLauncher.h"
#include "ui/editor/ZelvikVersionChecker.h"
#include "ui/toolkit/tests/PopupTestSupport.h"

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

using namespace MainEditorTesting;
using Vantor::testing::MirrexTestFault;
using Vantor::testing::MirrexTestServer;

/** The version service the process-wide checker of this test program asks: it reports the installed version, so
    that every editor of the program opens without the update button, as it does with no network. */
class ProcessVersionService : public ::testing::Environment
{
public:
    // Runs once, before the first test of the program. A failed configuration does not stop the
    // run here; the result is kept in `configured` for the test of the shared check to assert.
    void SetUp() override
    {
        // The server is built here and not during static initialisation. Nothing resets it
        // afterwards, so it can answer the shared checker until the program ends.
        server.emplace();
        server->setLatestVersion("2", "1.0.4");
        ZelvikVersionChecker::Settings settings;
        settings.versionServiceUrl = juce::String(server->baseUrl());
        configured = ZelvikVersionChecker::configureInstance(settings, nullptr);
    }

    // Static because GoogleTest owns the environment object and the tests reach the server through
    // the class name.
    static std::optional<MirrexTestServer> server;
    static bool configured;
};

std::optional<MirrexTestServer> ProcessVersionService::server;
bool ProcessVersionService::configured = false;

// The initialiser registers the environment before `main` runs. GoogleTest takes ownership of the
// object, so nothing here deletes it, and the constant exists only to carry the call.
[[maybe_unused]] const auto* const versionService = ::testing::AddGlobalTestEnvironment(new ProcessVersionService);

// Delivers messages in 2 ms slices until `done` holds or `limitMs` has passed. It must run on the
// message thread, since the clicks and timers it waits for are delivered there.
bool pumpUntil(const std::function<bool()>& done, int limitMs = 5000)
{
    const juce::uint32 end = juce::Time::getMillisecondCounter() + static_cast<juce::uint32>(limitMs);
    while (!done() && juce::Time::getMillisecondCounter() < end)
        ToolkitTesting::deliverPendingMessages(2);
    // The condition is asked once more, so one that came true in the last slice still counts. A
    // predicate must therefore stay true once it has been true, and must bear being called again.
    return done();
}

/** The argument vector that opens `target`. */
juce::StringArray openCall(const juce::String& target)
{
    juce::StringArray arguments;
    arguments.add("xdg-open");
    arguments.add(target);
    return arguments;
}

/** Records every start of a program instead of starting it, for the scope. */
class RecordingStarter
{
public:
    // Installing the lambda returns the starter it replaces. Members are initialised in
    // declaration order, so `calls` and `result` are ready before the lambda that uses them is
    // installed; keep `previous` last.
    RecordingStarter()
        : previous(ZelvikLauncher::setStarter([this](const juce::StringArray& arguments) {
              calls.push_back(arguments);
              return result;
          }))
    {}
    // Puts back the starter found on construction, so nested recorders have to end in reverse
    // order, as scopes do.
    ~RecordingStarter() { ZelvikLauncher::setStarter(previous); }

    // The installed lambda holds `this`. A copy would not receive any calls, yet would restore the
    // previous starter a second time.
    RecordingStarter(const RecordingStarter&) = delete;
    RecordingStarter& operator=(const RecordingStarter&) = delete;

    // One entry for each start, in order, with the program name as the first argument.
    std::vector<juce::StringArray> calls;
    // What the starter reports to its caller. False plays an opener that could not be started; the
    // call is recorded either way.
    bool result = true;

private:
    ZelvikLauncher::Starter previous;
};

/** The main editor on the desktop, with a version service of its own that reports 1.0.5 unless told otherwise. */
class HeaderActionsTest : public MainEditorTest
{
protected:
    // The order matters: the editor leaves the desktop first, and `checker` goes last because an
    // editor may still point to it during the base class teardown.
    void TearDown() override
    {
        if (editor != nullptr)
            editor->removeFromDesktop();
        MainEditorTest::TearDown();
        checker.reset();
    }

    ZelvikAudioApplicationEditor& openShownEditor()
    {
        ZelvikAudioApplicationEditor& window = openEditor();
        // A component counts as showing only when it is visible and has a native window, so tests
        // that wait for `isShowing()` need both steps.
        window.addToDesktop(0);
        window.setVisible(true);
        return window;
    }

    /** A checker asking `server`, started, and (unless `wait` is off) finished. */
    ZelvikVersionChecker& makeChecker(const juce::String& downloadBase = "https://dl.test/linux/", bool wait = true)
    {
        ZelvikVersionChecker::Settings settings;
        settings.versionServiceUrl = juce::String(server.baseUrl());
        settings.linuxDownloadUrl = downloadBase;
        // The product number matches the one given to `setLatestVersion`, and 1.0.4 is the
        // installed version, so an answer of 1.0.5 means an update. A second call in one test
        // would destroy the checker that an editor may still use.
        checker = std::make_unique<ZelvikVersionChecker>(
            ZelvikVersionChecker::Product{"Orvane Mirelune - Oskevar", "1.0.4", "2"}, settings,
            ZelvikVersionChecker::makeTransport(), true);
        if (wait) {
            EXPECT_TRUE(pumpUntil([this] { return checker->isCheckFinished(); }));
        }
        return *checker;
    }

    /** The editor with the update popup shown, its checker knowing 1.0.5. */
    ZelvikAudioApplicationEditor& openEditorWithPopup()
    {
        // The version has to be set before the checker exists, because `makeChecker` returns only
        // after the answer has arrived.
        server.setLatestVersion("2", "1.0.5");
        ZelvikAudioApplicationEditor& window = openShownEditor();
        window.setVersionChecker(makeChecker());
        // One idle step after the finished check lets the editor take in the result before its
        // button is clicked. The click is posted as a message, hence the wait for the popup.
        window.onIdle();
        window.updateAvailableButton.triggerClick();
        EXPECT_TRUE(pumpUntil([&] { return window.updatedVersionView.isShowing(); }));
        return window;
    }

    // Declared before `checker` and so destroyed after it: the server outlasts the checker that
    // asks it.
    MirrexTestServer server;
    std::unique_ptr<ZelvikVersionChecker> checker;
};

// The version check -------------------------------------------------------------------------------------------------

TEST_F(HeaderActionsTest, TwoEditorsAndTheirIdleStepsShareOneCheck)
{
    ASSERT_TRUE(ProcessVersionService::configured);
    ZelvikAudioApplicationEditor& first = openEditor();
    // A second application with an editor of its own, as when the plug-in is loaded twice in one
    // process.
    ZelvikAudioApplication secondApplication(ZelvikProductAssembly::get());
    std::unique_ptr<juce::AudioProcessorEditor> second(secondApplication.createEditor());
    auto* secondEditor = dynamic_cast<ZelvikAudioApplicationEditor*>(second.get());
    ASSERT_NE(secondEditor, nullptr);
    // Two idle steps in each of two editors give four chances to start a check of their own.
    for (int step = 0; step < 2; ++step) {
        first.onIdle();
        secondEditor->onIdle();
    }
    EXPECT_EQ(first.versionChecker, &ZelvikVersionChecker::getInstance());
    EXPECT_EQ(secondEditor->versionChecker, &ZelvikVersionChecker::getInstance());
    ASSERT_TRUE(pumpUntil([] { return ZelvikVersionChecker::getInstance().isCheckFinished(); }));

    // This server belongs to the whole program, so a request caused by an editor of an earlier
    // test would count here too. One request in total shows that the check is shared.
    const auto requests = ProcessVersionService::server->requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].method, "GET");
    EXPECT_EQ(requests[0].path, "/license_service/api/version/2");
    EXPECT_EQ(requests[0].header("Content-Type"), "application/json");
    EXPECT_EQ(requests[0].body, "");
    EXPECT_EQ(ZelvikVersionChecker::getInstance().getInstalledVersion(), juce::String("1.0.4"));
    EXPECT_FALSE(first.updateAvailableButton.isVisible());
}

// Holds the server's answer back, shows that the editor's timer keeps ticking meanwhile, then
// releases the answer and looks for the button.
TEST_F(HeaderActionsTest, ASlowServiceLeavesTheEditorWorkingAndTheButtonShowsOnTheNextIdleStep)
{
    server.setLatestVersion("2", "1.0.5");
    MirrexTestFault fault;
    fault.holdUntilReleased = true;
    // The fault must be in place before the checker is made, or the request could be answered
    // before the hold takes effect.
    server.setFault(MirrexTestServer::versionPath("2"), fault);

    ZelvikAudioApplicationEditor& window = openShownEditor();
    // Waiting is off here, since `makeChecker` would otherwise pump for a result that cannot
    // arrive while the server holds it.
    window.setVersionChecker(makeChecker("https://dl.test/linux/", false));
    // The server holds the answer until the editor's timer has ticked on with the request on its way, however slowly
    // a loaded machine ticks (30 ms ticks; under load a few a second): a timer held up by the request never gets there.
    ASSERT_TRUE(pumpUntil([&] { return server.waitUntilHeld(1, std::chrono::milliseconds(0)); }));
    const uint64_t ticksBefore = window.getTickCount();
    // Collected inside the predicate, so a button that appears between two ticks and vanishes
    // again is still noticed.
    bool shownEarly = false;
    const bool ticked = pumpUntil(
        [&] {
            shownEarly = shownEarly || window.updateAvailableButton.isVisible();
            return window.getTickCount() >= ticksBefore + 2;
        },
        9000);
    EXPECT_TRUE(ticked) << "the editor's timer stood still while the version check waited for its answer";
    EXPECT_FALSE(checker->isCheckFinished());
    EXPECT_FALSE(shownEarly);

    server.releaseHeldRequests();
    ASSERT_TRUE(pumpUntil([&] { return checker->isCheckFinished(); }, 8000));
    // Refreshes directly instead of waiting for the next timer tick, so the result does not depend
    // on timing.
    window.refresh(true);
    EXPECT_TRUE(window.updateAvailableButton.isVisible());
}

// The update popup --------------------------------------------------------------------------------------------------

TEST_F(HeaderActionsTest, TheUpdateButtonTogglesThePopupThatShowsBothVersions)
{
    ZelvikAudioApplicationEditor& window = openEditorWithPopup();
    EXPECT_TRUE(window.updateAvailableButton.isVisible());
    UpdatedVersionAvailableComponent& popup = window.updatedVersionView;
    EXPECT_EQ(popup.getName(), juce::String("UpdatedVersionAvailableView"));
    EXPECT_EQ(popup.installedVersionLabel.getText(), juce::String("1.0.4"));
    EXPECT_EQ(popup.latestVersionLabel.getText(), juce::String("1.0.5"));
    EXPECT_EQ(ToolkitTesting::countDimmers(window), 1);

    // The button that opened the popup also closes it. `triggerClick()` posts a command message
    // and not a mouse event, so the modal popup does not block it.
    window.updateAvailableButton.triggerClick();
    ASSERT_TRUE(pumpUntil([&] { return !popup.isVisible(); }));
    EXPECT_EQ(ToolkitTesting::countDimmers(window), 0);
}

enum class CloseBy
{
    closeButton,
    escapeKey
};

class PopupCloseTest : public HeaderActionsTest, public ::testing::WithParamInterface<CloseBy>
{};

TEST_P(PopupCloseTest, HidesThePopupAndItsDimmerAndLeavesTheModalState)
{
    ZelvikAudioApplicationEditor& window = openEditorWithPopup();
    UpdatedVersionAvailableComponent& popup = window.updatedVersionView;
    // Checked first, because the check for a left modal state below would prove nothing if the
    // popup had never been modal.
    ASSERT_TRUE(popup.isCurrentlyModal());
    // The key goes straight to the popup, so the test needs no keyboard focus; a true result means
    // that the popup consumed it.
    if (GetParam() == CloseBy::closeButton)
        popup.closeButton.triggerClick();
    else
        EXPECT_TRUE(popup.keyPressed(juce::KeyPress(juce::KeyPress::escapeKey)));
    ASSERT_TRUE(pumpUntil([&] { return !popup.isVisible(); }));
    EXPECT_EQ(ToolkitTesting::countDimmers(window), 0);
    EXPECT_FALSE(popup.isCurrentlyModal());
    EXPECT_TRUE(popup.closeButton.isRegisteredForShortcut(juce::KeyPress(juce::KeyPress::escapeKey)));
}

INSTANTIATE_TEST_SUITE_P(Ways, PopupCloseTest, ::testing::Values(CloseBy::closeButton, CloseBy::escapeKey),
                         [](const ::testing::TestParamInfo<CloseBy>& info) {
                             return std::string(info.param == CloseBy::closeButton ? "CloseButton" : "EscapeKey");
                         });

struct LayoutRow
{
    const char* name;
    /** The popup inside an editor of this scale, or alone when 0. */
    double editorScale;
    // Inside an editor this is the size expected from the editor's own layout; for a popup alone
    // it is the size the test sets.
    int popupWidth;
    int popupHeight;
};

class PopupLayoutTest : public HeaderActionsTest, public ::testing::WithParamInterface<LayoutRow>
{};

TEST_P(PopupLayoutTest, PlacesChildrenByTheirCentresAtTheScale)
{
    const LayoutRow& row = GetParam();
    std::unique_ptr<UpdatedVersionAvailableComponent> alone;
    UpdatedVersionAvailableComponent* popup = nullptr;
    // A scale of 0.5 makes the editor 800 by 450, and its layout must then give the popup 300 by
    // 150. A scale of 0 takes the other branch, with no editor involved.
    if (row.editorScale > 0.0) {
        ZelvikAudioApplicationEditor& window = openEditor();
        window.setSize(static_cast<int>(1600 * row.editorScale), static_cast<int>(900 * row.editorScale));
        popup = &window.updatedVersionView;
    } else {
        alone = std::make_unique<UpdatedVersionAvailableComponent>(*application, "Alone");
        alone->setSize(row.popupWidth, row.popupHeight);
        popup = alone.get();
    }
    ASSERT_EQ(popup->getWidth(), row.popupWidth);
    ASSERT_EQ(popup->getHeight(), row.popupHeight);
    // All expected positions are written for a popup 300 high and multiplied by this factor. For a
    // height of 150, `s` is 0.5: the message is centred at (150, 50), is 280 wide and has a font
    // height of 11.
    const double s = row.popupHeight / 300.0;
    const auto centre = [](const juce::Component& child) { return child.getBounds().getCentre(); };
    EXPECT_EQ(centre(popup->messageLabel), juce::Point<int>(juce::roundToInt(300 * s), juce::roundToInt(100 * s)));
    EXPECT_EQ(popup->messageLabel.getWidth(), juce::roundToInt(560 * s));
    EXPECT_FLOAT_EQ(popup->messageLabel.getFont().getHeight(), static_cast<float>(22 * s));
    EXPECT_EQ(centre(popup->downloadButton), juce::Point<int>(juce::roundToInt(300 * s), juce::roundToInt(256 * s)));
    EXPECT_EQ(popup->downloadButton.getWidth(), juce::roundToInt(160 * s));
    EXPECT_EQ(centre(popup->closeButton), juce::Point<int>(juce::roundToInt(580 * s), juce::roundToInt(20 * s)));
    EXPECT_EQ(centre(popup->latestVersionLabel),
              juce::Point<int>(juce::roundToInt(430 * s), juce::roundToInt(200 * s)));
    EXPECT_FLOAT_EQ(popup->titleLabel.getFont().getHeight(), static_cast<float>(24 * s));
}

INSTANTIATE_TEST_SUITE_P(Sizes, PopupLayoutTest,
                         ::testing::Values(LayoutRow{"Alone", 0.0, 600, 300}, LayoutRow{"EditorHalf", 0.5, 300, 150},
                                           LayoutRow{"EditorWhole", 1.0, 600, 300}),
                         [](const ::testing::TestParamInfo<LayoutRow>& info) { return std::string(info.param.name); });

TEST_F(HeaderActionsTest, ThePopupFillsItsCornersWithTheWindowBackground)
{
    UpdatedVersionAvailableComponent popup(*application, "Alone");
    popup.setSize(600, 300);
    // The image starts fully transparent, so a corner that `paint` leaves out differs from the
    // opaque background and fails. Calling `paint` directly leaves out the child components.
    juce::Image image(juce::Image::ARGB, 600, 300, true);
    {
        juce::Graphics g(image);
        popup.paint(g);
    }
    const juce::Colour background = popup.getLookAndFeel().findColour(juce::ResizableWindow::backgroundColourId);
    EXPECT_EQ(background, juce::Colour(32, 36, 40));
    for (const auto& [x, y] : {std::pair{0, 0}, std::pair{599, 0}, std::pair{0, 299}, std::pair{599, 299}})
        EXPECT_EQ(image.getPixelAt(x, y), background) << x << ", " << y;
}

struct DownloadRow
{
    const char* name;
    const char* base;
    /** The address handed to the opener; none when empty. */
    const char* opened;
};

class DownloadButtonTest : public HeaderActionsTest, public ::testing::WithParamInterface<DownloadRow>
{};

// Gives the popup a checker that already knows 1.0.5, clicks download and compares what reached
// the starter. Only the download base differs between the rows.
TEST_P(DownloadButtonTest, OpensOnlyASecureAddressWithoutAUserPart)
{
    const DownloadRow& row = GetParam();
    server.setLatestVersion("2", "1.0.5");
    UpdatedVersionAvailableComponent popup(*application, "Alone");
    popup.setVersionChecker(makeChecker(row.base));
    RecordingStarter starter;
    popup.downloadButton.triggerClick();
    // A fixed time and not `pumpUntil`, because the refused rows expect nothing to happen and so
    // offer no condition to wait for.
    ToolkitTesting::deliverPendingMessages(50);
    if (*row.opened == '\0') {
        EXPECT_TRUE(starter.calls.empty());
        return;
    }
    ASSERT_EQ(starter.calls.size(), 1u);
    EXPECT_EQ(starter.calls[0], openCall(row.opened));
}

// The expected file name joins product name and latest version with a blank, turns blanks into
// plus signs and ends in `.tar.gz`. The plain `http` base and the base with `x@` before the host
// must start nothing.
INSTANTIATE_TEST_SUITE_P(Bases, DownloadButtonTest,
                         ::testing::Values(DownloadRow{"Secure", "https://dl.test/linux/",
                                                       "https://dl.test/linux/Orvane+Mirelune+-+Oskevar+1.0.5.tar.gz"},
                                           DownloadRow{"Plain", "http://dl.test/linux/", ""},
                                           DownloadRow{"UserPart", "https://x@host/", ""}),
                         [](const ::testing::TestParamInfo<DownloadRow>& info) {
                             return std::string(info.param.name);
                         });

// The routing lock --------------------------------------------------------------------------------------------------

class RoutingLockTest : public HeaderActionsTest
{
protected:
    /** Adds a preset stored with `routing` to the current bank and returns its index. */
    int addPreset(const char* name, const char* routing)
    {
        // An `ASSERT_` macro works only in a function returning void, so a missing bank is
        // reported with `EXPECT_NE` here.
        Vantor::ProgramBank* bank = application->getProgramBankAggregator().getCurrentProgramBank();
        EXPECT_NE(bank, nullptr);
        // A copy of the current program, so the new preset differs from it only in name and stored
        // routing.
        Vantor::Program program(*application->getCurrentProgramObject());
        program.setName(Vantor::String(name));
        program.setMetadataValue(Vantor::String("Routing"), Vantor::Variant(routing));
        bank->addProgram(program, false);
        // Relies on `addProgram` appending the preset at the end of the bank.
        return bank->getNumPrograms() - 1;
    }

    void click(juce::Button& button)
    {
        button.triggerClick();
        ToolkitTesting::deliverPendingMessages(20);
    }
};

// Follows a lock through its life: locking copies the program's routing into the session, the lock
// outlasts a preset stored with another routing, and unlocking writes the locked routing into the
// new program.
TEST_F(RoutingLockTest, ALockedRoutingOutlastsAPresetChangeAndUnlockingStoresIt)
{
    ZelvikAudioApplicationEditor& window = openEditor();
    const int monoPreset = addPreset("Stored Mono", "Mono");
    setProgramValue("Routing", Vantor::Variant("Stereo"));
    ASSERT_EQ(application->routingMode.load(), ZelvikAudioApplication::Stereo);

    click(window.routingLockButton);
    EXPECT_EQ(text(session("RoutingLocked")), "Stereo");

    application->setCurrentProgram(monoPreset, true);
    EXPECT_EQ(application->routingMode.load(), ZelvikAudioApplication::Stereo);
    window.onIdle();
    EXPECT_TRUE(window.routingLockButton.getToggleState());
    EXPECT_FALSE(window.routingSelector.isEnabled());

    // Emptied so that the undo below can take back only what unlocking did, which returns the
    // preset to its stored "Mono".
    application->getUndoRedoHandler().clear();
    click(window.routingLockButton);
    EXPECT_TRUE(session("RoutingLocked").isVoid());
    EXPECT_EQ(text(programValue("Routing")), "Stereo");
    EXPECT_EQ(application->routingMode.load(), ZelvikAudioApplication::Stereo);

    ASSERT_TRUE(application->getUndoRedoHandler().undo());
    EXPECT_EQ(text(programValue("Routing")), "Mono");
}

TEST_F(RoutingLockTest, TheSelectorSetsTheRoutingUnlessItIsLocked)
{
    ZelvikAudioApplicationEditor& window = openEditor();
    setProgramValue("Routing", Vantor::Variant("Mono"));

    // The text is set silently and the listener method called by hand, so the change is handled at
    // once and exactly once.
    window.routingSelector.setText("Stereo", juce::dontSendNotification);
    window.comboBoxChanged(&window.routingSelector);
    EXPECT_EQ(text(programValue("Routing")), "Stereo");
    ASSERT_TRUE(application->getUndoRedoHandler().undo());
    EXPECT_EQ(text(programValue("Routing")), "Mono");

    // The lock holds the value the program already has, so only the rejected "Mono/Stereo" could
    // change the result.
    setSession("RoutingLocked", Vantor::Variant("Mono"));
    window.routingSelector.setText("Mono/Stereo", juce::dontSendNotification);
    window.comboBoxChanged(&window.routingSelector);
    EXPECT_EQ(text(programValue("Routing")), "Mono");
}

// The manual --------------------------------------------------------------------------------------------------------

class ManualTest : public HeaderActionsTest
{
protected:
    // Removes the manual so that its presence does not leak into later tests.
    void TearDown() override
    {
        manual().deleteFile();
        HeaderActionsTest::TearDown();
    }

    static juce::File manual() { return Vantor::toJuceFile(PluginProperties::getInstance().getManualFile()); }

    static juce::Button* buttonNamed(juce::AlertWindow& alert, const juce::String& label)
    {
        for (auto* child : alert.getChildren())
            if (auto* button = dynamic_cast<juce::Button*>(child);
                button != nullptr && button->getButtonText() == label)
                return button;
        return nullptr;
    }

    // Looks at direct children only: the alert is expected inside the editor, not as a desktop
    // window of its own.
    static juce::AlertWindow* findAlert(juce::Component& parent)
    {
        for (auto* child : parent.getChildren())
            if (auto* alert = dynamic_cast<juce::AlertWindow*>(child))
                return alert;
        return nullptr;
    }
};

TEST_F(ManualTest, AnExistingManualIsOpenedNeverRunEvenWhenExecutable)
{
    ASSERT_TRUE(manual().getParentDirectory().createDirectory());
    ASSERT_TRUE(manual().replaceWithText("%PDF-1.4\n"));
    ZelvikAudioApplicationEditor& window = openShownEditor();
    RecordingStarter starter;
    // The second pass marks the file executable. Both passes must hand its path to `xdg-open` as
    // an argument and must not start the file itself.
    for (const bool executable : {false, true}) {
        ASSERT_TRUE(manual().setExecutePermission(executable));
        starter.calls.clear();
        window.manualButton.triggerClick();
        ToolkitTesting::deliverPendingMessages(30);
        ASSERT_EQ(starter.calls.size(), 1u) << executable;
        EXPECT_EQ(starter.calls[0], openCall(manual().getFullPathName())) << executable;
        EXPECT_EQ(findAlert(window), nullptr);
    }
}

TEST_F(ManualTest, AMissingOrUnopenableManualShowsTheError)
{
    // "Missing" has no file, "OpenerFails" has a file but a starter that reports failure, and
    // "Folder" has a directory at the manual's path. All three must end in the same alert.
    struct
    {
        const char* name;
        bool present;
        bool starts;
    } rows[] = {{"Missing", false, true}, {"OpenerFails", true, false}, {"Folder", false, true}};
    for (const auto& row : rows) {
        // Recursive because the path may hold a directory instead of a file.
        manual().deleteRecursively();
        if (row.present) {
            ASSERT_TRUE(manual().getParentDirectory().createDirectory());
            ASSERT_TRUE(manual().replaceWithText("%PDF-1.4\n"));
        } else if (std::string(row.name) == "Folder") {
            ASSERT_TRUE(manual().createDirectory());
        }
        ZelvikAudioApplicationEditor& window = openShownEditor();
        RecordingStarter starter;
        starter.result = row.starts;
        window.manualButton.triggerClick();
        ASSERT_TRUE(pumpUntil([&] { return findAlert(window) != nullptr; }, 2000)) << row.name;
        juce::AlertWindow* alert = findAlert(window);
        EXPECT_EQ(alert->getName(), juce::String("Error")) << row.name;
        EXPECT_EQ(alert->getDescription(), juce::String("Error. Manual not found, please reinstall the plug-in"))
            << row.name;
        EXPECT_EQ(alert->getAlertType(), juce::MessageBoxIconType::WarningIcon) << row.name;
        ASSERT_EQ(alert->getNumButtons(), 1) << row.name;
        juce::Button* ok = buttonNamed(*alert, "OK");
        ASSERT_NE(ok, nullptr) << row.name;
        // Only "OpenerFails" gets as far as the starter; without a regular file the editor must
        // give up before it tries to open anything.
        EXPECT_EQ(starter.calls.size(), row.present ? 1u : 0u) << row.name;
        ok->triggerClick();
        ToolkitTesting::deliverPendingMessages(20);
        // Each row closes its editor, so the next one opens a fresh editor that holds no alert
        // from before.
        editor->removeFromDesktop();
        editor.reset();
    }
    manual().deleteRecursively();
}

} // namespace
