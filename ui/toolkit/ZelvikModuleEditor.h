#pragma once

#include "app_framework/ParameterBinder.h"
#include "app_framework/juce/AudioProcessorEditor.h"
#include "app_framework/juce/MidiLearnListener.h"
#include "core/HashMap.h"
#include "core/MessageBroadcaster.h"
#include "product/ZelvikModulePanel.h"
#include "ui/toolkit/DisplayImage.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdint>

/** The base of every module panel (an amplifier, pedal or effect editor). It binds the panel's knobs and buttons to
    module parameter indices, so that turning a control writes the parameter and a refresh moves the control, and
    announces what the panel changes to its listeners, with the sender "ZelvikModuleEditor" and the message types
    and payloads of its base ZelvikModulePanel (the product's view of a panel):

    - type 0 (parameterChanged) with a ParameterChange after a successful setParameterValue or
      setParameterPlainValue (the value read back), and for every parameter of the first component after a
      successful resetToDefaults in component mode, so that the program is marked modified and the host mirrors
      follow;
    - type 1 (metadataChanged) with a MetadataChange after a successful setMetadata;
    - type 2 (programMidiLearn) or 3 (globalMidiLearn) with the MidiLearnRequest when a control asks for MIDI learn
      in scope 0 or 1; other scopes send nothing.

    Messages are delivered synchronously; the payload lives on this editor's stack for the broadcast only. The
    binding tables hold plain pointers to controls the subclass owns; they are never touched on destruction, and
    destruction notifies no listener. Message thread only; binding allocates.
*/
class ZelvikModuleEditor : public ZelvikModulePanel
{
public:
    /** All three go to the base; `parameterCount` (the module's parameter count) is not used by it. Panels pass the
        process-wide FalseParameterBinder. */
    ZelvikModuleEditor(Vantor::juce_ext::AudioApplicationEditor* applicationEditor, int parameterCount,
                       Vantor::ParameterBinder* binder);
    ~ZelvikModuleEditor() override;

    /** Binds `slider` to `parameterIndex` (a second binding of the same slider replaces its index), adds it as a
        child, visible or hidden, and listens to it. A MIDI-configurable slider with `midiLearnable` gets this editor
        as its MIDI-learn listener and the target {index, 0, 1, no data, no tap}. Allocates. */
    void addSliderBinding(juce::Slider* slider, int parameterIndex, bool makeVisible, bool midiLearnable);
    /** The same for a button. */
    void addButtonBinding(juce::Button* button, int parameterIndex, bool makeVisible, bool midiLearnable);

    /** A bound slider writes its value (0 to 1) through setParameterValue with a gesture; others are ignored. */
    void sliderValueChanged(juce::Slider* slider) override;
    /** A bound button writes 1 when on, else 0, through setParameterValue with a gesture; others are ignored. */
    void buttonClicked(juce::Button* button) override;
    /** Broadcasts programMidiLearn for scope 0 and globalMidiLearn for scope 1, with the request; nothing else. */
    void midiLearnRequested(int scope, const Vantor::juce_ext::MidiLearnRequest& request) override;

    /** On a refresh step, moves every bound control to its parameter's value without notification (a button is on
        from 0.5), then the base. */
    void updateFromProcessor(bool force) override;
    /** The base's write, then parameterChanged with the index and value when it succeeded. */
    Vantor::Result setParameterValue(int index, float value, bool gesture) override;
    /** The base's write, then parameterChanged with the normalised value read back when it succeeded. */
    Vantor::Result setParameterPlainValue(int index, float plainValue) override;
    /** The base's write, then metadataChanged when it succeeded. */
    Vantor::Result setMetadata(const Vantor::String& key, const Vantor::Variant& value) override;
    /** The base's reset; after a successful one in component mode, parameterChanged for every parameter of the
        first component with its value read back. */
    Vantor::Result resetToDefaults(bool gesture) override;
    /** Gives every bound slider the default of its parameter in `component` as double-click (and Alt-click) value
        and every bound control the parameter's name as title. */
    void programmableComponentAdded(Vantor::ProgrammableComponent* component) override;
    /** Forgets the first component when it is removed. */
    void programmableComponentRemoved(Vantor::ProgrammableComponent* component) override;

    /** The index `slider` is bound to, or -1. */
    int getSliderBinding(juce::Slider* slider) const;
    /** The index `button` is bound to, or -1. */
    int getButtonBinding(juce::Button* button) const;

protected:
    /** The panel's background picture and the fade drawn over it, held at the size they were last drawn at. */
    DisplayImage backgroundCopy;
    DisplayImage fadeCopy;

private:
    void announceParameter(int index, float value);

    Vantor::HashMap<juce::Slider*, int> sliderBindings;
    Vantor::HashMap<juce::Button*, int> buttonBindings;
    /** The component values are read from (the first added), not owned. */
    Vantor::ProgrammableComponent* firstComponent = nullptr;
};
