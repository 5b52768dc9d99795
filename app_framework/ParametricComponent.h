#pragma once

#include "app_framework/ParameterRange.h"
#include "core/Array.h"
#include "core/HashMap.h"
#include "core/OwnedPointersSet.h"
#include "core/String.h"
#include "core/Variant.h"

#include <atomic>
#include <cstdint>
#include <memory>

namespace Vantor {

/** Storage of an ordered list of named parameters, each a normalised value 0 to 1 with the range and curve that
    turn it into the plain value a user sees, and a map of named metadata entries holding any Variant.

    The set of parameters and keys is fixed once declared: construct with the final parameter count, replace each
    placeholder with `addParameter`, add each key with `addMetadata`; afterwards only values, defaults, ranges and
    flags change. Index forms ignore an index outside 0..getNumParameters() - 1 (reads answer a neutral record or
    0); by-name forms act on the first parameter of that exact name and ignore a name that is not present; metadata
    setters ignore a key that is not present. Nothing here clamps a value or notifies anyone.

    Threads: a component belongs to the message thread, which declares and edits it. The one exception is a
    parameter's `value`, which the audio thread may write (host automation, MIDI) while the message thread reads or
    writes it: it is a relaxed atomic float, so a concurrent set and get is not a data race and never tears, with no
    ordering beyond that. Everything else must not be changed while another thread uses the component.
*/
class ParametricComponent
{
public:
    /** Flag bit: the program JSON writer leaves the entry out. */
    static constexpr uint64_t notStoredFlag = 2;
    /** Flag bit: a programmable component refuses changes of the value through its public setters. */
    static constexpr uint64_t lockedFlag = 4;

    /** One parameter record. Copying copies every field. */
    struct Parameter
    {
        /** value = defaultValue = `value`, `range`, kind 1, decimals 2, empty unit and labels, flags 0. */
        Parameter(const String& name, float value, const ParameterRange<float>& range);
        /** Name and value (also the default) given; range, kind, decimals, unit, labels and flags from `declaration`.
         */
        Parameter(const String& name, float value, const Parameter& declaration);
        Parameter(const Parameter& other);
        Parameter& operator=(const Parameter& other);

        /** The current normalised value; any thread, relaxed. */
        float getValue() const noexcept { return value.load(std::memory_order_relaxed); }
        /** Stores the current normalised value; any thread, relaxed; never allocates. */
        void setValue(float normalised) noexcept { value.store(normalised, std::memory_order_relaxed); }

        /** Parameter name; lookups compare the bytes exactly. */
        String name;
        /** Current normalised value, 0 to 1 by convention; read and written through getValue/setValue. */
        std::atomic<float> value;
        /** Normalised default. */
        float defaultValue;
        /** Plain range and curve. */
        ParameterRange<float> range;
        /** 1 = continuous, 2 or more = choice among `labels`. */
        int32_t kind = 1;
        /** Digits after the decimal point in host parameter texts. */
        int32_t decimals = 2;
        /** Unit label. */
        String unit = String::empty;
        /** Choice labels. */
        Array<String> labels;
        /** notStoredFlag, lockedFlag; other bits are kept without effect. */
        uint64_t flags = 0;
    };

    /** One metadata record. */
    struct Metadata
    {
        /** Equal to the map key. */
        String key;
        Variant value;
        Variant defaultValue;
        uint64_t flags = 0;
    };

    using MetadataMap = HashMap<String, Metadata>;

    /** `count` placeholder parameters "Parameter 0", "Parameter 1", ..., each with value and default `value` and
        the default range; no metadata. Allocates. */
    ParametricComponent(int count, float value);
    /** A deep copy of every parameter and metadata record, in order, with the map's growth settings. */
    ParametricComponent(const ParametricComponent& other);
    /** Replaces every parameter and metadata record with deep copies of other's; nothing on itself. */
    ParametricComponent& operator=(const ParametricComponent& other);
    /** Deletes the metadata map, then every parameter record. */
    virtual ~ParametricComponent();

    virtual void setParameterValue(const String& name, float value);
    /** Stores the normalised value as is. Any thread for the stored value (see the class notes); never allocates. */
    virtual void setParameterValue(int index, float value) noexcept;
    virtual void setParameterDefaultValue(const String& name, float value);
    virtual void setParameterDefaultValue(int index, float value);
    virtual void setParameterRange(const String& name, const ParameterRange<float>& range);
    virtual void setParameterRange(int index, const ParameterRange<float>& range);
    /** Finds the index and calls the index form, so a subclass overrides only that one. */
    virtual void setParameterPlainValue(const String& name, float plain);
    /** Converts with the record's own range and writes `value` directly (not through setParameterValue). */
    virtual void setParameterPlainValue(int index, float plain) noexcept;
    virtual void addParameterFlags(const String& name, uint64_t flags);
    virtual void addParameterFlags(int index, uint64_t flags);
    /** Assigns the value of an existing key. */
    virtual void setMetadataValue(const String& key, const Variant& value);
    /** Assigns the default of an existing key. */
    virtual void setMetadataDefaultValue(const String& key, const Variant& value);
    virtual void addMetadataFlags(const String& key, uint64_t flags);
    /** Every value becomes its default (parameters in index order, then metadata in map order); with `notify`, the
        virtual setParameterValue and setMetadataValue are then called once per entry with the reset value. */
    virtual void resetToDefaults(bool notify);
    /** Every default becomes the current value (parameters, then metadata). */
    virtual void storeCurrentAsDefaults();

    /** Replaces the placeholder at `index` with a new record (value = default = `defaultValue`, flags 0); an index
        outside the parameters is ignored. Message thread; allocates. */
    void addParameter(int index, const String& name, float defaultValue, const ParameterRange<float>& range);
    /** Inserts the key or replaces its record: value = default = `value`, flags 0. Message thread; allocates. */
    void addMetadata(const String& key, const Variant& value);

    int getNumParameters() const noexcept { return parameters.count(); }
    /** The record at `index`; a neutral record (null name, value 0) for an index outside the parameters. */
    const Parameter& getParameter(int index) const noexcept;
    /** The index of the first parameter named `name`, or -1. Linear scan; never allocates. */
    int indexOfParameter(const String& name) const noexcept;
    /** The normalised value at `index`; 0 for an index outside the parameters. Any thread. */
    float getParameterValue(int index) const noexcept;
    /** The normalised value of the first parameter named `name`; 0 when none has it. */
    float getParameterValue(const String& name) const noexcept;
    /** The range at `index` (the default range for an index outside the parameters). */
    const ParameterRange<float>& getParameterRange(int index) const noexcept;
    /** `min` + inverse(defaultValue) x (`max` - `min`), in single precision. */
    float getParameterDefaultPlainValue(int index) const noexcept;
    const MetadataMap& getMetadataMap() const noexcept { return *metadata; }
    /** The record of `key`; an empty record for a key that is not present. */
    const Metadata& getMetadata(const String& key) const;
    /** The current value of `key`; a void Variant for a key that is not present. */
    const Variant& getMetadataValue(const String& key) const;
    bool hasMetadata(const String& key) const { return metadata->containsKey(key); }

protected:
    bool isValidIndex(int index) const noexcept { return index >= 0 && index < parameters.count(); }
    Parameter& parameterAt(int index) noexcept { return *parameters[index]; }
    /** The record of an existing key, or null. */
    Metadata* findMetadata(const String& key);

private:
    void copyFrom(const ParametricComponent& other);

    OwnedPointersSet<Parameter> parameters{16};
    std::unique_ptr<MetadataMap> metadata;
};

} // namespace Vantor
