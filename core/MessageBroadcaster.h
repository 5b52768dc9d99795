#pragma once

#include "core/PointersSet.h"
#include "core/Uncopyable.h"

#include <cstdint>

namespace Vantor {

class MessageListener;

/** Base of objects that send numbered notifications to the listeners registered with them.

    The broadcaster keeps its listeners in the order they were added, without duplicates, and never owns them; its
    destructor tells none of them. Nothing here locks: listeners are added and removed while no delivery can run
    (when the objects are built, bound and destroyed), and a delivery runs on the thread of the sending operation.
*/
class MessageBroadcaster : private Uncopyable
{
public:
    /** One notification, built by the sender on its own stack for one delivery. */
    struct Message
    {
        /** The message number, meaningful per sending class. */
        int32_t type;
        /** The sending class's name (NUL-terminated), for example "ZelvikAudioApplication". */
        const char* sender;
        /** The payload, owned by the sender and valid only during the delivery; may be null. */
        void* data;
    };

    /** No listeners, with room for 16. Allocates. */
    MessageBroadcaster();

    /** Frees the listener storage; no listener is called. */
    virtual ~MessageBroadcaster();

    /** Appends the listener at the end unless it is already registered (then nothing happens); a null pointer is
        ignored. Message thread, never during a delivery from another thread. May allocate. */
    virtual void addListener(MessageListener* listener);

    /** Removes the listener and moves the later ones one place forward; nothing when it is not registered. */
    virtual void removeListener(MessageListener* listener);

protected:
    /** Delivers message synchronously to each listener in registration order, passing this broadcaster as the source;
        the listener count is read again before each call, so a listener added during the delivery receives it too,
        and when a listener removes itself the one after it is skipped this time. Results of handleMessage are not
        used. Allocates nothing itself. */
    void broadcastMessage(const Message& message);

    /** The registered listeners, in the order they were added. */
    PointersSet<MessageListener> listeners;
};

/** Receiver of a broadcaster's numbered messages. */
class MessageListener
{
public:
    virtual ~MessageListener() = default;

    /** Called by source on the sender's thread for each message; the listener tells senders apart by the identity of
        source (and may read message.sender), then dispatches on message.type. The answer is ignored by senders. */
    virtual bool handleMessage(MessageBroadcaster& source, const MessageBroadcaster::Message& message) = 0;
};

} // namespace Vantor
