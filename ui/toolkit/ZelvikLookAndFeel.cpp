#include "ui/toolkit/ZelvikLookAndFeel.h"

#include <memory>
#include <mutex>

namespace {

struct SharedState
{
    std::mutex mutex;
    std::unique_ptr<ZelvikLookAndFeel> instance;
    int holders = 0;
};

SharedState& sharedState()
{
    static SharedState state;
    return state;
}

} // namespace

ZelvikLookAndFeel::Usage::Usage() : lookAndFeel(acquire()) {}

ZelvikLookAndFeel::Usage::~Usage()
{
    release();
}

ZelvikLookAndFeel* ZelvikLookAndFeel::getInstanceIfHeld()
{
    SharedState& state = sharedState();
    const std::lock_guard<std::mutex> lock(state.mutex);
    return state.instance.get();
}

ZelvikLookAndFeel& ZelvikLookAndFeel::acquire()
{
    SharedState& state = sharedState();
    const std::lock_guard<std::mutex> lock(state.mutex);
    if (state.instance == nullptr)
        state.instance.reset(new ZelvikLookAndFeel());
    ++state.holders;
    juce::LookAndFeel::setDefaultLookAndFeel(state.instance.get());
    return *state.instance;
}

void ZelvikLookAndFeel::release()
{
    SharedState& state = sharedState();
    const std::lock_guard<std::mutex> lock(state.mutex);
    if (--state.holders > 0)
        return;
    // Another default installed since (by a host or the standalone shell) is left alone.
    if (&juce::LookAndFeel::getDefaultLookAndFeel() == state.instance.get())
        juce::LookAndFeel::setDefaultLookAndFeel(nullptr);
    state.instance.reset();
}
