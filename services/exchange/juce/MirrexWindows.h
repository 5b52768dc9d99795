#pragma once

#include "services/exchange/juce/MirrexClient.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

/** The windows of the preset-sharing flows as the product's user interface draws them: its alerts and questions,
    its busy windows, the form windows and the registration panel. The assembly layer provides the one
    implementation, so that the service code reaches the user interface without linking it.

    Every alert has no icon, is drawn by the service's alert look-and-feel, is 8 pixels taller than its content and
    is a modal child of `parent`; a null parent shows nothing and completes at once with 0. Message thread only;
    every operation allocates.
*/
class MirrexManager;

class MirrexWindows
{
public:
    /** A busy window with its job, made but not launched. Destroying it unlaunched deletes both; the job never runs.
     */
    class PendingProgress
    {
    public:
        virtual ~PendingProgress() = default;
    };

    virtual ~MirrexWindows() = default;

    /** The product's main editor that is `component` or contains it; null when none does. */
    virtual juce::Component* findMainEditor(juce::Component& component) const = 0;

    /** Shows an alert with the one button "OK" (Return and Escape press it). `onDismissed` (may be empty) gets the
        result when the alert ends while its parent exists. */
    virtual void showOneButtonAlert(juce::Component* parent, const juce::String& title, const juce::String& message,
                                    std::function<void(int)> onDismissed) const = 0;

    /** Shows a question: the first button answers 1 (Return), the second 0 (Escape). `onDismissed` (may be empty)
        gets the answer when the question ends while its parent exists. */
    virtual void showTwoButtonAlert(juce::Component* parent, const juce::String& title, const juce::String& message,
                                    const juce::String& firstButton, const juce::String& secondButton,
                                    std::function<void(int)> onDismissed) const = 0;

    /** A busy window titled `title` over `parent` (none for a null parent) with a compact busy indicator, which will
        run `job` on a thread of its own. */
    virtual std::unique_ptr<PendingProgress> makeProgressWindow(const juce::String& title, std::function<void()> job,
                                                                juce::Component* parent) const = 0;

    /** Launches `window` at normal priority; it shows itself modally until its job has returned, then deletes
        itself. Null does nothing. */
    virtual void launchProgressWindow(std::unique_ptr<PendingProgress> window) const = 0;

    /** A hidden alert window for a form, a child of `parent` set up like every alert (no icon, alert look-and-feel
        held while the window lives, drop shadow, always on top); the caller adds fields and buttons and shows it. */
    virtual std::unique_ptr<juce::AlertWindow> createFormWindow(const juce::String& title, const juce::String& message,
                                                                juce::Component& parent) const = 0;

    /** The registration panel as the manager handles it: the custom component of a form window, whose modal state
        it ends with 1 (save) or 0 (cancel), and where the user types a user name. */
    class RegisterPanel : public juce::Component
    {
    public:
        /** The user name as typed. */
        virtual juce::String getTypedUsername() const = 0;
    };

    /** A new registration panel on the product's typefaces. */
    virtual std::unique_ptr<RegisterPanel> createRegisterPanel() const = 0;

    /** The sign-up flow's profile panel, as the manager handles it. */
    class ProfileEditor
    {
    public:
        virtual ~ProfileEditor() = default;
        /** Blocks until the panel's picture is known, the calling JUCE thread is asked to exit or the configured
            limit has passed. Any thread but the message thread. */
        virtual void waitUntilImageIsReady() = 0;
        /** Uploads what the user changed in the background and returns at once. Message thread. */
        virtual void saveChanges() = 0;
    };

    /** Shows an alert with the warning icon and the one button `buttonText` (Return and Escape press it). */
    virtual void showWarningAlert(juce::Component* parent, const juce::String& title, const juce::String& message,
                                  const juce::String& buttonText) const = 0;

    /** A new profile panel for `info`, which asks the picture cache of `manager` for the user's picture. The message
        thread, or a thread holding the message-manager lock. */
    virtual std::unique_ptr<ProfileEditor> createProfileEditor(MirrexUserInfo info, MirrexManager& manager) const = 0;

    /** Shows `editor` inside `parent` in a dialog with "Save" (1, Return) and "Skip" (0, Escape) and no extra
        height. When it ends while `parent` exists, `onDismissed` gets the result and the panel; the dialog is deleted
        when dismissed and the panel after that call. A null parent deletes the panel and calls nothing. */
    virtual void showProfileDialog(juce::Component* parent, std::unique_ptr<ProfileEditor> editor,
                                   std::function<void(int, ProfileEditor&)> onDismissed) const = 0;
};
