#pragma once

#include "app_framework/ApplicationDescriptor.h"
#include "app_framework/ProgramBank.h"
#include "core/JSON.h"
#include "core/OwnedPointersSet.h"
#include "core/Result.h"
#include "core/String.h"
#include "core/Variant.h"

namespace Vantor {

/** The application's banks, in insertion order, with a current bank; reads and writes the bank-list JSON object.

    No two banks have names equal ignoring case: adding a bank of a name already present replaces that bank's
    content. The current index names a bank whenever there is one and is -1 only while there is none; indexes read
    from a file or handed to setCurrentProgramBankIndex are clamped. Same threading as ProgramBank: the structure
    changes on the constructing thread and the message thread only; no locks.
*/
class ProgramBankAggregator : public JSON::Convertible
{
public:
    /** No banks, current index -1. `descriptor` must outlive the aggregator (null: an unnamed application). */
    explicit ProgramBankAggregator(const ApplicationDescriptor* descriptor) noexcept : descriptor(descriptor) {}
    ~ProgramBankAggregator() override = default;

    ProgramBankAggregator(const ProgramBankAggregator&) = delete;
    ProgramBankAggregator& operator=(const ProgramBankAggregator&) = delete;

    int getNumProgramBanks() const noexcept { return banks.count(); }
    /** The bank at `index`, or null for an index outside the aggregator. */
    ProgramBank* getProgramBank(int index) const noexcept;
    /** The index of the first bank whose name equals `name` ignoring case; -1 when none (always for a null
        name). */
    int indexOfProgramBank(const String& name) const;
    bool containsProgramBank(const String& name) const { return indexOfProgramBank(name) >= 0; }

    /** A bank of the same name (ignoring case) is assigned from `bank`, taking its name as written and all its
        content; otherwise a copy is appended. With `makeCurrent`, or when there was no current bank, that bank
        becomes current. Allocates. */
    void addProgramBank(const ProgramBank& bank, bool makeCurrent);
    /** Destroys the bank at `index` (nothing for an index outside). A bank before the current one moves the current
        index down with it; removing the current bank leaves the index where it was, or on the last bank when it was
        the last one. */
    void removeProgramBank(int index);

    int getCurrentProgramBankIndex() const noexcept { return currentProgramBankIndex; }
    /** Clamped to the banks; -1 while there is none. */
    void setCurrentProgramBankIndex(int index) noexcept;
    /** Null only while there is no bank. */
    ProgramBank* getCurrentProgramBank() const noexcept { return getProgramBank(currentProgramBankIndex); }
    /** Destroys every bank; the current index becomes -1. */
    void clear();

    /** The bank-list object: "Program Banks" (one bank object each, in order) and "Default Program Bank". */
    Variant toJSON() const override;
    /** Reads a bank-list object. Fails with "JSON root is not an Object." or "Program Banks not found." changing
        nothing; otherwise replaces every bank by those read (each element with a "Name" read into a bank of the
        descriptor's generic template, without a compatibility handler; elements that fail, and later banks whose
        names repeat an earlier one ignoring case, are dropped) and takes "Default Program Bank" (0 unless an
        integer), clamped. Allocates. */
    Result fromJSON(const Variant& json) override;

private:
    OwnedPointersSet<ProgramBank> banks{16};
    int currentProgramBankIndex = -1;
    const ApplicationDescriptor* descriptor;
};

} // namespace Vantor
