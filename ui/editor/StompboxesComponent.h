#pragma once

#include "ui/editor/ModuleColumnsComponent.h"

class ZelvikAudioApplication;

/** The view of the stompbox slots 1 to 4 ("Stompbox 1" to "Stompbox 4"), one column each, centred at x 200, 600,
    1000 and 1400 of its 1600 x 900 design space; the main editor shows it in a viewport. Message thread only. */
class StompboxesComponent : public ModuleColumnsComponent
{
public:
    /** The number of columns. */
    static constexpr int numColumns = 4;

    /** The view named `name` on `application`, which must outlive it; its selector is for slot 0. */
    StompboxesComponent(ZelvikAudioApplication& application, const juce::String& name);
};
