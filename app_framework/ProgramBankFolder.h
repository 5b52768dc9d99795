#pragma once

#include "app_framework/ApplicationDescriptor.h"
#include "app_framework/Program.h"
#include "core/File.h"
#include "core/Result.h"

#include "core/String.h"
#include <chrono>

#include <vector>

namespace Vantor {

class ProgramBankAggregator;
class ProgramBank;
class ProgramBankPersistenceManager;
class ProgramBackwardCompatibilityHandler;

/** The folder that holds one file per bank, named after the bank with a fixed extension: loads every bank file it
    holds into an aggregator and names the file of a bank.

    Bank names come from users, imported banks and shared content, so a bank's file is only ever built through
    getBankFile, which refuses names that are not one safe file name and confirms the result lies directly inside
    the folder. A bank file that fails to load is recorded with its reason, skipped without stopping the others,
    and never written over by saveProgramBank, so the user's data in it stays for them to recover. Used by one
    thread at a time (the constructing thread, then the message thread).
*/
class ProgramBankFolder
{
public:
    /** A bank file that could not be loaded and why. */
    struct Failure
    {
        File file;
        Result result;
    };

    /** `extension` is compared with each entry's extension exactly (letter case included), with the dot when it
        starts with one (".bank"). Allocates. */
    ProgramBankFolder(const File& folder, const String& extension);

    const File& getFolder() const noexcept { return folder; }
    const String& getExtension() const noexcept { return extension; }

    /** The file of a bank named `bankName`: the name followed by the extension, directly inside the folder. Fails,
        leaving `file` unchanged, with "Program bank name not usable as a file name: " and the reason when the name
        and extension do not make one safe file name (File::checkSafeFileName: no separators, "." or "..", control
        characters or reserved device names; a length cap). */
    Result getBankFile(const String& bankName, File& file) const;

    /** Loads every bank file of the folder into `aggregator`: the entries in folder-then-name order ignoring case
        (File::CaseInsensitiveTypeAndNameComparator), each file with the extension read into a bank "Default" of
        `defaultProgram` and `descriptor` through `manager`'s check and load with `handler`, then sorted by program
        name and added without being made current (a bank of a name already present ignoring case replaces it).
        Folders, other extensions ("C.BANK" for ".bank") and "." and ".." are skipped. Each file that fails is
        recorded in getFailures, replacing the record of an earlier load. Writes nothing. Answers the number of
        banks loaded. Allocates. */
    int loadProgramBanks(ProgramBankAggregator& aggregator, const Program& defaultProgram,
                         const ApplicationDescriptor* descriptor, ProgramBankPersistenceManager& manager,
                         ProgramBackwardCompatibilityHandler* handler);

    /** The files the last loadProgramBanks could not load, in the order it met them. */
    const std::vector<Failure>& getFailures() const noexcept { return failures; }

    /** Saves `bank` to its file (getBankFile) through `manager`. Refuses, writing nothing, a bank whose name makes
        no safe file name, and a file that the last load could not read, compared ignoring case ("The bank file
        <name> was not readable when loaded and is kept as it is; ..."), which only the user may remove or replace.
        Allocates. */
    Result saveProgramBank(const ProgramBank& bank, ProgramBankPersistenceManager& manager) const;

    /** "OK", or the failure saveProgramBank refuses with when `file` is one the last load could not read (compared
        ignoring case): such a file is neither written over nor deleted. Allocates only on failure. */
    Result checkNotDamaged(const File& file) const;

    /** Whether the folder holds an entry (file or folder) whose name equals `fileName` ignoring case, as the file
        systems of the product's main platform compare names. Allocates. */
    bool containsEntryIgnoringCase(const String& fileName) const;

    /** Whether `fileName` is named as the file writer names the temporary file of a save of a bank file: a dot, the
        bank file's name (a bank name followed by the extension), a dot, 16 lower-case hexadecimal digits and ".tmp". */
    bool isBankFileTemporaryName(const String& fileName) const;

    /** Removes the temporary files that interrupted saves of bank files left in the folder: regular files named as
        isBankFileTemporaryName accepts and last modified at least `minimumAge` ago. Bank files are shared by every
        instance on the machine, so a younger temporary may be another instance's save in progress and stays; every
        other entry is left alone. Answers the number removed. Allocates. */
    int removeAbandonedTemporaries(std::chrono::seconds minimumAge) const;

private:
    const Failure* findFailure(const File& file) const;

    File folder;
    String extension;
    std::vector<Failure> failures;
};

} // namespace Vantor
