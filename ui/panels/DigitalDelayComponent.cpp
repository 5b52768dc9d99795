#include "ui/panels/DigitalDelayComponent.h"

DigitalDelayComponent::DigitalDelayComponent(Vantor::juce_ext::AudioApplicationEditor* applicationEditor)
    : ZelvikModuleEditor(applicationEditor, 0, &Vantor::FalseParameterBinder::getInstance())
{}
