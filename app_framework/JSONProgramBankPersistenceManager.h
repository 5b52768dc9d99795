#pragma once

#include "app_framework/ProgramBankPersistenceManager.h"

#include <cstdint>

namespace Vantor {

/** Keeps each bank as its bank JSON object, one line of UTF-8 text without a byte-order mark, written in text mode
    (a line feed not after a carriage return becomes CR LF). Bank files come from outside as well (shared, imported,
    copied by hand), so a load reads at most maxFileBytes and the JSON reader's nesting limit applies. */
class JSONProgramBankPersistenceManager : public ProgramBankPersistenceManager
{
public:
    /** The largest bank file load reads: far beyond any bank of real programs, small enough to read at once. */
    static constexpr int64_t maxFileBytes = 16 * 1024 * 1024;

    /** Reads the file's text up to its first zero byte (missing or unreadable: the empty text), parses it and reads
        the bank from it. Fails with "Bank file too large." beyond maxFileBytes, with the JSON reader's message (a
        byte-order mark gives "Not a valid JSON root."), or with ProgramBank::fromJSON's (an empty text gives "JSON
        root is not an Object."). Allocates. */
    Result load(const File& file, ProgramBank& bank, ProgramBackwardCompatibilityHandler* handler) override;

    /** Writes the bank's text to a new file beside `file`, puts it on storage and renames it over `file` in one
        step (FileOutputStream's replace mode, 16384-byte buffer), so a failure at any point leaves the old file
        whole and no stray file behind. Fails with the system's text when the file cannot be made (for example in
        a missing folder, where nothing is created), with "Error writing file" when a write fails, or with the
        system's text when flushing, syncing or renaming fails. Allocates. */
    Result save(const File& file, const ProgramBank& bank) override;
};

} // namespace Vantor
