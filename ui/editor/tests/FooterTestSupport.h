#pragma once

#include "app_framework/MidiLearnHandler.h"
#include "app_framework/PluginProperties.h"
#include "app_framework/juce/JuceConversions.h"
#include "ui/editor/tests/MainEditorTestSupport.h"

#include "ui/toolkit/tests/PopupTestSupport.h"

#include <cmath>
#include <functional>

namespace FooterTesting {

using namespace MainEditorTesting;

/** The main editor on the desktop at a chosen scale, so popups show, go modal and dim it; the processor prepared for
    44.1 kHz blocks of 512, which the tests run on their own thread; no global bindings file at the start. */
class FooterTest : public MainEditorTest
{
protected:
    static constexpr int blockSize = 512;

    void SetUp() override
    {
        // An installation has the folder of its global bindings file.
        globalBindingsFile().deleteRecursively();
        globalBindingsFile().getParentDirectory().createDirectory();
        MainEditorTest::SetUp();
        application->prepareToPlay(44100.0, blockSize);
    }

    void TearDown() override
    {
        editor.reset();
        ToolkitTesting::deliverPendingMessages(10);
        MainEditorTest::TearDown();
    }

    static juce::File globalBindingsFile()
    {
        return Vantor::toJuceFile(PluginProperties::getInstance().getGlobalMidiBindingsFile());
    }

    /** A new editor at `scale`, on the desktop. */
    ZelvikAudioApplicationEditor& showEditor(double scale = 1.0)
    {
        setSession("GUIScalingFactor", Vantor::Variant(scale));
        ZelvikAudioApplicationEditor& window = openEditor();
        window.stopTimer();
        window.addToDesktop(0);
        window.setVisible(true);
        return window;
    }

    FooterComponent& footer() { return editor->footer; }

    /** `count` idle passes of the editor. */
    void idle(int count = 1)
    {
        for (int i = 0; i < count; ++i)
            editor->onIdle();
    }

    /** One block of `fill(sample index)` on both channels with `midi`, then what it left for the message thread. */
    void block(const juce::MidiBuffer& midi, const std::function<float(int)>& fill = {})
    {
        juce::AudioBuffer<float> buffer(2, blockSize);
        buffer.clear();
        if (fill)
            for (int i = 0; i < blockSize; ++i) {
                buffer.setSample(0, i, fill(i));
                buffer.setSample(1, i, fill(i));
            }
        juce::MidiBuffer copy(midi);
        application->processAudioBlock(buffer, copy);
        application->dispatchPendingMidiActions();
    }

    /** One block carrying control change `number` (value 127) on channel 1. */
    void controlChange(int number)
    {
        juce::MidiBuffer midi;
        midi.addEvent(juce::MidiMessage::controllerEvent(1, number, 127), 0);
        block(midi);
    }

    /** Arms a global learn of `target` and completes it with control change `number`. */
    void bindGlobally(int32_t target, int number, const Vantor::Variant& data = {}, bool tap = false)
    {
        application->startMidiLearn(1, target, 0.0f, 1.0f, data, tap);
        controlChange(number);
    }

    /** A click of `button`, delivered. */
    static void click(juce::Button& button)
    {
        button.triggerClick();
        ToolkitTesting::deliverPendingMessages(20);
    }

    Vantor::MidiLearnHandler& handler() { return *application->getMidiLearnHandler(); }

    float hostValue(int index) { return application->getParameters()[index]->getValue(); }
    void setHostValue(int index, float value) { application->getParameters()[index]->setValueNotifyingHost(value); }
};

/** The centre of `child` as drawn in its parent, its transform applied. */
inline juce::Point<float> drawnCentre(const juce::Component& child)
{
    return child.getBoundsInParent().toFloat().getCentre();
}

/** The uniform drawing scale of `child`'s transform. */
inline float drawScale(const juce::Component& child)
{
    return child.getTransform().mat00;
}

} // namespace FooterTesting
