/*
 * Drives the editor's bank dialogs (create, rename, remove) from the menu pick to their effect on
 * the banks in memory and on the files in the banks folder. The fixture restarts the processor
 * over two stored banks and opens an editor. A test then calls pick, which leaves a question in
 * editor->alertWindow, and answers it with a key press. An error box lies on top of the question
 * and is found through topAlert, so it has to be acknowledged before the test goes on with the
 * question below. Failures come from a manager whose saves fail, from a folder put in place of a
 * bank file, or from a file that is damaged at start.
 */
#include "ui/editor/tests/BankFileTestSupport.h"

#include "app_framework/ProgramBankAggregator.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace BankFileTesting;
using Editor = ZelvikAudioApplicationEditor;

// Tail of the message for a taken name. The tests put "A Bank named '" and the typed name before
// it, so typing my bank gives "A Bank named 'my bank' already exists, ...".
const std::string existingBank = "' already exists, please remove it and try again or choose another name.";

// Looks at direct children, which is where AlertWindow puts its text fields. The cast gives null
// for buttons and labels, so they add nothing.
int countTextEditors(juce::AlertWindow& dialog)
{
    int count = 0;
    for (auto* child : dialog.getChildren())
        count += dynamic_cast<juce::TextEditor*>(child) != nullptr ? 1 : 0;
    return count;
}

// Starts every test with Alpha (A1, A2) as the current bank, A1 playing, and My Bank (M1) behind
// it.
class BankDialogsTest : public BankFileTest
{
protected:
    void SetUp() override
    {
        BankFileTest::SetUp();
        // Has to come before openEditor, because restartWith closes the editor and replaces the
        // processor the editor works on.
        restartWith({makeBank("Alpha", {"A1", "A2"}), makeBank("My Bank", {"M1"})});
        openEditor();
    }

    /** The error box on top, its message, acknowledged with OK. */
    std::string acknowledgeError()
    {
        // Without an error the top window may be the question itself, so the two are told apart by
        // pointer. The marker text lets a test assert that no error came up, without a failure in
        // here.
        juce::AlertWindow* box = topAlert();
        if (box == nullptr || box == editor->alertWindow.get())
            return "<no error box>";
        EXPECT_EQ(box->getName(), "Error");
        EXPECT_EQ(box->getAlertType(), juce::MessageBoxIconType::WarningIcon);
        // The text is copied out before Return is pressed, as the box may not outlive its answer.
        const std::string message = alertMessage(*box).toStdString();
        press(*box, juce::KeyPress::returnKey);
        return message;
    }

    // Names come in the aggregator's order, so comparing the list also checks the position of the
    // banks.
    std::vector<std::string> bankNames()
    {
        std::vector<std::string> names;
        for (int index = 0; index < banks().getNumProgramBanks(); ++index)
            names.push_back(banks().getProgramBank(index)->getName().toStdString());
        return names;
    }

    // Expected when a create or rename cannot save, and also when a rename cannot delete the old
    // file. The folder's path closes the message.
    std::string savingError()
    {
        return "Error while saving the bank.\nPlease check your user permissions for the bank folder:\n\n" +
               banksFolder().string();
    }
};

// The dialogs ---------------------------------------------------------------------------------------------------

struct DialogRow
{
    // Becomes the last part of the generated test name, so it has to be unique in the table and
    // made of letters, digits or underscores.
    const char* name;
    int menuId;
    const char* title;
    std::string message;
    // Null means the dialog has no text field, as for Remove.
    const char* initialText;
    const char* acceptText;
    const char* rejectText;
};

// The fixture is set up anew for each row, so the bank removed by the Remove row is back for other
// tests.
class BankDialogTableTest : public BankDialogsTest, public ::testing::WithParamInterface<DialogRow>
{};

TEST_P(BankDialogTableTest, EachDialogShowsItsRow)
{
    const DialogRow& row = GetParam();
    pick(row.menuId);
    juce::AlertWindow* dialog = editor->alertWindow.get();
    // Stops the test here on null, because the lines below dereference the dialog.
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(topAlert(), dialog);
    // With false it is enough to be anywhere among the modal components; the line above already
    // checks that the dialog is the top one.
    EXPECT_TRUE(dialog->isCurrentlyModal(false));
    EXPECT_EQ(dialog->getName(), row.title);
    EXPECT_EQ(alertMessage(*dialog).toStdString(), row.message);
    EXPECT_EQ(dialog->getAlertType(), juce::MessageBoxIconType::QuestionIcon);
    if (row.initialText != nullptr) {
        ASSERT_NE(dialog->getTextEditor("BankName"), nullptr);
        EXPECT_EQ(dialog->getTextEditorContents("BankName"), row.initialText);
        EXPECT_EQ(countTextEditors(*dialog), 1);
    } else {
        EXPECT_EQ(countTextEditors(*dialog), 0);
    }
    // Two buttons in all, and both expected captions found below, leave no room for a third
    // choice.
    EXPECT_EQ(dialog->getNumButtons(), 2);
    ASSERT_NE(buttonNamed(*dialog, row.acceptText), nullptr);
    ASSERT_NE(buttonNamed(*dialog, row.rejectText), nullptr);

    // Escape answers with the other button: nothing changes and the dialog hides.
    const std::vector<std::string> listing = folderListing();
    press(*dialog, juce::KeyPress::escapeKey);
    // Reading the pointer after the answer relies on the editor hiding the window and keeping the
    // object until the next pick.
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_EQ(folderListing(), listing);
    EXPECT_EQ(bankNames(), (std::vector<std::string>{"Alpha", "My Bank"}));

    // Return accepts: each dialog then acts (create and rename with the initial text fail as taken or as the same
    // name; remove removes).
    pick(row.menuId);
    // The second pick may have made a new window, so it is read from the editor again and not
    // through the older pointer.
    press(*editor->alertWindow, juce::KeyPress::returnKey);
    if (row.menuId == Editor::deleteBankId)
        EXPECT_EQ(bankNames(), std::vector<std::string>{"My Bank"});
    else if (row.menuId == Editor::newBankId)
        EXPECT_EQ(acknowledgeError(), "A Bank named 'My Bank" + existingBank);
    else
        EXPECT_FALSE(editor->alertWindow->isVisible());
}

// Create proposes My Bank, which collides with a loaded bank here, while Rename starts from the
// current bank's name. The row name ends the test name, as in
// Dialogs/BankDialogTableTest.EachDialogShowsItsRow/Create.
INSTANTIATE_TEST_SUITE_P(Dialogs, BankDialogTableTest,
                         ::testing::Values(DialogRow{"Create", Editor::newBankId, "Create new Bank",
                                                     "Enter the new Bank name:", "My Bank", "OK", "Cancel"},
                                           DialogRow{"Rename", Editor::renameBankId, "Edit bank name",
                                                     "Enter the new bank name:", "Alpha", "OK", "Cancel"},
                                           DialogRow{
                                               "Remove", Editor::deleteBankId, "Remove bank",
                                               "Are you sure to delete 'Alpha'?\nCurrent settings will be discarded.",
                                               nullptr, "Yes", "No"}),
                         [](const ::testing::TestParamInfo<DialogRow>& info) { return std::string(info.param.name); });

// Names -----------------------------------------------------------------------------------------------------------

struct NameRow
{
    const char* name;
    std::string typed;
    std::string expectedError; // empty: the bank is created
    // Set where the message goes on after the expected text, so that its beginning alone is
    // compared.
    bool errorStartsWith = false;
};

class BankNameTest : public BankDialogsTest, public ::testing::WithParamInterface<NameRow>
{};

// All rows are refused names. Besides the message, the test checks that a refusal leaves folder,
// banks and files as they were, and that the question returns with its proposed name instead of
// the typed one.
TEST_P(BankNameTest, CreateChecksTheNameAndReopensWithTheInitialText)
{
    const NameRow& row = GetParam();
    // Written after the processor has loaded its banks, so Hidden is on disk but not in the bank
    // list. Typing hidden can therefore be refused only by looking into the folder. The listing is
    // taken afterwards and includes this file.
    writeBytes(bankPath("Hidden"), "written behind the processor's back");
    const std::vector<std::string> listing = folderListing();
    pick(Editor::newBankId);
    answerDialog(row.typed.c_str());
    const std::string error = acknowledgeError();
    // rfind with position 0 can match nowhere but at the start, so 0 means the message begins with
    // the expected text; otherwise the answer is npos.
    if (row.errorStartsWith)
        EXPECT_EQ(error.rfind(row.expectedError, 0), 0u) << error;
    else
        EXPECT_EQ(error, row.expectedError);
    EXPECT_EQ(folderListing(), listing);
    EXPECT_EQ(bankNames(), (std::vector<std::string>{"Alpha", "My Bank"}));
    EXPECT_EQ(fileBytes(bankPath("Hidden")), "written behind the processor's back");
    ASSERT_NE(editor->alertWindow, nullptr);
    // Also shows that the acknowledged error box is gone from the top.
    EXPECT_EQ(topAlert(), editor->alertWindow.get());
    EXPECT_EQ(editor->alertWindow->getTextEditorContents("BankName"), "My Bank");
}

// The message repeats the name as typed: my bank is reported in lower case although the loaded
// bank is My Bank.
INSTANTIATE_TEST_SUITE_P(
    Names, BankNameTest,
    ::testing::Values(NameRow{"OnlySpaces", "   ", "Bank name cannot be empty."},
                      NameRow{"LoadedInOtherCase", "my bank", "A Bank named 'my bank" + existingBank},
                      NameRow{"FileInOtherCase", "hidden", "A Bank named 'hidden" + existingBank},
                      NameRow{"Separator", "a/b", "Program bank name not usable as a file name: ", true},
                      NameRow{"Parent", "..", "Program bank name not usable as a file name: ", true},
                      NameRow{"DeviceName", "CON", "Program bank name not usable as a file name: ", true},
                      NameRow{"Tab", "x\ty", "Program bank name not usable as a file name: ", true},
                      NameRow{"TooLong", std::string(300, 'a'), "Program bank name not usable as a file name: ", true}),
    [](const ::testing::TestParamInfo<NameRow>& info) { return std::string(info.param.name); });

// Create ----------------------------------------------------------------------------------------------------------

TEST_F(BankDialogsTest, CreateStoresThePlayingValuesUnderTheTrimmedName)
{
    MainEditorTesting::RecordingListener listener;
    editor->addListener(&listener);
    Vantor::Program& playing = *application->getCurrentProgramObject();
    // Picks a value that differs from the present one: 0 becomes 0.5, anything else becomes 0.
    // Without a real change the stored value checked below could match by chance.
    const float value = playing.getParameterValue(0) == 0.0f ? 0.5f : 0.0f;
    playing.setParameterValue(0, value);
    application->getUndoRedoHandler().clear();
    pick(Editor::newBankId);
    // The event is expected as soon as the menu entry is picked, before a name has been typed or
    // accepted.
    EXPECT_EQ(listener.types, std::vector<int32_t>{Editor::beforeBankCreated});
    // The two spaces on either side must not reach the bank name or the file name.
    answerDialog("  Live  ");
    // The listener is a local object and the editor lives on until TearDown, so it has to be
    // removed before the test returns.
    editor->removeListener(&listener);

    EXPECT_EQ(acknowledgeError(), "<no error box>");
    EXPECT_FALSE(editor->alertWindow->isVisible());
    EXPECT_EQ(currentBankName(), "Live");
    EXPECT_EQ(currentPresetName(), "A1");
    EXPECT_FALSE(application->getCurrentProgramObject()->isModified());
    const auto stored = readBankFile("Live");
    ASSERT_TRUE(stored.has_value());
    EXPECT_EQ(stored->getName().toStdString(), "Live");
    // The new bank holds just the playing preset; A2 stays behind in Alpha.
    EXPECT_EQ(presetNames(*stored), std::vector<std::string>{"A1"});
    EXPECT_FLOAT_EQ(stored->getProgram(0)->getParameterValue(0), value);
    EXPECT_EQ(editor->presetSelector.getText(), "A1");
}

TEST_F(BankDialogsTest, CreateMovesATemporaryPresetIntoTheNewBank)
{
    // Ghost joins Alpha in memory as a temporary preset. A successful create has to take it out of
    // Alpha, store it in Live and end its temporary state.
    restoreTemporaryPreset("Ghost");
    pick(Editor::newBankId);
    answerDialog("Live");
    EXPECT_EQ(currentBankName(), "Live");
    EXPECT_EQ(currentPresetName(), "Ghost");
    EXPECT_FALSE(application->getCurrentProgramObject()->isTemporary());
    EXPECT_EQ(presetNames(*banks().getProgramBank(banks().indexOfProgramBank(Vantor::String("Alpha")))),
              (std::vector<std::string>{"A1", "A2"}));
    const auto stored = readBankFile("Live");
    ASSERT_TRUE(stored.has_value());
    EXPECT_EQ(presetNames(*stored), std::vector<std::string>{"Ghost"});
}

TEST_F(BankDialogsTest, AFailedCreateShowsTheErrorAndKeepsTheTemporaryPreset)
{
    restoreTemporaryPreset("Ghost");
    // SetUp has already written the bank files through a manager of its own, so the failure hits
    // the save that the dialog asks for.
    installFailingManager().failSaves = true;
    const std::vector<std::string> listing = folderListing();
    pick(Editor::newBankId);
    answerDialog("Live");
    EXPECT_EQ(acknowledgeError(), savingError());
    EXPECT_EQ(bankNames(), (std::vector<std::string>{"Alpha", "My Bank"}));
    EXPECT_EQ(folderListing(), listing);
    EXPECT_EQ(currentBankName(), "Alpha");
    EXPECT_EQ(currentPresetName(), "Ghost");
    // Creating would have moved Ghost to Live; after the failed save it must still be found in
    // Alpha.
    EXPECT_TRUE(banks().getCurrentProgramBank()->containsProgram(Vantor::String("Ghost")));
    ASSERT_NE(editor->alertWindow, nullptr);
    EXPECT_EQ(editor->alertWindow->getName(), "Create new Bank");
    EXPECT_EQ(editor->alertWindow->getTextEditorContents("BankName"), "My Bank");
}

// Rename ----------------------------------------------------------------------------------------------------------

TEST_F(BankDialogsTest, RenamingToTheSameNameInOtherCaseChangesNothing)
{
    // The bytes are kept to show that the file is not even rewritten. The new letter case is not
    // taken over either: the bank stays Alpha after ALPHA is accepted.
    const std::string before = fileBytes(bankPath("Alpha"));
    pick(Editor::renameBankId);
    answerDialog("ALPHA");
    EXPECT_FALSE(editor->alertWindow->isVisible());
    EXPECT_EQ(acknowledgeError(), "<no error box>");
    EXPECT_EQ(bankNames(), (std::vector<std::string>{"Alpha", "My Bank"}));
    EXPECT_EQ(fileBytes(bankPath("Alpha")), before);
}

TEST_F(BankDialogsTest, RenamingABankWithoutFileWritesItThenReplacesItAndKeepsTheUnsavedPreset)
{
    // Alpha now exists in memory alone. The rename must still succeed and store both A1 and A2
    // under the new name.
    std::filesystem::remove(bankPath("Alpha"));
    Vantor::Program& playing = *application->getCurrentProgramObject();
    const float value = playing.getParameterValue(0) == 0.0f ? 0.5f : 0.0f;
    playing.setParameterValue(0, value);
    pick(Editor::renameBankId);
    answerDialog("Live");

    EXPECT_EQ(acknowledgeError(), "<no error box>");
    // Whatever the rename writes on its way, the old name must have no file at the end.
    EXPECT_FALSE(std::filesystem::exists(bankPath("Alpha")));
    const auto stored = readBankFile("Live");
    ASSERT_TRUE(stored.has_value());
    EXPECT_EQ(presetNames(*stored), (std::vector<std::string>{"A1", "A2"}));
    EXPECT_EQ(currentBankName(), "Live");
    EXPECT_EQ(currentPresetName(), "A1");
    // The edit has to survive as an unsaved one: the preset still counts as modified and keeps its
    // new value, while its bank entry follows to Live.
    EXPECT_TRUE(application->getCurrentProgramObject()->isModified());
    EXPECT_FLOAT_EQ(application->getCurrentProgramObject()->getParameterValue(0), value);
    EXPECT_EQ(application->getCurrentProgramObject()->getBank().toStdString(), "Live");
    EXPECT_FALSE(editor->alertWindow->isVisible());
}

TEST_F(BankDialogsTest, AFailedRenameKeepsTheBankAndItsFile)
{
    // Gives the playing preset an unsaved change, so that the test can notice if the failed rename
    // drops it.
    Vantor::Program& playing = *application->getCurrentProgramObject();
    playing.setParameterValue(0, playing.getParameterValue(0) == 0.0f ? 0.5f : 0.0f);
    const std::string before = fileBytes(bankPath("Alpha"));
    installFailingManager().failSaves = true;
    pick(Editor::renameBankId);
    answerDialog("Live");
    EXPECT_EQ(acknowledgeError(), savingError());
    EXPECT_EQ(bankNames(), (std::vector<std::string>{"Alpha", "My Bank"}));
    EXPECT_EQ(fileBytes(bankPath("Alpha")), before);
    EXPECT_FALSE(std::filesystem::exists(bankPath("Live")));
    EXPECT_TRUE(application->getCurrentProgramObject()->isModified());
    ASSERT_NE(editor->alertWindow, nullptr);
    EXPECT_EQ(editor->alertWindow->getName(), "Edit bank name");
    // The field starts over from the current bank's name, not from the rejected attempt Live.
    EXPECT_EQ(editor->alertWindow->getTextEditorContents("BankName"), "Alpha");
}

TEST_F(BankDialogsTest, AnUndeletableOldFileGivesTheErrorAndTheNewFileGoesAgain)
{
    std::filesystem::remove(bankPath("Alpha"));
    // writeBytes creates the parent folders, so Alpha.bank becomes a folder with one entry.
    // Deleting it as a file fails whatever rights the test runs with, while writing Live.bank
    // beside it still works.
    writeBytes(bankPath("Alpha") / "inside", "x");
    pick(Editor::renameBankId);
    answerDialog("Live");
    EXPECT_EQ(acknowledgeError(), savingError());
    // The new file was written before the old one failed to go. It has to be taken back, or the
    // folder would hold Live beside a bank that kept the name Alpha.
    EXPECT_FALSE(std::filesystem::exists(bankPath("Live")));
    EXPECT_TRUE(std::filesystem::exists(bankPath("Alpha") / "inside"));
    EXPECT_EQ(bankNames(), (std::vector<std::string>{"Alpha", "My Bank"}));
}

// Remove ----------------------------------------------------------------------------------------------------------

TEST_F(BankDialogsTest, RemovingTheFirstBankMakesTheSecondCurrentAndRemovingAnotherThePreviousOne)
{
    restartWith({makeBank("Alpha", {"A1"}), makeBank("Beta", {"B1", "B2"}), makeBank("Gamma", {"G1"})});
    // Beta remembers its second preset. Once Alpha is gone B2 must play; B1 would mean that the
    // bank's own position was lost.
    banks().getProgramBank(1)->setCurrentProgramIndex(1);
    openEditor();
    pick(Editor::deleteBankId);
    answerDialog(nullptr);
    EXPECT_EQ(bankNames(), (std::vector<std::string>{"Beta", "Gamma"}));
    // Beta moves from index 1 to 0 when Alpha leaves the list, so the current index has to name
    // its new place.
    EXPECT_EQ(banks().getCurrentProgramBankIndex(), 0);
    EXPECT_EQ(currentPresetName(), "B2");
    EXPECT_FALSE(std::filesystem::exists(bankPath("Alpha")));

    // Gamma is last, now at index 1, so its removal has to fall back to the bank before it. Its
    // file is deleted by hand first, which must not turn the removal into an error.
    application->setCurrentProgramBank(1);
    std::filesystem::remove(bankPath("Gamma"));
    pick(Editor::deleteBankId);
    answerDialog(nullptr);
    EXPECT_EQ(acknowledgeError(), "<no error box>");
    EXPECT_EQ(bankNames(), std::vector<std::string>{"Beta"});
    EXPECT_EQ(currentBankName(), "Beta");
    EXPECT_EQ(editor->presetSelector.getText(), "B2");
}

TEST_F(BankDialogsTest, AnUndeletableFileGivesTheErrorAndTheQuestionAgain)
{
    std::filesystem::remove(bankPath("Alpha"));
    // A folder with an entry stands in for the bank file again, so the delete fails and the bank
    // must stay in the list.
    writeBytes(bankPath("Alpha") / "inside", "x");
    pick(Editor::deleteBankId);
    answerDialog(nullptr);
    EXPECT_EQ(acknowledgeError(),
              "Error while deleting the bank.\nPlease check your user permissions for the bank folder:\n\n" +
                  banksFolder().string());
    EXPECT_EQ(bankNames(), (std::vector<std::string>{"Alpha", "My Bank"}));
    EXPECT_EQ(currentBankName(), "Alpha");
    ASSERT_NE(editor->alertWindow, nullptr);
    EXPECT_EQ(editor->alertWindow->getName(), "Remove bank");
    // The question is left open here; TearDown closes the editor and ends alerts that remain.
    EXPECT_TRUE(editor->alertWindow->isCurrentlyModal(false));
}

// Lifetime and damaged files ------------------------------------------------------------------------------------

TEST_F(BankDialogsTest, DeletingTheEditorWhileADialogWaitsAnswersNothing)
{
    const std::vector<std::string> listing = folderListing();
    const std::string before = fileBytes(bankPath("Alpha"));
    for (int id : {static_cast<int>(Editor::newBankId), static_cast<int>(Editor::renameBankId),
                   static_cast<int>(Editor::deleteBankId)}) {
        // The round before ended with editor.reset(), so a new editor is needed for the next
        // dialog.
        openEditor();
        pick(id);
        ASSERT_NE(editor->alertWindow, nullptr);
        // The remove question has no such field and gives null. For the others Live is a name that
        // would be accepted, so an answer given by mistake would show up in the folder or the bank
        // list.
        if (auto* field = editor->alertWindow->getTextEditor("BankName"))
            field->setText("Live", false);
        editor.reset();
        // Delivers what was still queued for the dialog. A callback that reached for the deleted
        // editor would run here.
        pump();
        EXPECT_EQ(topAlert(), nullptr);
    }
    EXPECT_EQ(folderListing(), listing);
    EXPECT_EQ(fileBytes(bankPath("Alpha")), before);
    EXPECT_EQ(bankNames(), (std::vector<std::string>{"Alpha", "My Bank"}));
}

TEST_F(BankDialogsTest, ADamagedDefaultBankFileIsNeitherRenamedNorRemoved)
{
    // The JSON breaks off inside the Programs array, so it cannot be parsed.
    const std::string damaged = "{\"Name\": \"Oskevar\", \"Programs\": [";
    restartWith({}, {{"Oskevar.bank", damaged}});
    openEditor();
    // With nothing loadable in the folder the processor plays its in-memory default bank of that name.
    ASSERT_EQ(bankNames(), std::vector<std::string>{"Oskevar"});
    // Rename and remove are both compared with this beginning; what follows it is left open.
    const std::string refusal = "The bank file Oskevar.bank was not readable when loaded and is kept as it is; ";

    pick(Editor::renameBankId);
    answerDialog("Live");
    std::string error = acknowledgeError();
    EXPECT_EQ(error.rfind(refusal, 0), 0u) << error;
    EXPECT_FALSE(std::filesystem::exists(bankPath("Live")));
    EXPECT_EQ(bankNames(), std::vector<std::string>{"Oskevar"});

    // A second bank, so that the default one may be removed.
    answerDialog(nullptr, juce::KeyPress::escapeKey);
    // Escape has just closed the rename question that came back after the refusal, so the menu can
    // be used again.
    pick(Editor::newBankId);
    answerDialog("Live");
    ASSERT_EQ(currentBankName(), "Live");
    // Creating Live made it the current bank, and the remove entry acts on the current one.
    application->setCurrentProgramBank(banks().indexOfProgramBank(Vantor::String("Oskevar")));
    pick(Editor::deleteBankId);
    answerDialog(nullptr);
    error = acknowledgeError();
    EXPECT_EQ(error.rfind(refusal, 0), 0u) << error;

    // Rename, create and remove have all run by now, and the damaged bytes must still be the ones
    // written at the start.
    EXPECT_EQ(fileBytes(bankPath("Oskevar")), damaged);
    EXPECT_EQ(bankNames(), (std::vector<std::string>{"Oskevar", "Live"}));
}

} // namespace
