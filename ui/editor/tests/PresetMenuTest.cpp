/*
 * Checks the editor's preset menu by rebuilding the application with a known set of banks, opening
 * the menu and reading its items back. A direct preset id is 1001 + 1000 * bank + preset, both
 * counted from 0, so the third preset of the second bank is 2003. Action entries such as rename or
 * paste share the selector with the presets. Banks and state are set up before the menu is opened,
 * because the item pointers the tests hold belong to the menu built at that moment. The program
 * clipboard is reached without an editor object and outlives a restart, so the tests that fill it
 * empty it again.
 */
#include "ui/editor/tests/BankFileTestSupport.h"

#include "app_framework/ProgramBankAggregator.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace {

using namespace BankFileTesting;
using Editor = ZelvikAudioApplicationEditor;

// Pads the index to three digits, so numbered("P", 45) gives "P000" to "P044" and the names keep
// their order when sorted as text. From index 1000 on the suffix grows to four digits, which still
// fits the buffer of eight.
std::vector<std::string> numbered(const std::string& prefix, int count)
{
    std::vector<std::string> names;
    for (int index = 0; index < count; ++index) {
        char suffix[8];
        std::snprintf(suffix, sizeof suffix, "%03d", index);
        names.push_back(prefix + suffix);
    }
    return names;
}

class PresetMenuTest : public BankFileTest
{};

TEST_F(PresetMenuTest, ABankOf45PresetsShowsColumnsOf20And20And5)
{
    restartWith({makeBank("Big", numbered("P", 45))});
    openEditor();
    openMenu();
    juce::PopupMenu::Item* bank = submenuEntry("Big");
    ASSERT_NE(bank, nullptr);
    // The list starts with one empty column so that columns.back() is valid for the first entry.
    // An item flagged shouldBreakAfter closes its column and a new count starts at 0. With 45
    // presets the breaks come after the 20th and 40th entries and leave 5; a break after the last
    // entry would add a trailing 0 and fail the comparison.
    std::vector<int> columns{0};
    for (juce::PopupMenu::MenuItemIterator entries(*bank->subMenu); entries.next();) {
        ++columns.back();
        if (entries.getItem().shouldBreakAfter)
            columns.push_back(0);
    }
    EXPECT_EQ(columns, (std::vector<int>{20, 20, 5}));
}

TEST_F(PresetMenuTest, OnlyTheCurrentPresetAndItsBankAreTicked)
{
    restartWith({makeBank("Alpha", {"A1", "A2"}), makeBank("Beta", {"B1", "B2", "B3", "B4"})});
    // Bank 1, preset 2 is "B3", whose id is 1001 + 1000 + 2 = 2003.
    application->setCurrentProgram(1, 2, true);
    openEditor();
    openMenu();
    std::vector<int> tickedIds;
    std::vector<std::string> tickedSubmenus;
    // The second argument makes the iterator descend into the submenus, so bank entries and the
    // presets below them come out of one loop. An item with a subMenu is a bank and is recorded by
    // its text; the others are recorded by id.
    for (juce::PopupMenu::MenuItemIterator entries(*editor->presetSelector.getRootMenu(), true); entries.next();)
        if (entries.getItem().isTicked) {
            if (entries.getItem().subMenu != nullptr)
                tickedSubmenus.push_back(entries.getItem().text.toStdString());
            else
                tickedIds.push_back(entries.getItem().itemID);
        }
    EXPECT_EQ(tickedIds, std::vector<int>{2003});
    EXPECT_EQ(tickedSubmenus, std::vector<std::string>{"Beta"});
    EXPECT_EQ(editor->presetSelector.getSelectedId(), 2003);
    EXPECT_EQ(editor->presetSelector.getText(), "B3");
}

/** The state the menu is opened in, and which of the ten action ids are enabled then. */
struct EnabledRow
{
    const char* name;
    std::function<void(ZelvikAudioApplication&)> prepare;
    std::set<int> enabled;
};

class EnabledActionsTest : public BankFileTest, public ::testing::WithParamInterface<EnabledRow>
{};

// Moves parameter 0 to a value that is sure to differ: 0 becomes 0.5 and anything else becomes 0.
// The ASSERT leaves only this helper when it fails, so the calling test runs on with the failure
// recorded.
void modifyCurrent(ZelvikAudioApplication& application)
{
    Vantor::Program& program = *application.getCurrentProgramObject();
    program.setParameterValue(0, program.getParameterValue(0) == 0.0f ? 0.5f : 0.0f);
    ASSERT_TRUE(program.isModified());
}

TEST_P(EnabledActionsTest, TheStateGivesTheEnabledActions)
{
    const EnabledRow& row = GetParam();
    // A copy left by an earlier test would enable paste, so the clipboard is emptied before the
    // row's own preparation, which may fill it on purpose.
    Editor::programClipboard().reset();
    restartWith({makeBank("Alpha", {"A1", "A2"}), makeBank("Beta", {"B1"})});
    row.prepare(*application);
    openEditor();
    openMenu();
    std::set<int> enabled;
    // Walks the ids from newPresetId to deleteBankId as one unbroken range. An action id placed
    // between them without a menu entry would stop the test at the null check. Disabled entries
    // must still exist in the menu; they are just left out of the set.
    for (int id = Editor::newPresetId; id <= Editor::deleteBankId; ++id) {
        juce::PopupMenu::Item* entry = menuEntry(id);
        ASSERT_NE(entry, nullptr) << id;
        if (entry->isEnabled)
            enabled.insert(id);
    }
    EXPECT_EQ(enabled, row.enabled);
    Editor::programClipboard().reset();
}

// Short names for the expected sets below. The set of the UnmodifiedPreset row is the base case:
// "A1" is current in a writable bank of two presets, with a second bank beside it. Revert and save
// are absent there because nothing has changed, and paste because the clipboard is empty.
constexpr int N = Editor::newPresetId, Rv = Editor::revertPresetId, Rn = Editor::renamePresetId,
              S = Editor::savePresetId, D = Editor::deletePresetId, C = Editor::copyPresetId, P = Editor::pastePresetId,
              NB = Editor::newBankId, RB = Editor::renameBankId, DB = Editor::deleteBankId;

INSTANTIATE_TEST_SUITE_P(
    States, EnabledActionsTest,
    ::testing::Values(EnabledRow{"UnmodifiedPreset", [](ZelvikAudioApplication&) {}, {N, Rn, D, C, NB, RB, DB}},
                      EnabledRow{"ReadOnlyBank",
                                 [](ZelvikAudioApplication& app) {
                                     // Against the base case a read-only bank loses new preset,
                                     // rename bank and delete bank, while renaming and deleting a
                                     // preset stay enabled.
                                     app.getProgramBankAggregator().getCurrentProgramBank()->setReadOnly(true);
                                 },
                                 {Rn, D, C, NB}},
                      EnabledRow{"SingleBank",
                                 [](ZelvikAudioApplication& app) {
                                     app.changeProgramBanks([](Vantor::ProgramBankAggregator& banks) {
                                         // With "Beta" gone "Alpha" is the last bank, and delete
                                         // bank is the one action that drops out.
                                         banks.removeProgramBank(banks.indexOfProgramBank(Vantor::String("Beta")));
                                     });
                                 },
                                 {N, Rn, D, C, NB, RB}},
                      EnabledRow{"ReadOnlyModifiedPreset",
                                 [](ZelvikAudioApplication& app) {
                                     // The change is made while the preset is still writable, then
                                     // the flag is set. Compared with the ModifiedPreset row, the
                                     // read-only flag takes away rename, save and delete but
                                     // leaves revert.
                                     modifyCurrent(app);
                                     app.getCurrentProgramObject()->setReadOnly(true);
                                 },
                                 {N, Rv, C, NB, RB, DB}},
                      EnabledRow{"ModifiedPreset",
                                 [](ZelvikAudioApplication& app) { modifyCurrent(app); },
                                 {N, Rv, Rn, S, D, C, NB, RB, DB}},
                      EnabledRow{"OnePresetBank",
                                 [](ZelvikAudioApplication& app) { app.setCurrentProgram(1, 0, true); },
                                 {N, Rn, C, NB, RB, DB}},
                      EnabledRow{"FullClipboard",
                                 [](ZelvikAudioApplication& app) {
                                     // Stores a separate copy of the current program, owned by the
                                     // clipboard. Paste joins the base set and nothing else
                                     // changes.
                                     Editor::programClipboard() =
                                         std::make_unique<Vantor::Program>(*app.getCurrentProgramObject());
                                 },
                                 {N, Rn, D, C, P, NB, RB, DB}}),
    [](const ::testing::TestParamInfo<EnabledRow>& info) { return std::string(info.param.name); });

// Flattens one submenu into (id, text) pairs in menu order, leaving separators out so that the
// expected lists name just the choices. The item must have a submenu, as the pointer is
// dereferenced unchecked.
std::vector<std::pair<int, std::string>> saveIntoEntries(juce::PopupMenu::Item& saveInto)
{
    std::vector<std::pair<int, std::string>> entries;
    for (juce::PopupMenu::MenuItemIterator items(*saveInto.subMenu); items.next();)
        if (!items.getItem().isSeparator)
            entries.emplace_back(items.getItem().itemID, items.getItem().text.toStdString());
    return entries;
}

TEST_F(PresetMenuTest, SaveIntoBankListsOnlyOtherWritableBanks)
{
    restartWith({makeBank("Alpha", {"A1"}), makeBank("Beta", {"B1"}), makeBank("Gamma", {"G1"})});
    // "Gamma" becomes read-only and "Alpha" is the current bank, so "Beta" is the sole bank left
    // to offer. It has bank index 1 and is expected under id 1000001.
    banks().getProgramBank(2)->setReadOnly(true);
    openEditor();
    openMenu();
    juce::PopupMenu::Item* saveInto = submenuEntry("Save into Bank");
    ASSERT_NE(saveInto, nullptr);
    EXPECT_TRUE(saveInto->isEnabled);
    EXPECT_EQ(saveIntoEntries(*saveInto),
              (std::vector<std::pair<int, std::string>>{{1000001, "Beta"}, {2000000, "New Bank..."}}));

    // With a single bank there is no other bank to save into, yet the submenu must still be there
    // with its "New Bank..." entry.
    restartWith({makeBank("Alpha", {"A1"})});
    openEditor();
    openMenu();
    saveInto = submenuEntry("Save into Bank");
    ASSERT_NE(saveInto, nullptr);
    EXPECT_EQ(saveIntoEntries(*saveInto), (std::vector<std::pair<int, std::string>>{{2000000, "New Bank..."}}));
    // "New Bank..." opens the create-bank dialog.
    juce::PopupMenu::Item* newBank = menuEntry(Editor::saveIntoNewBankId);
    ASSERT_NE(newBank, nullptr);
    ASSERT_TRUE(newBank->action != nullptr);
    // Runs the entry's callback directly, as choosing it in the menu would. The dialog has to
    // exist as soon as the callback returns, since no messages are pumped in between.
    newBank->action();
    ASSERT_NE(editor->alertWindow, nullptr);
    EXPECT_EQ(editor->alertWindow->getName(), "Create new Bank");
}

TEST_F(PresetMenuTest, AfterAnActionTheSelectorShowsThePresetsName)
{
    restartWith({makeBank("Alpha", {"A1", "A2"}), makeBank("Beta", {"B1"})});
    openEditor();
    // The picked entry is an action, so its text must not stay in the selector; the current
    // preset's name has to come back.
    pick(Editor::renameBankId);
    EXPECT_EQ(editor->presetSelector.getText(), "A1");
}

TEST_F(PresetMenuTest, ARefreshWhileAPickIsPendingLeavesTheSelectorAndThePickLoads)
{
    restartWith({makeBank("Alpha", {"A1", "A2", "A3"})});
    openEditor();
    openMenu();
    // The asynchronous notification changes the selector at once but delays its listener until
    // messages are pumped. In between, the selector says "A3" while the application still plays
    // "A1". A refresh that copied the application's state into the selector at this point would
    // lose the pick.
    editor->presetSelector.setSelectedId(1003, juce::sendNotificationAsync);
    editor->refreshPresetMenu(true);
    EXPECT_EQ(editor->presetSelector.getText(), "A3");
    editor->refreshPresetMenu(false);
    EXPECT_EQ(editor->presetSelector.getSelectedId(), 1003);
    pump();
    EXPECT_EQ(currentPresetName(), "A3");
    EXPECT_EQ(editor->presetSelector.getText(), "A3");
}

// Revert and paste ------------------------------------------------------------------------------------------------

TEST_F(PresetMenuTest, RevertRestoresTheStoredValuesAndHostParameters)
{
    restartWith({makeBank("Alpha", {"A1", "A2"})});
    openEditor();
    Vantor::Program& program = *application->getCurrentProgramObject();
    const float stored = program.getParameterValue(0);
    auto* hostParameter = dynamic_cast<juce::RangedAudioParameter*>(application->getParameters()[0]);
    ASSERT_NE(hostParameter, nullptr);
    const float hostStored = hostParameter->getValue();
    // Goes through the host parameter so that host and program change together. The new value lies
    // at least 0.4 from the old one: 0.3 becomes 0.9, and 0.5 becomes 0.1.
    hostParameter->setValueNotifyingHost(hostStored < 0.5f ? 0.9f : 0.1f);
    ASSERT_TRUE(program.isModified());
    ASSERT_NE(program.getParameterValue(0), stored);

    pick(Editor::revertPresetId);
    EXPECT_FALSE(application->getCurrentProgramObject()->isModified());
    EXPECT_FLOAT_EQ(application->getCurrentProgramObject()->getParameterValue(0), stored);
    EXPECT_NEAR(hostParameter->getValue(), hostStored, 1e-6f);
}

TEST_F(PresetMenuTest, PasteCopiesValuesByNameKeepsNameAndFlagsAndCrossesProcessors)
{
    restartWith({makeBank("Alpha", {"A1", "A2"})});
    // The copy is taken from another processor of the process, with a value its preset holds differently.
    ZelvikAudioApplication other(ZelvikProductAssembly::get());
    Vantor::Program source(*other.getCurrentProgramObject());
    // Chosen to differ from what the source preset holds, so the checks below can tell the edited
    // copy from the preset it came from.
    const float pasted = source.getParameterValue(0) == 0.0f ? 0.5f : 0.0f;
    source.setParameterValue(0, pasted);
    Editor::programClipboard() = std::make_unique<Vantor::Program>(source);

    application->setCurrentProgram(1, true);
    // The target "A2" is read-only, which shows that paste still changes the values and leaves the
    // name and the flag as they were.
    application->getCurrentProgramObject()->setReadOnly(true);
    openEditor();
    pick(Editor::pastePresetId);
    const Vantor::Program& current = *application->getCurrentProgramObject();
    EXPECT_EQ(current.getName().toStdString(), "A2");
    EXPECT_TRUE(current.isReadOnly());
    EXPECT_TRUE(current.isModified());
    EXPECT_FLOAT_EQ(current.getParameterValue(0), pasted);
    // The pasted value must reach the running processor as well as the program object.
    EXPECT_FLOAT_EQ(application->getLiveParameterValue(0), pasted);
    Editor::programClipboard().reset();
}

// Ids past the direct range -----------------------------------------------------------------------------------------

TEST_F(PresetMenuTest, TheHundredthBanksFirstPresetLoadsInsteadOfReverting)
{
    std::vector<Vantor::ProgramBank> many;
    for (int bank = 0; bank < 100; ++bank)
        many.push_back(makeBank(numbered("Bank", 100)[static_cast<size_t>(bank)], {"X", "Y"}));
    restartWith(many);
    ASSERT_EQ(banks().getNumProgramBanks(), 100);
    // A modified preset enables revert, so an id mistaken for the revert action would have an
    // effect here and leave bank 0 current.
    modifyCurrent(*application);
    openEditor();
    openMenu();
    juce::PopupMenu::Item* bank99 = submenuEntry("Bank099");
    ASSERT_NE(bank99, nullptr);
    juce::PopupMenu::MenuItemIterator first(*bank99->subMenu);
    ASSERT_TRUE(first.next());
    const int id = first.getItem().itemID;
    // The direct formula would give bank 99 the id 1001 + 99000 = 100001. Presets beyond the
    // direct range must instead get ids above the last "Save into Bank" id, where they cannot meet
    // an action id.
    EXPECT_GT(id, Editor::saveIntoNewBankId);
    editor->presetSelector.setSelectedId(id, juce::sendNotificationSync);
    pump();
    EXPECT_EQ(currentBankName(), "Bank099");
    EXPECT_EQ(currentPresetName(), "X");
    EXPECT_EQ(banks().getCurrentProgramBankIndex(), 99);
}

TEST_F(PresetMenuTest, ABanksThousandthPresetLoads)
{
    // Index 999 would get 2000 from the direct formula, and index 1000 would get 2001, which is
    // the id of "B1". The bank therefore holds 1001 presets, enough to run past its block of a
    // thousand ids.
    restartWith({makeBank("Alpha", numbered("P", 1001)), makeBank("Beta", {"B1"})});
    openEditor();
    openMenu();
    juce::PopupMenu::Item* alpha = submenuEntry("Alpha");
    ASSERT_NE(alpha, nullptr);
    int id = 0;
    int position = 0;
    // Counts menu entries to find the one for preset index 999, which relies on the submenu
    // listing the presets in bank order without separators. If there are too few entries, id stays
    // 0 and the ASSERT below stops the test.
    for (juce::PopupMenu::MenuItemIterator entries(*alpha->subMenu); entries.next(); ++position)
        if (position == 999)
            id = entries.getItem().itemID;
    ASSERT_GT(id, Editor::saveIntoNewBankId);
    const std::string expected = banks().getProgramBank(0)->getProgram(999)->getName().toStdString();
    editor->presetSelector.setSelectedId(id, juce::sendNotificationSync);
    pump();
    EXPECT_EQ(currentBankName(), "Alpha");
    EXPECT_EQ(currentPresetName(), expected);
    EXPECT_EQ(banks().getCurrentProgramBank()->getCurrentProgramIndex(), 999);
}

} // namespace
