/*
 * Checks how modal alerts and the busy window of a worker thread come to their end: which result
 * the callback receives, and when the callback, the owned component, the alert and the worker are
 * deleted. The fixture supplies a visible parent and two numbers that CountingCallback writes.
 * Tests press keys, click buttons or delete components, then pump the message loop until the
 * numbers or a flag change, because JUCE reports the end of a modal state asynchronously. With no
 * parent there is no alert and the callback has to complete within the call itself.
 */
#include "assembly/ZelvikProductAssembly.h"
#include "ui/toolkit/AlertHelper.h"
#include "ui/toolkit/MyThreadWithProgressWindowSelfDestruct.h"

#include "product/ZelvikAudioApplication.h"
#include "ui/editor/ZelvikAudioApplicationEditor.h"

#include "ui/toolkit/tests/PopupTestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>

namespace {

/** Records a modal result and counts its own destruction. */
class CountingCallback : public juce::ModalComponentManager::Callback
{
public:
    // Both numbers are held by reference and have to outlive the callback, which may be deleted in
    // a later turn of the message loop.
    CountingCallback(int& result, int& destroyed) : result(result), destroyed(destroyed) {}
    ~CountingCallback() override { ++destroyed; }
    void modalStateFinished(int value) override { result = value; }

private:
    int& result;
    int& destroyed;
};

/** A component that counts its destruction. */
class CountingComponent : public juce::Component
{
public:
    explicit CountingComponent(int& destroyed) : destroyed(destroyed) {}
    ~CountingComponent() override { ++destroyed; }

private:
    int& destroyed;
};

/** Delivers a key to the alert as a focused window gets it. */
void press(juce::Component& alert, int keyCode)
{
    alert.keyPressed(juce::KeyPress(keyCode));
}

// Looks through the direct children and returns the first button with exactly this text, or null
// when there is none.
juce::Button* buttonNamed(juce::AlertWindow& alert, const juce::String& text)
{
    for (auto* child : alert.getChildren())
        if (auto* button = dynamic_cast<juce::Button*>(child); button != nullptr && button->getButtonText() == text)
            return button;
    return nullptr;
}

class AlertHelperTest : public ::testing::Test
{
protected:
    AlertHelperTest()
    {
        // The parent is put on the desktop and made visible so that its children count as showing;
        // JUCE cancels the modal state of a component that stops showing.
        parent->setSize(900, 600);
        parent->addToDesktop(0);
        parent->setVisible(true);
    }

    // Runs what is still queued while result, destroyed and parent exist. The members are
    // destroyed after this body, and a callback delivered later would write to dead references.
    ~AlertHelperTest() override { ToolkitTesting::deliverPendingMessages(10); }

    // The callback is handed over and never deleted by the fixture; the tests see its end through
    // destroyed. With keep set, the alert survives its completion and belongs to the test.
    juce::AlertWindow* oneButton(bool keep = false, int extraHeight = 0)
    {
        return AlertHelper::showOneButtonAlert(2, "Error", "Something went wrong.", "OK", parent.get(),
                                               new CountingCallback(result, destroyed), nullptr, keep, extraHeight);
    }

    juce::AlertWindow* twoButtons()
    {
        return AlertHelper::showTwoButtonAlert(0, "Warning", "Overwrite the preset?", "Overwrite", "Cancel",
                                               parent.get(), new CountingCallback(result, destroyed), nullptr, false,
                                               8);
    }

    // Held by pointer so that a test can delete the parent while its alert is still open.
    std::unique_ptr<juce::Component> parent = std::make_unique<juce::Component>();
    // Starts at -1, which no button here returns, so a final -1 means modalStateFinished was not
    // called.
    int result = -1;
    int destroyed = 0;
};

enum class Action
{
    returnKey,
    escapeKey,
    firstButton,
    secondButton
};

// One way to end an alert: buttons chooses between oneButton() for 1 and twoButtons() otherwise,
// and name becomes the last part of the test's name.
struct ResultRow
{
    const char* name;
    int buttons;
    Action action;
    int expected;
};

class AlertResultTest : public AlertHelperTest, public ::testing::WithParamInterface<ResultRow>
{};

TEST_P(AlertResultTest, KeysAndButtonsGiveTheirResults)
{
    const ResultRow& row = GetParam();
    // The safe pointer turns null when the alert is deleted, which lets the wait below watch for
    // the deletion without touching freed memory.
    juce::Component::SafePointer<juce::AlertWindow> alert(row.buttons == 1 ? oneButton() : twoButtons());
    ASSERT_NE(alert, nullptr);
    // Passing false asks whether the alert is modal at all, not whether it is the foremost modal
    // component.
    EXPECT_TRUE(alert->isCurrentlyModal(false));
    EXPECT_EQ(alert->getParentComponent(), parent.get());
    switch (row.action) {
    case Action::returnKey:
        press(*alert, juce::KeyPress::returnKey);
        break;
    case Action::escapeKey:
        press(*alert, juce::KeyPress::escapeKey);
        break;
    case Action::firstButton:
        // triggerClick only posts a message, so the click takes effect while the loop is pumped
        // below, not here.
        buttonNamed(*alert, row.buttons == 1 ? "OK" : "Overwrite")->triggerClick();
        break;
    case Action::secondButton:
        buttonNamed(*alert, "Cancel")->triggerClick();
        break;
    }
    // Waits for both the callback and the alert to go, since the end of one does not prove the end
    // of the other.
    EXPECT_TRUE(ToolkitTesting::pumpUntil([&] { return destroyed == 1 && alert == nullptr; }));
    EXPECT_EQ(result, row.expected);
    // Without the keep flag JUCE deletes the alert after its completion.
    EXPECT_EQ(alert, nullptr);
}

// With one button both keys and the click give 0. With two, Return matches the first button and
// gives 1, while Escape matches the second and gives 0.
INSTANTIATE_TEST_SUITE_P(Endings, AlertResultTest,
                         ::testing::Values(ResultRow{"OneButtonReturn", 1, Action::returnKey, 0},
                                           ResultRow{"OneButtonEscape", 1, Action::escapeKey, 0},
                                           ResultRow{"OneButtonClick", 1, Action::firstButton, 0},
                                           ResultRow{"TwoButtonsReturn", 2, Action::returnKey, 1},
                                           ResultRow{"TwoButtonsEscape", 2, Action::escapeKey, 0},
                                           ResultRow{"TwoButtonsFirst", 2, Action::firstButton, 1},
                                           ResultRow{"TwoButtonsSecond", 2, Action::secondButton, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(AlertHelperTest, AlertIsCentredAndTallerByTheExtraHeight)
{
    // JUCE's own layout of the same alert, never shown.
    std::unique_ptr<juce::AlertWindow> reference(
        AlertHelper::createAlertWindow(2, "Error", "Something went wrong.", parent.get(), nullptr));
    // Adding the button makes JUCE lay the window out again, so only from here on can its size be
    // compared with that of the shown alert.
    reference->addButton("OK", 0, juce::KeyPress(juce::KeyPress::escapeKey), juce::KeyPress(juce::KeyPress::returnKey));
    EXPECT_FALSE(reference->isVisible());
    EXPECT_TRUE(reference->isAlwaysOnTop());
    EXPECT_FALSE(reference->isOpaque());
    // The new alert is already the last child, that is in front of its siblings, before anything
    // shows it.
    EXPECT_EQ(parent->getIndexOfChildComponent(reference.get()), parent->getNumChildComponents() - 1);

    for (int extra : {0, 8}) {
        juce::AlertWindow* alert = oneButton(false, extra);
        EXPECT_EQ(alert->getWidth(), reference->getWidth()) << extra;
        // With extra 0 the height equals the reference and with extra 8 it is 8 more, while the
        // width stays the same.
        EXPECT_EQ(alert->getHeight(), reference->getHeight() + extra) << extra;
        // The centre of the 900 by 600 parent is (450, 300); one pixel of tolerance covers odd
        // sizes that cannot be halved exactly.
        EXPECT_NEAR(alert->getBounds().getCentreX(), 450, 1) << extra;
        EXPECT_NEAR(alert->getBounds().getCentreY(), 300, 1) << extra;
        press(*alert, juce::KeyPress::escapeKey);
        // The count is not reset between the passes, so it reaches 1 after the first alert and 2
        // after the second.
        const int expected = extra == 0 ? 1 : 2;
        EXPECT_TRUE(ToolkitTesting::pumpUntil([&] { return destroyed == expected; }));
    }
}

TEST_F(AlertHelperTest, KeptAlertIsDetachedNotDeleted)
{
    // The keep flag leaves the alert to the caller, so the test owns it and may still read it
    // after the callback has gone.
    std::unique_ptr<juce::AlertWindow> alert(oneButton(true));
    press(*alert, juce::KeyPress::escapeKey);
    EXPECT_TRUE(ToolkitTesting::pumpUntil([&] { return destroyed == 1; }));
    EXPECT_EQ(result, 0);
    EXPECT_EQ(alert->getParentComponent(), nullptr);
}

TEST_F(AlertHelperTest, ParentDeletedFirstMeansNoCallbackButTheCallbackAndOwnedComponentGo)
{
    juce::Component::SafePointer<juce::AlertWindow> alert(
        AlertHelper::createAlertWindow(0, "Error", "Gone.", parent.get(), nullptr));
    alert->addButton("OK", 0, juce::KeyPress(juce::KeyPress::escapeKey));
    int ownedDestroyed = 0;
    // Calls the manager directly in order to pass an owned component, which the fixture's two
    // helpers leave null.
    AlertManager::showAlert(alert, new CountingCallback(result, destroyed), false,
                            new CountingComponent(ownedDestroyed), 8);
    // JUCE detaches the children of a deleted component but does not delete them, so the alert is
    // still there, without a parent, and can take the key press.
    parent.reset();
    ASSERT_NE(alert, nullptr);
    press(*alert, juce::KeyPress::escapeKey);
    EXPECT_TRUE(ToolkitTesting::pumpUntil([&] { return destroyed == 1 && alert == nullptr; }));
    // The callback object was deleted without being called: destroyed reached 1, yet result still
    // has its starting value.
    EXPECT_EQ(result, -1);
    EXPECT_EQ(ownedDestroyed, 1);
}

TEST_F(AlertHelperTest, AKeptAlertDeletedByItsOwnerStillCompletes)
{
    juce::AlertWindow* alert = oneButton(true);
    delete alert; // before JUCE delivers the end of its modal state
    EXPECT_TRUE(ToolkitTesting::pumpUntil([&] { return destroyed == 1; }));
    // JUCE ends the modal state of a component that is being deleted with the return value 0, so
    // the callback sees the same result as after Escape.
    EXPECT_EQ(result, 0);
}

TEST_F(AlertHelperTest, NullParentShowsNothingAndCompletesAtOnceWithZero)
{
    EXPECT_EQ(AlertHelper::createAlertWindow(2, "Error", "x", nullptr, nullptr), nullptr);

    EXPECT_EQ(AlertHelper::showOneButtonAlert(2, "Error", "x", "OK", nullptr, new CountingCallback(result, destroyed),
                                              nullptr, false, 8),
              nullptr);
    // Nothing pumps the message loop between the call and these checks, so the callback must have
    // run and been deleted inside the call.
    EXPECT_EQ(result, 0);
    EXPECT_EQ(destroyed, 1);

    // Set back to -1 so that the next 0 is known to come from the second call. The destroyed count
    // runs on instead, through 1, 2 and 3.
    result = -1;
    // The keep flag is set this time and makes no difference, as there is no alert to keep.
    EXPECT_EQ(AlertHelper::showTwoButtonAlert(0, "Warning", "x", "Yes", "No", nullptr,
                                              new CountingCallback(result, destroyed), nullptr, true, 0),
              nullptr);
    EXPECT_EQ(result, 0);
    EXPECT_EQ(destroyed, 2);

    int ownedDestroyed = 0;
    result = -1;
    AlertManager::showAlert(nullptr, new CountingCallback(result, destroyed), false,
                            new CountingComponent(ownedDestroyed), 0);
    EXPECT_EQ(result, 0);
    EXPECT_EQ(destroyed, 3);
    EXPECT_EQ(ownedDestroyed, 1);
    // A missing callback and a missing owned component are accepted too, and nothing is left on
    // the modal stack.
    AlertManager::showAlert(nullptr, nullptr, false, nullptr, 0);
    EXPECT_EQ(juce::ModalComponentManager::getInstance()->getNumModalComponents(), 0);
}

TEST(FindParentApplicationEditorTest, FindsTheMainEditorOnlyAmongAncestors)
{
    ZelvikAudioApplication application{ZelvikProductAssembly::get()};
    std::unique_ptr<juce::AudioProcessorEditor> editor(application.createEditor());
    auto* mainEditor = dynamic_cast<ZelvikAudioApplicationEditor*>(editor.get());
    ASSERT_NE(mainEditor, nullptr);
    juce::Component view, control, outside;
    editor->addAndMakeVisible(view);
    view.addAndMakeVisible(control);

    // The search begins with the component it is given, so the main editor finds itself.
    EXPECT_EQ(findParentApplicationEditor(editor.get()), mainEditor);
    EXPECT_EQ(findParentApplicationEditor(&view), mainEditor);
    EXPECT_EQ(findParentApplicationEditor(&control), mainEditor);
    // This component was never added to a parent, so its search ends without a match, as does one
    // that begins with null.
    EXPECT_EQ(findParentApplicationEditor(&outside), nullptr);
    EXPECT_EQ(findParentApplicationEditor(nullptr), nullptr);
    view.removeChildComponent(&control);
    editor->removeChildComponent(&view);

    // Another application editor among the ancestors (a popup, say) is passed over for the main editor.
    Vantor::juce_ext::AudioApplicationEditor popup(application, "Popup");
    juce::Component insidePopup;
    editor->addAndMakeVisible(popup);
    popup.addAndMakeVisible(insidePopup);
    EXPECT_EQ(findParentApplicationEditor(&insidePopup), mainEditor);
    // Beginning at the popup itself also gives the main editor, so being an application editor is
    // not enough to match.
    EXPECT_EQ(findParentApplicationEditor(&popup), mainEditor);
    popup.removeChildComponent(&insidePopup);
    editor->removeChildComponent(&popup);
}

// Busy windows -----------------------------------------------------------------------------------------------------

/** A busy window that reports its deletion. */
class ObservedWorker : public MyThreadWithProgressWindowSelfDestruct
{
public:
    ObservedWorker(std::function<void()> job, juce::Component* parent, bool& deleted)
        : MyThreadWithProgressWindowSelfDestruct("Uploading", std::move(job), true, parent, true), deleted(deleted)
    {}
    // The worker deletes itself, so a test learns of it through this flag and must not use its
    // pointer once the flag is set. The flag has to outlive the worker.
    ~ObservedWorker() override { deleted = true; }

private:
    bool& deleted;
};

TEST_F(AlertHelperTest, BusyAlertStaysModalWhileItsJobRunsAndTheNextTickDeletesTheWorker)
{
    // A sibling of the alert, there to show that the modal state blocks input to the rest of the
    // parent and releases it afterwards.
    juce::TextButton other("Other");
    parent->addAndMakeVisible(other);
    other.setBounds(0, 0, 80, 30);

    bool deleted = false;
    // Atomic because the job sets it on the worker thread while the test reads it on the message
    // thread.
    std::atomic<bool> ran{false};
    auto* worker = new ObservedWorker(
        [&ran] {
            // Long enough for the checks below to run while the job is still busy.
            juce::Thread::sleep(300);
            ran = true;
        },
        parent.get(), deleted);
    juce::AlertWindow* alert = worker->getAlert();
    ASSERT_NE(alert, nullptr);
    EXPECT_EQ(alert->getParentComponent(), parent.get());
    EXPECT_EQ(alert->getName(), "Uploading");
    EXPECT_EQ(alert->getNumButtons(), 0);
    juce::ProgressBar* indicator = nullptr;
    for (auto* child : alert->getChildren())
        if (auto* bar = dynamic_cast<juce::ProgressBar*>(child))
            indicator = bar;
    ASSERT_NE(indicator, nullptr);
    EXPECT_EQ(indicator->getWidth(), 30);
    EXPECT_EQ(indicator->getHeight(), 30);
    EXPECT_EQ(indicator->getBounds().getCentreX(), alert->getWidth() / 2);
    // Taken before the launch, which makes the alert 4 pixels taller: 120 would become 124.
    const int laidOutHeight = alert->getHeight();
    worker->launch(juce::Thread::Priority::normal);
    EXPECT_EQ(alert->getHeight(), laidOutHeight + 4);

    juce::Component::SafePointer<juce::AlertWindow> shown(alert);
    const double start = juce::Time::getMillisecondCounterHiRes();
    ToolkitTesting::deliverPendingMessages(20);
    ASSERT_NE(shown, nullptr);
    EXPECT_TRUE(shown->isCurrentlyModal(false));
    EXPECT_TRUE(other.isCurrentlyBlockedByAnotherModalComponent());
    // Escape does not end it.
    press(*shown, juce::KeyPress::escapeKey);
    ToolkitTesting::deliverPendingMessages(20);
    EXPECT_NE(shown, nullptr);

    double alertGoneMs = -1.0;
    EXPECT_TRUE(ToolkitTesting::pumpUntil(
        [&] {
            // Records the time only once, in the first pass that finds the alert gone. It comes
            // before the test of deleted, so it is filled in even when the alert and the worker go
            // in the same turn.
            if (alertGoneMs < 0.0 && shown == nullptr)
                alertGoneMs = juce::Time::getMillisecondCounterHiRes() - start;
            return deleted;
        },
        5000));
    const double elapsed = juce::Time::getMillisecondCounterHiRes() - start;
    EXPECT_TRUE(ran);
    // This also fails if the alert was never seen to go, as the time would still be -1.
    EXPECT_GE(alertGoneMs, 300.0);
    // One timer period after the job, with room for a loaded machine.
    EXPECT_LT(elapsed, 3000.0);
    EXPECT_FALSE(other.isCurrentlyBlockedByAnotherModalComponent());
}

TEST_F(AlertHelperTest, TheWorkerNeverWaitsForTheMessageThread)
{
    bool deleted = false;
    // The worker is deleted from the message loop, which does not run during the blocking wait, so
    // the pointer stays valid for that call even after the job has ended.
    auto* worker = new ObservedWorker([] { juce::Thread::sleep(20); }, parent.get(), deleted);
    worker->launch(juce::Thread::Priority::normal);
    // The message thread blocks on the worker: a worker that needed the message thread could not end.
    EXPECT_TRUE(worker->waitForThreadToExit(3000));
    EXPECT_TRUE(ToolkitTesting::pumpUntil([&] { return deleted; }));
}

TEST_F(AlertHelperTest, AnEmptyJobEndsAtOnce)
{
    bool deleted = false;
    // The braces make an empty std::function, which would throw std::bad_function_call if it were
    // called; the worker is expected to finish normally instead.
    auto* worker = new ObservedWorker({}, parent.get(), deleted);
    // Fetched before the launch, because the worker may delete itself at any later turn of the
    // message loop.
    juce::Component::SafePointer<juce::AlertWindow> alert(worker->getAlert());
    worker->launch(juce::Thread::Priority::normal);
    EXPECT_TRUE(ToolkitTesting::pumpUntil([&] { return deleted; }));
    EXPECT_EQ(alert, nullptr);
    EXPECT_EQ(juce::ModalComponentManager::getInstance()->getNumModalComponents(), 0);
}

TEST_F(AlertHelperTest, WithoutParentTheJobStillRunsAndTheWorkerGoes)
{
    bool deleted = false;
    std::atomic<bool> ran{false};
    auto* worker = new ObservedWorker([&ran] { ran = true; }, nullptr, deleted);
    // Without a parent there is no alert to show or close, but the thread and its deletion by the
    // message loop work as before.
    EXPECT_EQ(worker->getAlert(), nullptr);
    worker->launch(juce::Thread::Priority::normal);
    EXPECT_TRUE(ToolkitTesting::pumpUntil([&] { return deleted; }));
    EXPECT_TRUE(ran);
}

} // namespace
