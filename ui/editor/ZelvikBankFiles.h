#pragma once

#include "app_framework/ProgramBankFolder.h"
#include "core/File.h"
#include "core/Result.h"
#include "core/String.h"

namespace Vantor {
class ProgramBank;
namespace juce_ext {
class AudioApplication;
}
} // namespace Vantor

/** The bank files of the editor's application: one file per bank in the banks folder, named by the bank's name
    followed by ".bank".

    Several instances of the product (plug-in instances, the standalone program) work on the same files, each with
    its own banks in memory, so every change of a stored bank starts from the file's content (readStoredBank). All
    names go through getBankFile, which refuses names that are not one safe file name; every write goes through the
    application's persistence manager, which replaces a file in one step, so a failure leaves the old content
    whole. A file that the application could not load at start-up is neither written over nor deleted: it may hold
    the user's data, and only the user may move or replace it.

    A value object over the application's bank folder record, made when needed. Message thread only; every member
    allocates.
*/
class ZelvikBankFiles
{
public:
    /** The extension of every bank file. */
    static const char* const extension;

    /** Uses the application's record of its last bank load (the folder and the files it could not read); before
        any load, the product's banks folder without records. */
    explicit ZelvikBankFiles(Vantor::juce_ext::AudioApplication& application);

    /** The banks folder. */
    const Vantor::File& getFolder() const noexcept { return folder.getFolder(); }
    /** The banks folder's full path, as the error boxes show it. */
    Vantor::String getFolderPath() const;

    /** The file of the bank `bankName`, directly in the banks folder; fails, leaving `file`, for a name that makes
        no safe file name (separators, "." or "..", control characters, reserved device names, over 255 bytes). */
    Vantor::Result getBankFile(const Vantor::String& bankName, Vantor::File& file) const;

    /** Whether the folder already holds an entry of the bank file's name for `bankName`, ignoring case (a file
        another instance or the user put there). False for a name getBankFile refuses. */
    bool containsBankFile(const Vantor::String& bankName) const;

    /** "OK", or the refusal for the file of `bankName` when the application could not load it. */
    Vantor::Result checkNotDamaged(const Vantor::String& bankName) const;

    /** A copy of `memory` as its file may hold it: every preset at its stored values and without unsaved-changes
        mark, and without the temporary presets, which no file holds. Whatever stands in for a bank's file is made
        from this, so that no change the user did not save is ever written as if saved. Allocates. */
    static Vantor::ProgramBank storedForm(const Vantor::ProgramBank& memory);

    /** Loads the stored content of `memory`'s bank file into `target`. A missing file is first written from the
        stored form of `memory` (storedForm), brought to the current version by the application's compatibility
        handler; `memory` itself stays as it is. The file is loaded into a scratch copy of `target` through the
        persistence manager's bounded load (without compatibility handler) and copied into `target` only when it
        loaded, so a file that holds no valid bank leaves `target` as it was: callers that rewrite the file start
        `target` from storedForm(memory). `target` may be `memory` itself. Answers the outcome of the load (or of
        the first write). */
    Vantor::Result readStoredBank(const Vantor::ProgramBank& memory, Vantor::ProgramBank& target) const;

    /** Writes `bank` to its file in one step, creating the banks folder when missing. Refuses, writing nothing, a
        name that makes no safe file name and a file the application could not load. */
    Vantor::Result writeBank(const Vantor::ProgramBank& bank) const;

    /** Deletes the file of `bankName`; a file already gone counts as deleted. Refuses a name that makes no safe
        file name and a file the application could not load; fails with the system's text when the entry cannot
        be removed (for example a folder that holds entries). */
    Vantor::Result deleteBankFile(const Vantor::String& bankName) const;

private:
    Vantor::juce_ext::AudioApplication& application;
    Vantor::ProgramBankFolder folder;
};
