#include "core/ConcurrentMessageBroadcaster.h"
#include "testing/AllocationCounter.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace Vantor {
namespace {

class Sender : public ConcurrentMessageBroadcaster
{
public:
    void send(int32_t type) noexcept { broadcastConcurrently({type, "Sender", nullptr}); }
};

struct Recorder : MessageListener
{
    Recorder(std::string listenerName, std::vector<std::string>* deliveryLog)
        : name(std::move(listenerName)), log(deliveryLog)
    {}

    bool handleMessage(MessageBroadcaster& source, const MessageBroadcaster::Message& message) override
    {
        lastSource = &source;
        if (log != nullptr)
            log->push_back(name + ":" + std::to_string(message.type));
        if (onMessage)
            onMessage();
        received.fetch_add(1, std::memory_order_relaxed);
        if (retiredFlag.load(std::memory_order_relaxed))
            calledAfterRemoval.store(true, std::memory_order_relaxed);
        return true;
    }

    std::string name;
    std::vector<std::string>* log;
    std::function<void()> onMessage;
    MessageBroadcaster* lastSource = nullptr;
    std::atomic<int> received{0};
    std::atomic<bool> retiredFlag{false};
    std::atomic<bool> calledAfterRemoval{false};
};

TEST(ConcurrentMessageBroadcasterTest, DeliversOnceToEachListenerInRegistrationOrder)
{
    Sender sender;
    std::vector<std::string> log;
    Recorder a("a", &log), b("b", &log);
    sender.addListener(&a);
    sender.addListener(&b);
    sender.addListener(&a);
    sender.addListener(nullptr);
    sender.send(6);
    sender.removeListener(&a);
    sender.send(5);
    EXPECT_EQ(log, (std::vector<std::string>{"a:6", "b:6", "b:5"}));
    EXPECT_EQ(b.lastSource, &sender);
}

TEST(ConcurrentMessageBroadcasterTest, ListenerRemovedDuringADeliveryOnTheSameThreadIsNotCalledInIt)
{
    Sender sender;
    std::vector<std::string> log;
    Recorder a("a", &log), b("b", &log), c("c", &log);
    a.onMessage = [&] { sender.removeListener(&b); };
    sender.addListener(&a);
    sender.addListener(&b);
    sender.addListener(&c);
    sender.send(1);
    sender.send(2);
    EXPECT_EQ(log, (std::vector<std::string>{"a:1", "c:1", "a:2", "c:2"}));
}

TEST(ConcurrentMessageBroadcasterTest, DeliveryAllocatesNothing)
{
    Sender sender;
    Recorder a("a", nullptr), b("b", nullptr);
    sender.addListener(&a);
    sender.addListener(&b);
    Vantor::testing::ScopedAllocationCounter allocations;
    for (int i = 0; i < 10; ++i)
        sender.send(6);
    EXPECT_EQ(allocations.count(), 0u);
    EXPECT_EQ(a.received.load(), 10);
}

// The fault this class exists for: a real-time thread broadcasting while the message thread adds and removes a
// listener. After removeListener returns the listener must never be called again, and the permanent listener sees
// every message.
TEST(ConcurrentMessageBroadcasterTest, RemovedListenerIsNeverCalledWhileAnotherThreadBroadcasts)
{
    Sender sender;
    Recorder permanent("permanent", nullptr);
    sender.addListener(&permanent);
    std::atomic<bool> running{true};
    std::atomic<int> sent{0};
    std::thread audio([&] {
        while (running.load(std::memory_order_relaxed)) {
            sender.send(6);
            sent.fetch_add(1, std::memory_order_relaxed);
        }
    });

    for (int round = 0; round < 300; ++round) {
        Recorder transient("transient", nullptr);
        sender.addListener(&transient);
        while (transient.received.load() == 0 && round % 10 == 0)
            std::this_thread::yield();
        sender.removeListener(&transient);
        transient.retiredFlag.store(true);
        std::this_thread::yield();
        EXPECT_FALSE(transient.calledAfterRemoval.load()) << round;
    }
    running.store(false);
    audio.join();
    EXPECT_EQ(permanent.received.load(), sent.load());
}

} // namespace
} // namespace Vantor
