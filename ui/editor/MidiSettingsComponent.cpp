/*
 * Builds and lays out the popup, switches it between its two views, and moves the global bindings
 * between the MIDI-learn handler and files. Both file actions take the same path: a button opens
 * the chooser, its callback hands the chosen file to exportTo or importFrom, and these call the
 * handler and report a failed result in an alert. The tables show rows they loaded earlier, so a
 * change to the handler becomes visible after refreshTables, which also runs when the popup is
 * shown.
 */
#include "ui/editor/MidiSettingsComponent.h"

#include "app_framework/MidiLearnHandler.h"
#include "app_framework/PluginProperties.h"
#include "app_framework/juce/JuceConversions.h"
#include "product/ZelvikAudioApplication.h"
#include "ui/toolkit/AlertHelper.h"
#include "ui/toolkit/ZelvikImages.h"
#include "ui/toolkit/ZelvikLookAndFeelImpl.h"

// The titles are also passed to fileChoiceForTesting, which can tell an export from an import by
// them.
const char* const MidiSettingsComponent::exportTitle = "Save Global MIDI Bindings to file...";
const char* const MidiSettingsComponent::importTitle = "Select a Global MIDI Bindings file to import...";

namespace {

constexpr int warningIcon = 2;

} // namespace

MidiSettingsComponent::MidiSettingsComponent(ZelvikAudioApplication& application)
    : BasePopupComponent(application, "MidiSettingsView"), closeButton(getCommonsImage("IconClose.png"), 0.75f, {}),
      globalTable(application, true, 860, 280), presetTable(application, false, 860, 576),
      specialTable(application, true, 860, 280), tooltipWindow(nullptr, 700)
{
    title.setText("MIDI Bindings", juce::dontSendNotification);
    title.setJustificationType(juce::Justification::centred);
    title.setFont(juce::Font(ZelvikLookAndFeelImpl::getInterBoldTypeface()).withHeight(20.0f));

    // The two buttons share no radio group, so showView has to keep exactly one of them on. These
    // lines set by hand the state that showView(true) would give: the global button is on and deaf
    // to clicks, so clicking the active view cannot toggle it off.
    globalViewButton.setClickingTogglesState(true);
    presetViewButton.setClickingTogglesState(true);
    globalViewButton.setToggleState(true, juce::dontSendNotification);
    globalViewButton.setInterceptsMouseClicks(false, true);

    globalViewButton.setButtonText("Global Bindings");
    presetViewButton.setButtonText("Preset Bindings");
    importButton.setButtonText("Import");
    exportButton.setButtonText("Export");
    reminder.setText("* Remember to save the current Preset to persist the MIDI Bindings", juce::dontSendNotification);
    globalViewButton.setSize(400, 48);
    presetViewButton.setSize(400, 48);
    importButton.setSize(100, 36);
    exportButton.setSize(100, 36);
    reminder.setSize(800, 36);

    // Closing hides the popup and keeps it alive, with its chosen view, for the next time it is
    // shown.
    closeButton.onClick = [this] { setVisible(false); };
    closeButton.addShortcut(juce::KeyPress(juce::KeyPress::escapeKey));

    for (juce::Component* child :
         {static_cast<juce::Component*>(&title), static_cast<juce::Component*>(&closeButton),
          static_cast<juce::Component*>(&globalViewButton), static_cast<juce::Component*>(&presetViewButton),
          static_cast<juce::Component*>(&importButton), static_cast<juce::Component*>(&exportButton),
          static_cast<juce::Component*>(&globalTable), static_cast<juce::Component*>(&specialTable)})
        addAndMakeVisible(child);
    // Added without being made visible, to match the global view in which the popup starts.
    addChildComponent(presetTable);
    addChildComponent(reminder);

    globalViewButton.onClick = [this] { showView(true); };
    presetViewButton.onClick = [this] { showView(false); };
    exportButton.onClick = [this] { exportBindings(); };
    importButton.onClick = [this] { importBindings(); };
    // As a child, the tooltip window draws inside the popup instead of opening a desktop window.
    // The tips, such as those of the tables' message buttons, appear after 700 ms.
    addAndMakeVisible(tooltipWindow);
    title.setAccessible(false);
    // An icon gives a screen reader no words to speak, so the button needs a title.
    closeButton.setTitle("Close window");

    initialiseResizeHelper(designWidth, designHeight);
}

MidiSettingsComponent::~MidiSettingsComponent() = default;

void MidiSettingsComponent::showView(bool global)
{
    // Both states are set outright, because the click that leads here has already flipped its own
    // button. Sending a notification would run onClick and enter this method again.
    globalViewButton.setToggleState(global, juce::dontSendNotification);
    presetViewButton.setToggleState(!global, juce::dontSendNotification);
    // The button of the view now shown stops taking clicks and the other one starts, so a click
    // can only ever switch views.
    globalViewButton.setInterceptsMouseClicks(!global, true);
    presetViewButton.setInterceptsMouseClicks(global, true);
    globalTable.setVisible(global);
    specialTable.setVisible(global);
    importButton.setVisible(global);
    exportButton.setVisible(global);
    presetTable.setVisible(!global);
    reminder.setVisible(!global);
}

void MidiSettingsComponent::resizeContent()
{
    ResizeHelper* helper = getResizeHelper();
    // Without a helper there is nothing to place the children with, so the layout stays as it is.
    if (helper == nullptr)
        return;
    constexpr int w = designWidth;
    constexpr int h = designHeight;
    title.setSize(798, 32);
    closeButton.setSize(28, 28);
    // Centre points in design coordinates. With a height of 780, the special table (280 high) is
    // centred at 260 and spans 120 to 400; the global table is centred at 520 + 36 = 556 and spans
    // 416 to 696, which leaves a gap of 16. The preset table (576 high) is centred at 410 and
    // fills about the same area, 122 to 698. Changing a table's height in the constructor means
    // adjusting these centres too.
    const struct
    {
        juce::Component& child;
        int x;
        int y;
    } centres[] = {{title, w / 2, 20},
                   {closeButton, w - 20, 20},
                   {globalViewButton, 240, 74},
                   {presetViewButton, w - 240, 74},
                   {exportButton, w - 80, 740},
                   {importButton, w - 200, 740},
                   {specialTable, w / 2, h / 3},
                   {globalTable, w / 2, (h / 3) * 2 + 36},
                   {presetTable, w / 2, h / 2 + 20},
                   {reminder, w / 2, 740}};
    for (const auto& centre : centres)
        helper->setChildCentrePosition(centre.child, centre.x, centre.y);
    helper->setScaledFont(title, 24.0f);
}

void MidiSettingsComponent::onVisibilityChanged()
{
    // Hiding needs no refresh, since the next showing loads the rows again.
    if (isVisible())
        refreshTables();
}

void MidiSettingsComponent::refreshTables()
{
    globalTable.refresh();
    specialTable.refresh();
    presetTable.refresh();
}

bool MidiSettingsComponent::keyPressed(const juce::KeyPress& key)
{
    if (closeButton.isRegisteredForShortcut(key)) {
        // triggerClick posts the click as a message, so the popup hides after this method has
        // returned.
        closeButton.triggerClick();
        return true;
    }
    return BasePopupComponent::keyPressed(key);
}

juce::File MidiSettingsComponent::bindingsFolder() const
{
    // The chooser starts in the folder that holds the installation's own global bindings file.
    return Vantor::toJuceFile(PluginProperties::getInstance().getGlobalMidiBindingsFile()).getParentDirectory();
}

void MidiSettingsComponent::chooseFile(const juce::String& chooserTitle, bool forSaving,
                                       std::function<void(const juce::File&)> done)
{
    // The replacement answers synchronously: done has already run when this returns.
    if (fileChoiceForTesting) {
        done(fileChoiceForTesting(chooserTitle, bindingsFolder()));
        return;
    }
    const juce::String pattern =
        "*." + Vantor::toJuceString(PluginProperties::getInstance().getMidiBindingsFileExtension());
    // The chooser is a member because it has to outlive this call until the asynchronous dialog
    // finishes. Opening another one replaces it.
    chooser = std::make_unique<juce::FileChooser>(chooserTitle, bindingsFolder(), pattern, true);
    const int flags = forSaving ? juce::FileBrowserComponent::saveMode | juce::FileBrowserComponent::canSelectFiles |
                                      juce::FileBrowserComponent::warnAboutOverwriting
                                : juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles;
    // The done callbacks capture a raw this. The safe pointer becomes null when the popup is
    // deleted, so a dialog that finishes later does not run them.
    juce::Component::SafePointer<MidiSettingsComponent> popup(this);
    chooser->launchAsync(flags, [popup, done = std::move(done)](const juce::FileChooser& finished) {
        if (popup != nullptr)
            done(finished.getResult());
    });
}

void MidiSettingsComponent::exportBindings()
{
    chooseFile(exportTitle, true, [this](const juce::File& file) { exportTo(file); });
}

void MidiSettingsComponent::importBindings()
{
    chooseFile(importTitle, false, [this](const juce::File& file) { importFrom(file); });
}

void MidiSettingsComponent::exportTo(const juce::File& file)
{
    Vantor::MidiLearnHandler* handler = getApplication().getMidiLearnHandler();
    // A cancelled chooser yields a default File, which ends the action without an alert, as a
    // missing handler does.
    if (file == juce::File() || handler == nullptr)
        return;
    const Vantor::Result result =
        handler->exportGlobalBindings(Vantor::File(Vantor::fromJuceString(file.getFullPathName())));
    if (result.failed())
        showError(Vantor::toJuceString(result.getMessage()));
}

void MidiSettingsComponent::importFrom(const juce::File& file)
{
    Vantor::MidiLearnHandler* handler = getApplication().getMidiLearnHandler();
    if (file == juce::File() || handler == nullptr)
        return;
    const Vantor::Result result =
        handler->importGlobalBindings(Vantor::File(Vantor::fromJuceString(file.getFullPathName())));
    if (result.failed()) {
        showError(Vantor::toJuceString(result.getMessage()));
        return;
    }
    // Refreshed before saving, so the tables show the imported bindings even when writing them
    // fails; they are then in use but not stored, and the alert says why.
    refreshTables();
    // The handler keeps an import in memory only; writing it now makes it the installation's bindings for good.
    const Vantor::Result saved = handler->saveGlobalBindings();
    if (saved.failed())
        showError(Vantor::toJuceString(saved.getMessage()));
}

void MidiSettingsComponent::showError(const juce::String& message)
{
    AlertHelper::showOneButtonAlert(warningIcon, "Error", message, "OK", this, nullptr, nullptr, false, 0);
}
