#pragma once

#include "ui/editor/EditorScaffold.h"

/** The view of the amplifier slot. Placeholder until the view is built: 1600 x 900, nothing drawn, clicks pass
    through. Message thread only. */
class AmplifierComponent : public EditorViewScaffold
{
public:
    AmplifierComponent(Vantor::juce_ext::AudioApplication& application, const juce::String& name)
        : EditorViewScaffold(application, name, 1600, 900)
    {}
};
