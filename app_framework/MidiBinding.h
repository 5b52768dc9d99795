#pragma once

#include "core/HashMap.h"
#include "core/Set.h"
#include "core/String.h"
#include "core/Variant.h"

#include <cstdint>

namespace Vantor {

/** Which table a binding lives in: the current program's (stored in its metadata) or the installation's (stored in
    the global bindings file). The numbers are those of the program's own notifications and never change. */
enum class MidiBindingScope : int32_t
{
    program = 0,
    global = 1
};

/** The kind of MIDI message a binding answers. `none` marks a binding that has not been learnt yet. */
enum class MidiMessageKind : int32_t
{
    controlChange = 0,
    programChange = 1,
    none = 3
};

/** A controller or program number as a learn request names it: the assignment that a re-learn replaces, or the one
    a removal looks for. A number of -1 means none. */
struct MidiAssignment
{
    MidiMessageKind kind = MidiMessageKind::none;
    int32_t number = -1;
};

/** One binding of a controller or program number to a host parameter index or to one of the special targets.

    Two bindings are equal when their targets are equal, whatever their other fields; the binding sets rely on that,
    so one number drives at most one binding per target. Copying copies `data` deeply, which allocates when it holds
    a String, object or array.
*/
struct MidiBinding
{
    /** First of the special targets; every target outside firstSpecialTarget..lastSpecialTarget is a parameter. */
    static constexpr int32_t firstSpecialTarget = 0x10000;
    static constexpr int32_t presetNext = 0x10000;
    static constexpr int32_t presetPrevious = 0x10001;
    /** Selects the program named by the "Bank" and "Preset" members of the binding's `data`. */
    static constexpr int32_t presetUserSelected = 0x10002;
    static constexpr int32_t tunerShowHide = 0x10003;
    static constexpr int32_t metronomeOnOff = 0x10004;
    /** Tap-tempo input: its `min` and `max` are milliseconds. */
    static constexpr int32_t tapTempo = 0x10005;
    static constexpr int32_t lastSpecialTarget = 0x10005;

    /** True for the six special targets. Any thread; never allocates. */
    static constexpr bool isSpecialTarget(int32_t target) noexcept
    {
        return target >= firstSpecialTarget && target <= lastSpecialTarget;
    }

    /** The user-visible name of a special target ("Preset - Next" ... "Tap Tempo"); a null String for any other
        target. Never allocates (the names are made once). */
    static const String& getSpecialTargetName(int32_t target) noexcept;

    /** The special target of that exact (case-sensitive) name, or -1. Never allocates. */
    static int32_t specialTargetFromName(const String& name) noexcept;

    bool operator==(const MidiBinding& other) const noexcept { return target == other.target; }

    bool isSpecial() const noexcept { return isSpecialTarget(target); }

    MidiBindingScope scope = MidiBindingScope::program;
    /** Host parameter index, or a special target. */
    int32_t target = -1;
    MidiMessageKind messageKind = MidiMessageKind::none;
    /** Controller or program number 0..127 once bound, -1 before. */
    int32_t number = -1;
    /** Value sent for controller value 0 (milliseconds for a tap binding). */
    float min = 0.0f;
    /** Value sent for controller value 127 (milliseconds for a tap binding). */
    float max = 1.0f;
    /** Payload handed to the receiver with the binding. */
    Variant data;
    bool tap = false;
};

/** The bindings of one number, in the order they were added, at most one per target. */
using MidiBindingSet = Set<MidiBinding>;

/** One scope's bindings of one message kind, keyed by controller or program number. */
using MidiBindingTable = HashMap<unsigned char, MidiBindingSet, DefaultHashGenerator>;

} // namespace Vantor
