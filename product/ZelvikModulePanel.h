#pragma once

#include "app_framework/juce/AudioProcessorEditor.h"
#include "core/MessageBroadcaster.h"
#include "core/String.h"
#include "core/Variant.h"

#include <cstdint>

/** What the product knows of a module's panel: an editor of the application framework that announces its edits.
    The panels themselves (and their common base, ZelvikModuleEditor) belong to the user interface; the product
    holds, attaches and listens to them through this class only, so it needs none of their headers.

    Every announcement has the sender "ZelvikModuleEditor" and one of the MessageType values; its payload lives on
    the panel's stack for the broadcast only. Message thread only.
*/
class ZelvikModulePanel : public Vantor::juce_ext::AudioProcessorEditor, public Vantor::MessageBroadcaster
{
public:
    /** The broadcast message types. */
    enum MessageType : int32_t
    {
        parameterChanged = 0,
        metadataChanged = 1,
        programMidiLearn = 2,
        globalMidiLearn = 3
    };

    /** The sender text of every message of a panel. */
    static const char* const senderName;

    /** The data of a parameterChanged message: the module parameter index and its normalised value. */
    struct ParameterChange
    {
        int32_t index;
        float value;
    };

    /** The data of a metadataChanged message. */
    struct MetadataChange
    {
        const Vantor::String& key;
        const Vantor::Variant& value;
    };

    /** Both go to the framework's editor. */
    ZelvikModulePanel(Vantor::juce_ext::AudioApplicationEditor* applicationEditor, Vantor::ParameterBinder* binder)
        : Vantor::juce_ext::AudioProcessorEditor(applicationEditor, binder)
    {}
};
