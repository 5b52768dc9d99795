#pragma once

#include "ui/toolkit/ZelvikModuleEditor.h"

/** Placeholder for the Basic Compressor panel until the module panels are built: the real class replaces this one. It
   is an empty module panel; the factories create it and bind it to the module's two processors. Message thread.
*/
class BasicCompressorComponent : public ZelvikModuleEditor
{
public:
    /** The factories pass no application editor; the controller attaches one later. */
    explicit BasicCompressorComponent(Vantor::juce_ext::AudioApplicationEditor* applicationEditor);
};
