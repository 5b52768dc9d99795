/*
 * Creates alert windows inside a parent component, shows them modally and cleans up when they end.
 * The two show functions build the window with createAlertWindow, add the buttons and hand it to
 * showAlert, which attaches an AlertCompletion. The callback and the owned component are taken
 * over in each case and freed after the end. The keep flag decides who deletes the alert: JUCE
 * without it, the caller with it.
 */
#include "ui/toolkit/AlertHelper.h"

#include "app_framework/juce/AudioApplicationEditor.h"
#include "ui/toolkit/ZelvikMainEditorMarker.h"

#include <memory>

namespace {

/** What an alert's end of modal state does. It holds the alert and its parent by safe pointers: the alert may be
    deleted by its owner (a busy window's worker) before JUCE delivers the end, and the parent may go first. */
class AlertCompletion : public juce::ModalComponentManager::Callback
{
public:
    // Takes ownership of the callback and the owned component, but merely watches the parent and
    // the alert.
    AlertCompletion(juce::ModalComponentManager::Callback* userCallback, juce::Component* owned,
                    juce::Component* alertParent, bool keep, juce::AlertWindow* shownAlert)
        : callback(userCallback), ownedComponent(owned), parent(alertParent), keepAlert(keep), alert(shownAlert)
    {}

    void modalStateFinished(int result) override
    {
        // The user's callback runs only while the parent still exists; otherwise it is deleted
        // without being called.
        if (parent != nullptr) {
            if (callback != nullptr)
                callback->modalStateFinished(result);
            // The callback may have deleted the alert or moved it elsewhere, so both are checked
            // again before it is taken out of the parent.
            if (keepAlert && alert != nullptr && alert->getParentComponent() == parent.getComponent())
                parent->removeChildComponent(alert.getComponent());
        } else if (!keepAlert && alert != nullptr) {
            // JUCE leaves a modal component whose ancestor was deleted to its owner; this alert has none but JUCE.
            juce::MessageManager::callAsync([orphan = alert] { delete orphan.getComponent(); });
        }
        // Freed after the callback has run, so the callback can still use the owned component.
        ownedComponent.reset();
        callback.reset();
    }

private:
    std::unique_ptr<juce::ModalComponentManager::Callback> callback;
    std::unique_ptr<juce::Component> ownedComponent;
    juce::Component::SafePointer<juce::Component> parent;
    bool keepAlert;
    juce::Component::SafePointer<juce::AlertWindow> alert;
};

/** The end of an alert that could not be shown: a dismissal, at once. */
void completeAtOnce(juce::ModalComponentManager::Callback* callback, juce::Component* ownedComponent)
{
    // Both are owned from the start, so they are freed on return even if there is no callback to
    // call. The component goes first, as in AlertCompletion.
    const std::unique_ptr<juce::ModalComponentManager::Callback> ownedCallback(callback);
    const std::unique_ptr<juce::Component> owned(ownedComponent);
    if (ownedCallback != nullptr)
        ownedCallback->modalStateFinished(0);
}

} // namespace

Vantor::juce_ext::AudioApplicationEditor* findParentApplicationEditor(juce::Component* component)
{
    // The search begins with the component itself and ends at the nearest marked one. A null
    // component, or a marked one of another type, gives null.
    for (; component != nullptr; component = component->getParentComponent())
        if (dynamic_cast<ZelvikMainEditorMarker*>(component) != nullptr)
            return dynamic_cast<Vantor::juce_ext::AudioApplicationEditor*>(component);
    return nullptr;
}

namespace AlertHelper {

juce::AlertWindow* createAlertWindow(int iconKind, const juce::String& title, const juce::String& message,
                                     juce::Component* parent, juce::LookAndFeel_V4* lookAndFeel)
{
    // An alert can't be shown without a parent, so callers must expect null.
    if (parent == nullptr)
        return nullptr;
    auto* alert = new juce::AlertWindow(title, message, static_cast<juce::MessageBoxIconType>(iconKind),
                                        parent->getTopLevelComponent());
    // Adds the alert in front of its siblings but still invisible; entering the modal state is
    // what shows it.
    parent->addChildComponent(alert, -1);
    alert->setLookAndFeel(lookAndFeel != nullptr ? static_cast<juce::LookAndFeel*>(lookAndFeel)
                                                 : &parent->getLookAndFeel());
    alert->setDropShadowEnabled(true);
    alert->setAlwaysOnTop(true);
    alert->setOpaque(false);
    return alert;
}

juce::AlertWindow* showOneButtonAlert(int iconKind, const juce::String& title, const juce::String& message,
                                      const juce::String& buttonText, juce::Component* parent,
                                      juce::ModalComponentManager::Callback* callback,
                                      juce::LookAndFeel_V4* lookAndFeel, bool keepAlert, int extraHeight)
{
    juce::AlertWindow* alert = createAlertWindow(iconKind, title, message, parent, lookAndFeel);
    if (alert != nullptr)
        alert->addButton(buttonText, 0, juce::KeyPress(juce::KeyPress::escapeKey),
                         juce::KeyPress(juce::KeyPress::returnKey));
    // Called even for a null alert, so that the callback still receives its result of 0 and is
    // freed.
    AlertManager::showAlert(alert, callback, keepAlert, nullptr, extraHeight);
    return alert;
}

juce::AlertWindow* showTwoButtonAlert(int iconKind, const juce::String& title, const juce::String& message,
                                      const juce::String& firstButtonText, const juce::String& secondButtonText,
                                      juce::Component* parent, juce::ModalComponentManager::Callback* callback,
                                      juce::LookAndFeel_V4* lookAndFeel, bool keepAlert, int extraHeight)
{
    juce::AlertWindow* alert = createAlertWindow(iconKind, title, message, parent, lookAndFeel);
    if (alert != nullptr) {
        // Return gives 1 and escape gives 0. An alert that couldn't be shown also reports 0, so
        // the callback sees it as the second button.
        alert->addButton(firstButtonText, 1, juce::KeyPress(juce::KeyPress::returnKey));
        alert->addButton(secondButtonText, 0, juce::KeyPress(juce::KeyPress::escapeKey));
    }
    AlertManager::showAlert(alert, callback, keepAlert, nullptr, extraHeight);
    return alert;
}

} // namespace AlertHelper

namespace AlertManager {

void showAlert(juce::AlertWindow* alert, juce::ModalComponentManager::Callback* callback, bool keepAlert,
               juce::Component* ownedComponent, int extraHeight)
{
    juce::Component* parent = alert != nullptr ? alert->getParentComponent() : nullptr;
    if (parent == nullptr) {
        // Without the keep flag the alert was handed over to be deleted after its end, which is now.
        if (!keepAlert)
            delete alert;
        completeAtOnce(callback, ownedComponent);
        return;
    }

    // The extra height has to be added before centring, which works from the final size.
    alert->setSize(alert->getWidth(), alert->getHeight() + extraHeight);
    alert->centreAroundComponent(parent, alert->getWidth(), alert->getHeight());
    // Keyboard focus is requested only if the parent is on screen. The last argument makes JUCE
    // delete the alert at its end unless the caller keeps it, so without the keep flag the pointer
    // mustn't be used after dismissal.
    alert->enterModalState(parent->isShowing(), new AlertCompletion(callback, ownedComponent, parent, keepAlert, alert),
                           !keepAlert);
}

} // namespace AlertManager
