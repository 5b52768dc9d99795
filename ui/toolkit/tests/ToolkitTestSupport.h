#pragma once

#include "core/MessageBroadcaster.h"
#include "ui/toolkit/ZelvikModuleEditor.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

namespace juce {
// The message loop's own step, defined by the platform layer; declared here because the build has no modal loops.
bool dispatchNextMessageOnSystemQueue(bool returnIfNoPendingMessages);
} // namespace juce

namespace ToolkitTesting {

/** A film strip of `numFrames` frames of `width` x `frameHeight` pixels whose frame i is filled with grey level i,
    so one pixel of a snapshot tells which frame was drawn. */
inline juce::Image greyStrip(int numFrames, int width = 4, int frameHeight = 4, int extraRows = 0)
{
    juce::Image strip(juce::Image::ARGB, width, numFrames * frameHeight + extraRows, true);
    for (int i = 0; i < numFrames; ++i) {
        const auto level = static_cast<juce::uint8>(i);
        strip.clear({0, i * frameHeight, width, frameHeight}, juce::Colour(level, level, level));
    }
    return strip;
}

/** The grey level at the centre of a snapshot of `component`, or -1 when nothing opaque was drawn there. */
inline int shownLevel(juce::Component& component)
{
    if (component.getWidth() <= 0 || component.getHeight() <= 0)
        return -1;
    const juce::Image snapshot = component.createComponentSnapshot(component.getLocalBounds(), false);
    const juce::Colour pixel = snapshot.getPixelAt(component.getWidth() / 2, component.getHeight() / 2);
    return pixel.getAlpha() == 255 ? pixel.getRed() : -1;
}

/** A mouse event on `component` at `position` with `mods`. */
inline juce::MouseEvent mouseEvent(juce::Component& component, juce::ModifierKeys mods, juce::Point<float> position,
                                   juce::Point<float> downPosition, int clicks = 1, bool dragged = false)
{
    const juce::Time now = juce::Time::getCurrentTime();
    return juce::MouseEvent(juce::Desktop::getInstance().getMainMouseSource(), position, mods,
                            juce::MouseInputSource::defaultPressure, 0.0f, 0.0f, 0.0f, 0.0f, &component, &component,
                            now, downPosition, now, clicks, dragged);
}

/** Mouse down at the centre, a drag by `dy` pixels and up, all with `mods`. */
inline void dragVertically(juce::Component& component, juce::ModifierKeys mods, float dy)
{
    const juce::Point<float> centre = component.getLocalBounds().getCentre().toFloat();
    const juce::Point<float> end = centre.translated(0.0f, dy);
    component.mouseDown(mouseEvent(component, mods, centre, centre));
    component.mouseDrag(mouseEvent(component, mods, end, centre, 1, true));
    component.mouseUp(mouseEvent(component, mods, end, centre, 1, true));
}

/** A click (down and up at the centre) with `mods`. */
inline void click(juce::Component& component, juce::ModifierKeys mods)
{
    const juce::Point<float> centre = component.getLocalBounds().getCentre().toFloat();
    component.mouseDown(mouseEvent(component, mods, centre, centre));
    component.mouseUp(mouseEvent(component, mods, centre, centre));
}

/** Every message of a module editor, with its payload copied during the delivery. */
struct RecordingListener : Vantor::MessageListener
{
    struct Entry
    {
        int32_t type;
        int32_t index = -1;
        float value = 0.0f;
        Vantor::juce_ext::MidiLearnRequest request;
    };

    bool handleMessage(Vantor::MessageBroadcaster&, const Vantor::MessageBroadcaster::Message& message) override
    {
        Entry entry;
        entry.type = message.type;
        if (message.type == ZelvikModuleEditor::parameterChanged) {
            const auto* change = static_cast<const ZelvikModuleEditor::ParameterChange*>(message.data);
            entry.index = change->index;
            entry.value = change->value;
        } else if (message.type == ZelvikModuleEditor::programMidiLearn ||
                   message.type == ZelvikModuleEditor::globalMidiLearn) {
            entry.request = *static_cast<const Vantor::juce_ext::MidiLearnRequest*>(message.data);
        }
        entries.push_back(entry);
        return true;
    }

    std::vector<Entry> entries;
};

/** Hears MIDI-learn requests of controls. */
struct RecordingMidiLearnListener : Vantor::juce_ext::MidiLearnListener
{
    void midiLearnRequested(int scope, const Vantor::juce_ext::MidiLearnRequest& request) override
    {
        scopes.push_back(scope);
        requests.push_back(request);
    }

    std::vector<int> scopes;
    std::vector<Vantor::juce_ext::MidiLearnRequest> requests;
};

/** Runs the message loop for about `milliseconds`, delivering posted callbacks and timers (the build permits no
    modal loops, so the system queue is pumped directly). */
inline void deliverPendingMessages(int milliseconds = 20)
{
    const juce::uint32 end = juce::Time::getMillisecondCounter() + static_cast<juce::uint32>(milliseconds);
    while (juce::Time::getMillisecondCounter() < end)
        if (!juce::dispatchNextMessageOnSystemQueue(true))
            juce::Thread::sleep(1);
}

} // namespace ToolkitTesting
