#pragma once

#include "standalone/StandalonePluginHolder.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

/** The standalone program's main window: the product's editor inside its content component, the "I/O SETUP"
    button over the editor's top-left corner, and, while the input is muted against a feedback loop, a 30-pixel
    notification bar above the editor. The window follows its content's size.

    It creates the device holder (which creates the processor and opens the audio device) and, at destruction,
    writes its position to "windowX" and "windowY", detaches the player, deletes the editor and then the holder.
    Message thread only; construction allocates and opens devices.
*/
class StandalonePluginEditor : public juce::DocumentWindow, public juce::Button::Listener
{
public:
    /** The content: the notification bar and the processor's editor. */
    class MainContentComponent : public juce::Component,
                                 public juce::Value::Listener,
                                 public juce::Button::Listener,
                                 public juce::ComponentListener
    {
    public:
        /** The height of the notification bar in pixels beside an editor 1600 pixels wide; it scales with the
            editor's width, like everything in the editor. */
        static constexpr int notificationHeight = 30;
        /** The component ID of the editor's child that the "I/O SETUP" button keeps clear of. */
        static constexpr const char* logoComponentId = "logo";

        /** The bar saying that the input is muted, with a button to the settings dialog. */
        class NotificationArea : public juce::Component
        {
        public:
            /** Its button tells `settingsButtonListener`. */
            explicit NotificationArea(juce::Button::Listener* settingsButtonListener);

            void paint(juce::Graphics& g) override;
            /** The margin, the button's width and both fonts follow the bar's height. */
            void resized() override;

            juce::Label& getLabel() noexcept { return label; }
            juce::TextButton& getSettingsButton() noexcept { return settingsButton; }

        private:
            juce::Label label;
            juce::TextButton settingsButton;
        };

        /** Asks the holder's processor for its editor and shows it; `ioSetupButton` (not owned) is shown exactly
            while the bar is hidden. */
        MainContentComponent(StandalonePluginEditor& owner, juce::Button* ioSetupButton);
        /** Tells the processor that its editor goes, then deletes the editor. */
        ~MainContentComponent() override;

        void resized() override;
        /** The mute setting changed: the bar follows it. */
        void valueChanged(juce::Value& value) override;
        /** The bar's "Audio/MIDI Settings" button: opens the settings dialog. */
        void buttonClicked(juce::Button* button) override;
        /** The editor was resized: the content takes its size (plus the bar). */
        void componentMovedOrResized(juce::Component& component, bool wasMoved, bool wasResized) override;

        NotificationArea& getNotificationArea() noexcept { return notification; }
        juce::AudioProcessorEditor* getEditor() const noexcept { return editor.get(); }
        bool isNotificationShown() const noexcept { return showNotification; }
        /** The bar's height for the editor's current width: 30 pixels at 1600, truncated after scaling. */
        int getNotificationHeight() const noexcept;

    private:
        void updateNotification();
        void fitToEditor();

        StandalonePluginEditor& owner;
        NotificationArea notification;
        std::unique_ptr<juce::AudioProcessorEditor> editor;
        bool showNotification = false;
        juce::Button* ioSetupButton;
    };

    /** A window with the title and background colour on the desktop, its holder built from `settings` (not owned,
        may be null) and `channels`, placed at the saved position or centred. */
    StandalonePluginEditor(const juce::String& title, juce::Colour backgroundColour, juce::PropertySet* settings,
                           const juce::Array<StandalonePluginHolder::PluginInOuts>& channels);
    ~StandalonePluginEditor() override;

    /** Places "I/O SETUP" near the top-left corner, scaled with the width, and to the right of the editor's logo
        where the corner position would cover it. */
    void resized() override;
    /** Asks the running application to quit, as the system would. */
    void closeButtonPressed() override;
    /** "I/O SETUP": opens the settings dialog. */
    void buttonClicked(juce::Button* button) override;

    /** The device holder, alive as long as the window. */
    virtual StandalonePluginHolder* getPluginHolder() { return holder.get(); }

    juce::TextButton& getIoSetupButton() noexcept { return ioSetupButton; }
    /** The content component; null only during destruction. */
    MainContentComponent* getMainContent() const noexcept;

private:
    juce::PropertySet* settings;
    std::unique_ptr<StandalonePluginHolder> holder;
    juce::TextButton ioSetupButton{"I/O SETUP"};
};
