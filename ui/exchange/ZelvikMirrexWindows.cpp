/*
 * Builds the alerts, form windows, busy windows and registration panel that the service flows ask
 * for. The main concern is lifetime: each alert or form holds a Usage of the alert look-and-feel
 * that must outlast the window drawn with it. Alerts pass their hold to an AlertEnd callback,
 * while a form window carries it in a base class. Busy windows take two steps, being made first
 * and started later by launchProgressWindow, which gives up ownership.
 */
#include "ui/exchange/ZelvikMirrexWindows.h"

#include "app_framework/juce/AudioApplicationEditor.h"
#include "ui/toolkit/AlertHelper.h"
#include "ui/toolkit/MyThreadWithProgressWindowSelfDestruct.h"
#include "ui/toolkit/PopupAlertsLookAndFeel.h"
#include "ui/toolkit/ZelvikLookAndFeelImpl.h"

namespace {

using AlertsHold = std::shared_ptr<PopupAlertsLookAndFeel::Usage>;

/** An alert's end: hands the result on and keeps the alert look-and-feel until the alert itself is gone. JUCE
    deletes an ended alert after its callbacks, so the hold is let go one message later. */
class AlertEnd final : public juce::ModalComponentManager::Callback
{
public:
    AlertEnd(std::function<void(int)> onDismissed, AlertsHold hold)
        : onDismissed(std::move(onDismissed)), hold(std::move(hold))
    {}
    ~AlertEnd() override
    {
        // The empty lambda does its work through its capture: the hold is released when the
        // message is destroyed. Without a message manager, as late in shutdown, nothing can be
        // posted and the hold goes with this object.
        if (auto* messages = juce::MessageManager::getInstanceWithoutCreating(); messages != nullptr)
            juce::MessageManager::callAsync([released = std::move(hold)] {});
    }

    void modalStateFinished(int result) override
    {
        // An empty function is allowed; showWarningAlert passes one because it needs only the
        // hold.
        if (onDismissed)
            onDismissed(result);
    }

private:
    std::function<void(int)> onDismissed;
    AlertsHold hold;
};

/** The hold sits in a base constructed before the window and destroyed after it. */
struct AlertsHoldBase
{
    // As a member of FormWindow it would be destroyed before the AlertWindow base, which could
    // then still be using the look-and-feel.
    PopupAlertsLookAndFeel::Usage alertsLookAndFeel;
};

/** A form window on the alert look-and-feel, which it keeps while it lives. */
class FormWindow final : private AlertsHoldBase, public juce::AlertWindow
{
public:
    FormWindow(const juce::String& title, const juce::String& message, juce::Component& parent)
        : juce::AlertWindow(title, message, juce::MessageBoxIconType::NoIcon, parent.getTopLevelComponent())
    {
        // As every alert of the product is set up.
        parent.addChildComponent(this, -1);
        setLookAndFeel(&alertsLookAndFeel.get());
        setDropShadowEnabled(true);
        setAlwaysOnTop(true);
        setOpaque(false);
    }
    // Detaches the look-and-feel while the hold in AlertsHoldBase still exists; that base is
    // destroyed last.
    ~FormWindow() override { setLookAndFeel(nullptr); }
};

// Owns the busy window between making and launching, so dropping it unlaunched deletes the window
// together with its job.
struct PendingBusyWindow final : MirrexWindows::PendingProgress
{
    std::unique_ptr<MyThreadWithProgressWindowSelfDestruct> window;
};

} // namespace

const ZelvikMirrexWindows& ZelvikMirrexWindows::instance() noexcept
{
    // A function-local static is built once, on first use, even when several threads arrive
    // together.
    static const ZelvikMirrexWindows windows;
    return windows;
}

juce::Component* ZelvikMirrexWindows::findMainEditor(juce::Component& component) const
{
    return findParentApplicationEditor(&component);
}

void ZelvikMirrexWindows::showOneButtonAlert(juce::Component* parent, const juce::String& title,
                                             const juce::String& message, std::function<void(int)> onDismissed) const
{
    // Shared rather than unique, because AlertEnd later captures it in a std::function, which
    // needs copyable captures. The local copy also keeps the look-and-feel alive until the call
    // below has returned.
    auto hold = std::make_shared<PopupAlertsLookAndFeel::Usage>();
    PopupAlertsLookAndFeel* lookAndFeel = &hold->get();
    AlertHelper::showOneButtonAlert(0, title, message, "OK", parent, new AlertEnd(std::move(onDismissed), hold),
                                    lookAndFeel, false, extraAlertHeight);
}

void ZelvikMirrexWindows::showTwoButtonAlert(juce::Component* parent, const juce::String& title,
                                             const juce::String& message, const juce::String& firstButton,
                                             const juce::String& secondButton,
                                             std::function<void(int)> onDismissed) const
{
    auto hold = std::make_shared<PopupAlertsLookAndFeel::Usage>();
    PopupAlertsLookAndFeel* lookAndFeel = &hold->get();
    // Both buttons end in the same AlertEnd, so onDismissed tells them apart only by the result
    // number.
    AlertHelper::showTwoButtonAlert(0, title, message, firstButton, secondButton, parent,
                                    new AlertEnd(std::move(onDismissed), hold), lookAndFeel, false, extraAlertHeight);
}

std::unique_ptr<MirrexWindows::PendingProgress> ZelvikMirrexWindows::makeProgressWindow(const juce::String& title,
                                                                                        std::function<void()> job,
                                                                                        juce::Component* parent) const
{
    auto pending = std::make_unique<PendingBusyWindow>();
    pending->window =
        std::make_unique<MyThreadWithProgressWindowSelfDestruct>(title, std::move(job), true, parent, true);
    return pending;
}

void ZelvikMirrexWindows::launchProgressWindow(std::unique_ptr<PendingProgress> window) const
{
    // A null argument, another PendingProgress type or an emptied holder ends here without
    // starting anything.
    auto* pending = dynamic_cast<PendingBusyWindow*>(window.get());
    if (pending == nullptr || pending->window == nullptr)
        return;
    // From here on the busy window deletes itself once its job has returned.
    pending->window.release()->launch(juce::Thread::Priority::normal);
}

std::unique_ptr<juce::AlertWindow> ZelvikMirrexWindows::createFormWindow(const juce::String& title,
                                                                         const juce::String& message,
                                                                         juce::Component& parent) const
{
    return std::make_unique<FormWindow>(title, message, parent);
}

std::unique_ptr<RegisterWindow> ZelvikMirrexWindows::createRegisterWindow() const
{
    return std::make_unique<RegisterWindow>(ZelvikLookAndFeelImpl::getInterBoldTypeface(),
                                            ZelvikLookAndFeelImpl::getInterMediumTypeface());
}

std::unique_ptr<MirrexWindows::RegisterPanel> ZelvikMirrexWindows::createRegisterPanel() const
{
    // A unique_ptr return type cannot be covariant in an override, so the concrete panel has its
    // own method and is converted to the base type here.
    return createRegisterWindow();
}

void ZelvikMirrexWindows::showWarningAlert(juce::Component* parent, const juce::String& title,
                                           const juce::String& message, const juce::String& buttonText) const
{
    auto hold = std::make_shared<PopupAlertsLookAndFeel::Usage>();
    PopupAlertsLookAndFeel* lookAndFeel = &hold->get();
    // The result is dropped, but AlertEnd is still passed because it keeps the look-and-feel until
    // the alert is gone.
    AlertHelper::showOneButtonAlert(static_cast<int>(juce::MessageBoxIconType::WarningIcon), title, message, buttonText,
                                    parent, new AlertEnd({}, hold), lookAndFeel, false, extraAlertHeight);
}
