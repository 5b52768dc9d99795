#pragma once

#include "app_framework/JSONProgramBankPersistenceManager.h"
#include "app_framework/PluginProperties.h"
#include "app_framework/ProgramBank.h"
#include "product/ZelvikDefaultProgram.h"
#include "ui/editor/tests/MainEditorTestSupport.h"
#include "ui/toolkit/tests/ToolkitTestSupport.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <iterator>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace BankFileTesting {

/** The product's JSON bank files, except that `save` fails on demand (writing nothing), as on a folder the user
    may not write to. Counts the saves asked for. */
class FailingSaveManager : public Vantor::JSONProgramBankPersistenceManager
{
public:
    Vantor::Result save(const Vantor::File& file, const Vantor::ProgramBank& bank) override
    {
        ++numSaves;
        if (failSaves)
            return Vantor::Result::failure("Error writing file");
        return JSONProgramBankPersistenceManager::save(file, bank);
    }

    bool failSaves = false;
    int numSaves = 0;
};

/** The product's banks folder, fixed for the process (the isolated home of the test executable). */
inline std::filesystem::path banksFolder()
{
    return PluginProperties::getInstance().getProgramBanksFolder().getPath().toStdString();
}

inline std::filesystem::path bankPath(const std::string& bankName)
{
    return banksFolder() / (bankName + ".bank");
}

/** A bank of the product's default program holding presets of the given names, in that order. */
inline Vantor::ProgramBank makeBank(const std::string& bankName, const std::vector<std::string>& presetNames)
{
    const Vantor::Program program = ZelvikDefaultProgram::build();
    Vantor::ProgramBank bank(Vantor::String(bankName.c_str()), program, &PluginProperties::getInstance());
    if (presetNames.empty())
        return bank;
    // The template's own copy goes once the presets are in, whatever their names.
    bank.getProgram(0)->setName(Vantor::String(" placeholder "));
    for (const std::string& name : presetNames)
        bank.addProgram(Vantor::Program::createUserCopy(Vantor::String(name.c_str()), program), false);
    bank.removeProgram(0);
    bank.setCurrentProgramIndex(0);
    return bank;
}

/** Writes `bank` to its file in the banks folder (throws nothing; a failed write fails the calling test). */
inline void writeBankFile(const Vantor::ProgramBank& bank)
{
    std::filesystem::create_directories(banksFolder());
    Vantor::JSONProgramBankPersistenceManager manager;
    const Vantor::Result saved =
        manager.save(Vantor::File(Vantor::String(bankPath(bank.getName().toStdString()).string().c_str())), bank);
    EXPECT_TRUE(saved.wasOk()) << saved.getMessage().toStdString();
}

/** The bank stored in the file of `bankName`, read afresh from disk; empty when it does not load. */
inline std::optional<Vantor::ProgramBank> readBankFile(const std::string& bankName)
{
    Vantor::ProgramBank bank(Vantor::String("Read"), ZelvikDefaultProgram::build(), &PluginProperties::getInstance());
    Vantor::JSONProgramBankPersistenceManager manager;
    const Vantor::Result loaded =
        manager.load(Vantor::File(Vantor::String(bankPath(bankName).string().c_str())), bank, nullptr);
    if (loaded.failed())
        return std::nullopt;
    return bank;
}

/** The names of a bank's presets, in order. */
inline std::vector<std::string> presetNames(const Vantor::ProgramBank& bank)
{
    std::vector<std::string> names;
    for (int index = 0; index < bank.getNumPrograms(); ++index)
        names.push_back(bank.getProgram(index)->getName().toStdString());
    return names;
}

/** The bytes of a file; empty for a missing one. */
inline std::string fileBytes(const std::filesystem::path& path)
{
    std::ifstream stream(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(stream), std::istreambuf_iterator<char>());
}

inline void writeBytes(const std::filesystem::path& path, const std::string& bytes)
{
    std::filesystem::create_directories(path.parent_path());
    std::ofstream stream(path, std::ios::binary | std::ios::trunc);
    stream << bytes;
}

/** The entry names of the banks folder, sorted. */
inline std::vector<std::string> folderListing()
{
    std::vector<std::string> names;
    std::error_code ignored;
    if (std::filesystem::is_directory(banksFolder(), ignored))
        for (const auto& entry : std::filesystem::directory_iterator(banksFolder()))
            names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

/** Delivers modal answers and asynchronous boxes. */
inline void pump(int milliseconds = 30)
{
    ToolkitTesting::deliverPendingMessages(milliseconds);
}

/** The topmost modal alert window, or null. */
inline juce::AlertWindow* topAlert()
{
    auto* manager = juce::ModalComponentManager::getInstance();
    if (manager->getNumModalComponents() == 0)
        return nullptr;
    return dynamic_cast<juce::AlertWindow*>(manager->getModalComponent(0));
}

/** The message an alert shows (its accessible description is "title. message"). */
inline juce::String alertMessage(juce::AlertWindow& alert)
{
    return alert.getDescription().fromFirstOccurrenceOf(alert.getName() + ". ", false, false);
}

/** Presses a key in the alert as its focused window would get it, then delivers the answer. */
inline void press(juce::Component& alert, int keyCode)
{
    alert.keyPressed(juce::KeyPress(keyCode));
    pump();
}

/** The button of an alert showing `text`, or null. */
inline juce::Button* buttonNamed(juce::AlertWindow& alert, const juce::String& text)
{
    for (auto* child : alert.getChildren())
        if (auto* button = dynamic_cast<juce::Button*>(child); button != nullptr && button->getButtonText() == text)
            return button;
    return nullptr;
}

/** The editor tests over bank files: each test starts from an empty banks folder, and restartWith writes the given
    bank files and makes a new processor that loads them, so every test sees what a user's folder would hold. The
    folder is removed again at the end. */
class BankFileTest : public MainEditorTesting::MainEditorTest
{
protected:
    void SetUp() override
    {
        clearFolder();
        MainEditorTest::SetUp();
    }

    void TearDown() override
    {
        editor.reset();
        dismissAlerts();
        MainEditorTest::TearDown();
        clearFolder();
    }

    /** Ends every modal alert still open (error boxes and questions), so none reaches the next test. */
    static void dismissAlerts()
    {
        for (int guard = 0; guard < 10 && topAlert() != nullptr; ++guard) {
            topAlert()->exitModalState(0);
            pump(10);
        }
    }

    /** The menu as the selector's popup would show it now. */
    juce::PopupMenu& openMenu()
    {
        editor->refreshPresetMenu(false);
        return *editor->presetSelector.getRootMenu();
    }

    /** The entry of `id` anywhere in the menu last built, or null. */
    juce::PopupMenu::Item* menuEntry(int id)
    {
        for (juce::PopupMenu::MenuItemIterator entries(*editor->presetSelector.getRootMenu(), true); entries.next();)
            if (entries.getItem().itemID == id)
                return &entries.getItem();
        return nullptr;
    }

    /** The submenu entry named `text` anywhere in the menu last built, or null. */
    juce::PopupMenu::Item* submenuEntry(const juce::String& text)
    {
        for (juce::PopupMenu::MenuItemIterator entries(*editor->presetSelector.getRootMenu(), true); entries.next();)
            if (entries.getItem().subMenu != nullptr && entries.getItem().text == text)
                return &entries.getItem();
        return nullptr;
    }

    /** Builds the menu and picks the entry `id` as a click in the popup does, delivering the change at once. */
    void pick(int id)
    {
        openMenu();
        editor->presetSelector.setSelectedId(id, juce::sendNotificationSync);
        pump();
    }

    /** Picks an action that opens a dialog and answers it: `typed` into its field (when it has one), then `key`. */
    void answerDialog(const char* typed, int key = juce::KeyPress::returnKey)
    {
        ASSERT_NE(editor->alertWindow, nullptr);
        if (typed != nullptr)
            if (auto* field = editor->alertWindow->getTextEditor("BankName"))
                field->setText(juce::String::fromUTF8(typed), false);
        press(*editor->alertWindow, key);
    }

    /** The current bank's name and the current preset's name. */
    std::string currentBankName() { return banks().getCurrentProgramBank()->getName().toStdString(); }
    std::string currentPresetName() { return application->getCurrentProgramObject()->getName().toStdString(); }

    /** Makes a preset the banks do not hold current, as restoring a host's saved state does: it becomes a
        temporary preset of the current bank, named `name`. */
    void restoreTemporaryPreset(const char* name)
    {
        ZelvikAudioApplication other(ZelvikProductAssembly::get());
        other.getCurrentProgramObject()->setName(Vantor::String(name));
        juce::MemoryBlock state;
        other.getStateInformation(state);
        application->setStateInformation(state.getData(), static_cast<int>(state.getSize()));
        ASSERT_EQ(currentPresetName(), name);
        ASSERT_TRUE(application->getCurrentProgramObject()->isTemporary());
    }

    /** A new processor (and no editor) over a banks folder holding exactly `banks`, and `extra` raw files
        (name, bytes). */
    void restartWith(const std::vector<Vantor::ProgramBank>& banks,
                     const std::vector<std::pair<std::string, std::string>>& extra = {})
    {
        editor.reset();
        application.reset();
        clearFolder();
        for (const Vantor::ProgramBank& bank : banks)
            writeBankFile(bank);
        for (const auto& [name, bytes] : extra)
            writeBytes(banksFolder() / name, bytes);
        application = std::make_unique<ZelvikAudioApplication>(ZelvikProductAssembly::get());
    }

    /** Installs a FailingSaveManager in the processor and answers it. */
    FailingSaveManager& installFailingManager()
    {
        auto manager = std::make_unique<FailingSaveManager>();
        FailingSaveManager& installed = *manager;
        application->setProgramBankPersistenceManager(std::move(manager));
        return installed;
    }

    Vantor::ProgramBankAggregator& banks() { return application->getProgramBankAggregator(); }

    static void clearFolder()
    {
        std::error_code ignored;
        std::filesystem::remove_all(banksFolder(), ignored);
    }
};

} // namespace BankFileTesting
