/*
 * Drives the editor's modal dialogs and error boxes with simulated key presses and checks what
 * their callbacks receive. The fixture opens one name dialog whose callback writes into a shared
 * record, and the tests press a key or destroy a window and then compare that record. An empty
 * name takes a longer path: the answer raises an error box, and acknowledging that box calls back
 * to open the dialog again. The last tests cover lifetime, where a dialog is replaced or the
 * editor goes away before an answer arrives. Each test must call openEditor() first, because the
 * helpers use the editor directly.
 */
#include "ui/editor/tests/BankFileTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace BankFileTesting;

// The results list grows with each answer, while names grows only when takeDialogName accepts one,
// so a rejected name leaves a result without a name.
struct Answered
{
    std::vector<int> results;
    std::vector<std::string> names;
    int reopened = 0;
};

class EditorDialogsTest : public BankFileTest
{
protected:
    static ZelvikAudioApplicationEditor::DialogContent nameDialog()
    {
        return {"Create new Bank", "Enter the new Bank name:", "BankName", "My Bank", "OK", "Cancel"};
    }

    /** Shows the name dialog; its answer records the result and, past the common start, the name. */
    juce::AlertWindow& showNameDialog()
    {
        return editor->showDialog(nameDialog(),
                                  [this](ZelvikAudioApplicationEditor& shownBy, juce::AlertWindow& dialog, int result) {
                                      // Recorded before the name is examined, so cancelled and
                                      // rejected answers are counted too.
                                      answered.results.push_back(result);
                                      Vantor::String name;
                                      if (shownBy.takeDialogName(
                                              dialog, result, "BankName", "Bank name cannot be empty.",
                                              [this](ZelvikAudioApplicationEditor& again) {
                                                  ++answered.reopened;
                                                  showNameDialogOn(again);
                                              },
                                              name))
                                          answered.names.push_back(name.toStdString());
                                  });
    }

    // Reopening goes through the fixture's own editor, so the check that the callback was handed
    // that same editor must hold for the new dialog to belong to it.
    void showNameDialogOn(ZelvikAudioApplicationEditor& shownBy)
    {
        EXPECT_EQ(&shownBy, editor.get());
        showNameDialog();
    }

    Answered answered;
};

TEST_F(EditorDialogsTest, ADialogIsHeldByTheEditorModalAndBuiltFromItsContent)
{
    openEditor();
    juce::AlertWindow& dialog = showNameDialog();
    EXPECT_EQ(editor->alertWindow.get(), &dialog);
    EXPECT_TRUE(dialog.isCurrentlyModal(false));
    EXPECT_EQ(topAlert(), &dialog);
    EXPECT_EQ(dialog.getName(), "Create new Bank");
    EXPECT_EQ(alertMessage(dialog), "Enter the new Bank name:");
    EXPECT_EQ(dialog.getAlertType(), juce::MessageBoxIconType::QuestionIcon);
    ASSERT_NE(dialog.getTextEditor("BankName"), nullptr);
    EXPECT_EQ(dialog.getTextEditorContents("BankName"), "My Bank");
    EXPECT_EQ(dialog.getNumButtons(), 2);
    EXPECT_NE(buttonNamed(dialog, "OK"), nullptr);
    EXPECT_NE(buttonNamed(dialog, "Cancel"), nullptr);
    press(dialog, juce::KeyPress::escapeKey);
    EXPECT_EQ(answered.results, std::vector<int>{0});
    EXPECT_FALSE(dialog.isVisible());
    // An answered dialog is hidden but still owned by the editor, which is why the reference can
    // still be read here.
    EXPECT_EQ(editor->alertWindow.get(), &dialog);
}

// Rows are filled by position, so the field order must match the braces in the instantiation
// below.
struct KeyRow
{
    const char* name;
    int keyCode;
    const char* typed;
    std::vector<int> results;
    std::vector<std::string> names;
    bool visibleAfter;
};

class EditorDialogKeyTest : public EditorDialogsTest, public ::testing::WithParamInterface<KeyRow>
{};

TEST_P(EditorDialogKeyTest, ReturnAcceptsWithTheTrimmedNameAndEscapeHides)
{
    const KeyRow& row = GetParam();
    openEditor();
    juce::AlertWindow& dialog = showNameDialog();
    dialog.getTextEditor("BankName")->setText(row.typed, false);
    press(dialog, row.keyCode);
    EXPECT_EQ(answered.results, row.results);
    EXPECT_EQ(answered.names, row.names);
    EXPECT_EQ(dialog.isVisible(), row.visibleAfter);
    EXPECT_EQ(answered.reopened, 0);
}

// Only spaces are trimmed: "  Live  " gives "Live", but "\tLive " keeps its tab. Return leaves the
// dialog visible, whereas Escape yields result 0, no name and a hidden dialog. GoogleTest needs
// the row names to be unique and free of spaces.
INSTANTIATE_TEST_SUITE_P(
    Keys, EditorDialogKeyTest,
    ::testing::Values(KeyRow{"ReturnTrimsSpaces", juce::KeyPress::returnKey, "  Live  ", {1}, {"Live"}, true},
                      KeyRow{"TabsStay", juce::KeyPress::returnKey, "\tLive ", {1}, {"\tLive"}, true},
                      KeyRow{"EscapeHides", juce::KeyPress::escapeKey, "Live", {0}, {}, false}),
    [](const ::testing::TestParamInfo<KeyRow>& info) { return std::string(info.param.name); });

TEST_F(EditorDialogsTest, AnEmptyNameShowsTheErrorBoxWhoseAcknowledgementOpensTheDialogAnew)
{
    openEditor();
    juce::AlertWindow& first = showNameDialog();
    // Three spaces trim to nothing, so this counts as an empty name.
    first.getTextEditor("BankName")->setText("   ", false);
    press(first, juce::KeyPress::returnKey);
    EXPECT_TRUE(answered.names.empty());

    juce::AlertWindow* box = topAlert();
    ASSERT_NE(box, nullptr);
    // Stops here if the error box is not on top, since the next key press would otherwise answer
    // the first dialog again.
    ASSERT_NE(box, &first);
    EXPECT_EQ(box->getName(), "Error");
    EXPECT_EQ(alertMessage(*box), "Bank name cannot be empty.");
    EXPECT_EQ(box->getAlertType(), juce::MessageBoxIconType::WarningIcon);
    EXPECT_NE(buttonNamed(*box, "OK"), nullptr);
    EXPECT_TRUE(first.isVisible());
    EXPECT_EQ(answered.reopened, 0);

    // Acknowledging replaces the first dialog, so its reference must not be used from here on.
    press(*box, juce::KeyPress::returnKey);
    EXPECT_EQ(answered.reopened, 1);
    ASSERT_NE(editor->alertWindow, nullptr);
    EXPECT_EQ(topAlert(), editor->alertWindow.get());
    // The new dialog starts from the default text, not from the rejected spaces.
    EXPECT_EQ(editor->alertWindow->getTextEditorContents("BankName"), "My Bank");
}

TEST_F(EditorDialogsTest, AReplacedDialogAndADeletedEditorAreNeverAnswered)
{
    openEditor();
    // A SafePointer turns null when its component is deleted, so the check after the second dialog
    // opens proves that replacing destroys the first at once.
    juce::Component::SafePointer<juce::AlertWindow> first(&showNameDialog());
    juce::AlertWindow& second = showNameDialog();
    EXPECT_EQ(first, nullptr);
    // Delivers whatever is still queued, so a late answer from the destroyed dialog would show up
    // in the results.
    pump();
    EXPECT_TRUE(answered.results.empty());
    EXPECT_EQ(topAlert(), &second);

    second.getTextEditor("BankName")->setText("Live", false);
    editor.reset();
    pump();
    EXPECT_TRUE(answered.results.empty());
    EXPECT_EQ(topAlert(), nullptr);
}

TEST_F(EditorDialogsTest, AnErrorBoxOutlivingItsEditorOpensNothing)
{
    openEditor();
    int reopened = 0;
    editor->showErrorBox(editor->folderErrorMessage("Error while saving the bank."),
                         [&reopened](ZelvikAudioApplicationEditor&) { ++reopened; });
    juce::AlertWindow* box = topAlert();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(alertMessage(*box).toStdString(),
              "Error while saving the bank.\nPlease check your user permissions for the bank folder:\n\n" +
                  banksFolder().string());
    // The box is not destroyed with the editor, so it can still be pressed, but its callback must
    // not run without an editor to pass.
    editor.reset();
    press(*box, juce::KeyPress::returnKey);
    EXPECT_EQ(reopened, 0);
}

} // namespace
