#pragma once

#include "app_framework/ParameterBinder.h"
#include "app_framework/ProgrammableComponent.h"
#include "app_framework/juce/ComponentResizeHelper.h"
#include "app_framework/juce/MidiLearnListener.h"
#include "core/LinkedList.h"
#include "core/Result.h"
#include "core/String.h"
#include "core/Variant.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdint>
#include <memory>

namespace Vantor::juce_ext {

class AudioApplicationEditor;

/** Base of the editor of one module (an amplifier, pedal, effect or cabinet panel): a plain component that lives
    inside an application editor, not a host window.

    It writes parameter values and metadata either to the application's host parameters through a ParameterBinder
    (binding mode hostParameterBinding: the binder's targets are this editor's indices and keys, its sources the
    application's) or straight to a list of programmable components, the module's processors (binding mode
    componentBinding). Any other mode makes every write answer "KO". It also keeps a copy of the application's
    processing figures (sample rate, block size, latency, tail length) and tells its subclass, through the hooks,
    which of them changed at each updateFromProcessor.

    Message thread only. In component mode the values reach the processors as the components' own relaxed stores,
    read by the audio thread at its next block; in host mode they go through the host parameters. Neither the
    application editor, the binder nor the components are owned. The listener callbacks are empty.
*/
class AudioProcessorEditor : public juce::Component,
                             public juce::Slider::Listener,
                             public juce::Button::Listener,
                             public juce::ComboBox::Listener,
                             public MidiLearnListener
{
public:
    /** Writes go to the application's host parameters through the binder. */
    static constexpr int32_t hostParameterBinding = 0;
    /** Writes go to every listed programmable component. */
    static constexpr int32_t componentBinding = 1;

    /** Host binding, no components, sample rate 44100 until figures are copied. With `applicationEditor` the four
        figures are copied from its application at once, calling no hook. A drag on this editor inside a viewport
        moves its controls rather than scrolling. */
    AudioProcessorEditor(AudioApplicationEditor* applicationEditor, ParameterBinder* binder);
    /** Deletes the resize helper; the components stay. */
    ~AudioProcessorEditor() override;

    /** Calls resizeContent. */
    void resized() override;

    void sliderValueChanged(juce::Slider*) override {}
    void sliderDragStarted(juce::Slider*) override {}
    void sliderDragEnded(juce::Slider*) override {}
    void buttonClicked(juce::Button*) override {}
    void buttonStateChanged(juce::Button*) override {}
    void comboBoxChanged(juce::ComboBox*) override {}
    void midiLearnRequested(int, const MidiLearnRequest&) override {}

    /** Unless `force` is set, nothing while not showing; nothing without an application editor. Otherwise counts
        the update and, when the count is a multiple of the update divisor, compares the application's figures with
        the stored ones, calls the hook of each one that changed, stores them and calls processorUpdated. */
    virtual void updateFromProcessor(bool force);
    /** Component mode: setParameterValue on every listed component that has more than `index` parameters, "OK" when
        all of them accepted (also when none was asked), else "KO"; a component that accepted keeps the value.
        Host mode: "Parameter binding not found for index: N" for an unbound index; otherwise the bound host
        parameter takes `value`, with `gesture` inside a change gesture through setValueNotifyingHost, without it
        through setValue, which does not notify the host; "OK". "KO" without an application. */
    virtual Result setParameterValue(int index, float value, bool gesture);
    /** Component mode: setParameterPlainValue on every listed component with more than `index` parameters, "OK" or
        "KO" as above. Host mode: "Not supported" for a bound index, the binding message for an unbound one. */
    virtual Result setParameterPlainValue(int index, float plainValue);
    /** Component mode: setMetadata on every listed component, "OK" when every one succeeded, else "KO". Host mode:
        for a bound key the application's setMetadata (recorded for undo) under the source key, its Result
        unchanged; "Metadata binding not found for key: K" otherwise. */
    virtual Result setMetadata(const String& key, const Variant& value);
    /** Component mode: every listed component returns to its reference program. Host mode: the host parameter bound
        to each editor index 0 .. bound count - 1 takes its default value, inside a change gesture with `gesture`
        (notifying the host), silently without. "OK"; "KO" in any other mode or without an application. */
    virtual Result resetToDefaults(bool gesture);
    /** Hooks, empty here. */
    virtual void programmableComponentAdded(ProgrammableComponent* component) {}
    virtual void programmableComponentRemoved(ProgrammableComponent* component) {}
    virtual void sampleRateChanged(float sampleRate) {}
    virtual void blockSizeChanged(int blockSize) {}
    virtual void latencyChanged(int latencySamples) {}
    virtual void tailLengthChanged(int tailSamples) {}
    /** Runs at the end of every update that got past the divisor test. */
    virtual void processorUpdated() {}
    /** Lays out the children; called from resized. */
    virtual void resizeContent() {}

    /** Stores the application editor (or null) and, with one, copies the four figures from its application, calling
        no hook. */
    void setApplicationEditor(AudioApplicationEditor* applicationEditor);
    AudioApplicationEditor* getApplicationEditor() const noexcept { return applicationEditor; }
    /** hostParameterBinding, componentBinding or anything else (then every write fails). */
    void setBindingMode(int32_t mode) noexcept { bindingMode = mode; }
    int32_t getBindingMode() const noexcept { return bindingMode; }

    /** Appends `component` (not owned), then programmableComponentAdded. Allocates. */
    void addProgrammableComponent(ProgrammableComponent* component);
    /** Empties the list, then programmableComponentRemoved for each removed component in the order of adding. */
    void removeAllProgrammableComponents();
    int getNumProgrammableComponents() const noexcept { return components.count(); }

    /** Component mode: the first component's name of parameter `index`. Host mode: the name of the bound parameter
        in the application's current program. "Unknown" in any other mode and where there is no such parameter. */
    String getParameterName(int index) const;
    /** As getParameterName, for the normalised value; 0 where there is none. */
    float getParameterValue(int index) const;

    /** Whether the next updateFromProcessor would stop at the divisor test; never with the divisor 1. */
    bool isNextUpdateSkipped() const noexcept;

    /** The first call creates a resize helper of this component with the design size and sizes the component to
        it; later calls change nothing. */
    void initialiseResizeHelper(int designWidth, int designHeight);
    ComponentResizeHelper* getComponentResizeHelper() const noexcept { return resizeHelper.get(); }
    /** With a resize helper, gives the component its design size again. */
    void restoreOriginalSize();

    /** The stored figures, as last copied from the application. */
    float getSampleRate() const noexcept { return sampleRate; }
    int getBlockSize() const noexcept { return blockSize; }
    float getLatency() const noexcept { return latency; }
    int getTailLength() const noexcept { return tailLength; }

private:
    struct Figures
    {
        double sampleRate;
        int blockSize;
        int latencySamples;
        int tailSamples;
    };

    Figures readFigures() const;
    void storeFigures(const Figures& figures) noexcept;
    /** The host parameter bound to editor index `index`, or null without an application or binding. */
    juce::AudioProcessorParameter* boundHostParameter(int index) const;
    /** The bound parameter record of the application's current program, or null. */
    const ParametricComponent::Parameter* boundProgramParameter(int index) const;
    ProgrammableComponent* firstComponent() const noexcept;

    LinkedList<ProgrammableComponent*> components;
    int32_t bindingMode = hostParameterBinding;
    float sampleRate = 44100.0f;
    int32_t blockSize = 0;
    float latency = 0.0f;
    int32_t tailLength = 0;
    AudioApplicationEditor* applicationEditor = nullptr;
    ParameterBinder* binder = nullptr;
    std::unique_ptr<ComponentResizeHelper> resizeHelper;
    int32_t updateDivisor = 1;
    uint64_t updateCounter = 0;
};

} // namespace Vantor::juce_ext
