#pragma once

#include "ui/editor/EditorScaffold.h"

/** The popup that offers a newer version. Placeholder until the version check is built: 600 x 300, nothing drawn,
    clicks pass through. Message thread only. */
class UpdatedVersionAvailableComponent : public EditorScaffold
{
public:
    UpdatedVersionAvailableComponent(Vantor::juce_ext::AudioApplication& application, const juce::String& name)
        : EditorScaffold(application, name, 600, 300)
    {}
};
