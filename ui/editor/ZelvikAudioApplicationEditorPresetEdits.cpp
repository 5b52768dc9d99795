// Saving presets into banks, the preset dialogs (create, rename, remove) and copying a preset.
//
// Bank files are shared by every instance of the product on the machine. Each change therefore reads the bank's
// stored file again, applies its one change to what it read, rewrites the file and only then changes the bank in
// memory, so that presets other instances stored meanwhile survive and a failed write leaves memory as it was.

#include "ui/editor/ZelvikAudioApplicationEditor.h"

#include "app_framework/Program.h"
#include "app_framework/ProgramBackwardCompatibilityHandler.h"
#include "app_framework/ProgramBank.h"
#include "app_framework/ProgramBankAggregator.h"
#include "app_framework/juce/JuceConversions.h"
#include "product/ZelvikAudioApplication.h"

#include <memory>

namespace {

// Serves both as the name of the text field and as the key by which takeDialogName reads it back,
// so the two uses must match.
const char* const presetField = "PresetName";
const char* const emptyNameMessage = "Preset name cannot be empty.";

ZelvikAudioApplicationEditor::DialogContent nameDialog(const char* title, const char* message,
                                                       const juce::String& initialText)
{
    return {title, message, presetField, initialText, "OK", "Cancel"};
}

} // namespace

// Builds the bank that will be written: what the file held, under the name memory uses, brought up
// to date by the compatibility handler if there is one. With "Leads" in memory and "LEADS" in the
// file, the copy is called "Leads". Neither argument is changed, so the caller can still give up.
Vantor::ProgramBank ZelvikAudioApplicationEditor::makeWorkingCopy(const Vantor::ProgramBank& memory,
                                                                  const Vantor::ProgramBank& stored)
{
    Vantor::ProgramBank working(stored);
    // The file is named after the bank in memory; a stored name in other letter case must not write another file.
    if (working.getName() != memory.getName())
        working.setName(memory.getName());
    // Written banks always open at their first preset.
    working.setCurrentProgramIndex(0);
    if (Vantor::ProgramBackwardCompatibilityHandler* handler = application.getProgramBackwardCompatibilityHandler())
        handler->updateProgramBank(working);
    return working;
}

juce::String ZelvikAudioApplicationEditor::presetFileErrorMessage(const Vantor::ProgramBank& bank,
                                                                  const juce::String& firstLine)
{
    // A file the start-up could not read is refused for the user's sake; say so rather than blame permissions.
    const Vantor::Result kept = bankFiles().checkNotDamaged(bank.getName());
    // A failed check brings its own message, which replaces firstLine and the folder hint
    // altogether.
    if (kept.failed())
        return Vantor::toJuceString(kept.getMessage());
    return folderErrorMessage(firstLine);
}

// Ends a dialog whose work is done or has lost its target. The menu is not rebuilt; the selector
// just gets the current preset's name again.
void ZelvikAudioApplicationEditor::hideDialogAndShowCurrentName()
{
    if (alertWindow != nullptr)
        alertWindow->setVisible(false);
    refreshPresetMenu(true);
}

// "Save" --------------------------------------------------------------------------------------------------------

void ZelvikAudioApplicationEditor::saveCurrentPreset()
{
    // Sent before any check, so listeners hear of it even when the preset turns out to be
    // read-only and nothing is stored.
    broadcastMessage({beforePresetSaved, senderName, nullptr});
    Vantor::ProgramBank* bank = application.getProgramBankAggregator().getCurrentProgramBank();
    if (bank == nullptr)
        return;
    const Vantor::Program preset(*bank->getCurrentProgram());
    if (preset.isReadOnly())
        return;

    Vantor::ProgramBank stored = ZelvikBankFiles::storedForm(*bank);
    readStoredBank(*bank, stored);
    Vantor::ProgramBank working = makeWorkingCopy(*bank, stored);
    // An entry already in the file only takes over the values. If the name is gone from it, for
    // instance because another instance renamed the preset, the whole preset is added again.
    const int index = working.indexOfProgram(preset.getName());
    if (index >= 0)
        working.getProgram(index)->setParameterValuesFrom(preset);
    else
        working.addProgram(preset, false);

    if (bankFiles().writeBank(working).failed()) {
        showErrorBox(presetFileErrorMessage(*bank, "Error while saving the preset."), nullptr);
        return;
    }
    // Runs only after the write succeeded: the current values become the defaults that a revert
    // returns to, so a failed save leaves the preset's changes open.
    bank->getCurrentProgram()->storeCurrentAsDefaults();
}

// "Save into Bank" ----------------------------------------------------------------------------------------------

void ZelvikAudioApplicationEditor::savePresetIntoBank(int bankIndex)
{
    broadcastMessage({beforePresetCreated, senderName, nullptr});
    const Vantor::ProgramBank* target = application.getProgramBankAggregator().getProgramBank(bankIndex);
    const Vantor::Program* current = application.getCurrentProgramObject();
    if (target == nullptr || current == nullptr)
        return;

    // The answer finds its bank again by name: a MIDI switch or a state restore may change the banks meanwhile.
    const Vantor::String targetName = target->getName();
    showDialog(nameDialog("Set preset name", "Enter the preset name:", Vantor::toJuceString(current->getName())),
               [targetName](ZelvikAudioApplicationEditor& editor, juce::AlertWindow& dialog, int result) {
                   // Used after an empty name; it looks the bank up again by name rather than
                   // relying on bankIndex, which may mean another bank by then.
                   const DialogOpener reopen = [targetName](ZelvikAudioApplicationEditor& again) {
                       again.reopenSaveIntoBank(targetName);
                   };
                   Vantor::String name;
                   if (!editor.takeDialogName(dialog, result, presetField, emptyNameMessage, reopen, name))
                       return;
                   // The lookup yields a negative index when the bank went away while the user
                   // typed; the dialog then closes and nothing is saved.
                   const int index = editor.application.getProgramBankAggregator().indexOfProgramBank(targetName);
                   if (index < 0) {
                       editor.hideDialogAndShowCurrentName();
                       return;
                   }
                   // Without a namesake in the bank's memory saveIntoBank runs at once; otherwise
                   // a second question decides between saving and asking for another name.
                   editor.evaluateProgramOverwrite(
                       Vantor::toJuceString(name), index, false,
                       [&editor, name, targetName] { editor.saveIntoBank(name, targetName); },
                       [&editor, targetName] { editor.reopenSaveIntoBank(targetName); });
               });
}

void ZelvikAudioApplicationEditor::reopenSaveIntoBank(const Vantor::String& bankName)
{
    const int index = application.getProgramBankAggregator().indexOfProgramBank(bankName);
    if (index >= 0)
        savePresetIntoBank(index);
    else
        hideDialogAndShowCurrentName();
}

// Copies the current preset under a new name into another bank, first in the file and then in
// memory, and makes the copy current. Both bank and preset are looked up afresh, since the
// overwrite question may have waited for a while.
void ZelvikAudioApplicationEditor::saveIntoBank(const Vantor::String& name, const Vantor::String& bankName)
{
    Vantor::ProgramBankAggregator& banks = application.getProgramBankAggregator();
    const int bankIndex = banks.indexOfProgramBank(bankName);
    Vantor::ProgramBank* target = banks.getProgramBank(bankIndex);
    const Vantor::Program* current = application.getCurrentProgramObject();
    if (target == nullptr || current == nullptr) {
        hideDialogAndShowCurrentName();
        return;
    }

    // Tells whether the overwrite question could cover this namesake. With "Bass" in memory the
    // overwrite counts as confirmed; with "Bass" only in the file, another instance stored it,
    // nobody was asked, and the save is refused below rather than replacing it.
    const bool taken = target->containsProgram(name);
    // Taken now because the original is reset to its defaults further down, after which its
    // unsaved values would be lost to the copy.
    const Vantor::Program copy = Vantor::Program::createUserCopy(name, *current);
    Vantor::ProgramBank stored = ZelvikBankFiles::storedForm(*target);
    readStoredBank(*target, stored);
    Vantor::ProgramBank working = makeWorkingCopy(*target, stored);
    if (!taken && working.containsProgram(name)) {
        showPresetNameClash(Vantor::toJuceString(name));
        if (alertWindow != nullptr)
            alertWindow->setVisible(false);
        return;
    }
    working.addProgram(copy, false);

    if (bankFiles().writeBank(working).failed()) {
        showErrorBox(presetFileErrorMessage(*target, "Error while saving the preset."),
                     [bankName](ZelvikAudioApplicationEditor& again) { again.reopenSaveIntoBank(bankName); });
        return;
    }
    application.changeProgramBanks([&](Vantor::ProgramBankAggregator&) {
        // addProgram with true is counted on to make the copy the target's current preset, whose
        // index is read below. The preset being left drops its unsaved changes, which now live in
        // the copy.
        target->addProgram(copy, true);
        if (Vantor::Program* left = application.getCurrentProgramObject())
            left->resetToDefaults(true);
    });
    // The bank has to change first, because the preset index that follows counts within it.
    application.setCurrentProgramBank(bankIndex);
    application.setCurrentProgram(target->getCurrentProgramIndex(), true);
    application.getUndoRedoHandler().clear();
    if (alertWindow != nullptr)
        alertWindow->setVisible(false);
}

// Create --------------------------------------------------------------------------------------------------------

void ZelvikAudioApplicationEditor::addPreset()
{
    const Vantor::ProgramBank* bank = application.getProgramBankAggregator().getCurrentProgramBank();
    if (bank == nullptr || bank->isReadOnly())
        return;
    broadcastMessage({beforePresetCreated, senderName, nullptr});
    showDialog(nameDialog("Create preset", "Enter the new preset name:", "New Preset"),
               [](ZelvikAudioApplicationEditor& editor, juce::AlertWindow& dialog, int result) {
                   const DialogOpener reopen = [](ZelvikAudioApplicationEditor& again) { again.addPreset(); };
                   Vantor::String name;
                   if (!editor.takeDialogName(dialog, result, presetField, emptyNameMessage, reopen, name))
                       return;
                   // The flag true only changes the question's wording to the current bank;
                   // declining opens the name dialog again with its default text.
                   editor.evaluateProgramOverwrite(
                       Vantor::toJuceString(name),
                       editor.application.getProgramBankAggregator().getCurrentProgramBankIndex(), true,
                       [&editor, name] { editor.createPreset(name); }, [&editor] { editor.addPreset(); });
               });
}

void ZelvikAudioApplicationEditor::createPreset(const Vantor::String& name)
{
    // Fetched again, as the current bank may have changed since the dialog opened; the preset goes
    // into whichever bank is current now.
    Vantor::ProgramBank* bank = application.getProgramBankAggregator().getCurrentProgramBank();
    if (bank == nullptr || bank->isReadOnly()) {
        hideDialogAndShowCurrentName();
        return;
    }
    // As in saveIntoBank, a namesake known in memory may be replaced, while one found only in the
    // file stops the creation.
    const bool taken = bank->containsProgram(name);
    const Vantor::Program created = Vantor::Program::createUserCopy(name, *bank->getCurrentProgram());
    Vantor::ProgramBank stored = ZelvikBankFiles::storedForm(*bank);
    readStoredBank(*bank, stored);
    Vantor::ProgramBank working = makeWorkingCopy(*bank, stored);
    if (!taken && working.containsProgram(name)) {
        showPresetNameClash(Vantor::toJuceString(name));
        if (alertWindow != nullptr)
            alertWindow->setVisible(false);
        return;
    }
    working.addProgram(created, false);

    if (bankFiles().writeBank(working).failed()) {
        showErrorBox(presetFileErrorMessage(*bank, "Error while saving the preset."),
                     [](ZelvikAudioApplicationEditor& again) { again.addPreset(); });
        return;
    }
    // The new preset holds the playing values, so nothing is applied; the one it leaves goes back to how it is
    // stored.
    application.changeProgramBanks([&](Vantor::ProgramBankAggregator&) {
        // Has to come before the addition: once the new preset is current, getCurrentProgram would
        // return that one and the reset would hit it instead.
        bank->getCurrentProgram()->resetToDefaults(true);
        bank->addProgram(created, true);
    });
    application.getUndoRedoHandler().clear();
    hideDialogAndShowCurrentName();
}

// Rename --------------------------------------------------------------------------------------------------------

void ZelvikAudioApplicationEditor::renamePreset()
{
    // The capture identifies the preset by bank name, position and address, so that the answer can
    // tell whether it still stands for the same one.
    const CapturedPreset renamed = captureCurrentPreset();
    if (renamed.program == nullptr || renamed.program->isReadOnly())
        return;
    showDialog(
        nameDialog("Edit preset name", "Enter the new preset name:", Vantor::toJuceString(renamed.program->getName())),
        [renamed](ZelvikAudioApplicationEditor& editor, juce::AlertWindow& dialog, int result) {
            const DialogOpener reopen = [](ZelvikAudioApplicationEditor& again) { again.renamePreset(); };
            Vantor::String name;
            if (!editor.takeDialogName(dialog, result, presetField, emptyNameMessage, reopen, name))
                return;
            // Must precede the uses of renamed.program below: if the preset was removed meanwhile
            // the pointer is stale, and this check compares it without reading through it.
            if (!editor.isStillCurrent(renamed)) {
                editor.hideDialogAndShowCurrentName();
                return;
            }
            // A name differing only in letter case, such as "LEAD" for "Lead", counts as
            // unchanged, and the dialog closes without a write.
            if (name.equalsIgnoreCase(renamed.program->getName())) {
                dialog.setVisible(false);
                return;
            }
            editor.evaluateProgramOverwrite(
                Vantor::toJuceString(name), editor.application.getProgramBankAggregator().getCurrentProgramBankIndex(),
                true, [&editor, name, renamed] { editor.renameCurrentPreset(name, renamed); },
                [&editor] { editor.renamePreset(); });
        });
}

void ZelvikAudioApplicationEditor::renameCurrentPreset(const Vantor::String& name, const CapturedPreset& renamed)
{
    // Asked a second time because the overwrite question may have stayed open since the check in
    // renamePreset; the dereferences below depend on it.
    if (!isStillCurrent(renamed)) {
        hideDialogAndShowCurrentName();
        return;
    }
    Vantor::ProgramBank& bank = *application.getProgramBankAggregator().getCurrentProgramBank();
    const Vantor::Program& preset = *renamed.program;
    const bool taken = bank.containsProgram(name);
    Vantor::ProgramBank stored = ZelvikBankFiles::storedForm(bank);
    readStoredBank(bank, stored);
    Vantor::ProgramBank working = makeWorkingCopy(bank, stored);

    // The confirmed namesake leaves the copy first, so that the renamed preset does not end up
    // beside an older entry of the same name.
    if (taken) {
        if (const int replaced = working.indexOfProgram(name); replaced >= 0)
            working.removeProgram(replaced);
    } else if (working.containsProgram(name)) {
        showPresetNameClash(Vantor::toJuceString(name));
        if (alertWindow != nullptr)
            alertWindow->setVisible(false);
        return;
    }
    // Looked up after the removal, which shifts later entries: a preset at 4 moves to 3 when the
    // namesake stood at 1.
    int position = working.indexOfProgram(preset.getName());
    if (position >= 0) {
        working.getProgram(position)->setName(name);
    } else {
        // A rename stores no unsaved change: the file gets the preset as it is stored, under the new name, and the
        // changes stay unsaved in memory.
        Vantor::Program storedPreset(preset);
        storedPreset.resetToDefaults(false);
        working.addProgram(Vantor::Program::createUserCopy(name, storedPreset), false);
        position = working.indexOfProgram(name);
    }
    // After an overwrite the file opens at the renamed preset, which is where this instance stands.
    if (taken)
        working.setCurrentProgramIndex(position);

    if (bankFiles().writeBank(working).failed()) {
        showErrorBox(presetFileErrorMessage(bank, "Error while saving the preset."),
                     [](ZelvikAudioApplicationEditor& again) { again.renamePreset(); });
        return;
    }
    // The preset bearing the new name leaves memory only now that the file no longer holds it.
    if (taken)
        if (const int replaced = bank.indexOfProgram(name); replaced >= 0 && bank.getProgram(replaced) != &preset)
            bank.removeProgram(replaced);
    // Memory follows last, and only the name changes here, so unsaved values stay as they are.
    bank.getCurrentProgram()->setName(name);
    hideDialogAndShowCurrentName();
}

// Remove --------------------------------------------------------------------------------------------------------

void ZelvikAudioApplicationEditor::removePreset()
{
    const Vantor::ProgramBank* bank = application.getProgramBankAggregator().getCurrentProgramBank();
    const CapturedPreset removed = captureCurrentPreset();
    // A bank must keep at least one preset, so removal needs two or more; the count is checked
    // again once the answer is in.
    if (bank == nullptr || bank->getNumPrograms() < 2 || removed.program == nullptr || removed.program->isReadOnly())
        return;
    showDialog({"Remove preset", "Are you sure to delete '" + Vantor::toJuceString(removed.program->getName()) + "'?",
                juce::String(), juce::String(), "OK", "Cancel"},
               [removed](ZelvikAudioApplicationEditor& editor, juce::AlertWindow& dialog, int result) {
                   if (editor.acceptDialog(dialog, result))
                       editor.removeCurrentPreset(removed);
               });
}

void ZelvikAudioApplicationEditor::removeCurrentPreset(const CapturedPreset& removed)
{
    Vantor::ProgramBank* bank = application.getProgramBankAggregator().getCurrentProgramBank();
    // isStillCurrent is false without a bank, so the count is read only when bank is valid.
    if (!isStillCurrent(removed) || bank->getNumPrograms() < 2) {
        hideDialogAndShowCurrentName();
        return;
    }
    const int position = removed.programIndex;
    Vantor::ProgramBank stored = ZelvikBankFiles::storedForm(*bank);
    readStoredBank(*bank, stored);
    // A preset missing from the file, because it was not saved yet or another instance already
    // removed it, needs no write and is only dropped from memory.
    if (const int storedPosition = stored.indexOfProgram(removed.program->getName()); storedPosition >= 0) {
        Vantor::ProgramBank working = makeWorkingCopy(*bank, stored);
        // The file opens at the preset that becomes current here.
        working.setCurrentProgramIndex(storedPosition > 0 ? storedPosition - 1 : 1);
        // The index was set while the entry was still there: removing 3 selects 2, and removing 0
        // selects 1, the entry that moves up to take its place.
        working.removeProgram(storedPosition);
        if (bankFiles().writeBank(working).failed()) {
            showErrorBox(presetFileErrorMessage(*bank, "Error while removing the preset."),
                         [](ZelvikAudioApplicationEditor& again) { again.removePreset(); });
            return;
        }
    }
    // The neighbour becomes current before the removal, so the deleted preset is no longer the
    // playing one. Deleting 3 goes to 2; deleting 0 goes to 1, which exists because the bank holds
    // at least two.
    application.setCurrentProgram(position > 0 ? position - 1 : 1, false);
    application.changeProgramBanks([&](Vantor::ProgramBankAggregator&) { bank->removeProgram(position); });
    if (alertWindow != nullptr)
        alertWindow->setVisible(false);
}

// Copy ----------------------------------------------------------------------------------------------------------

void ZelvikAudioApplicationEditor::copyPreset()
{
    const Vantor::Program* preset = application.getCurrentProgramObject();
    if (preset == nullptr)
        return;
    std::unique_ptr<Vantor::Program>& clipboard = programClipboard();
    // The first copy clones the whole preset; later ones only refresh its values. That is enough,
    // as pasting reads nothing but parameter values.
    if (clipboard == nullptr)
        clipboard = std::make_unique<Vantor::Program>(*preset);
    else
        clipboard->setParameterValuesFrom(*preset);
}
