/*
 * Handles the editor's header: clicks on its buttons, the routing selector, the manual and the
 * update notice. Routing lives in the application's metadata as the selector's text, and the lock
 * keeps a copy of that value in the session metadata, so setRoutingLocked and
 * routingSelectorChanged meet only through the application. The update button asks a version
 * checker that can be set beforehand.
 */
#include "ui/editor/ZelvikAudioApplicationEditor.h"

#include "app_framework/PluginProperties.h"
#include "app_framework/juce/JuceConversions.h"
#include "product/ZelvikAudioApplication.h"
#include "ui/editor/ZelvikLauncher.h"
#include "ui/editor/ZelvikVersionChecker.h"
#include "ui/toolkit/AlertHelper.h"

namespace {

const Vantor::String routingKey("Routing");
const Vantor::String routingLockedKey("RoutingLocked");

constexpr int warningIcon = 2;

} // namespace

void ZelvikAudioApplicationEditor::buttonClicked(juce::Button* button)
{
    if (button == &previousPresetButton)
        stepPreset(-1);
    else if (button == &nextPresetButton)
        stepPreset(1);
    else if (button == &manualButton)
        openManual();
    else if (button == &routingLockButton)
        setRoutingLocked(routingLockButton.getToggleState());
    else if (button == &updateAvailableButton)
        updatedVersionView.setVisible(!updatedVersionView.isVisible());
    else if (button == &undoButton)
        application.getUndoRedoHandler().undo();
    else if (button == &redoButton)
        application.getUndoRedoHandler().redo();
}

void ZelvikAudioApplicationEditor::routingSelectorChanged()
{
    application.setMetadata(routingKey, Vantor::Variant(Vantor::fromJuceString(routingSelector.getText())));
}

void ZelvikAudioApplicationEditor::openManual()
{
    const auto* properties = dynamic_cast<const PluginProperties*>(application.getApplicationDescriptor());
    // Only an existing regular file is handed on: the opener then shows it, whatever its permission bits say.
    if (properties != nullptr) {
        const juce::File manual = Vantor::toJuceFile(properties->getManualFile());
        if (manual.existsAsFile() && ZelvikLauncher::open(manual.getFullPathName()))
            return;
    }
    // Three cases end here: no plug-in properties, no such file, or a launch that failed.
    AlertHelper::showOneButtonAlert(warningIcon, "Error", "Manual not found, please reinstall the plug-in", "OK", this,
                                    nullptr, nullptr, false, 0);
}

void ZelvikAudioApplicationEditor::setRoutingLocked(bool locked)
{
    if (locked) {
        // The lock is the held routing itself rather than a flag: with "Serial" as the current
        // routing, the session entry becomes "Serial", and an empty Variant stands for unlocked.
        application.setSessionMetadata(routingLockedKey, application.getMetadata(routingKey));
        return;
    }
    // The lock goes first, so that the preset accepts the routing that stays in effect.
    const Vantor::Variant held = application.getSessionMetadata(routingLockedKey);
    application.setSessionMetadata(routingLockedKey, Vantor::Variant());
    application.setMetadata(routingKey, held);
}

void ZelvikAudioApplicationEditor::stepPreset(int step)
{
    switchToNeighbourPreset(step);
}

void ZelvikAudioApplicationEditor::showUpdateButtonWhenNewer()
{
    // A checker set earlier wins; the shared instance is fetched only when none is there.
    if (versionChecker == nullptr)
        setVersionChecker(ZelvikVersionChecker::getInstance());
    updateAvailableButton.setVisible(!versionChecker->isUpToDate());
}

void ZelvikAudioApplicationEditor::setVersionChecker(ZelvikVersionChecker& checker)
{
    // Button and view must ask the same checker. Only its address is kept, so it has to outlive
    // the editor's use of it.
    versionChecker = &checker;
    updatedVersionView.setVersionChecker(checker);
}
