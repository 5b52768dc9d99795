#include "ui/panels/Amp2Component.h"

Amp2Component::Amp2Component(Vantor::juce_ext::AudioApplicationEditor* applicationEditor)
    : ZelvikModuleEditor(applicationEditor, 0, &Vantor::FalseParameterBinder::getInstance())
{}
