#pragma once

#include "core/MessageBroadcaster.h"

#include <atomic>
#include <memory>
#include <vector>

namespace Vantor {

/** A message broadcaster whose deliveries may run on any thread, the real-time one included, while the message
    thread adds and removes listeners.

    The listeners that a delivery walks are an immutable list published through one atomic pointer: registering or
    unregistering builds a new list, publishes it, and then waits until no delivery running on another thread can
    still be walking the replaced one before it frees it. A delivery therefore never locks or allocates, and once
    removeListener returns no delivery on another thread calls the removed listener. A listener that is removed
    during a delivery on the removing thread itself is not called afterwards in that delivery either.
*/
class ConcurrentMessageBroadcaster : public MessageBroadcaster
{
public:
    /** No listeners. Allocates. */
    ConcurrentMessageBroadcaster();

    /** Frees the published and retired lists. No delivery may run any more. */
    ~ConcurrentMessageBroadcaster() override;

    /** Registers the listener once (a second registration and null change nothing), then publishes the new list and
        waits out the deliveries of other threads that use the old one. Message thread; allocates; may wait for a
        running delivery to finish, never for one that runs on this thread. */
    void addListener(MessageListener* listener) override;

    /** Unregisters the listener (nothing when absent) as addListener publishes; when it returns, no delivery on
        another thread will call the listener any more. Message thread; allocates; may wait like addListener. */
    void removeListener(MessageListener* listener) override;

    /** The number of registered listeners. Message thread. */
    int getNumListeners() const noexcept { return listeners.count(); }

protected:
    /** Delivers message synchronously to each published listener in registration order, with this broadcaster as
        the source. Any thread; lock-free, allocates nothing. */
    void broadcastConcurrently(const Message& message) noexcept;

private:
    using ListenerList = std::vector<MessageListener*>;

    void publishRegisteredListeners();
    bool isPublished(const MessageListener* listener) const noexcept;
    int deliveriesOnThisThread() const noexcept;

    std::atomic<const ListenerList*> published;
    std::atomic<int> runningDeliveries{0};
    std::vector<std::unique_ptr<const ListenerList>> retired;
};

} // namespace Vantor
