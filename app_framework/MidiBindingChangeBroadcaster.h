#pragma once

#include "app_framework/MidiBinding.h"
#include "core/Set.h"

namespace Vantor {

class MidiLearnHandler;

/** What happened to a binding. The numbers are fixed. */
enum class MidiBindingChange : int32_t
{
    learned = 0,
    minChanged = 1,
    maxChanged = 2,
    removed = 4
};

/** Told of every binding the handler learns, changes or removes; always on the message thread. */
class MidiBindingChangeListener
{
public:
    virtual ~MidiBindingChangeListener() = default;
    /** A binding of program scope changed; the application writes the program tables back into its program. */
    virtual void programMidiBindingChanged(MidiLearnHandler& handler, const MidiBinding& binding,
                                           MidiBindingChange change) = 0;
    /** A binding of global scope changed; the handler has saved the global bindings file already. */
    virtual void globalMidiBindingChanged(MidiLearnHandler& handler, const MidiBinding& binding,
                                          MidiBindingChange change) = 0;
};

/** Keeps listeners (not owned, no duplicates) and notifies them in the order they were added. Message thread. */
class MidiBindingChangeBroadcaster
{
public:
    virtual ~MidiBindingChangeBroadcaster() = default;
    /** Ignored for a listener already added or a null pointer. May allocate. */
    virtual void addListener(MidiBindingChangeListener* listener);
    virtual void removeListener(MidiBindingChangeListener* listener);

protected:
    /** Calls programMidiBindingChanged for a program binding and globalMidiBindingChanged for a global one on every
        listener, over a copy of the list so that a listener may remove itself. */
    void notify(MidiLearnHandler& handler, const MidiBinding& binding, MidiBindingChange change);

private:
    Set<MidiBindingChangeListener*> listeners;
};

} // namespace Vantor
