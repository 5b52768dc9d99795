#include "ui/panels/BioctaverComponent.h"

BioctaverComponent::BioctaverComponent(Vantor::juce_ext::AudioApplicationEditor* applicationEditor)
    : ZelvikModuleEditor(applicationEditor)
{}
