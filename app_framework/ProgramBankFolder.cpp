/*
 * Maps banks to files in one folder, loading them into an aggregator and saving them one at a time
 * through the persistence manager. Loading rebuilds the list of failed files, and saving consults
 * that list, so a load has to come first for unreadable files to be protected. Saving passes
 * through getBankFile and then checkNotDamaged before anything is written. A separate cleanup
 * recognises leftover temporary files by name and age.
 */
#include "app_framework/ProgramBankFolder.h"

#include "app_framework/ProgramBank.h"
#include "app_framework/ProgramBankAggregator.h"
#include "app_framework/ProgramBankPersistenceManager.h"
#include "core/Array.h"
#include "core/DirectoryIterator.h"

#include <filesystem>
#include <string>

namespace Vantor {

ProgramBankFolder::ProgramBankFolder(const File& bankFolder, const String& fileExtension)
    : folder(bankFolder), extension(fileExtension)
{}

Result ProgramBankFolder::getBankFile(const String& bankName, File& file) const
{
    // Tested first because an empty name plus the extension would give a file name made of the
    // extension alone.
    if (bankName.isNullOrEmpty())
        return Result::failure("Program bank name not usable as a file name: the name is empty");
    const String fileName = bankName + extension;
    // The bank name on its own must be a safe name too: "." or ".." would pass once the extension is added.
    Result safe = File::checkSafeFileName(bankName);
    if (safe.wasOk())
        safe = File::checkSafeFileName(fileName);
    if (safe.failed())
        return Result::failure(String("Program bank name not usable as a file name: ") + safe.getMessage());
    const File child = folder.getSafeChildFile(fileName);
    // The safe join already keeps the name to one entry; the parent test guards against any later change of it.
    if (child.getPath().isNullOrEmpty() || !(child.getParentDirectory() == folder))
        return Result::failure(String("Program bank file would lie outside the banks folder: ") + fileName);
    // Assigned only after every check has passed, so the caller's file keeps its value on failure.
    file = child;
    return Result::success();
}

int ProgramBankFolder::loadProgramBanks(ProgramBankAggregator& aggregator, const Program& defaultProgram,
                                        const ApplicationDescriptor* descriptor, ProgramBankPersistenceManager& manager,
                                        ProgramBackwardCompatibilityHandler* handler)
{
    // Cleared before the folder test, so records of an earlier load vanish even when the folder no
    // longer exists.
    failures.clear();
    if (!folder.isExistingDirectory())
        return 0;

    Array<File> entries;
    for (DirectoryIterator iterator(folder); iterator.hasNext();) {
        const File entry = iterator.next();
        if (!entry.getPath().isNullOrEmpty() && !entry.isDotOrDotDot())
            entries.add(entry);
    }
    // The order matters beyond display: when two files hold banks whose names are equal ignoring
    // case, the later one replaces the content of the earlier.
    entries.sort(File::CaseInsensitiveTypeAndNameComparator::getInstance());

    // The entry's extension is requested in the same form as the configured one, so both ".bank"
    // and "bank" can match.
    const bool withDot = extension.startsWith(U'.');
    int numLoaded = 0;
    for (const File& entry : entries) {
        if (!(entry.getFileExtension(withDot) == extension) || entry.isDirectory())
            continue;
        // A new bank for each file, since a failed read may already have changed the metadata or
        // the read-only flag; nothing of that reaches the next file or the aggregator.
        ProgramBank bank("Default", defaultProgram, descriptor);
        Result result = manager.check(entry);
        if (result.wasOk())
            result = manager.load(entry, bank, handler);
        if (result.failed()) {
            failures.push_back({entry, result});
            continue;
        }
        bank.sortPrograms();
        // Passing false keeps an existing current bank, but the first bank added to an empty
        // aggregator still becomes current. The count includes banks that replaced another, so it
        // can exceed the number of banks gained.
        aggregator.addProgramBank(bank, false);
        ++numLoaded;
    }
    return numLoaded;
}

Result ProgramBankFolder::saveProgramBank(const ProgramBank& bank, ProgramBankPersistenceManager& manager) const
{
    File file;
    const Result named = getBankFile(bank.getName(), file);
    if (named.failed())
        return named;
    // Must precede the save: the record of the failed load is all that keeps an unreadable file
    // from being overwritten.
    const Result kept = checkNotDamaged(file);
    if (kept.failed())
        return kept;
    return manager.save(file, bank);
}

Result ProgramBankFolder::checkNotDamaged(const File& file) const
{
    // The message uses the recorded file's spelling, which may differ in case from the file asked
    // about.
    if (const Failure* damaged = findFailure(file))
        return Result::failure(String("The bank file ") + damaged->file.getFileName(true) +
                               " was not readable when loaded and is kept as it is; move or rename it to save this "
                               "bank under that name.");
    return Result::success();
}

bool ProgramBankFolder::containsEntryIgnoringCase(const String& fileName) const
{
    if (!folder.isExistingDirectory())
        return false;
    for (DirectoryIterator iterator(folder); iterator.hasNext();) {
        const File entry = iterator.next();
        if (!entry.getPath().isNullOrEmpty() && !entry.isDotOrDotDot() &&
            entry.getFileName(true).equalsIgnoreCase(fileName))
            return true;
    }
    return false;
}

// With extension ".bank", ".Lead.bank.0123456789abcdef.tmp" has 31 characters against a fixed part
// of 27. The digits start at 11, the dot before them is at 10, and the 9 characters from index 1
// are "Lead.bank", which is longer than the extension and ends with it.
bool ProgramBankFolder::isBankFileTemporaryName(const String& fileName) const
{
    // "." + bank file name + "." + 16 hex digits + ".tmp", as the file writer makes them (lower-case digits only).
    constexpr std::size_t numDigits = 16;
    const std::string name = fileName.toStdString();
    const std::string bankExtension = extension.toStdString();
    const std::string tail = ".tmp";
    const std::size_t fixed = 1 + bankExtension.size() + 1 + numDigits + tail.size();
    // Requiring more than the fixed length leaves room for at least one character of bank name and
    // keeps the unsigned subtractions below from wrapping around.
    if (name.size() <= fixed || name.front() != '.' || name.compare(name.size() - tail.size(), tail.size(), tail) != 0)
        return false;
    const std::size_t digitsAt = name.size() - tail.size() - numDigits;
    for (std::size_t i = digitsAt; i < digitsAt + numDigits; ++i)
        if (!((name[i] >= '0' && name[i] <= '9') || (name[i] >= 'a' && name[i] <= 'f')))
            return false;
    if (name[digitsAt - 1] != '.')
        return false;
    const std::string bankFileName = name.substr(1, digitsAt - 2);
    return bankFileName.size() > bankExtension.size() &&
           bankFileName.compare(bankFileName.size() - bankExtension.size(), bankExtension.size(), bankExtension) == 0;
}

int ProgramBankFolder::removeAbandonedTemporaries(std::chrono::seconds minimumAge) const
{
    namespace fs = std::filesystem;
    std::error_code error;
    fs::directory_iterator entries(fs::path(folder.getPath().toStdString()), error);
    if (error)
        return 0;
    // A file modified exactly at this moment is old enough and is removed; only a later time keeps
    // it.
    const fs::file_time_type latest = fs::file_time_type::clock::now() - minimumAge;
    int numRemoved = 0;
    for (const fs::directory_entry& entry : entries) {
        // Not followed through links: only a regular file of that name can be a temporary the writer made.
        if (!entry.is_regular_file(error) || entry.is_symlink(error) ||
            !isBankFileTemporaryName(String(entry.path().filename().string())))
            continue;
        // An entry whose time can't be read is kept, as its age is then unknown.
        const fs::file_time_type modified = fs::last_write_time(entry.path(), error);
        if (error || modified > latest)
            continue;
        // remove answers false without an error when the file is already gone, so a temporary
        // deleted meanwhile by another instance isn't counted.
        if (fs::remove(entry.path(), error) && !error)
            ++numRemoved;
    }
    return numRemoved;
}

// Ignoring case, since the file systems of the product's main platform do.
const ProgramBankFolder::Failure* ProgramBankFolder::findFailure(const File& file) const
{
    // Whole paths are compared, so a failed "Lead.bank" also blocks saving a bank named "LEAD".
    // The returned pointer refers into the list and is valid only until the next load clears it.
    for (const Failure& failure : failures)
        if (failure.file.getPath().equalsIgnoreCase(file.getPath()))
            return &failure;
    return nullptr;
}

} // namespace Vantor
