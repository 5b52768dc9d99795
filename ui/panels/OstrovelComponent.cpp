#include "ui/panels/OstrovelComponent.h"

OstrovelComponent::OstrovelComponent(Vantor::juce_ext::AudioApplicationEditor* applicationEditor)
    : ZelvikModuleEditor(applicationEditor, 0, &Vantor::FalseParameterBinder::getInstance())
{}
