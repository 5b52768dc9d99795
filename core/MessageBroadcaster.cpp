#include "core/MessageBroadcaster.h"

namespace Vantor {

MessageBroadcaster::MessageBroadcaster() : listeners(16) {}

MessageBroadcaster::~MessageBroadcaster() = default;

void MessageBroadcaster::addListener(MessageListener* listener)
{
    if (listener != nullptr)
        listeners.add(listener);
}

void MessageBroadcaster::removeListener(MessageListener* listener)
{
    listeners.removeFirstOccurrence(listener);
}

void MessageBroadcaster::broadcastMessage(const Message& message)
{
    // The count is deliberately re-read on every pass: listeners may register or unregister while handling.
    for (int i = 0; i < listeners.count(); ++i)
        listeners[i]->handleMessage(*this, message);
}

} // namespace Vantor
