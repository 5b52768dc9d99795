#pragma once

#include "app_framework/MidiBinding.h"

#include <memory>

namespace Vantor {

/** The four binding tables: program and global scope, control changes and program changes.

    Every binding in a table has the table's scope and message kind and its `number` equal to its key. An entry may
    hold an empty set (its last binding was removed); such an entry hides nothing. Program bindings of a number take
    precedence over the global bindings of the same number.

    A plain value: copying copies every binding with each table's bucket layout and chain order, so a copy lists its
    bindings in the same order (allocates). The queries are const, never allocate and never lock, so
    the audio thread may run them on a copy that nobody changes while it reads.
*/
class MidiBindingTables
{
public:
    /** Four empty tables. Allocates. */
    MidiBindingTables();
    MidiBindingTables(const MidiBindingTables& other);
    MidiBindingTables& operator=(const MidiBindingTables&) = delete;
    ~MidiBindingTables();

    /** The table of one scope and message kind; kind `none` gives the control-change table. */
    MidiBindingTable& table(MidiBindingScope scope, MidiMessageKind kind) noexcept;
    const MidiBindingTable& table(MidiBindingScope scope, MidiMessageKind kind) const noexcept;

    /** True when the program or else the global control-change table has a non-empty set for `number` (0..255;
        numbers above 127 never have bindings). Never allocates. */
    bool hasCCBinding(int number) const noexcept;
    /** The program set of `number` when it exists and is not empty, else the global set; an empty set when neither
        scope binds the number. Valid until these tables change. Never allocates. */
    const MidiBindingSet& getCCBindings(int number) const noexcept;
    /** As hasCCBinding over the program-change tables. */
    bool hasPCBinding(int number) const noexcept;
    /** As getCCBindings over the program-change tables. */
    const MidiBindingSet& getPCBindings(int number) const noexcept;

    /** The first binding with `target` in the set of `number` of that scope and kind, or null (also for a kind that
        is neither control change nor program change). Valid until these tables change. Never allocates. */
    const MidiBinding* findBinding(MidiBindingScope scope, MidiMessageKind kind, int32_t target,
                                   int number) const noexcept;

    /** Adds `binding` to the set of its number in the table of its scope and kind, creating the entry when missing.
        False, with no change, when that set already holds a binding of the same target. Allocates. */
    bool add(const MidiBinding& binding);

    /** Removes every binding with `target` from every set of both tables of `scope`; entries stay. */
    void removeTarget(MidiBindingScope scope, int32_t target);

    /** The first binding with `target` in either table of `scope` (control changes first; each table in its
        iteration order, each set in order), or null. */
    MidiBinding* findFirstWithTarget(MidiBindingScope scope, int32_t target) noexcept;

    /** Puts `replacement` in place of the table of that scope and kind (kind `none` replaces the control-change
        table), keeping its entry order. Never allocates. */
    void replace(MidiBindingScope scope, MidiMessageKind kind, std::unique_ptr<MidiBindingTable> replacement) noexcept;

    /** Empties both tables of `scope`. */
    void clear(MidiBindingScope scope);

    static const MidiBindingSet emptySet;

private:
    static bool hasBinding(const MidiBindingTable& programTable, const MidiBindingTable& globalTable,
                           int number) noexcept;
    static const MidiBindingSet& bindingsOf(const MidiBindingTable& programTable, const MidiBindingTable& globalTable,
                                            int number) noexcept;

    std::unique_ptr<MidiBindingTable>& slot(MidiBindingScope scope, MidiMessageKind kind) noexcept;

    // Held by pointer so that a table read from JSON replaces the old one as built: the map's assignment re-inserts
    // entries and would reverse the chains, and with them the order the files list.
    std::unique_ptr<MidiBindingTable> programControlChanges;
    std::unique_ptr<MidiBindingTable> programProgramChanges;
    std::unique_ptr<MidiBindingTable> globalControlChanges;
    std::unique_ptr<MidiBindingTable> globalProgramChanges;
};

} // namespace Vantor
