#pragma once

#include "ui/editor/MidiSettingsSpecialBindingsTableListBox.h"
#include "ui/editor/MidiSettingsTableListBox.h"
#include "ui/toolkit/BasePopupComponent.h"
#include "ui/toolkit/IconButton.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

class ZelvikAudioApplication;

/** The popup in which the user reviews and edits the MIDI bindings. The global view shows the special bindings
    above the parameter bindings, with "Export" and "Import" to write them to or read them from a file; the preset
    view shows the current preset's bindings and a reminder to save the preset. The tables read the handler at every
    refresh; the popup holds no binding of its own. An import also rewrites the global bindings file at once, so the
    imported bindings survive a restart.

    Design size 900 x 780. The file choosers are asynchronous and reach the popup only while it exists. Message
    thread only; construction, refreshes and the file actions allocate.
*/
class MidiSettingsComponent : public BasePopupComponent
{
public:
    /** The design size. */
    static constexpr int designWidth = 900;
    static constexpr int designHeight = 780;

    /** Picks a file: given the chooser's title and start folder, answers the file, or a default File when the
        user cancels. */
    using FileChoice = std::function<juce::File(const juce::String& title, const juce::File& folder)>;

    explicit MidiSettingsComponent(ZelvikAudioApplication& application);
    ~MidiSettingsComponent() override;

    void resizeContent() override;
    /** Shown: refreshes the three tables. */
    void onVisibilityChanged() override;
    /** Refreshes the global parameter table, the special table and the preset table, in this order. */
    void refreshTables();
    /** A key that is a shortcut of the close button (Escape) presses it. */
    bool keyPressed(const juce::KeyPress& key) override;

    /** Shows the global view (true) or the preset view. */
    void showView(bool global);
    /** Whether the global view shows. */
    bool showsGlobalView() const noexcept { return globalViewButton.getToggleState(); }

    /** Asks for a file and writes the global bindings into it; a failure shows its message in an "Error" alert. */
    void exportBindings();
    /** Asks for a file and reads the global bindings from it, shows them and rewrites the global bindings file; a
        failure shows its message in an "Error" alert. */
    void importBindings();

    /** The chooser's titles. */
    static const char* const exportTitle;
    static const char* const importTitle;

    juce::Label title;
    IconButton closeButton;
    juce::TextButton globalViewButton;
    juce::TextButton presetViewButton;
    juce::TextButton exportButton;
    juce::TextButton importButton;
    MidiSettingsTableListBox globalTable;
    MidiSettingsTableListBox presetTable;
    MidiSettingsSpecialBindingsTableListBox specialTable;
    juce::Label reminder;
    juce::TooltipWindow tooltipWindow;

    /** Replaces the operating system's file chooser when set (tests). */
    FileChoice fileChoiceForTesting;

private:
    void chooseFile(const juce::String& chooserTitle, bool forSaving, std::function<void(const juce::File&)> done);
    void exportTo(const juce::File& file);
    void importFrom(const juce::File& file);
    void showError(const juce::String& message);
    juce::File bindingsFolder() const;

    std::unique_ptr<juce::FileChooser> chooser;
};
