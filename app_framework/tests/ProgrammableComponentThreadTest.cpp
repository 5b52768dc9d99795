#include "app_framework/ProgrammableComponent.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

namespace {

using Vantor::ProgrammableComponent;

class MarkedListener : public ProgrammableComponent::ParameterChangeListener
{
public:
    void parameterChanged(ProgrammableComponent&, int, float) noexcept override
    {
        calls.fetch_add(1, std::memory_order_relaxed);
        if (removed.load(std::memory_order_relaxed))
            callsAfterRemoval.fetch_add(1, std::memory_order_relaxed);
    }
    void metadataChanged(ProgrammableComponent&, const Vantor::String&, const Vantor::Variant&) override {}

    std::atomic<bool> removed{false};
    std::atomic<int> calls{0};
    static inline std::atomic<int> callsAfterRemoval{0};
};

// A module's value set on the audio thread (host automation) while the message thread places the module into graph
// nodes and takes it out again, which registers and removes listeners. The list must never be read half-changed
// (ThreadSanitizer and AddressSanitizer watch it), and a removed listener must hear nothing once its removal
// returned, because its owner may delete it then.
TEST(ProgrammableComponentThreadTest, ListenersComeAndGoWhileAnotherThreadSetsValues)
{
    ProgrammableComponent component(Vantor::String("Module"), 4);
    MarkedListener resident;
    component.addParameterChangeListener(&resident);

    std::atomic<bool> stop{false};
    std::atomic<int> sets{0};
    std::thread automation([&] {
        float value = 0.0f;
        while (!stop.load()) {
            value = value > 0.9f ? 0.0f : value + 0.01f;
            component.setParameterValue(1, value);
            sets.fetch_add(1);
        }
    });

    std::vector<std::unique_ptr<MarkedListener>> gone;
    gone.reserve(2000);
    for (int round = 0; round < 2000; ++round) {
        auto listener = std::make_unique<MarkedListener>();
        component.addParameterChangeListener(listener.get());
        component.addParameterChangeListener(listener.get());
        if (round % 3 == 0)
            std::this_thread::yield();
        component.removeParameterChangeListener(listener.get());
        listener->removed = true;
        gone.push_back(std::move(listener));
    }
    while (sets.load() < 1000)
        std::this_thread::yield();
    stop = true;
    automation.join();

    EXPECT_EQ(MarkedListener::callsAfterRemoval.load(), 0);
    // The resident listener heard every value, once, whatever was replaced around it.
    EXPECT_EQ(resident.calls.load(), sets.load());
}

TEST(ProgrammableComponentThreadTest, AListenerIsHeldOnceAndHearsNothingAfterItsRemoval)
{
    ProgrammableComponent component(Vantor::String("Module"), 2);
    MarkedListener first;
    MarkedListener second;
    component.addParameterChangeListener(&first);
    component.addParameterChangeListener(&first);
    component.addParameterChangeListener(&second);
    component.addParameterChangeListener(nullptr);
    component.setParameterValue(0, 0.25f);
    EXPECT_EQ(first.calls.load(), 1);
    EXPECT_EQ(second.calls.load(), 1);
    component.removeParameterChangeListener(&first);
    component.removeParameterChangeListener(&first);
    component.setParameterValue(0, 0.5f);
    EXPECT_EQ(first.calls.load(), 1);
    EXPECT_EQ(second.calls.load(), 2);
    component.removeParameterChangeListener(&second);
    component.setParameterValue(0, 0.75f);
    EXPECT_EQ(second.calls.load(), 2);
}

} // namespace

namespace {

// A listener that, on its first call, removes a victim listener (which its owner may delete at once) and itself,
// and registers a newcomer: the change must not wait for the notification it runs in, and the rest of that
// notification must skip the removed ones.
class RewiringListener : public ProgrammableComponent::ParameterChangeListener
{
public:
    RewiringListener(ProgrammableComponent& c, MarkedListener& v, MarkedListener& n)
        : component(c), victim(v), newcomer(n)
    {}

    void parameterChanged(ProgrammableComponent&, int, float) noexcept override
    {
        ++calls;
        if (calls > 1)
            return;
        component.removeParameterChangeListener(&victim);
        victim.removed = true;
        component.removeParameterChangeListener(this);
        component.addParameterChangeListener(&newcomer);
    }
    void metadataChanged(ProgrammableComponent&, const Vantor::String&, const Vantor::Variant&) override {}

    int calls = 0;

private:
    ProgrammableComponent& component;
    MarkedListener& victim;
    MarkedListener& newcomer;
};

TEST(ProgrammableComponentThreadTest, ListenersMayRewireTheListFromTheirOwnCallbacks)
{
    ProgrammableComponent component(Vantor::String("Module"), 2);
    MarkedListener victim;
    MarkedListener newcomer;
    RewiringListener rewiring(component, victim, newcomer);
    component.addParameterChangeListener(&rewiring);
    component.addParameterChangeListener(&victim);
    const int before = MarkedListener::callsAfterRemoval.load();

    ASSERT_TRUE(component.setParameterValue(0, 0.25f));
    EXPECT_EQ(rewiring.calls, 1);
    EXPECT_EQ(victim.calls.load(), 0);
    EXPECT_EQ(MarkedListener::callsAfterRemoval.load(), before);

    ASSERT_TRUE(component.setParameterValue(1, 0.75f));
    EXPECT_EQ(rewiring.calls, 1);
    EXPECT_EQ(victim.calls.load(), 0);
    EXPECT_GE(newcomer.calls.load(), 1);
}

} // namespace
