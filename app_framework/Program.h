#pragma once

#include "app_framework/ParametricComponent.h"
#include "core/Result.h"
#include "core/String.h"
#include "core/Variant.h"

#include <atomic>
#include <cstdint>

namespace Vantor {

/** One preset: the parameters and metadata of a component, with the component's name (`model`), the program's
    name and author, its read-only, temporary and copyable states, whether it has unsaved changes, and the bank and
    version it was stored with. Owns the program JSON format.

    A null String (no text) differs from an empty one everywhere here; the JSON writer writes it as null. Programs
    are built and edited on the message thread; the audio thread only writes parameter values (see
    ParametricComponent) through a programmable component, which may also set `modified`, a relaxed atomic flag.
*/
class Program : public ParametricComponent
{
public:
    /** Receives the entries of a program text that the program being read does not have; the program's
        compatibility handler implements it. Without one the reader drops such entries. */
    class UnknownEntryHandler
    {
    public:
        virtual ~UnknownEntryHandler() = default;
        /** `parameter` is a temporary record: the entry's name, the read number as value and default, the default
            range, kind 1, decimals 2, flags 0. */
        virtual void onUnknownParameter(Program& program, const Parameter& parameter) = 0;
        /** `entry` is a temporary record: the key, the read value as value and default, flags 0. */
        virtual void onUnknownMetadata(Program& program, const Metadata& entry) = 0;
    };

    /** `numParameters` placeholders of value 0.5; not modified, not read-only, not temporary, copyable; bank null,
        version 0. Allocates. */
    Program(const String& name, int numParameters, const String& model, const String& author);
    /** A deep copy of everything except `modified`, which is false. */
    Program(const Program& other);
    /** As the copy constructor; nothing on itself. */
    Program& operator=(const Program& other);
    ~Program() override = default;

    /** A program made from a JSON object alone. A Variant that is not an object with a string "Name" and an array
        "Parameters" gives the program "Error" without parameters and with null model and author. Values are
        clamped to 0..1. Allocates. */
    static Program fromVariant(const Variant& json);
    /** A copy of `source` named `name`, writable, not temporary, copyable, every default set to the current value,
        not modified. */
    static Program createUserCopy(const String& name, const Program& source);
    /** As the other form, then bank and version set. */
    static Program createUserCopy(const String& name, const Program& source, const String& bank, int32_t version);

    const String& getName() const noexcept { return name; }
    const String& getModel() const noexcept { return model; }
    const String& getAuthor() const noexcept { return author; }
    const String& getBank() const noexcept { return bank; }
    int32_t getVersion() const noexcept { return version; }
    /** Any thread, relaxed. */
    bool isModified() const noexcept { return modified.load(std::memory_order_relaxed); }
    bool isReadOnly() const noexcept { return readOnly; }
    bool isTemporary() const noexcept { return temporary; }
    bool isCopyable() const noexcept { return copyable; }

    /** Marks the program as having unsaved changes. Any thread; never allocates. */
    void setModified() noexcept { modified.store(true, std::memory_order_relaxed); }
    void setReadOnly(bool shouldBeReadOnly) noexcept { readOnly = shouldBeReadOnly; }
    void setTemporary(bool shouldBeTemporary) noexcept { temporary = shouldBeTemporary; }
    /** Ignored while read-only. */
    void setName(const String& newName);
    void setBank(const String& newBank, int32_t newVersion);

    /** For each parameter of `other` (its order) whose name exists here, the virtual setParameterValue by name; then
        for each of its metadata keys (its map order) present here, the virtual setMetadataValue. Nothing is added
        or removed. */
    void setParameterValuesFrom(const Program& other);

    using ParametricComponent::setParameterValue;
    /** Stores the value and marks the program modified when it differs from the stored one (a NaN always differs).
        Any thread (see the class notes); never allocates. */
    void setParameterValue(int index, float value) noexcept override;
    using ParametricComponent::setParameterDefaultValue;
    /** Nothing while read-only. */
    void setParameterDefaultValue(int index, float value) override;
    /** Stores the value and marks the program modified when it differs (two void values differ). */
    void setMetadataValue(const String& key, const Variant& value) override;
    /** Nothing while read-only. */
    void setMetadataDefaultValue(const String& key, const Variant& value) override;
    /** The base reset, then not modified. */
    void resetToDefaults(bool notify) override;
    /** Nothing while read-only; otherwise the base operation, then not modified. */
    void storeCurrentAsDefaults() override;

    /** Sets "Model", "Name", "Author", "Attributes", "Parameters" and, when there is any metadata, "Metadata" on
        `object` (made an object first when it is not one), replacing members of the same names in place. Entries
        flagged notStoredFlag are left out. Allocates. */
    void toJSON(Variant& object) const;

    /** Updates this program from a JSON object: name, model, author, attributes, then the values and defaults of
        the parameters and metadata keys it names that this program has (values clamped to 0..1); the others go to
        `handler` when one is given. Fails with "JSON root is not an Object.", "Program Name not valid.",
        "Parameters array not valid." or "Metadata object not valid.", keeping the changes made before the failing
        step. Success clears `modified`. Message thread; allocates. */
    Result fromJSON(const Variant& json, UnknownEntryHandler* handler);

private:
    void readAttributes(const Variant& attributes);

    String model;
    String name;
    String author;
    std::atomic<bool> modified{false};
    bool readOnly = false;
    bool temporary = false;
    bool copyable = true;
    String bank;
    int32_t version = 0;
};

} // namespace Vantor
