#include "ui/panels/Amp3Component.h"

Amp3Component::Amp3Component(Vantor::juce_ext::AudioApplicationEditor* applicationEditor)
    : ZelvikModuleEditor(applicationEditor, 0, &Vantor::FalseParameterBinder::getInstance())
{}
