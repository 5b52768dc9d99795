/*
 * Ties sliders and buttons to parameter indices through two hash maps and turns each successful
 * change into a broadcast. A control callback looks up its index and goes through
 * setParameterValue, which writes through the base class and then announces. A refresh runs the
 * other way and moves the controls silently. The metadata and reset calls keep the same order:
 * base first, message only on success. Controls have to be bound before programmableComponentAdded
 * runs, because it gives defaults and titles only to those in the maps at that moment.
 */
#include "ui/toolkit/ZelvikModuleEditor.h"

#include "ui/toolkit/ConfigurableControl.h"

namespace {

// A null string becomes an empty one instead of handing its raw pointer to JUCE.
juce::String toJuce(const Vantor::String& text)
{
    return juce::String::fromUTF8(text.isNull() ? "" : text.toRawUTF8());
}

void makeMidiLearnable(juce::Component* control, Vantor::juce_ext::MidiLearnListener* listener, int parameterIndex)
{
    // A control that is not a MidiConfigurableControl is left as it is, so a plain JUCE slider may
    // be bound with midiLearnable set.
    if (auto* midiControl = dynamic_cast<MidiConfigurableControl*>(control)) {
        MidiLearnTarget target;
        target.parameterIndex = parameterIndex;
        midiControl->setMidiLearnTarget(listener, target, nullptr);
    }
}

} // namespace

ZelvikModuleEditor::ZelvikModuleEditor(Vantor::juce_ext::AudioApplicationEditor* applicationEditor, int,
                                       Vantor::ParameterBinder* binder)
    : ZelvikModulePanel(applicationEditor, binder)
{}

ZelvikModuleEditor::~ZelvikModuleEditor() = default;

void ZelvikModuleEditor::addSliderBinding(juce::Slider* slider, int parameterIndex, bool makeVisible,
                                          bool midiLearnable)
{
    sliderBindings.set(slider, parameterIndex);
    if (makeVisible)
        addAndMakeVisible(slider);
    else
        addChildComponent(slider);
    // JUCE adds a listener only once, so binding the same slider again changes its index without
    // doubling the callbacks.
    slider->addListener(this);
    if (midiLearnable)
        makeMidiLearnable(slider, this, parameterIndex);
}

void ZelvikModuleEditor::addButtonBinding(juce::Button* button, int parameterIndex, bool makeVisible,
                                          bool midiLearnable)
{
    buttonBindings.set(button, parameterIndex);
    if (makeVisible)
        addAndMakeVisible(button);
    else
        addChildComponent(button);
    button->addListener(this);
    if (midiLearnable)
        makeMidiLearnable(button, this, parameterIndex);
}

int ZelvikModuleEditor::getSliderBinding(juce::Slider* slider) const
{
    return sliderBindings.containsKey(slider) ? sliderBindings.get(slider) : -1;
}

int ZelvikModuleEditor::getButtonBinding(juce::Button* button) const
{
    return buttonBindings.containsKey(button) ? buttonBindings.get(button) : -1;
}

void ZelvikModuleEditor::sliderValueChanged(juce::Slider* slider)
{
    if (!sliderBindings.containsKey(slider))
        return;
    setParameterValue(sliderBindings.get(slider), static_cast<float>(slider->getValue()), true);
}

void ZelvikModuleEditor::buttonClicked(juce::Button* button)
{
    if (!buttonBindings.containsKey(button))
        return;
    setParameterValue(buttonBindings.get(button), button->getToggleState() ? 1.0f : 0.0f, true);
}

void ZelvikModuleEditor::midiLearnRequested(int scope, const Vantor::juce_ext::MidiLearnRequest& request)
{
    if (scope != 0 && scope != 1)
        return;
    // Listeners get the address of this local copy, so the caller's const request is not exposed
    // to them.
    Vantor::juce_ext::MidiLearnRequest data = request;
    broadcastMessage({scope == 0 ? programMidiLearn : globalMidiLearn, senderName, &data});
}

void ZelvikModuleEditor::updateFromProcessor(bool force)
{
    // A skipped step leaves the controls where they are, but the base is still called below. The
    // values are set without notification because otherwise each moved control would call back
    // into this editor and be written and announced as if the user had turned it.
    if (!isNextUpdateSkipped()) {
        for (const auto& entry : sliderBindings)
            entry.key->setValue(getParameterValue(entry.value), juce::dontSendNotification);
        for (const auto& entry : buttonBindings)
            entry.key->setToggleState(getParameterValue(entry.value) >= 0.5f, juce::dontSendNotification);
    }
    Vantor::juce_ext::AudioProcessorEditor::updateFromProcessor(force);
}

void ZelvikModuleEditor::announceParameter(int index, float value)
{
    ParameterChange change{index, value};
    broadcastMessage({parameterChanged, senderName, &change});
}

Vantor::Result ZelvikModuleEditor::setParameterValue(int index, float value, bool gesture)
{
    Vantor::Result result = Vantor::juce_ext::AudioProcessorEditor::setParameterValue(index, value, gesture);
    // The value announced is the one passed in, not one read back; a failed write sends nothing
    // and the caller sees the error in the result.
    if (result.wasOk())
        announceParameter(index, value);
    return result;
}

Vantor::Result ZelvikModuleEditor::setParameterPlainValue(int index, float plainValue)
{
    Vantor::Result result = Vantor::juce_ext::AudioProcessorEditor::setParameterPlainValue(index, plainValue);
    // ParameterChange carries the normalised value, so it is read back after the write rather than
    // taken from plainValue.
    if (result.wasOk())
        announceParameter(index, getParameterValue(index));
    return result;
}

Vantor::Result ZelvikModuleEditor::setMetadata(const Vantor::String& key, const Vantor::Variant& value)
{
    Vantor::Result result = Vantor::juce_ext::AudioProcessorEditor::setMetadata(key, value);
    if (result.wasOk()) {
        MetadataChange change{key, value};
        broadcastMessage({metadataChanged, senderName, &change});
    }
    return result;
}

Vantor::Result ZelvikModuleEditor::resetToDefaults(bool gesture)
{
    Vantor::Result result = Vantor::juce_ext::AudioProcessorEditor::resetToDefaults(gesture);
    // A reset changes the program and every parameter at once; the listeners learn of it as of any other change,
    // so the program is marked modified and the host parameters that mirror the module follow.
    if (result.wasOk() && getBindingMode() == componentBinding && firstComponent != nullptr) {
        // Every index is announced in ascending order, whether or not the reset changed its value:
        // three parameters give messages for 0, 1 and 2.
        const int count = firstComponent->getNumParameters();
        for (int index = 0; index < count; ++index)
            announceParameter(index, getParameterValue(index));
    }
    return result;
}

void ZelvikModuleEditor::programmableComponentAdded(Vantor::ProgrammableComponent* component)
{
    if (component == nullptr)
        return;
    // Only the first component is remembered, yet each later one still runs the loops below, so
    // its defaults replace those set before.
    if (firstComponent == nullptr)
        firstComponent = component;
    const int count = component->getNumParameters();
    for (const auto& entry : sliderBindings) {
        juce::Slider* slider = entry.key;
        // An index outside this component's parameters keeps its old double-click value; only the
        // title is set for it.
        if (entry.value >= 0 && entry.value < count) {
            const double defaultValue = component->getParameterDefaultValue(entry.value);
            // The default is a fraction of the range: on a slider from 0 to 10 a default of 0.25
            // gives 2.5, and on one from 0 to 1 it stays 0.25.
            const double value = slider->getMinimum() + (slider->getMaximum() - slider->getMinimum()) * defaultValue;
            slider->setDoubleClickReturnValue(true, value, juce::ModifierKeys::altModifier);
        }
        slider->setTitle(toJuce(getParameterName(entry.value)));
    }
    for (const auto& entry : buttonBindings)
        entry.key->setTitle(toJuce(getParameterName(entry.value)));
}

void ZelvikModuleEditor::programmableComponentRemoved(Vantor::ProgrammableComponent* component)
{
    // No other component moves up into its place. Until the next one is added the pointer stays
    // null, and a reset announces no parameters.
    if (component == firstComponent)
        firstComponent = nullptr;
}
