#include "core/ConcurrentMessageBroadcaster.h"

#include <thread>

namespace Vantor {

namespace {

// The deliveries running on this thread, innermost first; frames live on the delivering stack, so keeping the chain
// allocates nothing. A writer uses it to tell its own enclosing deliveries, which it must not wait for, from those of
// other threads.
struct DeliveryFrame
{
    const ConcurrentMessageBroadcaster* broadcaster;
    DeliveryFrame* outer;
};

thread_local DeliveryFrame* innermostDelivery = nullptr;

} // namespace

ConcurrentMessageBroadcaster::ConcurrentMessageBroadcaster() : published(new ListenerList()) {}

ConcurrentMessageBroadcaster::~ConcurrentMessageBroadcaster()
{
    delete published.load();
}

void ConcurrentMessageBroadcaster::addListener(MessageListener* listener)
{
    MessageBroadcaster::addListener(listener);
    publishRegisteredListeners();
}

void ConcurrentMessageBroadcaster::removeListener(MessageListener* listener)
{
    MessageBroadcaster::removeListener(listener);
    publishRegisteredListeners();
}

void ConcurrentMessageBroadcaster::publishRegisteredListeners()
{
    auto fresh = std::make_unique<ListenerList>();
    fresh->reserve(static_cast<size_t>(listeners.count()));
    for (int i = 0; i < listeners.count(); ++i)
        fresh->push_back(listeners[i]);

    // Sequentially consistent on both sides: either a delivery that starts now sees the new list, or this thread
    // sees its count and waits for it.
    retired.emplace_back(published.exchange(fresh.release()));
    const int own = deliveriesOnThisThread();
    while (runningDeliveries.load() > own)
        std::this_thread::yield();

    // A delivery of this thread may still walk an old list further up its stack; those lists go once none runs.
    if (own == 0)
        retired.clear();
}

void ConcurrentMessageBroadcaster::broadcastConcurrently(const Message& message) noexcept
{
    DeliveryFrame frame{this, innermostDelivery};
    innermostDelivery = &frame;
    runningDeliveries.fetch_add(1);
    const ListenerList& list = *published.load();
    for (MessageListener* listener : list)
        if (list.data() == published.load()->data() || isPublished(listener))
            listener->handleMessage(*this, message);
    runningDeliveries.fetch_sub(1);
    innermostDelivery = frame.outer;
}

bool ConcurrentMessageBroadcaster::isPublished(const MessageListener* listener) const noexcept
{
    for (const MessageListener* current : *published.load())
        if (current == listener)
            return true;
    return false;
}

int ConcurrentMessageBroadcaster::deliveriesOnThisThread() const noexcept
{
    int count = 0;
    for (const DeliveryFrame* frame = innermostDelivery; frame != nullptr; frame = frame->outer)
        if (frame->broadcaster == this)
            ++count;
    return count;
}

} // namespace Vantor
