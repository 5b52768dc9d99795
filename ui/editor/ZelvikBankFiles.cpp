#include "ui/editor/ZelvikBankFiles.h"

#include "app_framework/PluginProperties.h"
#include "app_framework/ProgramBackwardCompatibilityHandler.h"
#include "app_framework/ProgramBank.h"
#include "app_framework/ProgramBankPersistenceManager.h"
#include "app_framework/juce/AudioApplication.h"

const char* const ZelvikBankFiles::extension = ".bank";

namespace {

Vantor::ProgramBankFolder folderOf(const Vantor::juce_ext::AudioApplication& application)
{
    if (const Vantor::ProgramBankFolder* loaded = application.getProgramBankFolder())
        return *loaded;
    return Vantor::ProgramBankFolder(PluginProperties::getInstance().getProgramBanksFolder(),
                                     Vantor::String(ZelvikBankFiles::extension));
}

Vantor::Result noManager()
{
    return Vantor::Result::failure("No bank persistence manager is installed.");
}

} // namespace

ZelvikBankFiles::ZelvikBankFiles(Vantor::juce_ext::AudioApplication& owner)
    : application(owner), folder(folderOf(owner))
{}

Vantor::String ZelvikBankFiles::getFolderPath() const
{
    return getFolder().getPath();
}

Vantor::Result ZelvikBankFiles::getBankFile(const Vantor::String& bankName, Vantor::File& file) const
{
    return folder.getBankFile(bankName, file);
}

bool ZelvikBankFiles::containsBankFile(const Vantor::String& bankName) const
{
    Vantor::File file;
    if (getBankFile(bankName, file).failed())
        return false;
    return folder.containsEntryIgnoringCase(file.getFileName(true));
}

Vantor::Result ZelvikBankFiles::checkNotDamaged(const Vantor::String& bankName) const
{
    Vantor::File file;
    const Vantor::Result named = getBankFile(bankName, file);
    return named.failed() ? named : folder.checkNotDamaged(file);
}

Vantor::ProgramBank ZelvikBankFiles::storedForm(const Vantor::ProgramBank& memory)
{
    Vantor::ProgramBank stored(memory);
    // From the back, so that the positions still to visit do not move.
    for (int index = stored.getNumPrograms() - 1; index >= 0; --index)
        if (stored.getProgram(index)->isTemporary() && stored.getNumPrograms() > 1)
            stored.removeProgram(index);
    for (int index = 0; index < stored.getNumPrograms(); ++index)
        stored.getProgram(index)->resetToDefaults(false);
    return stored;
}

Vantor::Result ZelvikBankFiles::readStoredBank(const Vantor::ProgramBank& memory, Vantor::ProgramBank& target) const
{
    Vantor::ProgramBankPersistenceManager* manager = application.getProgramBankPersistenceManager();
    if (manager == nullptr)
        return noManager();
    Vantor::File file;
    const Vantor::Result named = getBankFile(memory.getName(), file);
    if (named.failed())
        return named;

    if (!file.exists()) {
        // The presets as they are playing may hold changes the user has not saved (and may never save): the first
        // file of a bank gets only what the presets store.
        Vantor::ProgramBank first = storedForm(memory);
        if (Vantor::ProgramBackwardCompatibilityHandler* handler = application.getProgramBackwardCompatibilityHandler())
            handler->updateProgramBank(first);
        const Vantor::Result written = writeBank(first);
        if (written.failed())
            return written;
    }

    // Loading into a scratch copy keeps `target` whole when the file holds no valid bank: the reader may have
    // changed part of the bank before it failed.
    Vantor::ProgramBank scratch(target);
    const Vantor::Result loaded = manager->load(file, scratch, nullptr);
    if (loaded.wasOk())
        target = scratch;
    return loaded;
}

Vantor::Result ZelvikBankFiles::writeBank(const Vantor::ProgramBank& bank) const
{
    Vantor::ProgramBankPersistenceManager* manager = application.getProgramBankPersistenceManager();
    if (manager == nullptr)
        return noManager();
    Vantor::File file;
    const Vantor::Result named = getBankFile(bank.getName(), file);
    if (named.failed())
        return named;
    if (!getFolder().isExistingDirectory()) {
        const Vantor::Result created = getFolder().createDirectory();
        if (created.failed())
            return created;
    }
    return folder.saveProgramBank(bank, *manager);
}

Vantor::Result ZelvikBankFiles::deleteBankFile(const Vantor::String& bankName) const
{
    Vantor::File file;
    const Vantor::Result named = getBankFile(bankName, file);
    if (named.failed())
        return named;
    const Vantor::Result kept = folder.checkNotDamaged(file);
    if (kept.failed())
        return kept;
    return file.deleteFile();
}
