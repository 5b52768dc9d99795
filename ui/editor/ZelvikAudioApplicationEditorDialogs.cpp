/*
 * Shows the editor's alert windows and brings their answers back without blocking. showDialog puts
 * one window on screen and returns at once; when the user answers, the record it registered calls
 * the given function, which in the preset edits goes through acceptDialog or takeDialogName to
 * sort out cancels and empty names before the real work starts. alertWindow owns the dialog on
 * show, so opening another one ends the last. The small bank file helpers at the end serve the
 * preset edits.
 */
#include "ui/editor/ZelvikAudioApplicationEditor.h"

#include "app_framework/ProgramBank.h"
#include "app_framework/juce/JuceConversions.h"
#include "product/ZelvikAudioApplication.h"

#include <utility>

namespace {

/** The answer record of a dialog: weak references to the editor and the dialog, and what to run. A dialog that was
    replaced by the next one, or went with its editor, is never answered. */
class DialogAnswerRecord : public juce::ModalComponentManager::Callback
{
public:
    DialogAnswerRecord(ZelvikAudioApplicationEditor& owner, juce::AlertWindow& shown,
                       ZelvikAudioApplicationEditor::DialogAnswer onAnswer)
        : editor(&owner), dialog(&shown), answer(std::move(onAnswer))
    {}

    void modalStateFinished(int result) override
    {
        if (editor == nullptr || dialog == nullptr || !answer)
            return;
        answer(*editor, *dialog, result);
    }

private:
    juce::Component::SafePointer<ZelvikAudioApplicationEditor> editor;
    juce::Component::SafePointer<juce::AlertWindow> dialog;
    ZelvikAudioApplicationEditor::DialogAnswer answer;
};

} // namespace

juce::AlertWindow& ZelvikAudioApplicationEditor::showDialog(const DialogContent& content, DialogAnswer answer)
{
    // The assignment deletes the dialog shown before, so a reference to it must not be used after
    // this point; its pending record then finds a null pointer and stays silent.
    alertWindow = std::make_unique<juce::AlertWindow>(content.title, content.message,
                                                      juce::MessageBoxIconType::QuestionIcon, nullptr);
    juce::AlertWindow& dialog = *alertWindow;
    if (content.fieldName.isNotEmpty())
        dialog.addTextEditor(content.fieldName, content.initialText, juce::String(), false);
    // acceptDialog takes 1 as yes, so the two numbers must stay in step with its test.
    dialog.addButton(content.acceptText, 1, juce::KeyPress(juce::KeyPress::returnKey));
    dialog.addButton(content.rejectText, 0, juce::KeyPress(juce::KeyPress::escapeKey));
    dialog.setEscapeKeyCancels(true);
    dialog.centreAroundComponent(this, dialog.getWidth(), dialog.getHeight());
    // The last argument tells JUCE not to delete the window when it is dismissed, because
    // alertWindow owns it; the record itself passes to JUCE's modal manager, which deletes it.
    dialog.enterModalState(true, new DialogAnswerRecord(*this, dialog, std::move(answer)), false);
    return dialog;
}

// A rejected dialog is hidden here, but an accepted one stays visible, so the caller has to hide
// it when its work is done.
bool ZelvikAudioApplicationEditor::acceptDialog(juce::AlertWindow& dialog, int result)
{
    if (result == 1)
        return true;
    dialog.setVisible(false);
    return false;
}

bool ZelvikAudioApplicationEditor::takeDialogName(juce::AlertWindow& dialog, int result, const juce::String& fieldName,
                                                  const juce::String& emptyMessage, const DialogOpener& reopen,
                                                  Vantor::String& name)
{
    if (!acceptDialog(dialog, result))
        return false;
    // Only the plain space is trimmed: a tab or another blank the user typed stays part of the name.
    name = Vantor::fromJuceString(dialog.getTextEditorContents(fieldName)).trim(U' ');
    // name is already overwritten at this point, so it counts only when the method returns true;
    // an entry of three spaces trims to nothing and ends here.
    if (name.isNullOrEmpty()) {
        showErrorBox(emptyMessage, reopen);
        return false;
    }
    return true;
}

void ZelvikAudioApplicationEditor::showErrorBox(const juce::String& message, DialogOpener reopen)
{
    juce::Component::SafePointer<ZelvikAudioApplicationEditor> editor(this);
    juce::AlertWindow::showMessageBoxAsync(juce::MessageBoxIconType::WarningIcon, "Error", message, "OK", this,
                                           juce::ModalCallbackFunction::create([editor, reopen](int) {
                                               if (editor != nullptr && reopen)
                                                   reopen(*editor);
                                           }));
}

juce::String ZelvikAudioApplicationEditor::folderErrorMessage(const juce::String& firstLine)
{
    return firstLine + "\nPlease check your user permissions for the bank folder:\n\n" +
           Vantor::toJuceString(bankFiles().getFolderPath());
}

ZelvikBankFiles ZelvikAudioApplicationEditor::bankFiles()
{
    return ZelvikBankFiles(application);
}

Vantor::Result ZelvikAudioApplicationEditor::readStoredBank(const Vantor::ProgramBank& memory,
                                                            Vantor::ProgramBank& target)
{
    return bankFiles().readStoredBank(memory, target);
}
