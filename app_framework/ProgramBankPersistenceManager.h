#pragma once

#include "core/File.h"
#include "core/Result.h"

namespace Vantor {

class ProgramBank;
class ProgramBackwardCompatibilityHandler;

/** How the application reaches bank files: check a file, load a bank from it, save a bank to it. Exchangeable, so
    that the storage can change without touching the banks. The application owns the installed manager. Managers
    hold no state and take no locks: banks are loaded on the constructing thread and saved on the message thread. */
class ProgramBankPersistenceManager
{
public:
    virtual ~ProgramBankPersistenceManager() = default;

    /** Lets a manager refuse a file before it is loaded; the base accepts every file with "OK". */
    virtual Result check(const File& file);

    /** Fills `bank` from `file`; `handler` (may be null) hears about entries the bank's template lacks. After a
        failure the bank may be partly changed (see ProgramBank::fromJSON) and is to be discarded. */
    virtual Result load(const File& file, ProgramBank& bank, ProgramBackwardCompatibilityHandler* handler) = 0;

    /** Replaces the content of `file` with `bank`. A failure leaves the old content whole. */
    virtual Result save(const File& file, const ProgramBank& bank) = 0;
};

} // namespace Vantor
