/*
 * Registers listeners with a broadcaster, sends messages and compares the shared log of who
 * received what, in order. TestSender lets a test start a delivery and count the registered
 * listeners, and each RecordingListener adds "name:type" to the log. Its optional onMessage hook
 * lets a test change the registrations in the middle of a delivery.
 */
#include "core/MessageBroadcaster.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace Vantor {
namespace {

class TestSender : public MessageBroadcaster
{
public:
    void send(int32_t type, void* data = nullptr) { broadcastMessage({type, "TestSender", data}); }
    int numListeners() const { return listeners.count(); }
};

struct RecordingListener : MessageListener
{
    RecordingListener(std::string listenerName, std::vector<std::string>& deliveryLog)
        : name(std::move(listenerName)), log(deliveryLog)
    {}

    bool handleMessage(MessageBroadcaster& source, const MessageBroadcaster::Message& message) override
    {
        log.push_back(name + ":" + std::to_string(message.type));
        lastSource = &source;
        lastSender = message.sender;
        lastData = message.data;
        // Runs after the message has been recorded, so a listener that removes itself here still
        // shows up in the log.
        if (onMessage)
            onMessage();
        return true;
    }

    std::string name;
    std::vector<std::string>& log;
    std::function<void()> onMessage;
    MessageBroadcaster* lastSource = nullptr;
    std::string lastSender;
    void* lastData = nullptr;
};

class MessageBroadcasterTest : public ::testing::Test
{
protected:
    // Declared before the listeners because they keep a reference to it. Destruction runs in
    // reverse, so the listeners go first, then sender, then this log.
    std::vector<std::string> log;
    TestSender sender;
    RecordingListener a{"A", log}, b{"B", log}, c{"C", log}, d{"D", log};

    void addABC()
    {
        sender.addListener(&a);
        sender.addListener(&b);
        sender.addListener(&c);
    }
};

TEST_F(MessageBroadcasterTest, DeliversInRegistrationOrderWithSourceSenderAndPayload)
{
    addABC();
    float payload = 0.25f;
    sender.send(6, &payload);
    EXPECT_EQ(log, (std::vector<std::string>{"A:6", "B:6", "C:6"}));
    EXPECT_EQ(c.lastSource, &sender);
    EXPECT_EQ(c.lastSender, "TestSender");
    EXPECT_EQ(c.lastData, &payload);
}

TEST_F(MessageBroadcasterTest, AddingTwiceKeepsOneEntryAndRemovingEmpties)
{
    sender.addListener(&a);
    sender.addListener(&a);
    // A null listener is ignored and does not count as an entry.
    sender.addListener(nullptr);
    EXPECT_EQ(sender.numListeners(), 1);
    sender.send(1);
    EXPECT_EQ(log, (std::vector<std::string>{"A:1"}));
    sender.removeListener(&a);
    EXPECT_EQ(sender.numListeners(), 0);
    // Removing a listener that is no longer registered has no effect.
    sender.removeListener(&a);
    sender.send(2);
    EXPECT_EQ(log.size(), 1u);
}

TEST_F(MessageBroadcasterTest, ListenerRemovingItselfMakesTheNextOneMissThatDelivery)
{
    addABC();
    // When A leaves during its own call, B moves from position 1 to 0 while delivery goes on to
    // position 1, now C. B is registered throughout and gets the next message.
    a.onMessage = [this] { sender.removeListener(&a); };
    sender.send(0);
    EXPECT_EQ(log, (std::vector<std::string>{"A:0", "C:0"}));
    log.clear();
    sender.send(1);
    EXPECT_EQ(log, (std::vector<std::string>{"B:1", "C:1"}));
}

TEST_F(MessageBroadcasterTest, ListenerAddedDuringDeliveryReceivesThatMessage)
{
    addABC();
    // D joins at the end while A is being called, and the delivery already under way still reaches
    // it.
    a.onMessage = [this] { sender.addListener(&d); };
    sender.send(3);
    EXPECT_EQ(log, (std::vector<std::string>{"A:3", "B:3", "C:3", "D:3"}));
}

TEST_F(MessageBroadcasterTest, RemovingAMiddleListenerKeepsTheOthersInOrder)
{
    addABC();
    sender.removeListener(&b);
    // Registering again puts B at the end and not back in its old place, hence A, C, B.
    sender.addListener(&b);
    sender.send(4);
    EXPECT_EQ(log, (std::vector<std::string>{"A:4", "C:4", "B:4"}));
}

TEST_F(MessageBroadcasterTest, DestroyingABroadcasterCallsNoListener)
{
    {
        TestSender shortLived;
        shortLived.addListener(&a);
        shortLived.addListener(&b);
    }
    EXPECT_TRUE(log.empty());
}

} // namespace
} // namespace Vantor
