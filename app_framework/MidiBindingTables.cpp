/*
 * Stores MIDI bindings in four tables, one for each pairing of scope and message kind, and answers
 * which bindings apply to a message number. Edits and lookups pick their table through slot(); the
 * queries by number run through bindingsOf(), where a non-empty program set hides the global set
 * of the same number. Removing bindings leaves empty sets behind, so bindingsOf() tests the count
 * as well as the key. Nothing here locks, so edits must stay on a copy that no other thread is
 * reading.
 */
#include "app_framework/MidiBindingTables.h"

namespace Vantor {

// hasBinding() recognises this object by its address, so bindingsOf() must return it, and not some
// other empty set, when a number has no bindings.
const MidiBindingSet MidiBindingTables::emptySet;

namespace {

// The map's own answer for an absent key is a function-local static, whose first use takes a guard; asking for the
// key first keeps the audio thread's lookups free of it.
const MidiBindingSet* findSet(const MidiBindingTable& table, unsigned char key) noexcept
{
    return table.containsKey(key) ? &table.get(key) : nullptr;
}

} // namespace

MidiBindingTables::MidiBindingTables()
    : programControlChanges(std::make_unique<MidiBindingTable>()),
      programProgramChanges(std::make_unique<MidiBindingTable>()),
      globalControlChanges(std::make_unique<MidiBindingTable>()),
      globalProgramChanges(std::make_unique<MidiBindingTable>())
{}

// Copies the table contents instead of sharing the tables, so later additions and removals in the
// source do not show in the copy.
MidiBindingTables::MidiBindingTables(const MidiBindingTables& other)
    : programControlChanges(std::make_unique<MidiBindingTable>(*other.programControlChanges)),
      programProgramChanges(std::make_unique<MidiBindingTable>(*other.programProgramChanges)),
      globalControlChanges(std::make_unique<MidiBindingTable>(*other.globalControlChanges)),
      globalProgramChanges(std::make_unique<MidiBindingTable>(*other.globalProgramChanges))
{}

MidiBindingTables::~MidiBindingTables() = default;

// Anything but global selects the program tables, and anything but programChange the
// control-change table. Callers that must tell other values apart check them first, as
// findBinding() does.
std::unique_ptr<MidiBindingTable>& MidiBindingTables::slot(MidiBindingScope scope, MidiMessageKind kind) noexcept
{
    const bool programChanges = kind == MidiMessageKind::programChange;
    if (scope == MidiBindingScope::global)
        return programChanges ? globalProgramChanges : globalControlChanges;
    return programChanges ? programProgramChanges : programControlChanges;
}

MidiBindingTable& MidiBindingTables::table(MidiBindingScope scope, MidiMessageKind kind) noexcept
{
    return *slot(scope, kind);
}

const MidiBindingTable& MidiBindingTables::table(MidiBindingScope scope, MidiMessageKind kind) const noexcept
{
    return *const_cast<MidiBindingTables*>(this)->slot(scope, kind);
}

bool MidiBindingTables::hasBinding(const MidiBindingTable& programTable, const MidiBindingTable& globalTable,
                                   int number) noexcept
{
    return &bindingsOf(programTable, globalTable, number) != &emptySet;
}

const MidiBindingSet& MidiBindingTables::bindingsOf(const MidiBindingTable& programTable,
                                                    const MidiBindingTable& globalTable, int number) noexcept
{
    if (number < 0 || number > 127)
        return emptySet;
    // The range check has to come before this cast, which would turn 300 into key 44 and answer
    // with the bindings of another number.
    const auto key = static_cast<unsigned char>(number);
    // An empty program set is what removing its last binding leaves; it must not hide the global bindings.
    if (const MidiBindingSet* own = findSet(programTable, key); own != nullptr && own->count() > 0)
        return *own;
    // The two scopes are never merged: one program binding on 7 hides all global bindings on 7,
    // while an empty program set for 7 lets them through.
    if (const MidiBindingSet* shared = findSet(globalTable, key); shared != nullptr && shared->count() > 0)
        return *shared;
    return emptySet;
}

bool MidiBindingTables::hasCCBinding(int number) const noexcept
{
    return hasBinding(*programControlChanges, *globalControlChanges, number);
}

const MidiBindingSet& MidiBindingTables::getCCBindings(int number) const noexcept
{
    return bindingsOf(*programControlChanges, *globalControlChanges, number);
}

bool MidiBindingTables::hasPCBinding(int number) const noexcept
{
    return hasBinding(*programProgramChanges, *globalProgramChanges, number);
}

const MidiBindingSet& MidiBindingTables::getPCBindings(int number) const noexcept
{
    return bindingsOf(*programProgramChanges, *globalProgramChanges, number);
}

const MidiBinding* MidiBindingTables::findBinding(MidiBindingScope scope, MidiMessageKind kind, int32_t target,
                                                  int number) const noexcept
{
    if (scope != MidiBindingScope::program && scope != MidiBindingScope::global)
        return nullptr;
    if (kind != MidiMessageKind::controlChange && kind != MidiMessageKind::programChange)
        return nullptr;
    if (number < 0 || number > 127)
        return nullptr;
    const MidiBindingSet* bindings = findSet(table(scope, kind), static_cast<unsigned char>(number));
    if (bindings == nullptr)
        return nullptr;
    for (const MidiBinding& binding : *bindings)
        if (binding.target == target)
            return &binding;
    return nullptr;
}

bool MidiBindingTables::add(const MidiBinding& binding)
{
    MidiBindingTable& destination = table(binding.scope, binding.messageKind);
    const auto key = static_cast<unsigned char>(binding.number);
    if (destination.containsKey(key))
        return destination.get(key).add(binding);
    MidiBindingSet bindings;
    bindings.add(binding);
    destination.set(key, bindings);
    return true;
}

void MidiBindingTables::removeTarget(MidiBindingScope scope, int32_t target)
{
    // Just the target is filled in, so the removal relies on bindings comparing equal when their
    // targets match.
    MidiBinding probe;
    probe.target = target;
    // Shrinks the sets but removes no entry, so the loop over the table is not disturbed.
    for (MidiMessageKind kind : {MidiMessageKind::controlChange, MidiMessageKind::programChange})
        for (auto& entry : table(scope, kind))
            entry.value.removeAllOccurrences(probe);
}

MidiBinding* MidiBindingTables::findFirstWithTarget(MidiBindingScope scope, int32_t target) noexcept
{
    // A target bound to control change 7 and program change 3 gives the binding on control change
    // 7. The pointer leads into the live set, so a caller can edit the binding in place.
    for (MidiMessageKind kind : {MidiMessageKind::controlChange, MidiMessageKind::programChange})
        for (auto& entry : table(scope, kind))
            for (MidiBinding& binding : entry.value)
                if (binding.target == target)
                    return &binding;
    return nullptr;
}

void MidiBindingTables::replace(MidiBindingScope scope, MidiMessageKind kind,
                                std::unique_ptr<MidiBindingTable> replacement) noexcept
{
    // The assignment destroys the old table and with it the sets that earlier references point to.
    // A null replacement would leave table() dereferencing a null pointer.
    slot(scope, kind) = std::move(replacement);
}

void MidiBindingTables::clear(MidiBindingScope scope)
{
    table(scope, MidiMessageKind::controlChange).clear();
    table(scope, MidiMessageKind::programChange).clear();
}

} // namespace Vantor
