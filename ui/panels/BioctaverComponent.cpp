/*
 * Passes zero parameters to the base and adds no controls itself.
 */
#include "ui/panels/BioctaverComponent.h"

BioctaverComponent::BioctaverComponent(Vantor::juce_ext::AudioApplicationEditor* applicationEditor)
    : ZelvikModuleEditor(applicationEditor, 0, &Vantor::FalseParameterBinder::getInstance())
{}
