#pragma once

#include "app_framework/MidiBinding.h"
#include "app_framework/ParametricComponent.h"
#include "core/Result.h"

#include <memory>

namespace Vantor {

/** True when the whole text reads as one decimal number: leading blanks are accepted, trailing blanks and any other
    trailing characters are not ("12", " 12" and "12.5" pass; "12 ", "12a" and "" fail). Allocates. */
bool isNumericText(const String& text);

/** The JSON form of one scope's bindings, as stored in the global bindings file and in a program's "MIDI Bindings"
    metadata entry:

        { "CC" : [ { "64" : "Tuner - Show/Hide", "Min" : 0, "Max" : 1.000000, "Data" : null, "Tap" : false } ] }

    "CC" and "PC" are present only for a table with at least one entry. Each binding object holds, in this order, its
    number as the member name with its target's name as the value, then "Min", "Max", "Data" and "Tap". Targets are
    named, not numbered, so a stored binding survives parameters being reordered: a parameter by its name in the
    reference program, a special target by its fixed name.

    Both operations run on the message thread and allocate.
*/
class MidiBindingsJSON
{
public:
    /** Sets "CC" and "PC" on `object` (made an object first when it is not one) from the two tables, in their
        iteration order and set order; an empty set contributes nothing, a table without entries adds no member. A
        binding to a parameter index the reference program does not have cannot be named and is left out. */
    static void write(const MidiBindingTable& controlChanges, const MidiBindingTable& programChanges,
                      const ParametricComponent& reference, Variant& object);

    /** Builds the tables of `scope` from `json` into `controlChanges` and `programChanges` (fresh tables, even for
        an absent array). Fails, leaving both pointers unchanged, with "JSON root is not an Object.", "JSON does not
        contain any CC or PC binding" (an object with members but neither a "CC" nor a "PC" array; a member holding
        null counts as absent), "CC array not valid." or "PC array not valid.". An object without any member is the
        writer's form of a scope without bindings and reads as two empty tables.

        Array elements that break a rule are dropped silently: not an object; a first member whose name is not a
        number 0..127 (read as an integer, so "007" is 7 and "12.9" is 12) or whose value is not a String; a target
        name that is neither a parameter of the reference program nor a special target; "Min" or "Max" missing or
        not a number. Unless "Tap" is true, Min and Max are clamped to 0..1. A later element with the same number
        and target as an earlier one is dropped. */
    static Result read(const Variant& json, MidiBindingScope scope, const ParametricComponent& reference,
                       std::unique_ptr<MidiBindingTable>& controlChanges,
                       std::unique_ptr<MidiBindingTable>& programChanges);
};

} // namespace Vantor
