#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace Vantor::juce_ext {
class AudioApplicationEditor;
}

/** The component itself or its nearest ancestor that is the product's main editor (the one marked with
    ZelvikMainEditorMarker); null for a null component or when none is. Message thread. */
Vantor::juce_ext::AudioApplicationEditor* findParentApplicationEditor(juce::Component* component);

/** Builds and shows the product's alerts: JUCE alert windows that are modal children of a component of the editor
    (not desktop windows), reporting the pressed button to a callback.

    Icon kinds are those of juce::MessageBoxIconType (0 none, 1 question, 2 warning, 3 information). A one-button
    alert ends with 0 on its button, Escape or Return; a two-button alert with 1 on its first button or Return and
    with 0 on its second button or Escape. Every function takes over the callback (and the owned component): they
    are deleted once the alert has completed. A null parent shows nothing: the functions return null and complete at
    once with 0, as for a dismissal. Message thread only; allocates.
*/
namespace AlertHelper {

/** A new hidden alert, added in front of the parent's other children, associated with the parent's top-level
    component, on `lookAndFeel` (the parent's own when null), with a drop shadow, always on top and not opaque;
    null when `parent` is null. Show it with AlertManager::showAlert. */
juce::AlertWindow* createAlertWindow(int iconKind, const juce::String& title, const juce::String& message,
                                     juce::Component* parent, juce::LookAndFeel_V4* lookAndFeel);

/** An alert with one button (result 0; Escape and Return press it), shown at once; see AlertManager::showAlert
    for `keepAlert` and `extraHeight`. Returns the alert, or null for a null parent. */
juce::AlertWindow* showOneButtonAlert(int iconKind, const juce::String& title, const juce::String& message,
                                      const juce::String& buttonText, juce::Component* parent,
                                      juce::ModalComponentManager::Callback* callback,
                                      juce::LookAndFeel_V4* lookAndFeel, bool keepAlert, int extraHeight);

/** An alert with two buttons (results 1 and 0; Return presses the first, Escape the second), shown at once.
    Returns the alert, or null for a null parent. */
juce::AlertWindow* showTwoButtonAlert(int iconKind, const juce::String& title, const juce::String& message,
                                      const juce::String& firstButtonText, const juce::String& secondButtonText,
                                      juce::Component* parent, juce::ModalComponentManager::Callback* callback,
                                      juce::LookAndFeel_V4* lookAndFeel, bool keepAlert, int extraHeight);

} // namespace AlertHelper

namespace AlertManager {

/** Makes the alert `extraHeight` pixels taller, centres it in its parent and shows it modally (taking the keyboard
    focus only while the parent is showing). When its modal state ends (a button's result, or 0 when it goes away
    otherwise) and its parent still exists, the result goes to `callback`, and with `keepAlert` the alert is taken
    out of the parent for its owner to delete; without it the alert is deleted (by JUCE, or here when the parent went
    first, which makes JUCE leave it). The callback and `ownedComponent`
    (either may be null) are deleted in every case, also when the parent went first. A null alert, or one without a
    parent, completes at once with 0. Message thread only; allocates. */
void showAlert(juce::AlertWindow* alert, juce::ModalComponentManager::Callback* callback, bool keepAlert,
               juce::Component* ownedComponent, int extraHeight);

} // namespace AlertManager
