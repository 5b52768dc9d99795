#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <chrono>
#include <thread>

namespace juce {
// JUCE's own dispatch step on Linux, which its modal loops and plug-in message threads use; the modal-loop
// functions themselves are compiled out of this build.
bool dispatchNextMessageOnSystemQueue(bool returnIfNoPendingMessages);
} // namespace juce

namespace Vantor::juce_ext::testing {

/** Runs the JUCE message loop on the calling (message) thread for `milliseconds`: timers, posted messages and
    asynchronous clicks are delivered as they would be in a running program. */
inline void runMessageLoop(int milliseconds)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
    while (std::chrono::steady_clock::now() < end)
        if (!juce::dispatchNextMessageOnSystemQueue(true))
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

/** A mouse event on `component` at `position` with `modifiers`, as the mouse source would deliver it. */
inline juce::MouseEvent mouseEventOn(juce::Component& component, juce::Point<float> position,
                                     juce::ModifierKeys modifiers, int numberOfClicks)
{
    const juce::Time now = juce::Time::getCurrentTime();
    return juce::MouseEvent(juce::Desktop::getInstance().getMainMouseSource(), position, modifiers,
                            juce::MouseInputSource::defaultPressure, 0.0f, 0.0f, 0.0f, 0.0f, &component, &component,
                            now, position, now, numberOfClicks, false);
}

/** Puts `component` in a window of its own on the (virtual) display and shows it, so that it is showing on
    screen. */
inline void showOnDesktop(juce::Component& component)
{
    component.setVisible(true);
    component.addToDesktop(0);
}

} // namespace Vantor::juce_ext::testing
