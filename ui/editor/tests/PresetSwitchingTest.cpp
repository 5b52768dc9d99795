/*
 * Drives preset changes through the arrow buttons, the selector and a MIDI binding, and checks
 * when the editor asks before leaving a preset. A modified stored preset is left silently, whereas
 * leaving a temporary one raises a Yes/No question whose answer decides whether the switch
 * happens. The questions do not block: a click returns with the alert open, and the test then
 * answers it with a key press. The last part tests the overwrite question and the name clash box
 * by calling the editor directly.
 */
#include "ui/editor/tests/BankFileTestSupport.h"

#include "app_framework/MidiLearnHandler.h"
#include "app_framework/ProgramBankAggregator.h"
#include "core/JSON.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace {

using namespace BankFileTesting;
using Editor = ZelvikAudioApplicationEditor;

// Compared letter for letter with the alert's message, so a change of wording in the editor has to
// be repeated here.
const char* const temporaryQuestion = "Current preset is not saved and will be discarded, do you wish to continue?";

class PresetSwitchingTest : public BankFileTest
{
protected:
    // Leaves "A1" of "Alpha" current with the editor open. The overwrite tests inherit this state
    // and depend on the names "A2" and "A3" being held.
    void SetUp() override
    {
        BankFileTest::SetUp();
        restartWith({makeBank("Alpha", {"A1", "A2", "A3", "A4", "A5"}), makeBank("Beta", {"B1", "B2"})});
        openEditor();
    }

    // Calls the editor's listener directly instead of simulating the mouse, then pumps messages so
    // that queued work is done before the test looks at the result.
    void click(juce::Button& button)
    {
        editor->buttonClicked(&button);
        pump();
    }

    // The position counts within the current bank, so it starts from 0 again in another bank.
    int currentIndex() { return banks().getCurrentProgramBank()->getCurrentProgramIndex(); }

    /** The question on top, which must be the temporary-preset question. */
    juce::AlertWindow& temporaryQuestionShown()
    {
        juce::AlertWindow* question = topAlert();
        EXPECT_NE(question, nullptr);
        // A function that returns a reference cannot use ASSERT, which returns without a value.
        // Throwing ends the test instead, and GoogleTest reports the exception as a failure.
        if (question == nullptr)
            throw std::runtime_error("no question");
        EXPECT_EQ(question->getName(), "Warning");
        EXPECT_EQ(alertMessage(*question), temporaryQuestion);
        EXPECT_EQ(question->getAlertType(), juce::MessageBoxIconType::WarningIcon);
        EXPECT_NE(buttonNamed(*question, "Yes"), nullptr);
        EXPECT_NE(buttonNamed(*question, "No"), nullptr);
        return *question;
    }

    // Reads bank 0 whichever bank is current, so the list can still be compared after a switch to
    // "Beta".
    std::vector<std::string> alphaPresets() { return presetNames(*banks().getProgramBank(0)); }
};

TEST_F(PresetSwitchingTest, PreviousAndNextWrapAroundWithinTheBank)
{
    // Index 0 steps back to 4, the last of five presets, and the next step forward returns to 0.
    click(editor->previousPresetButton);
    EXPECT_EQ(currentIndex(), 4);
    EXPECT_EQ(editor->presetSelector.getText(), "A5");
    click(editor->nextPresetButton);
    EXPECT_EQ(currentIndex(), 0);
    click(editor->nextPresetButton);
    EXPECT_EQ(currentIndex(), 1);
    EXPECT_EQ(editor->presetSelector.getText(), "A2");
}

TEST_F(PresetSwitchingTest, AModifiedStoredPresetIsLeftWithoutAQuestionAndComesBackStored)
{
    Vantor::Program& first = *application->getCurrentProgramObject();
    const float stored = first.getParameterValue(0);
    // Gives a value that differs from the stored one, whatever that is. It is dropped on leaving,
    // so the way back must find the stored value and a cleared modified flag.
    first.setParameterValue(0, stored == 0.0f ? 0.5f : 0.0f);
    ASSERT_TRUE(first.isModified());
    click(editor->nextPresetButton);
    EXPECT_EQ(topAlert(), nullptr);
    EXPECT_EQ(currentIndex(), 1);
    click(editor->previousPresetButton);
    EXPECT_EQ(currentIndex(), 0);
    EXPECT_FALSE(application->getCurrentProgramObject()->isModified());
    EXPECT_FLOAT_EQ(application->getCurrentProgramObject()->getParameterValue(0), stored);
}

TEST_F(PresetSwitchingTest, YesOnTheTemporaryQuestionSwitchesAndRemovesTheTemporaryPreset)
{
    restoreTemporaryPreset("Ghost");
    const std::vector<std::string> before = alphaPresets();
    // The position of "Ghost" is read rather than assumed. The expected neighbour is worked out
    // from the list taken before the switch, because removing "Ghost" shifts the presets behind
    // it. If "Ghost" were last of six, at index 5, the target would be (5 + 1) % 6 = 0, which is
    // "A1".
    const size_t ghost = static_cast<size_t>(currentIndex());
    ASSERT_EQ(before[ghost], "Ghost");
    click(editor->nextPresetButton);
    press(temporaryQuestionShown(), juce::KeyPress::returnKey);
    EXPECT_EQ(alphaPresets(), (std::vector<std::string>{"A1", "A2", "A3", "A4", "A5"}));
    EXPECT_EQ(currentPresetName(), before[(ghost + 1) % before.size()]);
    EXPECT_EQ(editor->presetSelector.getText(), juce::String(before[(ghost + 1) % before.size()]));
    EXPECT_FALSE(application->getCurrentProgramObject()->isTemporary());
}

TEST_F(PresetSwitchingTest, NoOnTheTemporaryQuestionChangesNothingAndTheSelectorShowsTheNameAgain)
{
    restoreTemporaryPreset("Ghost");
    const std::vector<std::string> before = alphaPresets();
    click(editor->nextPresetButton);
    // Escape stands for No: the list and the current preset must be as before.
    press(temporaryQuestionShown(), juce::KeyPress::escapeKey);
    EXPECT_EQ(alphaPresets(), before);
    EXPECT_EQ(currentPresetName(), "Ghost");

    // Id 2002 is 1001 + 1000 + 1, preset "B2" in the other bank. The selector has already moved to
    // that entry when the question appears, so after No it must be put back to "Ghost".
    pick(2002);
    press(temporaryQuestionShown(), juce::KeyPress::escapeKey);
    EXPECT_EQ(alphaPresets(), before);
    EXPECT_EQ(currentBankName(), "Alpha");
    EXPECT_EQ(currentPresetName(), "Ghost");
    EXPECT_EQ(editor->presetSelector.getText(), "Ghost");
}

TEST_F(PresetSwitchingTest, APickInAnotherBankMakesThatBankAndPresetCurrent)
{
    pick(2002);
    EXPECT_EQ(currentBankName(), "Beta");
    EXPECT_EQ(currentPresetName(), "B2");
    EXPECT_EQ(editor->presetSelector.getText(), "B2");
}

TEST_F(PresetSwitchingTest, APickOfTheCurrentEntryChangesNothing)
{
    application->getCurrentProgramObject()->setParameterValue(0, 0.25f);
    // The flag is recorded rather than expected to be true, since the stored value could already
    // be 0.25. What counts is that the pick leaves it alone.
    const bool modified = application->getCurrentProgramObject()->isModified();
    editor->refreshPresetMenu(false);
    // A combo box sends no change message when the same entry is selected again, so the callback
    // is invoked by hand.
    editor->comboBoxChanged(&editor->presetSelector);
    pump();
    EXPECT_EQ(topAlert(), nullptr);
    EXPECT_EQ(currentPresetName(), "A1");
    EXPECT_EQ(application->getCurrentProgramObject()->isModified(), modified);

    // Even a temporary preset that is current stays, without a question.
    restoreTemporaryPreset("Ghost");
    editor->refreshPresetMenu(false);
    editor->comboBoxChanged(&editor->presetSelector);
    pump();
    EXPECT_EQ(topAlert(), nullptr);
    EXPECT_EQ(currentPresetName(), "Ghost");
    EXPECT_TRUE(banks().getCurrentProgramBank()->containsProgram(Vantor::String("Ghost")));
}

TEST_F(PresetSwitchingTest, AMidiBankSwitchWhileTheQuestionWaitsMakesYesRemoveNothing)
{
    restoreTemporaryPreset("Ghost");
    Vantor::Variant bindings;
    // Binds controller 30 to preset "B1" of bank "Beta", which gives the test a way to switch
    // banks that bypasses the open question.
    ASSERT_TRUE(Vantor::JSON::parse(Vantor::String("{ \"CC\" : [ { \"30\" : \"Preset - User selected\", \"Min\" : 0, "
                                                   "\"Max\" : 1, \"Data\" : { \"Bank\" : \"Beta\", \"Preset\" : "
                                                   "\"B1\" }, \"Tap\" : false } ], \"PC\" : [ ] }"),
                                    bindings)
                    .wasOk());
    ASSERT_TRUE(application->getMidiLearnHandler()->readBindingsJSON(bindings, false).wasOk());

    click(editor->nextPresetButton);
    juce::AlertWindow& question = temporaryQuestionShown();
    application->handleMidiMessage(juce::MidiMessage::controllerEvent(1, 30, 127));
    // Carries out the bound action now, while the question is still open. Without this step the
    // bank switch might not have happened when Yes is pressed.
    application->dispatchPendingMidiActions();
    ASSERT_EQ(currentBankName(), "Beta");
    // Both lists are taken after the MIDI switch and before the answer, so a difference later can
    // only come from Yes. That answer was meant for a preset that is no longer current, so it must
    // neither delete a preset nor step from "B1" to "B2".
    const std::vector<std::string> alpha = alphaPresets();
    const std::vector<std::string> beta = presetNames(*banks().getProgramBank(1));

    press(question, juce::KeyPress::returnKey);
    EXPECT_EQ(alphaPresets(), alpha);
    EXPECT_EQ(presetNames(*banks().getProgramBank(1)), beta);
    EXPECT_EQ(currentBankName(), "Beta");
    EXPECT_EQ(currentPresetName(), "B1");
    EXPECT_EQ(editor->presetSelector.getText(), "B1");
}

// The overwrite question ------------------------------------------------------------------------------------------

struct OverwriteRow
{
    const char* name;
    const char* presetName;
    // Selects the wording of the message: "current bank" when true, "selected bank" when false.
    bool currentFlag;
    // Null means that the name is free and no question may appear.
    const char* expectedMessage;
};

class OverwriteQuestionTest : public PresetSwitchingTest, public ::testing::WithParamInterface<OverwriteRow>
{};

TEST_P(OverwriteQuestionTest, AskesOnlyForAHeldNameAndRunsTheContinuations)
{
    const OverwriteRow& row = GetParam();
    std::vector<std::string> ran;
    // The callbacks record into a local list by reference, so the question has to be answered
    // before the test function ends. Their order in the list shows which one ran and how often.
    editor->evaluateProgramOverwrite(
        row.presetName, 0, row.currentFlag, [&ran] { ran.push_back("proceed"); }, [&ran] { ran.push_back("cancel"); });
    if (row.expectedMessage == nullptr) {
        // For a free name the continuation runs inside the call, before messages are pumped. The
        // second check after pumping catches one that runs twice.
        EXPECT_EQ(ran, std::vector<std::string>{"proceed"});
        pump();
        EXPECT_EQ(topAlert(), nullptr);
        EXPECT_EQ(ran, std::vector<std::string>{"proceed"});
        return;
    }
    EXPECT_TRUE(ran.empty());
    juce::AlertWindow* question = topAlert();
    ASSERT_NE(question, nullptr);
    EXPECT_EQ(question->getName(), "Warning");
    EXPECT_EQ(alertMessage(*question), row.expectedMessage);
    press(*question, juce::KeyPress::escapeKey);
    EXPECT_EQ(ran, std::vector<std::string>{"cancel"});

    // Asks again to try the other answer. The list keeps its first entry, so the final {"cancel",
    // "proceed"} also proves that Escape did not trigger both callbacks.
    editor->evaluateProgramOverwrite(
        row.presetName, 0, row.currentFlag, [&ran] { ran.push_back("proceed"); }, [&ran] { ran.push_back("cancel"); });
    ASSERT_NE(topAlert(), nullptr);
    press(*topAlert(), juce::KeyPress::returnKey);
    EXPECT_EQ(ran, (std::vector<std::string>{"cancel", "proceed"}));
}

// The row with "a2" finds the stored "A2", so names are compared without regard to case, and the
// message quotes the name as it was passed in.
INSTANTIATE_TEST_SUITE_P(
    Names, OverwriteQuestionTest,
    ::testing::Values(
        OverwriteRow{"OtherCaseInSelectedBank", "a2", false,
                     "A Preset named 'a2' already exists in the selected bank, do you wish to overwrite it?"},
        OverwriteRow{"OtherCaseInCurrentBank", "A3", true,
                     "A Preset named 'A3' already exists in the current bank, do you wish to overwrite it?"},
        OverwriteRow{"NewName", "Fresh", true, nullptr}),
    [](const ::testing::TestParamInfo<OverwriteRow>& info) { return std::string(info.param.name); });

TEST_F(PresetSwitchingTest, TheNameClashBoxNamesThePreset)
{
    editor->showPresetNameClash("Twin");
    juce::AlertWindow* box = topAlert();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->getName(), "Error");
    EXPECT_EQ(alertMessage(*box),
              "A preset named 'Twin' has already been stored by another instance, please choose another name.");
    EXPECT_NE(buttonNamed(*box, "OK"), nullptr);
}

} // namespace
