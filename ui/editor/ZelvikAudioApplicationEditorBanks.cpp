/*
 * Carries out the create, rename and remove operations on banks, each split into a function that
 * opens a dialog and one that handles its answer. The opener passes on the bank's name, not a
 * pointer, and the answer looks the bank up again, because the banks may have changed while the
 * dialog was open. Each answer changes the bank's file first and the banks in memory only after
 * that succeeded, inside application.changeProgramBanks. Failures show an error box whose
 * follow-up opens the same dialog again.
 */
#include "ui/editor/ZelvikAudioApplicationEditor.h"

#include "app_framework/ProgramBackwardCompatibilityHandler.h"
#include "app_framework/ProgramBank.h"
#include "app_framework/ProgramBankAggregator.h"
#include "app_framework/juce/JuceConversions.h"
#include "product/ZelvikAudioApplication.h"

namespace {

// Key of the dialog's text field: the openers create the field under it and the answers read the
// typed name back through it, so both sides must use the same string.
const char* const bankNameField = "BankName";
const char* const emptyBankName = "Bank name cannot be empty.";

juce::String text(const Vantor::String& value)
{
    return Vantor::toJuceString(value);
}

// Captures only the member pointer; the editor arrives as an argument when the follow-up runs, so
// the stored function holds no editor pointer that could dangle.
ZelvikAudioApplicationEditor::DialogOpener reopenWith(void (ZelvikAudioApplicationEditor::*open)())
{
    return [open](ZelvikAudioApplicationEditor& editor) { (editor.*open)(); };
}

} // namespace

// True means the name was refused and the error box is already showing, so a caller only has to
// return. A name for which no bank file can be determined is refused first, with the message of
// that failure.
bool ZelvikAudioApplicationEditor::refuseTakenBankName(const Vantor::String& name, const DialogOpener& reopen)
{
    Vantor::File file;
    const Vantor::Result named = bankFiles().getBankFile(name, file);
    if (named.failed()) {
        showErrorBox(text(named.getMessage()), reopen);
        return true;
    }
    // A file of that name may lie in the folder without being loaded (written by another instance, or one the
    // start-up load could not read): it is never written over.
    if (application.getProgramBankAggregator().containsProgramBank(name) || bankFiles().containsBankFile(name)) {
        showErrorBox("A Bank named '" + text(name) +
                         "' already exists, please remove it and try again or choose another name.",
                     reopen);
        return true;
    }
    return false;
}

// Create -------------------------------------------------------------------------------------------------------------

void ZelvikAudioApplicationEditor::addBank()
{
    // Sent before anything is read from the current preset, so that listeners can bring it up to
    // date for the copy made in the answer.
    broadcastMessage({beforeBankCreated, senderName, nullptr});
    const Vantor::ProgramBank* bank = application.getProgramBankAggregator().getCurrentProgramBank();
    if (bank == nullptr)
        return;
    const Vantor::String bankName = bank->getName();
    showDialog({"Create new Bank", "Enter the new Bank name:", bankNameField, "My Bank", "OK", "Cancel"},
               [bankName](ZelvikAudioApplicationEditor& editor, juce::AlertWindow& dialog, int result) {
                   editor.answerCreateBank(dialog, result, bankName);
               });
}

void ZelvikAudioApplicationEditor::answerCreateBank(juce::AlertWindow& dialog, int result,
                                                    const Vantor::String& bankName)
{
    const DialogOpener reopen = reopenWith(&ZelvikAudioApplicationEditor::addBank);
    Vantor::String name;
    // The order matters: takeDialogName fills in the trimmed name that refuseTakenBankName then
    // tests. Whichever of them stops the answer has already hidden the dialog or shown its box.
    if (!takeDialogName(dialog, result, bankNameField, emptyBankName, reopen, name) ||
        refuseTakenBankName(name, reopen))
        return;

    Vantor::ProgramBankAggregator& banks = application.getProgramBankAggregator();
    Vantor::ProgramBank* source = banks.getProgramBank(banks.indexOfProgramBank(bankName));
    // The bank that was current when the dialog opened is gone, so there is no preset to copy and
    // nothing gets created.
    if (source == nullptr) {
        dialog.setVisible(false);
        refreshPresetMenu(true);
        return;
    }
    const Vantor::Program& current = *source->getCurrentProgram();
    // The new bank starts with this single preset. It is copied here because the change below may
    // remove the current preset that `current` refers to.
    const Vantor::Program copy = Vantor::Program::createUserCopy(current.getName(), current);
    const Vantor::ProgramBank created(name, copy, source->getApplicationDescriptor());

    // The temporary preset leaves the old bank only once the new bank is on disk, so a failed write loses nothing.
    const Vantor::Result written = bankFiles().writeBank(created);
    if (written.failed()) {
        showErrorBox(folderErrorMessage("Error while saving the bank."), reopen);
        return;
    }
    // The lambda refers to the local `created`, so it has to run before changeProgramBanks
    // returns.
    application.changeProgramBanks([source, &created](Vantor::ProgramBankAggregator& aggregator) {
        if (source->getCurrentProgram()->isTemporary())
            source->removeCurrentProgram();
        aggregator.addProgramBank(created, true);
    });
    application.getUndoRedoHandler().clear();
    dialog.setVisible(false);
    refreshPresetMenu(true);
}

// Rename -------------------------------------------------------------------------------------------------------------

void ZelvikAudioApplicationEditor::renameBank()
{
    const Vantor::ProgramBank* bank = application.getProgramBankAggregator().getCurrentProgramBank();
    if (bank == nullptr)
        return;
    const Vantor::String bankName = bank->getName();
    showDialog({"Edit bank name", "Enter the new bank name:", bankNameField, text(bankName), "OK", "Cancel"},
               [bankName](ZelvikAudioApplicationEditor& editor, juce::AlertWindow& dialog, int result) {
                   editor.answerRenameBank(dialog, result, bankName);
               });
}

void ZelvikAudioApplicationEditor::answerRenameBank(juce::AlertWindow& dialog, int result,
                                                    const Vantor::String& bankName)
{
    const DialogOpener reopen = reopenWith(&ZelvikAudioApplicationEditor::renameBank);
    Vantor::String name;
    if (!takeDialogName(dialog, result, bankNameField, emptyBankName, reopen, name))
        return;

    Vantor::ProgramBankAggregator& banks = application.getProgramBankAggregator();
    Vantor::ProgramBank* bank = banks.getProgramBank(banks.indexOfProgramBank(bankName));
    // A change of case only, such as "Leads" to "LEADS", counts as no change and ends here. The
    // test must precede refuseTakenBankName, which would find the bank's own name taken.
    if (bank == nullptr || bank->isReadOnly() || name.equalsIgnoreCase(bank->getName())) {
        dialog.setVisible(false);
        refreshPresetMenu(true);
        return;
    }
    if (refuseTakenBankName(name, reopen))
        return;
    ZelvikBankFiles files = bankFiles();
    // Checked before the first write, so a file that could not be read at start-up is neither
    // replaced nor deleted by the rename.
    const Vantor::Result kept = files.checkNotDamaged(bankName);
    if (kept.failed()) {
        showErrorBox(text(kept.getMessage()), reopen);
        return;
    }

    // Everything is prepared on copies: the bank in memory changes only once the new file is written and the old
    // one is gone, so a failure keeps its unsaved changes.
    Vantor::ProgramBank stored = ZelvikBankFiles::storedForm(*bank);
    // The result can be ignored: if the file yields no valid bank, `stored` keeps the stored form
    // assigned above.
    files.readStoredBank(*bank, stored);
    // Values and modified state are saved now because assigning `stored` to the bank below
    // replaces its presets.
    const Vantor::Program playing(*bank->getCurrentProgram());
    const bool playingModified = bank->getCurrentProgram()->isModified();

    // This second copy is only for the file: it gets the new name, the version update if there is
    // a handler, and its first preset as the current one. Memory is later filled from `stored`.
    Vantor::ProgramBank renamed(stored);
    renamed.setName(name);
    if (Vantor::ProgramBackwardCompatibilityHandler* handler = application.getProgramBackwardCompatibilityHandler())
        handler->updateProgramBank(renamed);
    renamed.setCurrentProgramIndex(0);

    const juce::String failure = folderErrorMessage("Error while saving the bank.");
    if (files.writeBank(renamed).failed()) {
        showErrorBox(failure, reopen);
        return;
    }
    // The old file goes only after the new one is written, so the presets are on disk at every
    // moment. If it cannot be deleted, the new file is taken back, leaving the bank under its old
    // name.
    if (files.deleteBankFile(bankName).failed()) {
        files.deleteBankFile(name);
        showErrorBox(failure, reopen);
        return;
    }

    application.changeProgramBanks([&](Vantor::ProgramBankAggregator&) {
        *bank = stored;
        bank->setName(name);
        // Example: if the modified preset "Lead" is at index 3 of `stored`, that entry takes the
        // playing values and index 3 becomes current. If `stored` lacks "Lead", the index is
        // negative and the playing preset is added instead.
        const int found = bank->indexOfProgram(playing.getName());
        if (found < 0) {
            bank->addProgram(playing, true);
        } else {
            // The preset being played stays current with its unsaved values.
            bank->getProgram(found)->setParameterValuesFrom(playing);
            bank->setCurrentProgramIndex(found);
        }
        // The bank now holds stored presets, so the unsaved state has to be marked again.
        if (playingModified)
            bank->getCurrentProgram()->setModified();
    });
    refreshPresetMenu(true);
    dialog.setVisible(false);
}

// Remove -------------------------------------------------------------------------------------------------------------

void ZelvikAudioApplicationEditor::removeBank()
{
    Vantor::ProgramBankAggregator& banks = application.getProgramBankAggregator();
    const Vantor::ProgramBank* bank = banks.getCurrentProgramBank();
    // With one bank there is none to switch to.
    if (bank == nullptr || bank->isReadOnly() || banks.getNumProgramBanks() < 2)
        return;
    const Vantor::String bankName = bank->getName();
    showDialog({"Remove bank", "Are you sure to delete '" + text(bankName) + "'?\nCurrent settings will be discarded.",
                juce::String(), juce::String(), "Yes", "No"},
               [bankName](ZelvikAudioApplicationEditor& editor, juce::AlertWindow& dialog, int result) {
                   editor.answerRemoveBank(dialog, result, bankName);
               });
}

void ZelvikAudioApplicationEditor::answerRemoveBank(juce::AlertWindow& dialog, int result,
                                                    const Vantor::String& bankName)
{
    if (!acceptDialog(dialog, result))
        return;
    const DialogOpener reopen = reopenWith(&ZelvikAudioApplicationEditor::removeBank);
    Vantor::ProgramBankAggregator& banks = application.getProgramBankAggregator();
    const int index = banks.indexOfProgramBank(bankName);
    // Tested again, since the number of banks may have dropped while the question was open; the
    // last bank must stay.
    if (index < 0 || banks.getNumProgramBanks() < 2) {
        dialog.setVisible(false);
        refreshPresetMenu(true);
        return;
    }
    ZelvikBankFiles files = bankFiles();
    const Vantor::Result kept = files.checkNotDamaged(bankName);
    if (kept.failed()) {
        showErrorBox(text(kept.getMessage()), reopen);
        return;
    }
    if (files.deleteBankFile(bankName).failed()) {
        showErrorBox(folderErrorMessage("Error while deleting the bank."), reopen);
        return;
    }
    // Moves away from the bank before it is removed. With three banks, removing index 2 switches
    // to 1, and removing index 0 switches to 1 as there is none before it. Removing a bank that is
    // not current leaves the current one playing.
    if (index == banks.getCurrentProgramBankIndex())
        application.setCurrentProgramBank(index == 0 ? 1 : index - 1);
    application.changeProgramBanks(
        [index](Vantor::ProgramBankAggregator& aggregator) { aggregator.removeProgramBank(index); });
    dialog.setVisible(false);
    refreshPresetMenu(true);
}
