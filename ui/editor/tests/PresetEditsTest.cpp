/*
 * Drives the editor's preset actions (save, save into another bank, create, rename, remove, copy)
 * through its menu and dialogs, then compares the bank in memory, the bank file re-read from disk
 * and the parameters as the host sees them. The fixture loads two banks whose presets each store a
 * different value of one parameter, so a value found later tells whose settings it came from.
 * Another running instance is imitated by rewriting a bank file after the processor has loaded it,
 * which has to happen before the action under test. Parameterized suites run the same checks over
 * tables of cases.
 */
#include "ui/editor/tests/BankFileTestSupport.h"

#include "app_framework/Program.h"
#include "app_framework/ProgramBank.h"
#include "app_framework/juce/JuceConversions.h"
#include "core/JSON.h"
#include "product/Slot.h"
#include "product/ZelvikHostParameters.h"
#include "ui/panels/Amp1Component.h"

#include <filesystem>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

namespace {

using namespace BankFileTesting;
using MainEditorTesting::RecordingListener;
using MainEditorTesting::text;
using Names = std::vector<std::string>;
using Editor = ZelvikAudioApplicationEditor;

/** The parameter whose value tells the test's presets apart. */
constexpr int probe = ZelvikHostParameters::outputLevel;

// A plain aggregate, so that whole banks can be written as nested brace lists in the tests and in
// their tables.
struct StoredPreset
{
    const char* name;
    float value;
};

/** A bank of `presets` (in that order, each storing its value of the probe parameter) that opens at `current`. */
Vantor::ProgramBank valuedBank(const std::string& bankName, const std::vector<StoredPreset>& presets, int current = 0)
{
    std::vector<std::string> presetNames;
    for (const StoredPreset& preset : presets)
        presetNames.push_back(preset.name);
    Vantor::ProgramBank bank = makeBank(bankName, presetNames);
    // makeBank takes names only, so the values are filled in afterwards by position; this relies
    // on program i being the one made from name i.
    for (std::size_t i = 0; i < presets.size(); ++i) {
        Vantor::Program& program = *bank.getProgram(static_cast<int>(i));
        program.setParameterValue(probe, presets[i].value);
        // Makes the value just set the stored one as well. Tests that leave a preset with unsaved
        // changes expect it to fall back to this value, for instance "Gamma" from 0.85 to 0.4.
        program.storeCurrentAsDefaults();
    }
    bank.setCurrentProgramIndex(current);
    return bank;
}

/** The bank in `bankName`'s file, re-read from disk; a failure (and an empty bank) when it does not load. */
Vantor::ProgramBank stored(const std::string& bankName)
{
    std::optional<Vantor::ProgramBank> bank = readBankFile(bankName);
    // EXPECT and not ASSERT, because a googletest ASSERT can only be used in a function that
    // returns void. The test therefore goes on with the empty "Missing" bank and its later checks
    // fail too.
    EXPECT_TRUE(bank.has_value()) << bankName << " does not load";
    return bank.has_value() ? *bank : makeBank("Missing", {});
}

// The raw content, for tests that demand an untouched file: even a rewrite with the same presets
// but another opening position would show. Take the "before" copy after any writeBankFile call of
// the test, or that write itself counts as a change.
std::string bytesOf(const std::string& bankName)
{
    return fileBytes(bankPath(bankName));
}

float storedValue(const Vantor::ProgramBank& bank, const char* preset)
{
    const Vantor::Program* program = bank.getProgram(bank.indexOfProgram(Vantor::String(preset)));
    return program != nullptr ? program->getParameterValue(probe) : -1.0f;
}

/** "title. message" of the alert that waits for an answer, or "" when none waits. */
std::string waitingText()
{
    // The alert is looked up anew in each helper and no pointer is kept between steps, since an
    // answer can close one alert and bring up another.
    juce::AlertWindow* alert = topAlert();
    return alert != nullptr ? alert->getDescription().toStdString() : std::string();
}

/** The title of the waiting alert, or "". */
std::string waitingTitle()
{
    juce::AlertWindow* alert = topAlert();
    return alert != nullptr ? alert->getName().toStdString() : std::string();
}

/** The text in the waiting dialog's name field. */
std::string fieldText()
{
    juce::AlertWindow* alert = topAlert();
    return alert != nullptr ? alert->getTextEditorContents("PresetName").toStdString() : std::string();
}

/** Clicks `button` of the waiting alert, with `typed` put into its name field first when given, and delivers the
    answer. */
void answer(const char* button, const char* typed = nullptr)
{
    juce::AlertWindow* alert = topAlert();
    // A failed ASSERT leaves only this helper, not the test that called it; the test continues
    // with the dialog unanswered.
    ASSERT_NE(alert, nullptr) << "nothing waits for " << button;
    // Without `typed` the field is left alone, so the same helper also answers plain questions and
    // error boxes that have no name field.
    if (typed != nullptr) {
        juce::TextEditor* field = alert->getTextEditor("PresetName");
        ASSERT_NE(field, nullptr);
        field->setText(juce::String::fromUTF8(typed));
    }
    juce::Button* pressed = buttonNamed(*alert, button);
    ASSERT_NE(pressed, nullptr) << button;
    pressed->triggerClick();
    // triggerClick only posts the click to the message queue, so the answer takes effect while the
    // messages are pumped. Without this the caller would still see the old dialog.
    pump();
}

/** Dismisses every alert still waiting, so that none outlives its test. */
void dismissAll()
{
    // Closing one alert may bring back another, as a refused name does, hence the loop. The limit
    // of eight rounds ends it even if some alert keeps returning.
    for (int guard = 0; guard < 8 && topAlert() != nullptr; ++guard) {
        topAlert()->exitModalState(0);
        pump(10);
    }
}

/** Banks "Oskevar" (Alpha 0.1, Beta 0.2, Delta 0.3, Gamma 0.4) and "Second" (One 0.6, Two 0.7) in their files, the
    processor that loaded them, with "Oskevar" current at Alpha, and its editor. */
class PresetEditTest : public BankFileTest
{
protected:
    void SetUp() override
    {
        BankFileTest::SetUp();
        // The positions matter to many tests: "Alpha" is 0, "Beta" 1, "Delta" 2 and "Gamma" 3, so
        // "Gamma" has "Delta" before it and "Alpha" has nothing before it. The editor is opened
        // last because it belongs to the processor that this restart creates.
        restartWith({valuedBank("Oskevar", {{"Alpha", 0.1f}, {"Beta", 0.2f}, {"Delta", 0.3f}, {"Gamma", 0.4f}}),
                     valuedBank("Second", {{"One", 0.6f}, {"Two", 0.7f}})});
        openEditor();
    }

    void TearDown() override
    {
        // The alerts have to go before the base class takes down what it set up, so this order
        // must stay.
        dismissAll();
        BankFileTest::TearDown();
    }

    // Gives the processor's own bank and not a copy, so the result shows what an action did to
    // memory and a change made through it affects the running processor. The name must be that of
    // a loaded bank.
    Vantor::ProgramBank& bank(const char* name)
    {
        Vantor::ProgramBank* found = banks().getProgramBank(banks().indexOfProgramBank(Vantor::String(name)));
        EXPECT_NE(found, nullptr) << name;
        return *found;
    }
    int bankIndex(const char* name) { return banks().indexOfProgramBank(Vantor::String(name)); }
    Vantor::ProgramBank& currentBank() { return *banks().getCurrentProgramBank(); }
    Vantor::Program& current() { return *application->getCurrentProgramObject(); }
    std::string currentName() { return current().getName().toStdString(); }

    // Finds both positions by name in the banks in memory. Tests that rewrite a file afterwards
    // still play the preset chosen here, even when the new file no longer holds it.
    void select(const char* bankName, const char* preset)
    {
        const int b = bankIndex(bankName);
        application->setCurrentProgram(b, banks().getProgramBank(b)->indexOfProgram(Vantor::String(preset)), true);
    }

    /** Picks the "Save into Bank" entry of `bankName` in the menu. */
    void saveInto(const char* bankName)
    {
        openMenu();
        // The identifiers of these entries are the first one plus the bank's index, so the index
        // is looked up at the time of the call. The menu is opened first so that its entries
        // exist, and the entry's action is then run directly.
        juce::PopupMenu::Item* entry = menuEntry(Editor::firstSaveIntoBankId + bankIndex(bankName));
        ASSERT_NE(entry, nullptr) << bankName;
        ASSERT_TRUE(entry->action);
        entry->action();
        pump();
    }

    /** Whether any entry of the menu, as it is built now, shows `text`. */
    bool menuShows(const char* text)
    {
        openMenu();
        // The second argument makes the iterator go down into submenus as well, so a preset listed
        // under its bank is found too.
        for (juce::PopupMenu::MenuItemIterator entries(*editor->presetSelector.getRootMenu(), true); entries.next();)
            if (entries.getItem().text == text)
                return true;
        return false;
    }

    /** A change of the playing preset as a host or a control makes it. */
    void play(float value) { application->getParameters()[probe]->setValueNotifyingHost(value); }
    // Reads the processor's parameter, not the preset. The two agree only once a preset has been
    // applied, which is how tests tell "is current" from "is heard".
    float hostValue() { return application->getParameters()[probe]->getValue(); }
};

// "Save" ----------------------------------------------------------------------------------------------------------

TEST_F(PresetEditTest, SaveRewritesOnlyThePresetAndKeepsWhatOtherInstancesStored)
{
    select("Oskevar", "Beta");
    play(0.9f);
    // Another instance has added "Other" and deleted "Beta" since this one loaded the bank.
    writeBankFile(valuedBank("Oskevar", {{"Alpha", 0.1f}, {"Delta", 0.3f}, {"Gamma", 0.4f}, {"Other", 0.5f}}, 2));

    // At this point memory has Alpha, Beta, Delta, Gamma, while the file has Alpha, Delta, Gamma,
    // Other and opens at position 2. The save must work on the file's list: "Beta" is missing
    // there, so it goes to the end as the fifth preset, and the opening position goes from 2 to 0.
    pick(Editor::savePresetId);

    const Vantor::ProgramBank file = stored("Oskevar");
    EXPECT_EQ(presetNames(file), (Names{"Alpha", "Delta", "Gamma", "Other", "Beta"}));
    EXPECT_NEAR(storedValue(file, "Beta"), 0.9f, 1e-6f);
    EXPECT_NEAR(storedValue(file, "Other"), 0.5f, 1e-6f);
    EXPECT_EQ(file.getCurrentProgramIndex(), 0) << "a saved file opens at its first preset";
    EXPECT_EQ(presetNames(bank("Oskevar")), (Names{"Alpha", "Beta", "Delta", "Gamma"})) << "memory learns nothing new";
    // menuShows also rebuilds the menu, so the two entries checked next reflect the state after
    // the save, when nothing is left to save or to revert.
    EXPECT_FALSE(menuShows("Other"));
    EXPECT_FALSE(menuEntry(Editor::savePresetId)->isEnabled);
    EXPECT_FALSE(menuEntry(Editor::revertPresetId)->isEnabled);
    EXPECT_EQ(currentName(), "Beta");
    EXPECT_FALSE(current().isModified());
    // Works on a copy, so that going back to the stored values does not disturb the preset being
    // played.
    Vantor::Program reverted(current());
    reverted.resetToDefaults(false);
    EXPECT_NEAR(reverted.getParameterValue(probe), 0.9f, 1e-6f) << "the saved values are its stored ones";
}

// The counterpart to the case above: the file still holds the name, so the preset is replaced
// where it stands and the order stays. The value of "Gamma" shows that its neighbour was not
// touched.
TEST_F(PresetEditTest, SaveOverwritesTheStoredValuesOfThePresetOfTheSameName)
{
    select("Oskevar", "Delta");
    play(0.8f);
    pick(Editor::savePresetId);
    const Vantor::ProgramBank file = stored("Oskevar");
    EXPECT_EQ(presetNames(file), (Names{"Alpha", "Beta", "Delta", "Gamma"}));
    EXPECT_NEAR(storedValue(file, "Delta"), 0.8f, 1e-6f);
    EXPECT_NEAR(storedValue(file, "Gamma"), 0.4f, 1e-6f);
}

TEST_F(PresetEditTest, SaveStoresTheSlotModulesAfterTellingTheListeners)
{
    ZelvikModule::Instance* amplifier = application->controller.getSlotInstance(Zelvik::Slot::Amplifier);
    ASSERT_NE(amplifier, nullptr);
    auto* panel = dynamic_cast<Amp1Component*>(amplifier->getEditor());
    ASSERT_NE(panel, nullptr) << "the default program plays Amp 1";
    // A slider notifies only when its value really changes. Going to 0 first makes sure that 0.875
    // is a change whatever the slider showed at the start.
    panel->presence.setValue(0.0, juce::sendNotificationSync);
    panel->presence.setValue(0.875, juce::sendNotificationSync);

    // Taken before the save, to prove further down that the panel's change was not in the preset
    // yet. If it had been, the test would pass even when saving did not collect the module states.
    const Vantor::Variant staleEntry = current().getMetadataValue(Vantor::String("Amplifier"));
    const std::string before = bytesOf("Oskevar");
    RecordingListener listener;
    std::vector<std::string> filesSeen;
    // Reads the file at the moment of the notification, which lets the test check the order of
    // notification and write and not merely that both took place.
    listener.probe = [&] { filesSeen.push_back(bytesOf("Oskevar")); };
    editor->addListener(&listener);
    pick(Editor::savePresetId);
    // The listener is a local object, so it must be taken off the editor before it goes out of
    // scope.
    editor->removeListener(&listener);

    ASSERT_EQ(listener.types, (std::vector<int32_t>{ZelvikAudioApplicationEditor::beforePresetSaved}));
    EXPECT_TRUE(filesSeen.front() == before) << "the listeners hear of the save before the file changes";
    const Vantor::ProgramBank file = stored("Oskevar");
    const Vantor::Program& saved = *file.getProgram(file.indexOfProgram(current().getName()));
    Vantor::Variant expected(Vantor::Variant::Type::Object);
    // The expected entry comes straight from the module that plays in the slot, so the comparison
    // does not depend on what the preset itself claims to hold.
    amplifier->getProcessor(0)->getCurrentProgram().toJSON(expected);
    EXPECT_NE(Vantor::JSON::toString(staleEntry).toStdString(), Vantor::JSON::toString(expected).toStdString())
        << "the panel's change had not reached the preset before the save";
    EXPECT_EQ(Vantor::JSON::toString(saved.getMetadataValue(Vantor::String("Amplifier"))).toStdString(),
              Vantor::JSON::toString(expected).toStdString());
}

// "Save into Bank" ------------------------------------------------------------------------------------------------

TEST_F(PresetEditTest, SaveIntoBankAsksAboutANameTheTargetHoldsInOtherLetterCase)
{
    select("Oskevar", "Beta");
    play(0.95f);
    saveInto("Second");
    // The bank holds "Two", so this shows that names are compared without regard to letter case,
    // while the question quotes the name as typed.
    answer("OK", "two");
    EXPECT_EQ(waitingText(), "Warning. A Preset named 'two' already exists in the selected bank, do you wish to "
                             "overwrite it?");
    answer("No");
    ASSERT_NE(topAlert(), nullptr);
    EXPECT_EQ(topAlert()->getName(), "Set preset name") << "the name dialog comes back";
    // After "No" the field offers the playing preset's name again and not the rejected "two",
    // which is why the next step has to type it once more.
    EXPECT_EQ(fieldText(), "Beta");

    answer("OK", "two");
    answer("Yes");
    const Vantor::ProgramBank file = stored("Second");
    // Overwriting keeps position 1 but takes over the new spelling, so "Two" becomes "two" both in
    // the file and in memory.
    EXPECT_EQ(presetNames(file), (Names{"One", "two"}));
    EXPECT_NEAR(storedValue(file, "two"), 0.95f, 1e-6f);
    EXPECT_EQ(presetNames(bank("Second")), (Names{"One", "two"}));
}

TEST_F(PresetEditTest, SaveIntoBankRefusesANameAnotherInstanceStored)
{
    // Only the file holds "Theirs"; memory still has One and Two. The name is therefore refused
    // outright instead of offering to overwrite a preset that this instance has never shown its
    // user.
    writeBankFile(valuedBank("Second", {{"One", 0.6f}, {"Two", 0.7f}, {"Theirs", 0.5f}}));
    const std::string before = bytesOf("Second");
    saveInto("Second");
    answer("OK", "theirs");
    EXPECT_EQ(waitingText(), "Error. A preset named 'theirs' has already been stored by another instance, please "
                             "choose another name.");
    answer("OK");
    // Unlike an empty name or a "No" to overwriting, this refusal does not bring the name dialog
    // back; the action has to be started again.
    EXPECT_EQ(topAlert(), nullptr);
    EXPECT_FALSE(editor->alertWindow->isVisible());
    EXPECT_TRUE(bytesOf("Second") == before) << "the file changed";
    EXPECT_EQ(presetNames(bank("Second")), (Names{"One", "Two"}));
}

TEST_F(PresetEditTest, SaveIntoBankWithoutAFileWritesThatBanksPresetsAndTheNewOne)
{
    // With the file gone there is no list on disk to add to, so the whole bank from memory must be
    // written: One and Two together with the new preset, not the new one alone.
    std::filesystem::remove(bankPath("Second"));
    saveInto("Second");
    answer("OK", "Fresh");
    const Vantor::ProgramBank file = stored("Second");
    EXPECT_EQ(file.getName().toStdString(), "Second");
    EXPECT_EQ(presetNames(file), (Names{"One", "Two", "Fresh"}));
}

TEST_F(PresetEditTest, SaveIntoBankMakesTheCopyCurrentAndLeavesTheOldPresetAsStored)
{
    select("Oskevar", "Gamma");
    play(0.85f);
    ASSERT_TRUE(current().isModified());
    // Kept as a pointer because the current preset changes during the action, and the checks below
    // need the very object that was left behind.
    Vantor::Program* left = &current();
    saveInto("Second");
    // The spaces around the name are expected to be cut off, both in memory and in the file.
    answer("OK", "  Copied  ");

    EXPECT_EQ(currentBank().getName().toStdString(), "Second");
    EXPECT_EQ(currentName(), "Copied");
    // "One" and "Two" hold positions 0 and 1, so the added copy is at 2. The file, checked at the
    // end, still opens at 0.
    EXPECT_EQ(currentBank().getCurrentProgramIndex(), 2);
    EXPECT_FALSE(current().isModified());
    EXPECT_NEAR(hostValue(), 0.85f, 1e-6f) << "the copy is applied";
    // Compares each parameter and not only the probe, so a copy that was applied in part would be
    // noticed.
    for (int i = 0; i < current().getNumParameters(); ++i)
        EXPECT_NEAR(application->getParameters()[i]->getValue(), current().getParameterValue(i), 1e-6f) << i;
    EXPECT_EQ(bank("Oskevar").getCurrentProgram(), left);
    EXPECT_FALSE(left->isModified());
    EXPECT_NEAR(left->getParameterValue(probe), 0.4f, 1e-6f);
    // The undo steps belonged to the preset that was left, so none may remain after the switch. A
    // rename, which stays on the same preset, keeps them.
    EXPECT_FALSE(application->getUndoRedoHandler().canUndo());
    EXPECT_FALSE(editor->alertWindow->isVisible());
    EXPECT_NEAR(storedValue(stored("Second"), "Copied"), 0.85f, 1e-6f);
    EXPECT_EQ(stored("Second").getCurrentProgramIndex(), 0);
}

struct DismissRow
{
    const char* name;
    std::function<void()> dismiss;
};

// googletest finds this overload through the type of its argument and prints the row's name in
// failure messages. It has to stay in the same namespace as the row type.
void PrintTo(const DismissRow& row, std::ostream* out)
{
    *out << row.name;
}

// Joins the fixture with googletest's parameter access, which gives GetParam() to the tests and
// puts them in a suite of their own. The other table suites are built the same way.
class PresetDialogDismissTest : public PresetEditTest, public ::testing::WithParamInterface<DismissRow>
{};

TEST_P(PresetDialogDismissTest, HidesTheDialogAndWritesNothing)
{
    const std::string before = bytesOf("Second");
    saveInto("Second");
    ASSERT_NE(topAlert(), nullptr);
    // A new, valid name is put in first, so that a dismissal wrongly treated as "OK" would create
    // "Elsewhere" and fail the checks on the bank and the file.
    topAlert()->getTextEditor("PresetName")->setText("Elsewhere");
    GetParam().dismiss();
    EXPECT_EQ(topAlert(), nullptr);
    EXPECT_FALSE(editor->alertWindow->isVisible());
    EXPECT_TRUE(bytesOf("Second") == before) << "the file changed";
    EXPECT_EQ(presetNames(bank("Second")), (Names{"One", "Two"}));
    EXPECT_EQ(currentBank().getName().toStdString(), "Oskevar");
}

// The row name becomes part of the test name, so within a table it must be unique and made of
// letters, digits and underscores only. The lambdas run inside the test, when the dialog is
// already open.
INSTANTIATE_TEST_SUITE_P(Table, PresetDialogDismissTest,
                         ::testing::Values(DismissRow{"Cancel", [] { answer("Cancel"); }},
                                           DismissRow{"Escape", [] { press(*topAlert(), juce::KeyPress::escapeKey); }}),
                         [](const ::testing::TestParamInfo<DismissRow>& info) { return std::string(info.param.name); });

// Create ----------------------------------------------------------------------------------------------------------

TEST_F(PresetEditTest, CreatingATakenNameAsksAndReplacesThatPresetInPlace)
{
    select("Oskevar", "Alpha");
    play(0.66f);
    pick(Editor::newPresetId);
    EXPECT_EQ(fieldText(), "New Preset");
    answer("OK", "delta");
    EXPECT_EQ(waitingText(), "Warning. A Preset named 'delta' already exists in the current bank, do you wish to "
                             "overwrite it?");
    answer("No");
    ASSERT_NE(topAlert(), nullptr);
    EXPECT_EQ(topAlert()->getName(), "Create preset");
    EXPECT_EQ(fieldText(), "New Preset");

    answer("OK", "delta");
    answer("Yes");
    // "delta" takes the place of "Delta" at position 2 and brings its own spelling; nothing is
    // added at the end. The new preset is current in memory, yet the file opens at 0.
    EXPECT_EQ(presetNames(bank("Oskevar")), (Names{"Alpha", "Beta", "delta", "Gamma"}));
    EXPECT_EQ(currentName(), "delta");
    EXPECT_EQ(currentBank().getCurrentProgramIndex(), 2);
    const Vantor::ProgramBank file = stored("Oskevar");
    EXPECT_EQ(presetNames(file), (Names{"Alpha", "Beta", "delta", "Gamma"}));
    EXPECT_NEAR(storedValue(file, "delta"), 0.66f, 1e-6f);
    EXPECT_EQ(file.getCurrentProgramIndex(), 0);
}

TEST_F(PresetEditTest, ANewPresetTakesTheUnsavedChangesAndTheOldOneReturnsToItsStoredValues)
{
    select("Oskevar", "Beta");
    play(0.77f);
    // "Beta" now plays 0.77 with 0.2 stored. Creating "Fresh" must move the 0.77 to the new preset
    // and put this object back to 0.2 without a change in the sound.
    Vantor::Program* left = &current();
    pick(Editor::newPresetId);
    answer("OK", "Fresh");

    EXPECT_EQ(currentName(), "Fresh");
    EXPECT_NEAR(current().getParameterValue(probe), 0.77f, 1e-6f);
    EXPECT_FALSE(current().isModified());
    EXPECT_NEAR(hostValue(), 0.77f, 1e-6f) << "nothing was applied: the sound stays";
    EXPECT_NEAR(left->getParameterValue(probe), 0.2f, 1e-6f);
    EXPECT_FALSE(left->isModified());
    EXPECT_FALSE(application->getUndoRedoHandler().canUndo());
    EXPECT_EQ(presetNames(stored("Oskevar")), (Names{"Alpha", "Beta", "Delta", "Gamma", "Fresh"}));
    // Host changes reach the new preset now.
    play(0.5f);
    // Shows that the parameters now write into the new preset: 0.5 arrives there, while the old
    // one stays at 0.2.
    EXPECT_NEAR(current().getParameterValue(probe), 0.5f, 1e-6f);
    EXPECT_NEAR(left->getParameterValue(probe), 0.2f, 1e-6f);
}

TEST_F(PresetEditTest, ANameOfSpacesIsEmpty)
{
    pick(Editor::newPresetId);
    // Surrounding spaces are cut off before the check, so three spaces count as no name at all.
    // After the error the dialog returns for another try.
    answer("OK", "   ");
    EXPECT_EQ(waitingText(), "Error. Preset name cannot be empty.");
    answer("OK");
    ASSERT_NE(topAlert(), nullptr);
    EXPECT_EQ(topAlert()->getName(), "Create preset");
    EXPECT_EQ(presetNames(bank("Oskevar")), (Names{"Alpha", "Beta", "Delta", "Gamma"}));
}

TEST_F(PresetEditTest, CreateRefusesAReadOnlyBank)
{
    currentBank().setReadOnly(true);
    pick(Editor::newPresetId);
    EXPECT_EQ(topAlert(), nullptr);
}

// Rename ----------------------------------------------------------------------------------------------------------

TEST_F(PresetEditTest, RenamingToTheOwnNameInOtherLetterCaseChangesNothing)
{
    // A preset does not clash with itself, so no overwrite question appears. The name also counts
    // as unchanged, so the old spelling stays and the file is not rewritten.
    select("Oskevar", "Beta");
    const std::string before = bytesOf("Oskevar");
    pick(Editor::renamePresetId);
    EXPECT_EQ(fieldText(), "Beta");
    answer("OK", "BETA");
    EXPECT_EQ(topAlert(), nullptr);
    EXPECT_FALSE(editor->alertWindow->isVisible());
    EXPECT_EQ(currentName(), "Beta");
    EXPECT_TRUE(bytesOf("Oskevar") == before) << "the file changed";
}

/** Renaming "Gamma" to "Alpha", over the preset of that name; `othersFile` is what another instance left in the file
    before (empty: the file as loaded). */
struct RenameOverRow
{
    const char* name;
    std::vector<StoredPreset> othersFile;
};

void PrintTo(const RenameOverRow& row, std::ostream* out)
{
    *out << row.name;
}

class PresetRenameOverTest : public PresetEditTest, public ::testing::WithParamInterface<RenameOverRow>
{};

TEST_P(PresetRenameOverTest, RemovesTheOtherPresetAndKeepsTheRenamedOneCurrentAndStoredAsDefault)
{
    select("Oskevar", "Gamma");
    // Creates an undo step without leaving the preset, so that the check after the rename can show
    // that the history survived.
    application->setMetadata(Vantor::String("Preset BPM"), Vantor::Variant(133.0));
    ASSERT_TRUE(application->getUndoRedoHandler().canUndo());
    // Written after the bank was loaded and the preset selected, so memory still has all four
    // presets while in one row the file lacks "Gamma".
    if (!GetParam().othersFile.empty())
        writeBankFile(valuedBank("Oskevar", GetParam().othersFile));
    Vantor::Program* renamed = &current();
    pick(Editor::renamePresetId);
    answer("OK", "Alpha");
    answer("Yes");
    // Old "Alpha" at 0 is removed, which moves "Gamma" from 3 to 2, where it carries the new name.
    // When the file lacks "Gamma", the old "Alpha" goes and the renamed preset is added at the
    // end, which gives the same list.
    EXPECT_EQ(presetNames(bank("Oskevar")), (Names{"Beta", "Delta", "Alpha"}));
    EXPECT_EQ(&current(), renamed);
    EXPECT_EQ(currentName(), "Alpha");
    EXPECT_TRUE(application->getUndoRedoHandler().canUndo()) << "the undo history stays";
    const Vantor::ProgramBank file = stored("Oskevar");
    EXPECT_EQ(presetNames(file), (Names{"Beta", "Delta", "Alpha"}));
    // 0.4 is the value of "Gamma"; 0.1 would mean that the old "Alpha" had survived.
    EXPECT_NEAR(storedValue(file, "Alpha"), 0.4f, 1e-6f);
    EXPECT_EQ(file.getCurrentProgramIndex(), 2) << "the file opens at the renamed preset";
    EXPECT_EQ(editor->presetSelector.getText(), "Alpha");
}

INSTANTIATE_TEST_SUITE_P(
    Table, PresetRenameOverTest,
    ::testing::Values(RenameOverRow{"InTheFile", {}},
                      RenameOverRow{"GoneFromTheFile", {{"Alpha", 0.1f}, {"Beta", 0.2f}, {"Delta", 0.3f}}}),
    [](const ::testing::TestParamInfo<RenameOverRow>& info) { return std::string(info.param.name); });

// There is no old entry to rename in the file, so the preset is added at the end with its value
// from memory, 0.3, and is not lost.
TEST_F(PresetEditTest, RenamingAPresetTheFileLacksAddsItUnderTheNewName)
{
    select("Oskevar", "Delta");
    writeBankFile(valuedBank("Oskevar", {{"Alpha", 0.1f}, {"Beta", 0.2f}, {"Gamma", 0.4f}}));
    pick(Editor::renamePresetId);
    answer("OK", "Epsilon");
    EXPECT_EQ(presetNames(stored("Oskevar")), (Names{"Alpha", "Beta", "Gamma", "Epsilon"}));
    EXPECT_NEAR(storedValue(stored("Oskevar"), "Epsilon"), 0.3f, 1e-6f);
    EXPECT_EQ(currentName(), "Epsilon");
}

TEST_F(PresetEditTest, RenamingATemporaryPresetStoresItAndKeepsItTemporaryInMemory)
{
    Vantor::Program restored = current();
    restored.setName(Vantor::String("Restored"));
    restored.setParameterValue(probe, 0.55f);
    // As a restored host session holds it: the session's values are the preset's stored ones.
    restored.storeCurrentAsDefaults();
    // Storing the copy this way makes it the current preset and marks it temporary, as the next
    // check confirms before the rename relies on it.
    ASSERT_TRUE(application->storeProgram(restored).wasOk());
    ASSERT_TRUE(current().isTemporary());
    pick(Editor::renamePresetId);
    answer("OK", "Kept");
    EXPECT_EQ(currentName(), "Kept");
    EXPECT_TRUE(current().isTemporary());
    const Vantor::ProgramBank file = stored("Oskevar");
    ASSERT_TRUE(file.containsProgram(Vantor::String("Kept")));
    EXPECT_NEAR(storedValue(file, "Kept"), 0.55f, 1e-6f);
    // The temporary mark belongs to memory only. The stored copy must come back as an ordinary
    // preset.
    EXPECT_FALSE(file.getProgram(file.indexOfProgram(Vantor::String("Kept")))->isTemporary());
}

// Remove ----------------------------------------------------------------------------------------------------------

struct RemoveRow
{
    const char* name;
    const char* removed;
    const char* becomesCurrent;
    // Position in memory once the preset is gone, so it counts in the shortened list.
    int currentPosition;
    // The position at which the rewritten file opens. Removing stores the new current preset here,
    // whereas a plain save stores 0.
    int storedDefault;
};

void PrintTo(const RemoveRow& row, std::ostream* out)
{
    *out << row.name;
}

class PresetRemoveTest : public PresetEditTest, public ::testing::WithParamInterface<RemoveRow>
{};

TEST_P(PresetRemoveTest, ThePresetBeforeTheRemovedOneBecomesCurrentAndIsStoredAsDefault)
{
    const RemoveRow& row = GetParam();
    select("Oskevar", row.removed);
    pick(Editor::deletePresetId);
    EXPECT_EQ(waitingText(), std::string("Remove preset. Are you sure to delete '") + row.removed + "'?");
    answer("OK");
    EXPECT_EQ(currentName(), row.becomesCurrent);
    EXPECT_EQ(currentBank().getCurrentProgramIndex(), row.currentPosition);
    // The bank here is the one in memory; its preset's value has to have reached the host's
    // parameters as well, not just become current.
    EXPECT_NEAR(hostValue(), storedValue(currentBank(), row.becomesCurrent), 1e-6f) << "the new current is applied";
    EXPECT_FALSE(currentBank().containsProgram(Vantor::String(row.removed)));
    const Vantor::ProgramBank file = stored("Oskevar");
    EXPECT_FALSE(file.containsProgram(Vantor::String(row.removed)));
    EXPECT_EQ(file.getNumPrograms(), 3);
    EXPECT_EQ(file.getCurrentProgramIndex(), row.storedDefault);
    EXPECT_FALSE(editor->alertWindow->isVisible());
}

// Removing "Gamma" at 3 makes "Delta" at 2 current. "Alpha" at 0 has no preset before it, so the
// next one, "Beta", takes over and moves from 1 to 0.
INSTANTIATE_TEST_SUITE_P(Table, PresetRemoveTest,
                         ::testing::Values(RemoveRow{"First", "Alpha", "Beta", 0, 0},
                                           RemoveRow{"Fourth", "Gamma", "Delta", 2, 2}),
                         [](const ::testing::TestParamInfo<RemoveRow>& info) { return std::string(info.param.name); });

TEST_F(PresetEditTest, RemovingAPresetTheFileLacksChangesOnlyMemory)
{
    select("Oskevar", "Delta");
    writeBankFile(valuedBank("Oskevar", {{"Alpha", 0.1f}, {"Beta", 0.2f}, {"Gamma", 0.4f}}));
    const std::string before = bytesOf("Oskevar");
    pick(Editor::deletePresetId);
    answer("OK");
    EXPECT_EQ(presetNames(bank("Oskevar")), (Names{"Alpha", "Beta", "Gamma"}));
    EXPECT_EQ(currentName(), "Beta");
    // Although "Beta" is now current in memory, not even the file's opening position is updated,
    // since the file never held the removed preset.
    EXPECT_TRUE(bytesOf("Oskevar") == before) << "the file changed";
}

TEST_F(PresetEditTest, RemoveDoesNothingForAReadOnlyPresetOrTheLastOne)
{
    current().setReadOnly(true);
    pick(Editor::deletePresetId);
    EXPECT_EQ(topAlert(), nullptr);
    // Taken back so that only the second condition can stop the action in the next half.
    current().setReadOnly(false);

    select("Second", "One");
    // Removes "Two" directly from memory, which leaves "One" as the bank's last preset.
    currentBank().removeProgram(1);
    pick(Editor::deletePresetId);
    EXPECT_EQ(topAlert(), nullptr);
    EXPECT_EQ(presetNames(bank("Second")), (Names{"One"}));
}

/** A dialog about the current preset ("Beta"), answered "OK" (with `typed` in its field, when given) after a MIDI
    controller has switched to the next preset. */
struct StaleAnswerRow
{
    const char* name;
    int action;
    // Null where the dialog is a plain question without a name field; `answer` would otherwise
    // fail looking for the field.
    const char* typed;
};

void PrintTo(const StaleAnswerRow& row, std::ostream* out)
{
    *out << row.name;
}

class PresetStaleAnswerTest : public PresetEditTest, public ::testing::WithParamInterface<StaleAnswerRow>
{};

TEST_P(PresetStaleAnswerTest, AnAnswerAfterAMidiSwitchChangesNothing)
{
    application->setPlayConfigDetails(2, 2, 44100.0, 32);
    application->prepareToPlay(44100.0, 32);
    // Binds controller 20 to the step to the next preset. The parsing sits in a lambda called on
    // the spot so that the result can be const.
    const Vantor::Variant bindings = [] {
        Vantor::Variant value;
        Vantor::JSON::parse(Vantor::String(R"({ "CC" : [ { "20" : "Preset - Next", "Min" : 0, "Max" : 1,
                                                 "Data" : null, "Tap" : false } ], "PC" : [ ] })"),
                            value);
        return value;
    }();
    ASSERT_TRUE(application->getMidiLearnHandler()->readBindingsJSON(bindings, false).wasOk());
    // Selected before the dialog opens, so the dialog is about "Beta"; the controller then has to
    // move on to "Delta" at position 2.
    select("Oskevar", "Beta");
    const std::string before = bytesOf("Oskevar");
    pick(GetParam().action);
    ASSERT_NE(topAlert(), nullptr);

    juce::AudioBuffer<float> buffer(2, 32);
    buffer.clear();
    juce::MidiBuffer midi;
    midi.addEvent(juce::MidiMessage::controllerEvent(1, 20, 127), 0);
    application->processBlock(buffer, midi);
    // The message enters through the audio callback, and the actions waiting from it are then run
    // by hand. The switch has thus happened while the dialog is still open.
    application->dispatchPendingMidiActions();
    ASSERT_EQ(currentName(), "Delta");

    // An answer applied to the preset that is current now would delete or rename "Delta", which
    // the user was never asked about. The late answer must close the dialog and do nothing else.
    answer("OK", GetParam().typed);
    EXPECT_EQ(presetNames(bank("Oskevar")), (Names{"Alpha", "Beta", "Delta", "Gamma"}));
    EXPECT_EQ(currentName(), "Delta");
    EXPECT_TRUE(bytesOf("Oskevar") == before) << "the file changed";
    EXPECT_EQ(topAlert(), nullptr);
    EXPECT_FALSE(editor->alertWindow->isVisible());
    EXPECT_EQ(editor->presetSelector.getText(), "Delta");
}

INSTANTIATE_TEST_SUITE_P(Table, PresetStaleAnswerTest,
                         ::testing::Values(StaleAnswerRow{"Remove", Editor::deletePresetId, nullptr},
                                           StaleAnswerRow{"Rename", Editor::renamePresetId, "Renamed"}),
                         [](const ::testing::TestParamInfo<StaleAnswerRow>& info) {
                             return std::string(info.param.name);
                         });

// Copy ------------------------------------------------------------------------------------------------------------

TEST_F(PresetEditTest, ASecondCopyKeepsTheFirstNameWithTheSecondValuesAndPastesInAnotherEditor)
{
    // The clipboard is static, so it is shared by all editors and outlives each test. It is
    // emptied here for a known start, as only the first copy sets the name, and again at the end.
    ZelvikAudioApplicationEditor::programClipboard().reset();
    select("Oskevar", "Alpha");
    pick(Editor::copyPresetId);
    select("Oskevar", "Gamma");
    play(0.35f);
    pick(Editor::copyPresetId);
    const Vantor::Program& held = *ZelvikAudioApplicationEditor::programClipboard();
    EXPECT_EQ(held.getName().toStdString(), "Alpha");
    // The copy takes the unsaved 0.35 that is being played, not the 0.4 stored in "Gamma", while
    // the name remains "Alpha" from the first copy.
    EXPECT_NEAR(held.getParameterValue(probe), 0.35f, 1e-6f);

    ZelvikAudioApplication other(ZelvikProductAssembly::get());
    // createEditor hands ownership to the caller, hence the smart pointer.
    std::unique_ptr<Editor> otherEditor(dynamic_cast<Editor*>(other.createEditor()));
    ASSERT_NE(otherEditor, nullptr);
    other.setCurrentProgram(other.getProgramBankAggregator().indexOfProgramBank(Vantor::String("Second")), 0, true);
    // The combo box can only select an entry it holds, so the menu is brought up to date after the
    // change of bank and before the paste is chosen.
    otherEditor->refreshPresetMenu(false);
    otherEditor->presetSelector.setSelectedId(Editor::pastePresetId, juce::sendNotificationSync);
    // Pasting brings the values only; the receiving preset keeps its own name.
    EXPECT_EQ(other.getCurrentProgramObject()->getName().toStdString(), "One");
    EXPECT_NEAR(other.getParameters()[probe]->getValue(), 0.35f, 1e-6f);
    // A JUCE editor must be destroyed before the processor it belongs to.
    otherEditor.reset();

    ZelvikAudioApplicationEditor::programClipboard().reset();
}

// Failed writes -----------------------------------------------------------------------------------------------------

/** What a bank holds in memory: names, modified marks and the current position. */
struct MemoryState
{
    std::vector<std::string> names;
    std::vector<bool> modified;
    int current;

    // Includes the modified marks, so a failed save that had already cleared a mark counts as a
    // change even when names and position agree.
    bool operator==(const MemoryState& other) const
    {
        return names == other.names && modified == other.modified && current == other.current;
    }
};

// The rows are built before any fixture exists, so an action receives the editor and the index of
// "Second" as arguments when the test runs.
struct FailureRow
{
    const char* name;
    /** Opens the action and gives its answers, up to the failed write. */
    std::function<void(ZelvikAudioApplicationEditor&, int secondBank)> act;
    const char* firstLine;
    /** The title of the dialog or question that comes back after the error box, or "" for none. */
    const char* comesBack;
};

void PrintTo(const FailureRow& row, std::ostream* out)
{
    *out << row.name;
}

class PresetWriteFailureTest : public PresetEditTest, public ::testing::WithParamInterface<FailureRow>
{
protected:
    MemoryState memory(const char* bankName)
    {
        const Vantor::ProgramBank& b = bank(bankName);
        MemoryState state{presetNames(b), {}, b.getCurrentProgramIndex()};
        for (int i = 0; i < b.getNumPrograms(); ++i)
            state.modified.push_back(b.getProgram(i)->isModified());
        return state;
    }
};

TEST_P(PresetWriteFailureTest, ReportsTheFolderAndChangesNeitherMemoryNorFile)
{
    const FailureRow& row = GetParam();
    select("Oskevar", "Gamma");
    // Leaves "Gamma" modified before the snapshots are taken, so that losing the unsaved change or
    // its mark would show.
    play(0.9f);
    const MemoryState oskevar = memory("Oskevar");
    const MemoryState second = memory("Second");
    const std::string oskevarBytes = bytesOf("Oskevar");
    const std::string secondBytes = bytesOf("Second");
    // Set only after the snapshots, so the files and memory recorded above are the intact state
    // that each action has to leave behind.
    installFailingManager().failSaves = true;

    row.act(*editor, bankIndex("Second"));

    EXPECT_EQ(waitingTitle(), "Error");
    ASSERT_NE(topAlert(), nullptr);
    EXPECT_EQ(alertMessage(*topAlert()).toStdString(),
              std::string(row.firstLine) + "\nPlease check your user permissions for the bank folder:\n\n" +
                  banksFolder().string());
    answer("OK");
    // After the error the user gets back the dialog in which the action began, to try again or
    // cancel. A plain save has no dialog, so there nothing may be waiting.
    EXPECT_EQ(waitingTitle(), row.comesBack);
    EXPECT_TRUE(memory("Oskevar") == oskevar);
    EXPECT_TRUE(memory("Second") == second);
    EXPECT_EQ(currentBank().getName().toStdString(), "Oskevar");
    EXPECT_EQ(currentName(), "Gamma");
    EXPECT_TRUE(current().isModified());
    EXPECT_TRUE(bytesOf("Oskevar") == oskevarBytes) << "the file changed";
    EXPECT_TRUE(bytesOf("Second") == secondBytes) << "the file changed";
}

// "Fresh" is free, so those rows reach the write at once. "Alpha" is taken and needs a "Yes"
// first; after the failure the name dialog returns, not the overwrite question.
INSTANTIATE_TEST_SUITE_P(
    Table, PresetWriteFailureTest,
    ::testing::Values(FailureRow{"Save", [](ZelvikAudioApplicationEditor& e, int) { e.saveCurrentPreset(); },
                                 "Error while saving the preset.", ""},
                      FailureRow{"SaveIntoBank",
                                 [](ZelvikAudioApplicationEditor& e, int second) {
                                     e.savePresetIntoBank(second);
                                     answer("OK", "Fresh");
                                 },
                                 "Error while saving the preset.", "Set preset name"},
                      FailureRow{"Create",
                                 [](ZelvikAudioApplicationEditor& e, int) {
                                     e.addPreset();
                                     answer("OK", "Fresh");
                                 },
                                 "Error while saving the preset.", "Create preset"},
                      FailureRow{"Rename",
                                 [](ZelvikAudioApplicationEditor& e, int) {
                                     e.renamePreset();
                                     answer("OK", "Fresh");
                                 },
                                 "Error while saving the preset.", "Edit preset name"},
                      FailureRow{"RenameOverAnother",
                                 [](ZelvikAudioApplicationEditor& e, int) {
                                     e.renamePreset();
                                     answer("OK", "Alpha");
                                     answer("Yes");
                                 },
                                 "Error while saving the preset.", "Edit preset name"},
                      FailureRow{"Remove",
                                 [](ZelvikAudioApplicationEditor& e, int) {
                                     e.removePreset();
                                     answer("OK");
                                 },
                                 "Error while removing the preset.", "Remove preset"}),
    [](const ::testing::TestParamInfo<FailureRow>& info) { return std::string(info.param.name); });

// A bank file the start-up could not read ---------------------------------------------------------------------------

struct DamagedRow
{
    const char* name;
    std::function<void(ZelvikAudioApplicationEditor&)> act;
};

void PrintTo(const DamagedRow& row, std::ostream* out)
{
    *out << row.name;
}

class PresetDamagedFileTest : public PresetEditTest, public ::testing::WithParamInterface<DamagedRow>
{};

TEST_P(PresetDamagedFileTest, IsNeverWrittenOverAndTheRefusalSaysWhy)
{
    const std::string damaged = "{\"Name\": \"Oskevar\", broken";
    // Puts the broken text on disk as it is, with no proper banks beside it, so the processor
    // meets an unreadable file while loading.
    restartWith({}, {{"Oskevar.bank", damaged}});
    openEditor();
    ASSERT_EQ(currentBank().getName().toStdString(), "Oskevar") << "the bank is made in memory";
    // Gives the save something to write and sets the mark that must still be there after the
    // refusal.
    play(0.9f);

    GetParam().act(*editor);

    ASSERT_NE(topAlert(), nullptr);
    EXPECT_EQ(waitingTitle(), "Error");
    EXPECT_EQ(alertMessage(*topAlert()).toStdString(),
              "The bank file Oskevar.bank was not readable when loaded and is kept as it is; move or rename it to "
              "save this bank under that name.");
    EXPECT_TRUE(bytesOf("Oskevar") == damaged) << "the file changed";
    // The bank made in memory has a single preset, so a count of 1 shows that the refused creation
    // added nothing there either.
    EXPECT_EQ(currentBank().getNumPrograms(), 1);
    EXPECT_TRUE(current().isModified());
}

INSTANTIATE_TEST_SUITE_P(Table, PresetDamagedFileTest,
                         ::testing::Values(DamagedRow{"Save",
                                                      [](ZelvikAudioApplicationEditor& e) { e.saveCurrentPreset(); }},
                                           DamagedRow{"Create",
                                                      [](ZelvikAudioApplicationEditor& e) {
                                                          e.addPreset();
                                                          answer("OK", "Fresh");
                                                      }}),
                         [](const ::testing::TestParamInfo<DamagedRow>& info) { return std::string(info.param.name); });

} // namespace
