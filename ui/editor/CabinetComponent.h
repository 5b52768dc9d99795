#pragma once

#include "ui/editor/EditorScaffold.h"

/** The view of the cabinet slot. Placeholder until the cabinet view is built: 1600 x 900, nothing drawn, clicks pass
    through. Message thread only. */
class CabinetComponent : public EditorViewScaffold
{
public:
    CabinetComponent(Vantor::juce_ext::AudioApplication& application, const juce::String& name)
        : EditorViewScaffold(application, name, 1600, 900)
    {}
};
