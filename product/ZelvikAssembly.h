#pragma once

#include "product/ZelvikModuleTable.h"

#include <memory>

namespace juce {
class AudioProcessorEditor;
}
class ZelvikAudioApplication;
class MirrexWindows;

/** What the product processor is built from but does not itself know: the module table (the models with their
    processors and panels), its main editor, the look-and-feel its windows use and the windows of its service flows.
    The assembly layer, above the models, the cabinets and the user interface, provides it; the product reaches them
    through it only, so it links no user-interface library.

    A plain value of constant functions and data: copying it copies pointers. Message thread.
*/
struct ZelvikAssembly
{
    /** Builds the main editor of `application`, already handed to its controller and with its timer running; the
        caller owns it. Null: the processor has no editor. */
    using EditorFactory = juce::AudioProcessorEditor* (*)(ZelvikAudioApplication& application);
    /** Takes one hold on the process-wide look-and-feel; dropping the returned pointer lets go of it. Null: the
        processor holds none. */
    using LookAndFeelHold = std::shared_ptr<void> (*)();

    /** Row i for model i; also handed to the model registry. */
    ZelvikModuleTable modules;
    EditorFactory createEditor = nullptr;
    LookAndFeelHold holdLookAndFeel = nullptr;
    /** The windows of the preset-sharing flows, for the processor's service manager; lives until exit. Null: the
        flows show nothing. */
    const MirrexWindows* serviceWindows = nullptr;
};
