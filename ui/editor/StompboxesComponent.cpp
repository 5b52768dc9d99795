/*
 * Passes the shared column view its four columns, starting at Stompbox1.
 */
#include "ui/editor/StompboxesComponent.h"

StompboxesComponent::StompboxesComponent(ZelvikAudioApplication& application, const juce::String& name)
    : ModuleColumnsComponent(application, name, numColumns, Zelvik::Slot::Stompbox1)
{}
