#pragma once

#include "app_framework/ApplicationDescriptor.h"
#include "app_framework/Program.h"
#include "core/AbstractComparator.h"
#include "core/HashMap.h"
#include "core/OwnedPointersSet.h"
#include "core/Result.h"
#include "core/Singleton.h"
#include "core/String.h"
#include "core/Uncopyable.h"
#include "core/Variant.h"

#include <cstdint>

namespace Vantor {

class ProgramBackwardCompatibilityHandler;

/** A named, ordered list of programs of one application, with the template that programs read from a file start
    from, the current program, bank metadata, a version number and a read-only flag; converts itself to and from the
    bank JSON object.

    Every program inside carries the bank's name and version (Program::setBank): it is stamped when it enters and
    all are re-stamped when the name or version changes. A bank always holds at least one program and its current
    index always names one of them: a read that finds no program, or the removal of the last one, leaves a copy of
    the template; indexes read from a file or handed to setCurrentProgramIndex are clamped. Read-only protects only
    the name and version; callers decide whether a user may change a read-only bank.

    Names compare ignoring case (String::equalsIgnoreCase); a null name equals nothing. Banks are built and changed
    on the thread that constructs the processor and later on the message thread; the audio thread may write
    parameter values into the current program, but the structure (programs, indexes) changes only on those two.
*/
class ProgramBank
{
public:
    /** Orders programs by name ignoring case (String::compareLowerCase). One process-wide instance. */
    class ProgramComparator final : public AbstractComparator<Program*>,
                                    public Singleton<ProgramComparator>,
                                    private Uncopyable
    {
    public:
        ~ProgramComparator() override = default;
        /** -1, 0 or 1 from the lower-cased names compared as unsigned bytes. Allocates. */
        int compare(Program* const& a, Program* const& b) const override;
        /** Whether the names are equal ignoring case; false when either is null. Allocates. */
        bool equals(Program* const& a, Program* const& b) const override;

    private:
        friend class Singleton<ProgramComparator>;
        ProgramComparator() = default;
    };

    /** Version from the descriptor, a copy of `defaultProgram` as template, and one program: a copy of it stamped
        with this bank; current index 0, no metadata, writable. `descriptor` must outlive the bank; null stands for
        an unnamed application (ApplicationDescriptor's defaults). Allocates. */
    ProgramBank(const String& name, const Program& defaultProgram, const ApplicationDescriptor* descriptor);
    /** As above with the template "Default": the descriptor's parameter count of placeholders, model the
        descriptor's application name, empty author. */
    ProgramBank(const String& name, const ApplicationDescriptor* descriptor);
    /** Copies everything; each program is copied and stamped with this bank. */
    ProgramBank(const ProgramBank& other);
    /** Takes everything of `other`, name included, replacing every own program by stamped copies of other's.
        Nothing on itself. */
    ProgramBank& operator=(const ProgramBank& other);
    virtual ~ProgramBank() = default;

    /** Names equal ignoring case. */
    bool operator==(const ProgramBank& other) const;

    const String& getName() const noexcept { return name; }
    /** Nothing on a read-only bank; otherwise sets the name and re-stamps every program. */
    void setName(const String& newName);
    int32_t getVersion() const noexcept { return version; }
    /** Nothing on a read-only bank; otherwise sets the version and re-stamps every program. */
    void setVersion(int32_t newVersion);
    bool isReadOnly() const noexcept { return readOnly; }
    void setReadOnly(bool shouldBeReadOnly) noexcept { readOnly = shouldBeReadOnly; }

    /** At least 1. */
    int getNumPrograms() const noexcept { return programs.count(); }
    /** The program at `index`, or null for an index outside the bank. */
    Program* getProgram(int index) const noexcept;
    /** The index of the first program whose name equals `name` ignoring case; -1 when none (always for a null
        name). */
    int indexOfProgram(const String& name) const;
    bool containsProgram(const String& name) const { return indexOfProgram(name) >= 0; }

    /** Replaces the first program of the same name (ignoring case) by a stamped copy of `program`, in its place, or
        appends one when there is none; with `makeCurrent` the copy becomes current. Allowed on a read-only bank.
        Allocates. */
    void addProgram(const Program& program, bool makeCurrent);
    /** Deletes the program at `index` (nothing for an index outside the bank). A program before the current one
        moves the current index down with it; removing the current program makes the one before it current (the
        next one at index 0). Removing the only program leaves a stamped copy of the template. Answers the current
        index. */
    int removeProgram(int index);
    /** removeProgram of the current program. */
    void removeCurrentProgram() { removeProgram(currentProgramIndex); }

    int getCurrentProgramIndex() const noexcept { return currentProgramIndex; }
    /** Clamped to 0..getNumPrograms() - 1. */
    void setCurrentProgramIndex(int index) noexcept;
    /** Never null. */
    Program* getCurrentProgram() const noexcept { return getProgram(currentProgramIndex); }
    /** The template programs read from JSON start from. */
    Program& getDefaultProgram() noexcept { return defaultProgram; }
    const Program& getDefaultProgram() const noexcept { return defaultProgram; }
    /** Bank-level metadata, key to any value. */
    HashMap<String, Variant>& getMetadata() noexcept { return metadata; }
    const HashMap<String, Variant>& getMetadata() const noexcept { return metadata; }
    /** The descriptor given at construction (may be null). */
    const ApplicationDescriptor* getApplicationDescriptor() const noexcept { return descriptor; }

    /** Sorts the programs by ProgramComparator (not stable: equal names end in any order); the same program stays
        current. */
    void sortPrograms();

    /** Sets "Name", "Application" (its "Name", "Vendor" and three-part "Version"), "Attributes" ("Read Only",
        "Version"), "Metadata" (only when there is any), "Programs" and "Default Program" on `object`, made an
        object first. Allocates. */
    void toJSON(Variant& object) const;

    /** Reads a bank object. Fails, stopping at once, with "JSON root is not an Object.", "Program Bank Name not
        valid.", "Application object not present.", "Application name not valid.", "Application name doesn't
        match." (the recorded application name differs from the descriptor's, letter case included), "Metadata
        object not valid." or "Error parsing programs array."; the read-only flag of "Attributes" and, after that,
        the "Metadata" entries may already be in place then, while name, version and programs are untouched.
        Otherwise the name, the version ("Attributes"."Version" when an integer, else 0) and the programs are
        replaced: each "Programs" element with a "Name" is read into a copy of the template through the program
        reader, given `handler` (which may be null); elements that fail are skipped. No program read gives one
        copy of the template. "Default Program" (0 unless an integer) is clamped to the programs. Allocates. */
    Result fromJSON(const Variant& json, ProgramBackwardCompatibilityHandler* handler);

private:
    const ApplicationDescriptor& describe() const noexcept;
    void appendStamped(const Program& program);
    void restampPrograms();
    void copyProgramsFrom(const ProgramBank& other);
    void keepOneProgram();

    String name;
    int32_t version = 0;
    OwnedPointersSet<Program> programs{16};
    Program defaultProgram;
    int currentProgramIndex = 0;
    HashMap<String, Variant> metadata;
    const ApplicationDescriptor* descriptor = nullptr;
    bool readOnly = false;
};

} // namespace Vantor
