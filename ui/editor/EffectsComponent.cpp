/*
 * Sets up the shared column view with three effect columns.
 */
#include "ui/editor/EffectsComponent.h"

EffectsComponent::EffectsComponent(ZelvikAudioApplication& application, const juce::String& name)
    : ModuleColumnsComponent(application, name, numColumns, Zelvik::Slot::Effect1)
{}
