/*
 * Supplies empty bodies for the listener callbacks and the re-hosting hook, so that a view
 * overrides just those it needs.
 */
#include "ui/panels/ModuleEditorContainer.h"

// Inside the parentheses the name means the parameter, outside them the member.
ModuleEditorContainer::ModuleEditorContainer(ZelvikController* controller) : controller(controller) {}

// Removes no listener registrations; a view that registers itself must also unregister itself.
ModuleEditorContainer::~ModuleEditorContainer() = default;

void ModuleEditorContainer::changeListenerCallback(juce::ChangeBroadcaster*) {}

void ModuleEditorContainer::updateModuleEditors() {}

void ModuleEditorContainer::componentMovedOrResized(juce::Component&, bool, bool) {}

void ModuleEditorContainer::componentBroughtToFront(juce::Component&) {}

void ModuleEditorContainer::componentVisibilityChanged(juce::Component&) {}

void ModuleEditorContainer::componentChildrenChanged(juce::Component&) {}

void ModuleEditorContainer::componentParentHierarchyChanged(juce::Component&) {}

void ModuleEditorContainer::componentNameChanged(juce::Component&) {}

void ModuleEditorContainer::componentBeingDeleted(juce::Component&) {}

void ModuleEditorContainer::componentEnablementChanged(juce::Component&) {}
