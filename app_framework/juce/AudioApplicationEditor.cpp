#include "app_framework/juce/AudioApplicationEditor.h"

#include <algorithm>

namespace Vantor::juce_ext {

namespace {

constexpr int maximumTitleLength = 72;

/** The slider's position in its current range, in single precision, clamped to 0..1. A range that is empty or
    not a number gives 0 rather than a value the host cannot take. */
float normalisedPosition(const juce::Slider& slider) noexcept
{
    const float minimum = static_cast<float>(slider.getMinimum());
    const float span = static_cast<float>(slider.getMaximum()) - minimum;
    if (!(span > 0.0f))
        return 0.0f;
    const float position = (static_cast<float>(slider.getValue()) - minimum) / span;
    if (!(position > 0.0f))
        return 0.0f;
    return std::min(position, 1.0f);
}

} // namespace

AudioApplicationEditor::AudioApplicationEditor(AudioApplication& application, const juce::String& name)
    : juce::AudioProcessorEditor(application), application(application)
{
    setName(name);
}

AudioApplicationEditor::~AudioApplicationEditor()
{
    resizeHelper.reset();
}

void AudioApplicationEditor::resized()
{
    resizeContent();
}

void AudioApplicationEditor::timerCallback()
{
    refresh(false);
}

void AudioApplicationEditor::refresh(bool force)
{
    if (!force && !isShowing())
        return;
    onRefreshTick();
    ++tickCounter;
    if (tickCounter % static_cast<uint64_t>(idleDivisor) == 0)
        onIdle();
}

juce::AudioProcessorParameter& AudioApplicationEditor::hostParameter(int index) const
{
    return *application.getParameters()[index];
}

void AudioApplicationEditor::addMakeVisibleAndListen(juce::ComboBox* comboBox, int zOrder)
{
    addAndMakeVisible(comboBox, zOrder);
    comboBox->addListener(this);
}

void AudioApplicationEditor::addMakeVisibleAndListen(juce::Button* button, int zOrder)
{
    addAndMakeVisible(button, zOrder);
    button->addListener(this);
}

void AudioApplicationEditor::addMakeVisibleAndListen(juce::Slider* slider, int zOrder)
{
    addAndMakeVisible(slider, zOrder);
    slider->addListener(this);
}

void AudioApplicationEditor::addMakeVisibleAndListen(juce::ComboBox& comboBox, int zOrder)
{
    addMakeVisibleAndListen(&comboBox, zOrder);
}

void AudioApplicationEditor::addMakeVisibleAndListen(juce::Button& button, int zOrder)
{
    addMakeVisibleAndListen(&button, zOrder);
}

void AudioApplicationEditor::addMakeVisibleAndListen(juce::Slider& slider, int zOrder)
{
    addMakeVisibleAndListen(&slider, zOrder);
}

void AudioApplicationEditor::addMakeVisibleAndBind(juce::Slider* slider, int parameterIndex, int zOrder,
                                                   float defaultValue)
{
    const double minimum = slider->getMinimum();
    slider->setDoubleClickReturnValue(true, minimum + defaultValue * (slider->getMaximum() - minimum),
                                      juce::ModifierKeys::altModifier);
    addAndMakeVisible(slider, zOrder);

    // The callbacks look the parameter up by index each time, as the application's parameter list is fixed once
    // registered and outlives its editors.
    slider->onDragStart = [this, parameterIndex] { hostParameter(parameterIndex).beginChangeGesture(); };
    slider->onValueChange = [this, parameterIndex, slider] {
        hostParameter(parameterIndex).setValueNotifyingHost(normalisedPosition(*slider));
    };
    slider->onDragEnd = [this, parameterIndex] { hostParameter(parameterIndex).endChangeGesture(); };
    slider->setTitle(hostParameter(parameterIndex).getName(maximumTitleLength));
}

void AudioApplicationEditor::addMakeVisibleAndBind(juce::Slider& slider, int parameterIndex, int zOrder,
                                                   float defaultValue)
{
    addMakeVisibleAndBind(&slider, parameterIndex, zOrder, defaultValue);
}

void AudioApplicationEditor::addMakeVisibleAndBind(juce::Button* button, int parameterIndex, int zOrder)
{
    addAndMakeVisible(button, zOrder);
    button->onClick = [this, parameterIndex, button] {
        juce::AudioProcessorParameter& parameter = hostParameter(parameterIndex);
        parameter.beginChangeGesture();
        parameter.setValueNotifyingHost(button->getToggleState() ? 1.0f : 0.0f);
        parameter.endChangeGesture();
    };
    button->setTitle(hostParameter(parameterIndex).getName(maximumTitleLength));
}

void AudioApplicationEditor::addMakeVisibleAndBind(juce::Slider* slider, int parameterIndex, int zOrder)
{
    addMakeVisibleAndBind(slider, parameterIndex, zOrder, hostParameter(parameterIndex).getDefaultValue());
}

void AudioApplicationEditor::addMakeVisibleAndBind(juce::Button& button, int parameterIndex, int zOrder)
{
    addMakeVisibleAndBind(&button, parameterIndex, zOrder);
}

void AudioApplicationEditor::addMakeVisibleAndBind(juce::Slider& slider, int parameterIndex, int zOrder)
{
    addMakeVisibleAndBind(&slider, parameterIndex, zOrder);
}

void AudioApplicationEditor::initialiseResizeHelper(int designWidth, int designHeight)
{
    if (resizeHelper != nullptr)
        return;
    resizeHelper = std::make_unique<ResizeHelper>(*this, designWidth, designHeight);
    setSize(designWidth, designHeight);
}

int AudioApplicationEditor::getOriginalWidth() const noexcept
{
    return resizeHelper != nullptr ? resizeHelper->getOriginalWidth() : 0;
}

int AudioApplicationEditor::getOriginalHeight() const noexcept
{
    return resizeHelper != nullptr ? resizeHelper->getOriginalHeight() : 0;
}

} // namespace Vantor::juce_ext
