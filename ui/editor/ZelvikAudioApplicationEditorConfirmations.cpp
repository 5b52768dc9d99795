/*
 * Holds the overwrite question and the name-clash box, both of which return before the user has
 * answered. Work that depends on the overwrite answer therefore belongs in the continuations
 * passed in, not after the call.
 */
#include "ui/editor/ZelvikAudioApplicationEditor.h"

#include "app_framework/ProgramBank.h"
#include "app_framework/juce/JuceConversions.h"
#include "product/ZelvikAudioApplication.h"
#include "ui/toolkit/AlertHelper.h"

#include <utility>

void ZelvikAudioApplicationEditor::evaluateProgramOverwrite(const juce::String& name, int bankIndex, bool isCurrentBank,
                                                            std::function<void()> onProceed,
                                                            std::function<void()> onCancel)
{
    const Vantor::ProgramBank* bank = application.getProgramBankAggregator().getProgramBank(bankIndex);
    // An index without a bank counts as no clash, so `onProceed` runs immediately, before this
    // function returns.
    if (bank == nullptr || !bank->containsProgram(Vantor::fromJuceString(name))) {
        if (onProceed)
            onProceed();
        return;
    }
    const juce::String message = "A Preset named '" + name + "' already exists in the " +
                                 (isCurrentBank ? "current" : "selected") + " bank, do you wish to overwrite it?";
    // The continuations are moved into the callback, which owns them until the answer arrives. The
    // cast gives null when the current look and feel is not a LookAndFeel_V4.
    AlertHelper::showTwoButtonAlert(
        static_cast<int>(juce::MessageBoxIconType::WarningIcon), "Warning", message, "Yes", "No", this,
        juce::ModalCallbackFunction::create([proceed = std::move(onProceed), cancel = std::move(onCancel)](int result) {
            // Only 1, the "Yes" button, overwrites; any other result takes the cancel path.
            if (result == 1) {
                if (proceed)
                    proceed();
            } else if (cancel) {
                cancel();
            }
        }),
        dynamic_cast<juce::LookAndFeel_V4*>(&getLookAndFeel()), false, 0);
}

void ZelvikAudioApplicationEditor::showPresetNameClash(const juce::String& name)
{
    // No callback is passed, so acknowledging the box triggers nothing further.
    juce::AlertWindow::showMessageBoxAsync(juce::MessageBoxIconType::WarningIcon, "Error",
                                           "A preset named '" + name +
                                               "' has already been stored by another instance, please choose "
                                               "another name.",
                                           "OK", this);
}

void ZelvikAudioApplicationEditor::refreshPresetMenu(bool)
{
    showCurrentPresetName();
}
