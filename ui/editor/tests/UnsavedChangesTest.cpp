// What a bank file receives when the presets in memory hold changes the user has not saved: only the presets'
// stored values, plus the one change the user asked for, whatever path writes the file.

#include "ui/editor/tests/BankFileTestSupport.h"
#include "ui/editor/tests/ModelSelectorTestSupport.h"

#include "app_framework/juce/tests/EditorTestSupport.h"
#include "product/ZelvikController.h"
#include "ui/editor/AmplifierComponent.h"
#include "ui/editor/ModelSelectorTableItem.h"

#include "app_framework/Program.h"
#include "app_framework/ProgramBank.h"
#include "app_framework/ProgramBankAggregator.h"
#include "core/JSON.h"
#include "product/Model.h"
#include "product/Slot.h"
#include "product/ZelvikHostParameters.h"

#include <filesystem>
#include <map>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace {

using namespace BankFileTesting;
using Editor = ZelvikAudioApplicationEditor;
using Names = std::vector<std::string>;
using Zelvik::Model;
using Zelvik::Slot;

constexpr const char* factoryPreset = "Amp 1 Rhythm 01";
constexpr int level = ZelvikHostParameters::outputLevel;

std::string json(const Vantor::Variant& value)
{
    return Vantor::JSON::toString(value).toStdString();
}

/** Every stored parameter value and metadata entry of `file` equals that of `expected`. */
void expectSameValues(const Vantor::Program& file, const Vantor::Program& expected, const std::string& what)
{
    ASSERT_EQ(file.getNumParameters(), expected.getNumParameters()) << what;
    for (int i = 0; i < expected.getNumParameters(); ++i) {
        if ((expected.getParameter(i).flags & Vantor::ParametricComponent::notStoredFlag) != 0)
            continue;
        EXPECT_NEAR(file.getParameterValue(i), expected.getParameterValue(i), 1e-6f)
            << what << ", parameter " << expected.getParameter(i).name.toStdString();
    }
    for (const auto& entry : expected.getMetadataMap()) {
        if ((entry.value.flags & Vantor::ParametricComponent::notStoredFlag) != 0)
            continue;
        EXPECT_EQ(json(file.getMetadataValue(entry.key)), json(entry.value.value))
            << what << ", metadata " << entry.key.toStdString();
    }
}

/** `program` at its stored values. */
Vantor::Program storedValuesOf(const Vantor::Program& program)
{
    Vantor::Program stored(program);
    stored.resetToDefaults(false);
    return stored;
}

enum class Action
{
    create,
    overwrite,
    save,
    rename,
    remove,
    paste,
    newBank,
    renameBank
};

/** What lies in the banks folder when the action runs. */
enum class Folder
{
    noFile,       // a fresh home, or one whose file is gone: the action writes the bank's first file
    otherChanged, // another instance has rewritten the file since this one loaded it, adding "Other"
    otherRemoved, // as otherChanged, and that instance has removed the factory preset, the one playing here
};

struct WriteRow
{
    const char* name;
    Action action;
    Folder folder;
    /** The file that the action writes (or must leave alone), and the presets it then holds in order. */
    const char* bankFile;
    Names presets;
    /** The preset that the one change of the action gave the playing values; null when none. */
    const char* takesPlayingValues;
};

void PrintTo(const WriteRow& row, std::ostream* out)
{
    *out << row.name;
}

/** A fresh home: the factory bank in memory and no bank file. A second preset "Kept" is created first from the
    unchanged factory preset; then both presets get changes that nobody saves: "Kept" a louder output, the factory
    preset, which is current when the action runs, the amplifier "Amp 2" and another output level. */
class UnsavedChangesTest : public BankFileTest, public ::testing::WithParamInterface<WriteRow>
{
protected:
    void SetUp() override
    {
        BankFileTest::SetUp();
        restartWith({});
        openEditor();
        ASSERT_EQ(currentPresetName(), factoryPreset);
        ASSERT_FALSE(std::filesystem::exists(bankPath("Oskevar")));
    }

    void TearDown() override
    {
        dismissAlerts();
        BankFileTest::TearDown();
    }

    Vantor::Program& current() { return *application->getCurrentProgramObject(); }

    void select(const char* preset)
    {
        const int bank = banks().getCurrentProgramBankIndex();
        application->setCurrentProgram(bank, banks().getProgramBank(bank)->indexOfProgram(Vantor::String(preset)),
                                       true);
        ASSERT_EQ(currentPresetName(), preset);
    }

    /** Clicks `button` of the waiting alert, with `typed` in its name field first when given. */
    void answer(const char* button, const char* typed = nullptr, const char* field = "PresetName")
    {
        juce::AlertWindow* alert = topAlert();
        ASSERT_NE(alert, nullptr) << "nothing waits for " << button;
        if (typed != nullptr) {
            juce::TextEditor* editorField = alert->getTextEditor(field);
            ASSERT_NE(editorField, nullptr);
            editorField->setText(juce::String::fromUTF8(typed));
        }
        juce::Button* pressed = buttonNamed(*alert, button);
        ASSERT_NE(pressed, nullptr) << button;
        pressed->triggerClick();
        pump();
    }

    void createPreset(const char* name)
    {
        pick(Editor::newPresetId);
        answer("OK", name);
    }

    /** The stored form of each preset, by name, taken before any change. */
    std::map<std::string, Vantor::Program> storedPresets;
};

TEST_P(UnsavedChangesTest, TheFileGetsTheStoredValuesAndOnlyTheAskedChange)
{
    const WriteRow& row = GetParam();
    storedPresets.emplace(factoryPreset, storedValuesOf(current()));
    createPreset("Kept");
    ASSERT_EQ(currentPresetName(), "Kept");
    storedPresets.emplace("Kept", storedValuesOf(current()));

    application->getParameters()[level]->setValueNotifyingHost(0.9f);
    ASSERT_TRUE(current().isModified());
    if (row.action == Action::paste)
        pick(Editor::copyPresetId);
    select(factoryPreset);
    ASSERT_NE(application->controller.setSlotModel(Model::Amp2, Slot::Amplifier), nullptr);
    application->controller.storeSlotPrograms(true);
    application->getParameters()[level]->setValueNotifyingHost(0.77f);
    ASSERT_TRUE(current().isModified());
    ASSERT_NE(json(current().getMetadataValue(Vantor::String("Amplifier"))),
              json(storedPresets.at(factoryPreset).getMetadataValue(Vantor::String("Amplifier"))));

    switch (row.folder) {
    case Folder::noFile:
        std::filesystem::remove(bankPath("Oskevar"));
        break;
    case Folder::otherChanged:
    case Folder::otherRemoved: {
        Vantor::ProgramBank other(banks().getCurrentProgramBank()->getName(), storedPresets.at(factoryPreset),
                                  &PluginProperties::getInstance());
        other.addProgram(storedPresets.at("Kept"), false);
        if (row.folder == Folder::otherRemoved)
            other.removeProgram(0);
        Vantor::Program added = Vantor::Program::createUserCopy(Vantor::String("Other"), storedPresets.at("Kept"));
        added.setParameterValue(level, 0.25f);
        added.storeCurrentAsDefaults();
        other.addProgram(added, false);
        writeBankFile(other);
        storedPresets.emplace("Other", added);
        break;
    }
    }
    const std::string before = fileBytes(bankPath(row.bankFile));
    const Vantor::Program playing(current());

    switch (row.action) {
    case Action::create:
        createPreset("X");
        break;
    case Action::overwrite:
        createPreset("Kept");
        answer("Yes");
        break;
    case Action::save:
        pick(Editor::savePresetId);
        break;
    case Action::rename:
        pick(Editor::renamePresetId);
        answer("OK", "Renamed");
        storedPresets.emplace("Renamed", storedPresets.at(factoryPreset));
        break;
    case Action::remove:
        pick(Editor::deletePresetId);
        answer("OK");
        break;
    case Action::paste:
        pick(Editor::pastePresetId);
        EXPECT_NEAR(current().getParameterValue(level), 0.9f, 1e-6f) << "the copied values are pasted";
        break;
    case Action::newBank:
        pick(Editor::newBankId);
        answer("OK", "Mine", "BankName");
        break;
    case Action::renameBank:
        pick(Editor::renameBankId);
        answer("OK", "Renamed Bank", "BankName");
        break;
    }
    EXPECT_EQ(topAlert(), nullptr) << "no error box";

    if (row.presets.empty()) {
        EXPECT_EQ(fileBytes(bankPath(row.bankFile)), before) << "the file is left as it was";
        return;
    }
    const std::optional<Vantor::ProgramBank> file = readBankFile(row.bankFile);
    ASSERT_TRUE(file.has_value()) << row.bankFile << " is not written";
    ASSERT_EQ(presetNames(*file), row.presets);
    for (int i = 0; i < file->getNumPrograms(); ++i) {
        const Vantor::Program& written = *file->getProgram(i);
        const std::string name = written.getName().toStdString();
        if (row.takesPlayingValues != nullptr && name == row.takesPlayingValues)
            expectSameValues(written, playing, name + " (the asked change)");
        else
            expectSameValues(written, storedPresets.at(name), name);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Actions, UnsavedChangesTest,
    ::testing::Values(
        WriteRow{"CreateFirstFile", Action::create, Folder::noFile, "Oskevar", {factoryPreset, "Kept", "X"}, "X"},
        WriteRow{"CreateOverAnotherInstance",
                 Action::create,
                 Folder::otherChanged,
                 "Oskevar",
                 {factoryPreset, "Kept", "Other", "X"},
                 "X"},
        WriteRow{"OverwriteFirstFile", Action::overwrite, Folder::noFile, "Oskevar", {factoryPreset, "Kept"}, "Kept"},
        WriteRow{"SaveFirstFile", Action::save, Folder::noFile, "Oskevar", {factoryPreset, "Kept"}, factoryPreset},
        WriteRow{"SaveOverAnotherInstance",
                 Action::save,
                 Folder::otherChanged,
                 "Oskevar",
                 {factoryPreset, "Kept", "Other"},
                 factoryPreset},
        WriteRow{"RenameFirstFile", Action::rename, Folder::noFile, "Oskevar", {"Renamed", "Kept"}, nullptr},
        WriteRow{"RenameOverAnotherInstance",
                 Action::rename,
                 Folder::otherChanged,
                 "Oskevar",
                 {"Renamed", "Kept", "Other"},
                 nullptr},
        WriteRow{"RenameWhatAnotherInstanceRemoved",
                 Action::rename,
                 Folder::otherRemoved,
                 "Oskevar",
                 {"Kept", "Other", "Renamed"},
                 nullptr},
        WriteRow{"SaveWhatAnotherInstanceRemoved",
                 Action::save,
                 Folder::otherRemoved,
                 "Oskevar",
                 {"Kept", "Other", factoryPreset},
                 factoryPreset},
        WriteRow{"RemoveFirstFile", Action::remove, Folder::noFile, "Oskevar", {"Kept"}, nullptr},
        WriteRow{
            "RemoveOverAnotherInstance", Action::remove, Folder::otherChanged, "Oskevar", {"Kept", "Other"}, nullptr},
        WriteRow{"PasteWritesNothing", Action::paste, Folder::noFile, "Oskevar", {}, nullptr},
        WriteRow{"NewBankHoldsOnlyThePlayingPreset",
                 Action::newBank,
                 Folder::noFile,
                 "Mine",
                 {factoryPreset},
                 factoryPreset},
        WriteRow{"NewBankLeavesTheOldFile", Action::newBank, Folder::otherChanged, "Oskevar", {}, nullptr},
        WriteRow{"RenameBankFirstFile",
                 Action::renameBank,
                 Folder::noFile,
                 "Renamed Bank",
                 {factoryPreset, "Kept"},
                 nullptr},
        WriteRow{"RenameBankOverAnotherInstance",
                 Action::renameBank,
                 Folder::otherChanged,
                 "Renamed Bank",
                 {factoryPreset, "Kept", "Other"},
                 nullptr}),
    [](const ::testing::TestParamInfo<WriteRow>& info) { return std::string(info.param.name); });

// The user's steps in the real editor ---------------------------------------------------------------------------

/** The model that the amplifier slot holds, or -1 when it is empty. */
int amplifierModel(ZelvikAudioApplication& application)
{
    const ZelvikModule::Instance* instance = application.controller.getSlotInstance(Slot::Amplifier);
    return instance != nullptr ? instance->getModel() : -1;
}

/** The "Model" of the amplifier entry of a preset. */
std::string amplifierEntry(const Vantor::Program& program)
{
    const Vantor::Variant& entry = program.getMetadataValue(Vantor::String("Amplifier"));
    return MainEditorTesting::text(entry.asObject().getProperty(Vantor::String("Model")));
}

class FirstPresetTest : public BankFileTest
{
protected:
    void TearDown() override
    {
        dismissAlerts();
        BankFileTest::TearDown();
    }

    /** Opens the editor on the desktop with the amplifier view shown, as the user sees it. */
    ZelvikAudioApplicationEditor& showEditor()
    {
        ZelvikAudioApplicationEditor& window = openEditor();
        Vantor::juce_ext::testing::showOnDesktop(window);
        window.setActiveView(1);
        pump();
        window.amplifierView.onIdle();
        return window;
    }

    bool enabled(int id)
    {
        openMenu();
        const juce::PopupMenu::Item* entry = menuEntry(id);
        return entry != nullptr && entry->isEnabled;
    }

    /** Picks the preset `name` of the current bank in the preset menu. */
    void choosePreset(const char* name)
    {
        const int bank = banks().getCurrentProgramBankIndex();
        const int preset = banks().getCurrentProgramBank()->indexOfProgram(Vantor::String(name));
        ASSERT_GE(preset, 0) << name;
        pick(1001 + 1000 * bank + preset);
        ASSERT_EQ(currentPresetName(), name);
    }
};

TEST_F(FirstPresetTest, ANewPresetOnAFreshHomeLeavesTheFactoryPresetAsItWasAfterARestart)
{
    restartWith({});
    ZelvikAudioApplicationEditor& first = showEditor();
    ASSERT_EQ(currentPresetName(), factoryPreset);
    ASSERT_EQ(amplifierModel(*application), Model::Amp1);
    EXPECT_FALSE(enabled(Editor::revertPresetId));

    // In the amplifier view: the model button, then "Amp 2" in the selector.
    AmplifierComponent& view = first.amplifierView;
    ASSERT_EQ(view.modelButton.getButtonText(), "Amp 1");
    view.modelButton.triggerClick();
    ASSERT_TRUE(ToolkitTesting::pumpUntil([&] { return view.modelSelector.isCurrentlyModal(); }));
    auto* item = dynamic_cast<ModelSelectorTableItem*>(view.modelSelector.tableListBox.getCellComponent(1, 1));
    ASSERT_NE(item, nullptr);
    ASSERT_EQ(item->getModel(), Model::Amp2);
    item->mouseDown(MainEditorTesting::leftMouse(*item, {5.0f, 5.0f}, {5.0f, 5.0f}));
    ASSERT_TRUE(ToolkitTesting::pumpUntil([&] { return !view.modelSelector.isCurrentlyModal(); }));
    view.onIdle();
    ASSERT_EQ(view.modelButton.getButtonText(), "Amp 2");
    EXPECT_TRUE(enabled(Editor::revertPresetId));
    EXPECT_TRUE(enabled(Editor::savePresetId));

    // Preset menu, "New Preset", the name "X", OK.
    pick(Editor::newPresetId);
    juce::AlertWindow* dialog = topAlert();
    ASSERT_NE(dialog, nullptr);
    ASSERT_NE(dialog->getTextEditor("PresetName"), nullptr);
    dialog->getTextEditor("PresetName")->setText("X");
    ASSERT_NE(buttonNamed(*dialog, "OK"), nullptr);
    buttonNamed(*dialog, "OK")->triggerClick();
    pump();
    ASSERT_EQ(topAlert(), nullptr);
    EXPECT_EQ(currentPresetName(), "X");

    const std::optional<Vantor::ProgramBank> file = readBankFile("Oskevar");
    ASSERT_TRUE(file.has_value());
    ASSERT_EQ(presetNames(*file), (Names{factoryPreset, "X"}));
    EXPECT_EQ(amplifierEntry(*file->getProgram(0)), "Amp 1");
    EXPECT_EQ(amplifierEntry(*file->getProgram(1)), "Amp 2");

    // Quit and start again on the same home; choose the factory preset.
    editor.reset();
    application.reset();
    application = std::make_unique<ZelvikAudioApplication>(ZelvikProductAssembly::get());
    ZelvikAudioApplicationEditor& second = showEditor();
    choosePreset(factoryPreset);
    pump();
    second.amplifierView.onIdle();

    EXPECT_EQ(amplifierModel(*application), Model::Amp1);
    EXPECT_EQ(second.amplifierView.modelButton.getButtonText(), "Amp 1");
    EXPECT_EQ(amplifierEntry(*application->getCurrentProgramObject()), "Amp 1");
    EXPECT_FALSE(application->getCurrentProgramObject()->isModified());
    EXPECT_FALSE(enabled(Editor::revertPresetId));
    EXPECT_FALSE(enabled(Editor::savePresetId));

    choosePreset("X");
    pump();
    second.amplifierView.onIdle();
    EXPECT_EQ(amplifierModel(*application), Model::Amp2);
    EXPECT_EQ(second.amplifierView.modelButton.getButtonText(), "Amp 2");
    EXPECT_FALSE(enabled(Editor::revertPresetId));
}

} // namespace
