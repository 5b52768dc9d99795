#pragma once

#include "app_framework/juce/AudioProcessorEditor.h"
#include "app_framework/juce/MidiLearnListener.h"
#include "core/MessageBroadcaster.h"

#include <cstdint>

/** Placeholder for the base of every module panel until the user-interface toolkit builds the real class, which
    replaces this one. It is the module editor base with a message broadcaster and announces what a panel changes,
    with the sender "ZelvikModuleEditor": type 0 with a ParameterChange after a parameter value was set through the
    panel successfully, type 1 with a MetadataChange after a successful metadata change, type 2 (program-level) or
    3 (global) with the MidiLearnRequest when one of its controls asks for MIDI learn. It has no controls of its own
    and no default-value operation yet. Message thread; deleted through its virtual destructor.
*/
class ZelvikModuleEditor : public Vantor::juce_ext::AudioProcessorEditor, public Vantor::MessageBroadcaster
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

    /** The sender text of every message of this class. */
    static const char* const senderName;

    /** The data of a parameterChanged message. */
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

    /** No application editor and no binder until the controller attaches one. */
    explicit ZelvikModuleEditor(Vantor::juce_ext::AudioApplicationEditor* applicationEditor);
    ~ZelvikModuleEditor() override;

    /** The base's write, then parameterChanged with the index and value when it succeeded. */
    Vantor::Result setParameterValue(int index, float value, bool gesture) override;
    /** The base's write, then metadataChanged when it succeeded. */
    Vantor::Result setMetadata(const Vantor::String& key, const Vantor::Variant& value) override;
    /** Broadcasts programMidiLearn for scope 0 and globalMidiLearn for any other scope, with the request. */
    void midiLearnRequested(int scope, const Vantor::juce_ext::MidiLearnRequest& request) override;
};
