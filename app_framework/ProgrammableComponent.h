#pragma once

#include "app_framework/Program.h"
#include "core/PointersArray.h"
#include "core/Result.h"
#include "core/String.h"
#include "core/Variant.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

namespace Vantor {

/** The parameter interface of everything that processes sound: a current program whose values are live and a
    reference program holding the declared defaults, ranges and flags, changed from outside only through the public
    setters, which check the lock flag, let the subclass validate, store the value, let the subclass apply it and
    then tell the listeners. Subclasses specialise it only by overriding the hooks (validate..., before..., apply...,
    ...Changed, defaultsStored).

    Value reads (getParameterValue, getMetadataValue, getMetadataMap) answer from the current program; declaration
    reads (getParameter, getParameterDefaultValue, getParameterRange, the flags, getNumParameters and the range of
    the plain-value operations) from the reference program. Programs reach a component by parameter name and
    metadata key, never by index. An index outside the parameters is refused (false) or answered neutrally.

    Threads: the parameter-value path (setParameterValue, refreshParameter, setParameterPlainValue and the getters)
    runs on whichever thread calls it, the message thread or the audio thread (host automation, MIDI), and never
    allocates, locks or throws; its hooks and listener calls run synchronously on that thread and must keep to the
    same rules, which is why they are noexcept. The stored value is a relaxed atomic float (see ParametricComponent).
    Everything else (declarations, defaults, ranges, flags, metadata, program loading, listener registration)
    belongs to the message thread; metadata copies Variants and may allocate. Listeners may be registered and
    removed while another thread changes values (a slot change while the host automates the module): the list is an
    immutable copy that registration replaces, and once removeParameterChangeListener returns no notification still
    reaches the removed listener. A listener may register or remove listeners of the same component from its own
    callbacks: a listener removed that way gets no further call from the running notification.
*/
class ProgrammableComponent
{
public:
    /** Told of every change made through the public setters, after it was stored and applied, on the thread that
        made it. Not owned by the component; its owner removes it before it goes. */
    class ParameterChangeListener
    {
    public:
        virtual ~ParameterChangeListener() = default;
        /** May run on the audio thread: must not allocate, lock or block. */
        virtual void parameterChanged(ProgrammableComponent& component, int index, float value) noexcept = 0;
        /** Runs on the message thread. */
        virtual void metadataChanged(ProgrammableComponent& component, const String& key, const Variant& value) = 0;
    };

    /** Both programs named "Default" with `numParameters` placeholders, model = `name`, author null. The subclass's
        constructor then declares parameters and metadata and usually calls applyAllValues. Allocates. */
    ProgrammableComponent(const String& name, int numParameters);
    ProgrammableComponent(const ProgrammableComponent&) = delete;
    ProgrammableComponent& operator=(const ProgrammableComponent&) = delete;
    /** Frees the listener list (not the listeners) and both programs. */
    virtual ~ProgrammableComponent();

    /** Lock test, validation, beforeParameterValueChange, store (marking the current program modified when the
        value differs), applyParameterValue, listeners; false without any effect when locked or refused. */
    virtual bool setParameterValue(int index, float value) noexcept;
    /** Re-applies the stored value: without `force`, false when locked or refused; then the before and apply hooks
        and, with `notify`, the listeners. */
    virtual bool refreshParameter(int index, bool force, bool notify) noexcept;
    /** The plain value converted with the reference range, then setParameterValue. */
    virtual bool setParameterPlainValue(int index, float plain) noexcept;
    /** When validation accepts the value: the default of the current program (unless read-only) and of the
        reference program (unless read-only), the reference program's value, then parameterDefaultValueChanged.
        Locks are not consulted. Message thread. */
    virtual bool setParameterDefaultValue(int index, float value);
    /** ORs the bits into the parameter's flags in both programs. Message thread. */
    virtual void addParameterFlags(int index, uint64_t flags);
    /** "Metadata locked" for a locked key, "Metadata key not declared" for a key the component does not have;
        otherwise validateMetadata decides, and on success the value is stored, applied and announced. Message
        thread; allocates. */
    virtual Result setMetadata(const String& key, const Variant& value);
    /** ORs the bits into the key's flags in both programs. Message thread. */
    virtual void addMetadataFlags(const String& key, uint64_t flags);
    /** The reference program's record. */
    virtual const ParametricComponent::Parameter& getParameter(int index) const noexcept;
    /** The reference program's default. */
    virtual float getParameterDefaultValue(int index) const noexcept;
    /** The current program's normalised value. Any thread. */
    virtual float getParameterValue(int index) const noexcept;
    /** The current value through the reference range, in single precision. Any thread. */
    virtual float getParameterPlainValue(int index) const noexcept;
    /** The reference program's parameter flags. */
    virtual uint64_t getParameterFlags(int index) const noexcept;
    /** The reference program's range. */
    virtual const ParameterRange<float>& getParameterRange(int index) const noexcept;
    /** The current program's metadata. */
    virtual const ParametricComponent::MetadataMap& getMetadataMap() const noexcept;
    /** The current program's value of `key` (void when absent). */
    virtual const Variant& getMetadataValue(const String& key) const;
    /** The reference program's flags of `key` (0 when absent). */
    virtual uint64_t getMetadataFlags(const String& key) const;
    /** The current values become the defaults and reference values of both programs (each unless read-only),
        then defaultsStored. Message thread. */
    virtual void storeCurrentAsDefaults();
    /** applyParameterValue for every parameter in index order, then applyMetadata for every current metadata entry;
        no validation, no listeners. */
    virtual void applyAllValues();
    /** loadProgram of the reference program without the setters: every value returns to its declared default. */
    virtual void loadReferenceProgram();
    /** Copies the same-named parameters and present keys of `program`. Without `throughSetters`, straight into the
        current program, then applyAllValues (no locks, validation or listeners); with it, through
        setParameterValue and setMetadata (whose results are ignored). Nothing is added or removed. */
    virtual void loadProgram(const Program& program, bool throughSetters);
    /** Copies the range into both programs, then parameterRangeChanged. Message thread. */
    virtual void setParameterRange(int index, const ParameterRange<float>& range);
    /** Declares the parameter in both programs. Message thread; allocates. */
    virtual void addParameter(int index, const String& name, float defaultValue, const ParameterRange<float>& range);
    /** Declares the key in both programs. Message thread; allocates. */
    virtual void addMetadata(const String& key, const Variant& value);

    /** validateMetadata, for callers that want to know in advance. */
    Result checkMetadata(const String& key, const Variant& value) { return validateMetadata(key, value); }
    /** Appends unless the same pointer is registered already. Message thread; allocates; waits for notifications
        in progress on other threads (at most one listener round each). */
    void addParameterChangeListener(ParameterChangeListener* listener);
    /** Removes every occurrence; afterwards no notification reaches it. Message thread; allocates; waits as above. */
    void removeParameterChangeListener(ParameterChangeListener* listener);
    /** The reference program's parameter count. */
    int getNumParameters() const noexcept { return referenceProgram.getNumParameters(); }
    const String& getName() const noexcept { return name; }
    /** The live values. */
    const Program& getCurrentProgram() const noexcept { return currentProgram; }
    /** The declared defaults, ranges and flags. */
    const Program& getReferenceProgram() const noexcept { return referenceProgram; }

    // The hooks are public because forwarding containers ask and pass them on to inner components of other types.

    /** May veto a value; true in the base. Any thread: must not allocate, lock or block. */
    virtual bool validateParameterValue(int index, float value) noexcept;
    /** May veto a metadata value; "OK" in the base. Message thread. */
    virtual Result validateMetadata(const String& key, const Variant& value);
    /** Called before a value is stored. Any thread: must not allocate, lock or block. */
    virtual void beforeParameterValueChange(int index, float value) noexcept;
    /** Takes a new value into the processing. Any thread: must not allocate, lock or block. */
    virtual void applyParameterValue(int index, float value) noexcept;
    /** A default changed. Message thread. */
    virtual void parameterDefaultValueChanged(int index, float value);
    /** A range changed. Message thread. */
    virtual void parameterRangeChanged(int index, const ParameterRange<float>& range);
    /** The current values became the defaults. Message thread. */
    virtual void defaultsStored();
    /** Takes a new metadata value into the processing. Message thread. */
    virtual void applyMetadata(const String& key, const Variant& value);

private:
    bool isValidIndex(int index) const noexcept { return index >= 0 && index < getNumParameters(); }
    bool isLocked(int index) const noexcept;
    void storeAndApply(int index, float value, bool notify) noexcept;
    /** Publishes `next` as the listener list, then frees the previous list once no notification reads it. */
    void replaceListeners(std::unique_ptr<const std::vector<ParameterChangeListener*>> next);
    /** True when listener is in the published list. Any thread. */
    bool isRegistered(const ParameterChangeListener* listener) const noexcept;

    String name;
    /** The registered listeners, never changed in place; null while there are none. */
    std::atomic<const std::vector<ParameterChangeListener*>*> listeners{nullptr};
    /** Notifications reading the list right now, on any thread. */
    std::atomic<int> notifying{0};
    /** Replaced lists that a notification of the message thread, further up its own stack, may still walk. */
    std::vector<std::unique_ptr<const std::vector<ParameterChangeListener*>>> retiredListeners;

protected:
    /** The live values. Subclasses may set its attributes (read-only, temporary); its declarations stay. */
    Program currentProgram;
    /** The declared defaults, ranges and flags. */
    Program referenceProgram;
};

} // namespace Vantor
