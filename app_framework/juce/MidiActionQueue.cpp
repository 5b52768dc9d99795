#include "app_framework/juce/MidiActionQueue.h"

#include <chrono>

namespace Vantor::juce_ext {

int64_t MidiActionQueue::nowMs() noexcept
{
    // steady_clock, not the wall clock: a tap interval must not jump when the system time is set.
    const auto sinceStart = std::chrono::steady_clock::now().time_since_epoch();
    return std::chrono::duration_cast<std::chrono::milliseconds>(sinceStart).count();
}

} // namespace Vantor::juce_ext
