#pragma once

#include "ui/toolkit/ZelvikModuleEditor.h"

/** Placeholder for the Amp 2 panel until the module panels are built: the real class replaces this one. It is an
    empty module panel; the factories create it and bind it to the module's two processors. Message thread.
*/
class Amp2Component : public ZelvikModuleEditor
{
public:
    /** The factories pass no application editor; the controller attaches one later. */
    explicit Amp2Component(Vantor::juce_ext::AudioApplicationEditor* applicationEditor);
};
