#pragma once

#include "ui/editor/ModuleColumnsComponent.h"

class ZelvikAudioApplication;

/** The view of the effect slots 1 to 3 ("Effect 1" to "Effect 3"), one column each, centred at x 266, 799 and 1332
    of its 1600 x 900 design space; the main editor shows it in a viewport. A module in "Effect 4" is processed but
    has no column here. Message thread only. */
class EffectsComponent : public ModuleColumnsComponent
{
public:
    /** The number of columns. */
    static constexpr int numColumns = 3;

    /** The view named `name` on `application`, which must outlive it; its selector is for slot 6. */
    EffectsComponent(ZelvikAudioApplication& application, const juce::String& name);
};
