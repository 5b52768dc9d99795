#include "ui/panels/GrelvaneComponent.h"

GrelvaneComponent::GrelvaneComponent(Vantor::juce_ext::AudioApplicationEditor* applicationEditor)
    : ZelvikModuleEditor(applicationEditor, 0, &Vantor::FalseParameterBinder::getInstance())
{}
