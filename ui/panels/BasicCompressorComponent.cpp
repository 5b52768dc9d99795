#include "ui/panels/BasicCompressorComponent.h"

BasicCompressorComponent::BasicCompressorComponent(Vantor::juce_ext::AudioApplicationEditor* applicationEditor)
    : ZelvikModuleEditor(applicationEditor, 0, &Vantor::FalseParameterBinder::getInstance())
{}
