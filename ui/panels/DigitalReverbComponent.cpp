#include "ui/panels/DigitalReverbComponent.h"

DigitalReverbComponent::DigitalReverbComponent(Vantor::juce_ext::AudioApplicationEditor* applicationEditor)
    : ZelvikModuleEditor(applicationEditor, 0, &Vantor::FalseParameterBinder::getInstance())
{}
