/*
 * Keeps a set of listeners and reports each binding change through one of their two callbacks,
 * picked by the binding's scope.
 */
#include "app_framework/MidiBindingChangeBroadcaster.h"

namespace Vantor {

void MidiBindingChangeBroadcaster::addListener(MidiBindingChangeListener* listener)
{
    if (listener != nullptr)
        listeners.add(listener);
}

void MidiBindingChangeBroadcaster::removeListener(MidiBindingChangeListener* listener)
{
    listeners.removeAllOccurrences(listener);
}

void MidiBindingChangeBroadcaster::notify(MidiLearnHandler& handler, const MidiBinding& binding,
                                          MidiBindingChange change)
{
    // Callbacks may add or remove listeners, which would upset a loop over the member itself. A
    // listener added during the round is not in the copy and misses this change.
    const Set<MidiBindingChangeListener*> current(listeners);
    for (MidiBindingChangeListener* listener : current) {
        // A listener removed by an earlier one in this round is not called any more.
        if (listeners.indexOf(listener) < 0)
            continue;
        if (binding.scope == MidiBindingScope::global)
            listener->globalMidiBindingChanged(handler, binding, change);
        else
            listener->programMidiBindingChanged(handler, binding, change);
    }
}

} // namespace Vantor
