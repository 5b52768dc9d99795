#pragma once

#include "ui/editor/EditorScaffold.h"

#include <juce_gui_basics/juce_gui_basics.h>

/** The view of the effect slots 1 to 4, scrolled sideways by the main editor's viewport. Placeholder until the view is
   built: 1600 x 900, nothing drawn, clicks pass through. Message thread only. */
class EffectsComponent : public EditorViewScaffold
{
public:
    EffectsComponent(Vantor::juce_ext::AudioApplication& application, const juce::String& name)
        : EditorViewScaffold(application, name, 1600, 900)
    {}

    /** The viewport that shows this view; not owned, may be null. */
    void setViewport(juce::Viewport* newViewport) noexcept { viewport = newViewport; }
    juce::Viewport* getViewport() const noexcept { return viewport; }

private:
    juce::Viewport* viewport = nullptr;
};
