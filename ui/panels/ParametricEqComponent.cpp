#include "ui/panels/ParametricEqComponent.h"

ParametricEqComponent::ParametricEqComponent(Vantor::juce_ext::AudioApplicationEditor* applicationEditor)
    : ZelvikModuleEditor(applicationEditor, 0, &Vantor::FalseParameterBinder::getInstance())
{}
