#pragma once

#include "product/ZelvikMirrexImpl.h"
#include "services/exchange/juce/AutoLoginManager.h"
#include "services/exchange/juce/MirrexManager.h"
#include "services/exchange/juce/MirrexSession.h"
#include "services/exchange/juce/SyncConfigManager.h"
#include "services/exchange/juce/tests/AutoLoginTestSupport.h"
#include "testing/exchange/FakeAccountSignIn.h"
#include "testing/exchange/MirrexTestServer.h"
#include "ui/editor/tests/MainEditorTestSupport.h"
#include "ui/exchange/ZelvikMirrexWindows.h"
#include "ui/toolkit/PopupAlertsLookAndFeel.h"
#include "ui/toolkit/tests/ToolkitTestSupport.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace ServiceFlowTesting {

/** The account token the test server knows for the signed-in maker account. */
inline const std::string accountToken = "account-token-1";
inline const std::string accountEmail = "player@example.com";
inline const std::string signedInUserId = "user-7";

/** An answer of the test server with `status` and the JSON `body`. */
inline Vantor::testing::MirrexTestAnswer answerOf(int status, std::string body)
{
    Vantor::testing::MirrexTestAnswer answer;
    answer.status = status;
    answer.body = std::move(body);
    return answer;
}

/** Runs the message loop until `done` holds or `timeoutMs` passed; answers `done()`. */
inline bool pumpUntil(const std::function<bool()>& done, int timeoutMs = 5000)
{
    const juce::uint32 end = juce::Time::getMillisecondCounter() + static_cast<juce::uint32>(timeoutMs);
    while (!done() && juce::Time::getMillisecondCounter() < end)
        ToolkitTesting::deliverPendingMessages(5);
    return done();
}

/** Every alert window below `root` (itself included) that is showing, in child order. The main editor keeps hidden
    alert windows of its own (the MIDI-learn prompt), which are not the flows' alerts. */
inline void collectAlerts(juce::Component& root, std::vector<juce::AlertWindow*>& found)
{
    if (auto* alert = dynamic_cast<juce::AlertWindow*>(&root); alert != nullptr && alert->isVisible())
        found.push_back(alert);
    for (juce::Component* child : root.getChildren())
        collectAlerts(*child, found);
}

inline std::vector<juce::AlertWindow*> alertsIn(juce::Component& root)
{
    std::vector<juce::AlertWindow*> found;
    collectAlerts(root, found);
    return found;
}

/** The shown alert titled `title` below `root`, or null. */
inline juce::AlertWindow* shownAlert(juce::Component& root, const juce::String& title)
{
    for (juce::AlertWindow* alert : alertsIn(root))
        if (alert->getName() == title && alert->isVisible())
            return alert;
    return nullptr;
}

/** The text of the shown alert titled `title` below `root` ("" when none). */
inline std::string shownMessage(juce::Component& root, const juce::String& title)
{
    juce::AlertWindow* alert = shownAlert(root, title);
    // An alert describes itself to accessibility clients as its title, ". " and its message.
    return alert != nullptr ? alert->getDescription().fromFirstOccurrenceOf(title + ". ", false, false).toStdString()
                            : std::string();
}

/** Presses the button `text` of `alert` as a click would (delivered with the next messages). */
inline bool pressButton(juce::AlertWindow& alert, const juce::String& text)
{
    for (juce::Component* child : alert.getChildren())
        if (auto* button = dynamic_cast<juce::TextButton*>(child);
            button != nullptr && button->getButtonText() == text) {
            button->triggerClick();
            return true;
        }
    return false;
}

/** A preset record whose maker the flows read and stamp. */
class TestProgram final : public MirrexPluginInterface::ProgramInterface
{
public:
    explicit TestProgram(std::string name, std::string userId = {}) : name(std::move(name)), userId(std::move(userId))
    {}
    std::string getUserId() const override { return userId; }
    void setUserId(const std::string& id, bool isImpersonated) override
    {
        userId = id;
        impersonated = isImpersonated;
        ++stamps;
    }
    std::string getUserName() const override { return {}; }
    void setUserName(const std::string&) override {}
    std::string getIdFromQV() const override { return {}; }
    void setIdFromQV(const std::string&) override {}

    std::string name;
    std::string userId;
    bool impersonated = false;
    int stamps = 0;
    /** How often the binding read it to validate it. */
    int validations = 0;
};

/** A binding of the test server (through the product's override file) whose records are TestPrograms: it
    uploads each one's name as its bytes, and the test sets its refusals and warnings by preset name. */
class TestUploadBinding final : public Vantor::testing::TestMirrexBinding
{
public:
    explicit TestUploadBinding(MirrexServiceConfig config) : TestMirrexBinding(std::move(config), {}, {}) {}

    std::map<std::string, std::string> refusals;
    std::map<std::string, std::string> warnings;
    std::vector<std::string> validatedUserIds;

    std::string getEntityType(const ProgramInterface&) const override { return "full_signal_chain"; }
    std::string getProgramName(const ProgramInterface& program) const override { return of(program).name; }
    juce::DynamicObject* createMetadataObject(const ProgramInterface& program) const override
    {
        auto* object = new juce::DynamicObject;
        object->setProperty("preset", juce::String(of(program).name));
        return object;
    }
    std::optional<juce::MemoryBlock> programToString(const ProgramInterface& program) const override
    {
        const std::string bytes = "bytes of " + of(program).name;
        return juce::MemoryBlock(bytes.data(), bytes.size());
    }
    juce::Result validateProgramForUpload(const ProgramInterface& program, std::string userId) const override
    {
        ++const_cast<TestProgram&>(of(program)).validations;
        const_cast<TestUploadBinding*>(this)->validatedUserIds.push_back(userId);
        const auto refusal = refusals.find(of(program).name);
        return refusal == refusals.end() ? juce::Result::ok() : juce::Result::fail(refusal->second);
    }
    std::optional<std::string> getUploadWarning(const ProgramInterface& program) const override
    {
        const auto warning = warnings.find(of(program).name);
        return warning == warnings.end() ? std::nullopt : std::optional<std::string>(warning->second);
    }
    bool isEntityTypeSupported(std::string) const override { return true; }

private:
    static const TestProgram& of(const ProgramInterface& program) { return static_cast<const TestProgram&>(program); }
};

/** Counts the action messages of a manager. */
struct CountingActionListener : juce::ActionListener
{
    void actionListenerCallback(const juce::String& message) override { messages.push_back(message.toStdString()); }
    std::vector<std::string> messages;
};

/** The product's processor and main editor with a child component that starts the flows, the test server behind
    the product's override file, a fake account signed in to an account the server knows with a service user, and
    empty service sessions. `manager` is a manager of the test's own, with the product's windows. */
class ServiceFlowTest : public MainEditorTesting::MainEditorTest
{
protected:
    void SetUp() override
    {
        server = std::make_unique<Vantor::testing::MirrexTestServer>();
        // Anonymous to the automatic sign-in, so that only the flows fill the registered session.
        server->addAccount(accountToken, {accountEmail, signedInUserId, std::string("player1"), true});
        server->setTokenExpiry(juce::Time::currentTimeMillis() / 1000 + 3600);
        ASSERT_TRUE(ZelvikMirrexImpl::getOverrideFile().getParentDirectory().createDirectory());
        ASSERT_TRUE(ZelvikMirrexImpl::getOverrideFile().replaceWithText(server->baseUrl()));
        account = std::make_shared<Vantor::testing::FakeAccountSignIn>();
        account->signIn(accountEmail, accountToken);
        account->setRenewal("", accountToken);
        AccountSignIn::install(account);
        registeredUserSession.clear();
        automaticSession.clear();

        MainEditorTest::SetUp();
        openEditor();
        editor->addAndMakeVisible(child);
        child.setBounds(10, 10, 100, 30);
        manager = std::make_unique<MirrexManager>(std::make_unique<ZelvikMirrexImpl>(*application),
                                                  &ZelvikMirrexWindows::instance());
    }

    void TearDown() override
    {
        ToolkitTesting::deliverPendingMessages(20);
        manager.reset();
        editor.reset();
        ToolkitTesting::deliverPendingMessages(20);
        MainEditorTest::TearDown();
        AccountSignIn::install(nullptr);
        registeredUserSession.clear();
        automaticSession.clear();
        ZelvikMirrexImpl::getOverrideFile().deleteFile();
        server.reset();
    }

    /** The requests the server saw at `path`. */
    int requestsTo(const std::string& path) const
    {
        int count = 0;
        for (const auto& request : server->requests())
            count += request.path == path ? 1 : 0;
        return count;
    }

    /** A registered session valid for `validForMs` more milliseconds, complete unless told otherwise. */
    void setRegisteredSession(std::int64_t validForMs, const juce::String& userId = signedInUserId.c_str(),
                              const juce::String& email = accountEmail.c_str())
    {
        const juce::ScopedLock lock(registeredUserSession.lock);
        registeredUserSession.token = server->mintToken(userId.toStdString());
        registeredUserSession.userId = userId;
        registeredUserSession.userEmail = email;
        registeredUserSession.userName = "player1";
        registeredUserSession.expiryMs = juce::Time::currentTimeMillis() + validForMs;
    }

    /** Runs the messages until no busy window is left in the editor. */
    bool waitForBusyWindowsToClose(int timeoutMs = 5000)
    {
        return pumpUntil(
            [this] {
                for (juce::AlertWindow* alert : alertsIn(*editor))
                    if (alert->getNumButtons() == 0)
                        return false;
                return true;
            },
            timeoutMs);
    }

    std::unique_ptr<Vantor::testing::MirrexTestServer> server;
    std::shared_ptr<Vantor::testing::FakeAccountSignIn> account;
    juce::Component child;
    std::unique_ptr<MirrexManager> manager;
};

} // namespace ServiceFlowTesting

namespace ServiceFlowTesting {

/** The text of the form part `name` of `request`; empty when none. */
inline std::string formPart(const Vantor::testing::MirrexRecordedRequest& request, const std::string& name)
{
    for (const auto& part : request.formParts)
        if (part.name == name)
            return part.content;
    return {};
}

inline bool hasFormPart(const Vantor::testing::MirrexRecordedRequest& request, const std::string& name)
{
    for (const auto& part : request.formParts)
        if (part.name == name)
            return true;
    return false;
}

/** The flows with a test binding of the test server and a registered session valid for an hour, so that no sign-in
    runs; `uploads` counts the action messages. */
class UploadFlowTest : public ServiceFlowTest
{
protected:
    void SetUp() override
    {
        ServiceFlowTest::SetUp();
        auto testBinding = std::make_unique<TestUploadBinding>(ZelvikMirrexImpl(*application).getServiceConfig());
        binding = testBinding.get();
        manager = std::make_unique<MirrexManager>(std::move(testBinding), &ZelvikMirrexWindows::instance());
        manager->addActionListener(&uploads);
        setRegisteredSession(3600000);
    }

    void TearDown() override
    {
        manager->removeActionListener(&uploads);
        ServiceFlowTest::TearDown();
    }

    /** The requests the server saw with `method` at `path`. */
    std::vector<Vantor::testing::MirrexRecordedRequest> requestsOf(const std::string& method,
                                                                   const std::string& path) const
    {
        std::vector<Vantor::testing::MirrexRecordedRequest> found;
        for (const auto& request : server->requests())
            if (request.method == method && request.path == path)
                found.push_back(request);
        return found;
    }

    /** Runs the messages until an alert titled `title` is up; answers it. */
    juce::AlertWindow* waitForAlert(const juce::String& title, int timeoutMs = 5000)
    {
        pumpUntil([this, &title] { return shownAlert(*editor, title) != nullptr; }, timeoutMs);
        return shownAlert(*editor, title);
    }

    TestUploadBinding* binding = nullptr;
    CountingActionListener uploads;
};

} // namespace ServiceFlowTesting
