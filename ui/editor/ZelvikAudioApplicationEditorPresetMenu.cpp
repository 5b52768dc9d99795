/*
 * Builds the preset selector's menu and carries out what is picked in it. refreshPresetMenu gives
 * each preset an id that stands for its bank and position; comboBoxChanged turns the picked id
 * back into a switch or an edit command, then restores the displayed name. Switching away from a
 * preset goes through captureCurrentPreset, a possible question about an unsaved temporary preset,
 * and isStillCurrent before anything changes. The confirmation methods near the end take two
 * functions and run one of them, at once or when the user answers.
 */
#include "ui/editor/ZelvikAudioApplicationEditor.h"

#include "app_framework/Program.h"
#include "app_framework/ProgramBank.h"
#include "app_framework/ProgramBankAggregator.h"
#include "app_framework/juce/JuceConversions.h"
#include "product/ZelvikAudioApplication.h"
#include "ui/toolkit/AlertHelper.h"
#include "ui/toolkit/ComboBoxPendingChange.h"

#include <utility>

namespace {

/** Presets per column of a bank's submenu. */
constexpr int presetsPerColumn = 20;
/** The direct preset ids reach bank index 98 and preset index 998; beyond them the ids would mean other entries. */
constexpr int directBanks = 99;
// The lowest three digits hold the position plus one, so they run from 001 to 999 and 000 stays
// unused.
constexpr int directPresets = 999;

/** The modal callback of a question: "Yes" (1) runs onProceed, every other answer onCancel. */
class QuestionCallback : public juce::ModalComponentManager::Callback
{
public:
    QuestionCallback(std::function<void()> proceed, std::function<void()> cancel)
        : onProceed(std::move(proceed)), onCancel(std::move(cancel))
    {}

    void modalStateFinished(int result) override
    {
        // Closing the question without "Yes" therefore counts as a no; an empty function, such as
        // the one switchToNeighbourPreset passes for cancel, is skipped.
        const std::function<void()>& chosen = result == 1 ? onProceed : onCancel;
        if (chosen)
            chosen();
    }

private:
    std::function<void()> onProceed;
    std::function<void()> onCancel;
};

juce::PopupMenu::Item menuItem(const juce::String& text, int id, bool enabled)
{
    juce::PopupMenu::Item item(text);
    item.setID(id);
    item.setEnabled(enabled);
    return item;
}

} // namespace

// Menu ---------------------------------------------------------------------------------------------------------------

int ZelvikAudioApplicationEditor::presetIdFor(int bankIndex, int programIndex)
{
    // Bank 2, preset 4 gives 1001 + 2000 + 4 = 3005, and the largest direct id, for bank 98 and
    // preset 998, is 99999.
    if (bankIndex < directBanks && programIndex < directPresets)
        return 1001 + 1000 * bankIndex + programIndex;
    // Anything larger gets a running id whose place in the list holds the pair; it stays valid
    // only until refreshPresetMenu clears the list.
    overflowPresetIds.emplace_back(bankIndex, programIndex);
    return firstOverflowPresetId + static_cast<int>(overflowPresetIds.size()) - 1;
}

// The reverse of presetIdFor. Both outputs are written only on success, so false leaves them as
// the caller set them.
bool ZelvikAudioApplicationEditor::decodePresetId(int id, int& bankIndex, int& programIndex) const
{
    if (id >= firstOverflowPresetId) {
        const size_t entry = static_cast<size_t>(id - firstOverflowPresetId);
        if (entry >= overflowPresetIds.size())
            return false;
        bankIndex = overflowPresetIds[entry].first;
        programIndex = overflowPresetIds[entry].second;
        return true;
    }
    if (id < 1001 || id >= newPresetId)
        return false;
    // 3005 gives bank 3005 / 1000 - 1 = 2 and preset 3005 % 1000 - 1 = 4; an id such as 3000 gives
    // preset -1 and is refused.
    const int bank = id / 1000 - 1;
    const int program = id % 1000 - 1;
    if (program < 0 || program >= directPresets)
        return false;
    bankIndex = bank;
    programIndex = program;
    return true;
}

void ZelvikAudioApplicationEditor::refreshPresetMenu(bool textOnly)
{
    // A choice still waiting to be delivered must not be overwritten, or comboBoxChanged would
    // read a different id from the one picked.
    if (hasPendingChange(presetSelector))
        return;
    if (textOnly) {
        showCurrentPresetName();
        return;
    }

    Vantor::ProgramBankAggregator& banks = application.getProgramBankAggregator();
    const Vantor::ProgramBank* currentBank = banks.getCurrentProgramBank();
    const Vantor::Program* currentProgram = application.getCurrentProgramObject();
    if (currentBank == nullptr || currentProgram == nullptr)
        return;
    const int currentBankIndex = banks.getCurrentProgramBankIndex();

    // No notification, as clearing the box would otherwise arrive in comboBoxChanged as if the
    // user had picked something.
    presetSelector.clear(juce::dontSendNotification);
    // Overflow ids are positions in this list, so it has to be emptied together with the menu that
    // used them.
    overflowPresetIds.clear();
    juce::PopupMenu& root = *presetSelector.getRootMenu();

    root.addSectionHeader("Load");
    int currentId = 0;
    for (int bankIndex = 0; bankIndex < banks.getNumProgramBanks(); ++bankIndex) {
        const Vantor::ProgramBank& bank = *banks.getProgramBank(bankIndex);
        juce::PopupMenu presets;
        bool holdsCurrent = false;
        for (int programIndex = 0; programIndex < bank.getNumPrograms(); ++programIndex) {
            const int id = presetIdFor(bankIndex, programIndex);
            // Matched by position rather than name, so of two presets with the same name only the
            // current one gets the tick.
            const bool ticked = bankIndex == currentBankIndex && programIndex == bank.getCurrentProgramIndex();
            if (ticked) {
                holdsCurrent = true;
                currentId = id;
            }
            juce::PopupMenu::Item item =
                menuItem(Vantor::toJuceString(bank.getProgram(programIndex)->getName()), id, true);
            item.setTicked(ticked);
            presets.addItem(std::move(item));
            // Positions count from 0, so the first break follows position 19, the twentieth
            // preset.
            if ((programIndex + 1) % presetsPerColumn == 0)
                presets.addColumnBreak();
        }
        root.addSubMenu(Vantor::toJuceString(bank.getName()), presets, true, juce::Image(), holdsCurrent, 0);
    }
    root.addSeparator();

    root.addSectionHeader("Edit");
    const bool presetReadOnly = currentProgram->isReadOnly();
    // Revert stays available for a read-only preset, as it only restores values in memory, whereas
    // Save also needs a writable preset.
    const bool modified = currentProgram->isModified();
    juce::PopupMenu presetMenu;
    presetMenu.addItem(menuItem("Rename", renamePresetId, !presetReadOnly));
    presetMenu.addItem(menuItem("Revert", revertPresetId, modified));
    presetMenu.addItem(menuItem("Save", savePresetId, modified && !presetReadOnly));
    juce::PopupMenu saveInto;
    populateSaveIntoBankMenu(saveInto);
    bool saveIntoHasEntries = false;
    for (juce::PopupMenu::MenuItemIterator entries(saveInto); entries.next();)
        saveIntoHasEntries = saveIntoHasEntries || !entries.getItem().isSeparator;
    presetMenu.addSubMenu("Save into Bank", saveInto, saveIntoHasEntries);
    // Same conditions as in removePreset, which would otherwise return without a word.
    presetMenu.addItem(menuItem("Delete", deletePresetId, !presetReadOnly && currentBank->getNumPrograms() >= 2));
    presetMenu.addSeparator();
    presetMenu.addItem(menuItem("Copy", copyPresetId, true));
    presetMenu.addItem(menuItem("Paste", pastePresetId, programClipboard() != nullptr));
    root.addSubMenu("Current preset", presetMenu, true);

    const bool bankReadOnly = currentBank->isReadOnly();
    juce::PopupMenu bankMenu;
    bankMenu.addItem(menuItem("Rename", renameBankId, !bankReadOnly));
    bankMenu.addItem(menuItem("Delete", deleteBankId, !bankReadOnly && banks.getNumProgramBanks() >= 2));
    root.addSubMenu("Current bank", bankMenu, true);
    root.addSeparator();

    root.addSectionHeader("Create");
    root.addItem(menuItem("New Preset", newPresetId, !bankReadOnly));
    root.addItem(menuItem("New Bank", newBankId, true));

    // Selecting the ticked id shows the current preset without triggering a switch to it; a
    // currentId still at 0 would leave nothing selected.
    presetSelector.setSelectedId(currentId, juce::dontSendNotification);
}

void ZelvikAudioApplicationEditor::populateSaveIntoBankMenu(juce::PopupMenu& menu)
{
    Vantor::ProgramBankAggregator& banks = application.getProgramBankAggregator();
    const Vantor::ProgramBank* currentBank = banks.getCurrentProgramBank();
    for (int bankIndex = 0; bankIndex < banks.getNumProgramBanks(); ++bankIndex) {
        const Vantor::ProgramBank& bank = *banks.getProgramBank(bankIndex);
        // Read-only banks cannot take a preset, and the current bank has its own Save entry. Banks
        // are compared by name here.
        if (bank.isReadOnly() || (currentBank != nullptr && bank.getName() == currentBank->getName()))
            continue;
        juce::PopupMenu::Item target =
            menuItem(Vantor::toJuceString(bank.getName()), firstSaveIntoBankId + bankIndex, true);
        // The action may run after the editor is gone, so it holds a weak reference. The bank is
        // remembered by position, which savePresetIntoBank resolves again and gives up on when no
        // bank is found.
        juce::Component::SafePointer<ZelvikAudioApplicationEditor> owner(this);
        target.setAction([owner, bankIndex] {
            if (owner != nullptr)
                owner->savePresetIntoBank(bankIndex);
        });
        menu.addItem(std::move(target));
    }
    // Added whatever the loop found, so the submenu offers at least the new-bank entry.
    menu.addSeparator();
    juce::PopupMenu::Item newBank = menuItem("New Bank...", saveIntoNewBankId, true);
    juce::Component::SafePointer<ZelvikAudioApplicationEditor> editor(this);
    newBank.setAction([editor] {
        if (editor != nullptr)
            editor->addBank();
    });
    menu.addItem(std::move(newBank));
}

void ZelvikAudioApplicationEditor::comboBoxChanged(juce::ComboBox* comboBox)
{
    if (comboBox == &routingSelector) {
        routingSelectorChanged();
        return;
    }
    if (comboBox != &presetSelector)
        return;
    const int id = presetSelector.getSelectedId();
    int bankIndex = 0;
    int programIndex = 0;
    // Commands and presets share one selector: fixed ids are tried first, and what remains is
    // decoded as a preset. An id that decodes to nothing does nothing.
    switch (id) {
    case revertPresetId:
        revertCurrentPreset();
        break;
    case pastePresetId:
        pasteIntoCurrentPreset();
        break;
    case newPresetId:
        addPreset();
        break;
    case renamePresetId:
        renamePreset();
        break;
    case savePresetId:
        saveCurrentPreset();
        break;
    case deletePresetId:
        removePreset();
        break;
    case copyPresetId:
        copyPreset();
        break;
    case newBankId:
        addBank();
        break;
    case renameBankId:
        renameBank();
        break;
    case deleteBankId:
        removeBank();
        break;
    default:
        if (decodePresetId(id, bankIndex, programIndex))
            pickPreset(bankIndex, programIndex);
        break;
    }
    // A command leaves its own text, such as "Save", selected in the box; this puts the preset's
    // name back. Several commands only open a dialog, so this runs before the user has answered.
    refreshPresetMenu(true);
}

void ZelvikAudioApplicationEditor::revertCurrentPreset()
{
    Vantor::ProgramBank* bank = application.getProgramBankAggregator().getCurrentProgramBank();
    Vantor::Program* program = application.getCurrentProgramObject();
    if (bank == nullptr || program == nullptr)
        return;
    // Restoring the values is followed by selecting the same position again, so that the
    // application takes them over.
    program->resetToDefaults(true);
    application.setCurrentProgram(bank->getCurrentProgramIndex(), true);
}

void ZelvikAudioApplicationEditor::pasteIntoCurrentPreset()
{
    Vantor::ProgramBank* bank = application.getProgramBankAggregator().getCurrentProgramBank();
    Vantor::Program* program = application.getCurrentProgramObject();
    const std::unique_ptr<Vantor::Program>& clipboard = programClipboard();
    if (bank == nullptr || program == nullptr || clipboard == nullptr)
        return;
    // Only parameter values are taken, so the preset keeps its own name; selecting the same
    // position afterwards applies them, as in revertCurrentPreset.
    program->setParameterValuesFrom(*clipboard);
    application.setCurrentProgram(bank->getCurrentProgramIndex(), true);
}

// Switching ----------------------------------------------------------------------------------------------------------

ZelvikAudioApplicationEditor::CapturedPreset ZelvikAudioApplicationEditor::captureCurrentPreset() const
{
    CapturedPreset captured;
    const Vantor::ProgramBank* bank = application.getProgramBankAggregator().getCurrentProgramBank();
    if (bank == nullptr)
        return captured;
    // Kept as a plain address: it does not keep the preset alive, so it may be followed later only
    // after isStillCurrent has agreed.
    captured.program = bank->getCurrentProgram();
    captured.bankName = bank->getName();
    captured.programIndex = bank->getCurrentProgramIndex();
    return captured;
}

// Nothing blocks while a question waits: a MIDI preset switch or a host state restore may have changed the current
// preset meanwhile, and acting on the old capture would then remove or reset the wrong preset.
bool ZelvikAudioApplicationEditor::isStillCurrent(const CapturedPreset& captured) const
{
    const Vantor::ProgramBank* bank = application.getProgramBankAggregator().getCurrentProgramBank();
    // The stored pointer is compared, not followed, because its preset may have been deleted. Name
    // and position are checked too: a position alone could now hold another preset, and an address
    // could be used again for a new one.
    return captured.program != nullptr && bank != nullptr && bank->getName() == captured.bankName &&
           bank->getCurrentProgramIndex() == captured.programIndex &&
           bank->getProgram(captured.programIndex) == captured.program;
}

void ZelvikAudioApplicationEditor::switchToNeighbourPreset(int step)
{
    const Vantor::ProgramBank* bank = application.getProgramBankAggregator().getCurrentProgramBank();
    if (bank == nullptr)
        return;
    const int current = bank->getCurrentProgramIndex();
    const int count = bank->getNumPrograms();
    // Only the sign of step matters, and both ends wrap: in a bank of 5, going back from 0 gives 4
    // and going forward from 4 gives 0.
    const int target = step < 0 ? (current > 0 ? current : count) - 1 : (current < count - 1 ? current + 1 : 0);
    const CapturedPreset captured = captureCurrentPreset();
    // Noted now so that the question and the later steps rest on the same state of the preset.
    const bool wasTemporary = captured.program->isTemporary();

    juce::Component::SafePointer<ZelvikAudioApplicationEditor> editor(this);
    evaluateProgramIsTemporary(
        *captured.program,
        [editor, captured, target, wasTemporary] {
            if (editor == nullptr)
                return;
            // For a preset that is not temporary this runs at once; after a question, time has
            // passed, and a changed current preset means the request is dropped.
            if (!editor->isStillCurrent(captured)) {
                editor->refreshPresetMenu(true);
                return;
            }
            // A lasting preset loses its unsaved changes when it is left, while a temporary one is
            // kept until the switch and then removed whole.
            if (!wasTemporary)
                editor->application.getCurrentProgramObject()->resetToDefaults(true);
            // target was counted with the temporary preset in place, so the switch comes before
            // the removal; taking out position 1 first would turn target 2 into 1.
            editor->application.setCurrentProgram(target, false);
            if (wasTemporary)
                editor->application.changeProgramBanks([&captured](Vantor::ProgramBankAggregator& banks) {
                    if (Vantor::ProgramBank* owner = banks.getProgramBank(banks.indexOfProgramBank(captured.bankName)))
                        owner->removeProgram(captured.programIndex);
                });
            editor->refreshPresetMenu(true);
        },
        {});
}

void ZelvikAudioApplicationEditor::pickPreset(int bankIndex, int programIndex)
{
    Vantor::ProgramBankAggregator& banks = application.getProgramBankAggregator();
    const Vantor::ProgramBank* target = banks.getProgramBank(bankIndex);
    // The position comes from a menu that may be older than the bank, so it is checked against the
    // present contents.
    if (target == nullptr || programIndex < 0 || programIndex >= target->getNumPrograms())
        return;
    const CapturedPreset captured = captureCurrentPreset();
    if (captured.program == nullptr)
        return;
    // Picking the current preset (possible when an earlier entry of the same name held the selection) changes
    // nothing: neither the temporary preset nor its values are dropped.
    if (bankIndex == banks.getCurrentProgramBankIndex() && programIndex == captured.programIndex)
        return;
    const bool wasTemporary = captured.program->isTemporary();
    // Kept by name because banks may be added or removed while the question is open, which would
    // shift bankIndex.
    const Vantor::String targetBankName = target->getName();

    juce::Component::SafePointer<ZelvikAudioApplicationEditor> editor(this);
    evaluateProgramIsTemporary(
        *captured.program,
        [editor, captured, targetBankName, programIndex, wasTemporary] {
            if (editor == nullptr)
                return;
            Vantor::ProgramBankAggregator& aggregator = editor->application.getProgramBankAggregator();
            const int targetIndex = aggregator.indexOfProgramBank(targetBankName);
            // Either a different current preset or a vanished target bank cancels the switch; the
            // selector then goes back to the current name.
            if (!editor->isStillCurrent(captured) || targetIndex < 0) {
                editor->refreshPresetMenu(true);
                return;
            }
            if (!wasTemporary)
                editor->application.getCurrentProgramObject()->resetToDefaults(true);
            // programIndex counts within the target bank, so the bank comes first. The temporary
            // preset goes last: if it sat at 2 in the same bank and 5 was picked, removing it
            // sooner would make 5 mean the next preset.
            editor->application.setCurrentProgramBank(targetIndex);
            editor->application.setCurrentProgram(programIndex, !wasTemporary);
            if (wasTemporary)
                editor->application.changeProgramBanks([&captured](Vantor::ProgramBankAggregator& banks) {
                    if (Vantor::ProgramBank* owner = banks.getProgramBank(banks.indexOfProgramBank(captured.bankName)))
                        owner->removeProgram(captured.programIndex);
                });
            editor->refreshPresetMenu(true);
        },
        [editor] {
            // After "No" the current preset stays, so the selector must show its name rather than
            // the picked one.
            if (editor != nullptr)
                editor->refreshPresetMenu(true);
        });
}

// Confirmations ------------------------------------------------------------------------------------------------------

void ZelvikAudioApplicationEditor::evaluateProgramIsTemporary(const Vantor::Program& program,
                                                              std::function<void()> onProceed,
                                                              std::function<void()> onCancel)
{
    // Without a temporary preset onProceed runs before this method returns, so a caller must have
    // finished its own preparations by the time of the call.
    if (!program.isTemporary()) {
        if (onProceed)
            onProceed();
        return;
    }
    AlertHelper::showTwoButtonAlert(static_cast<int>(juce::MessageBoxIconType::WarningIcon), "Warning",
                                    "Current preset is not saved and will be discarded, do you wish to continue?",
                                    "Yes", "No", this, new QuestionCallback(std::move(onProceed), std::move(onCancel)),
                                    nullptr, false, 0);
}

// Asks only when the bank in memory already holds the name. An empty name or a missing bank goes
// straight to onProceed, which does its own checks; a namesake known only to the bank's file is
// caught later, when the file is read again. isCurrentBank changes the wording only.
void ZelvikAudioApplicationEditor::evaluateProgramOverwrite(const juce::String& name, int bankIndex, bool isCurrentBank,
                                                            std::function<void()> onProceed,
                                                            std::function<void()> onCancel)
{
    const Vantor::ProgramBank* bank = application.getProgramBankAggregator().getProgramBank(bankIndex);
    if (bank == nullptr || name.isEmpty() || !bank->containsProgram(Vantor::fromJuceString(name))) {
        if (onProceed)
            onProceed();
        return;
    }
    AlertHelper::showTwoButtonAlert(
        static_cast<int>(juce::MessageBoxIconType::WarningIcon), "Warning",
        "A Preset named '" + name + "' already exists in the " + (isCurrentBank ? "current" : "selected") +
            " bank, do you wish to overwrite it?",
        "Yes", "No", this, new QuestionCallback(std::move(onProceed), std::move(onCancel)), nullptr, false, 0);
}

// For a name the file has but memory lacks, which the overwrite question could not have covered.
// It only informs; the callers hide the name dialog themselves and store nothing.
void ZelvikAudioApplicationEditor::showPresetNameClash(const juce::String& name)
{
    juce::AlertWindow::showMessageBoxAsync(juce::MessageBoxIconType::WarningIcon, "Error",
                                           "A preset named '" + name +
                                               "' has already been stored by another instance, please choose another "
                                               "name.",
                                           "OK", this, nullptr);
}
