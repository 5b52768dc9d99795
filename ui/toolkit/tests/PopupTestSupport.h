#pragma once

#include "app_framework/juce/AudioApplicationEditor.h"
#include "product/ZelvikAudioApplication.h"
#include "ui/toolkit/BasePopupComponent.h"

#include "ui/toolkit/tests/ToolkitTestSupport.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace ToolkitTesting {

/** Runs the message loop until `done` holds or `limitMs` have passed (a loaded machine may be slow to deliver);
    whether it holds. */
inline bool pumpUntil(const std::function<bool()>& done, int limitMs = 3000)
{
    const juce::uint32 end = juce::Time::getMillisecondCounter() + static_cast<juce::uint32>(limitMs);
    while (!done() && juce::Time::getMillisecondCounter() < end)
        deliverPendingMessages(2);
    return done();
}

/** A plain editor of the main editor's design size on a real application, painted white, on the desktop. */
class TestEditor : public Vantor::juce_ext::AudioApplicationEditor
{
public:
    static constexpr int width = 1600;
    static constexpr int height = 900;

    explicit TestEditor(ZelvikAudioApplication& application)
        : Vantor::juce_ext::AudioApplicationEditor(application, "TestEditor")
    {
        setOpaque(true);
        setSize(width, height);
        addToDesktop(0);
        setVisible(true);
    }

    ~TestEditor() override { removeFromDesktop(); }

    void paint(juce::Graphics& g) override { g.fillAll(juce::Colours::white); }
};

/** The dimmers among the children of `parent`. */
inline int countDimmers(const juce::Component& parent)
{
    int count = 0;
    for (auto* child : parent.getChildren())
        count += dynamic_cast<BackgroundDimmer*>(child) != nullptr ? 1 : 0;
    return count;
}

/** Records the result of a modal state's end. */
inline juce::ModalComponentManager::Callback* recordResult(int& result)
{
    return juce::ModalCallbackFunction::create([&result](int r) { result = r; });
}

} // namespace ToolkitTesting
