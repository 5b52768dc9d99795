#pragma once

#include "app_framework/juce/AudioApplicationEditor.h"
#include "core/MessageBroadcaster.h"
#include "ui/toolkit/ZelvikMainEditorMarker.h"

#include <cstdint>

class ZelvikAudioApplication;

/** Scaffolding of the product's main editor until its views exist: a fixed-size window on one processor, with the
    operations and messages the processor and the slot controller rely on. It shows the current preset's name and
    the model of every slot; the stompbox, amplifier, cabinet and effect views, the footer, the tuner popup and the
    preset and bank management come with the main editor itself.

    The processor's editor factory (from the assembly layer) creates it, hands it to the controller and starts its
    timer (33 ms); its owner deletes it before the processor. While it lives it listens to the processor's messages:
    a processing reset repaints it; every other message, which may arrive on the audio thread, is ignored. It sends,
    with the sender "ZelvikAudioApplicationEditor" and no data, type 3 from its destructor (types 0 to 2 belong to
    the bank and preset management). Message thread only.
*/
class ZelvikAudioApplicationEditor : public Vantor::juce_ext::AudioApplicationEditor,
                                     public ZelvikMainEditorMarker,
                                     public Vantor::MessageBroadcaster,
                                     private Vantor::MessageListener
{
public:
    /** The broadcast message types. */
    enum MessageType : int32_t
    {
        beforeBankCreated = 0,
        beforePresetCreated = 1,
        beforePresetSaved = 2,
        editorClosing = 3
    };

    /** The sender text of every message of this class. */
    static const char* const senderName;

    /** The editor's fixed size in pixels. */
    static constexpr int editorWidth = 1000;
    static constexpr int editorHeight = 640;

    /** An editor of `processor`, at its fixed size, listening to the processor; its timer is not running. */
    explicit ZelvikAudioApplicationEditor(ZelvikAudioApplication& processor);

    /** Stops its timer and listening to the processor, then broadcasts editorClosing. */
    ~ZelvikAudioApplicationEditor() override;

    /** Refreshes what the views show from the controller's slots and the current program. */
    void refreshAllViews();

    /** Shows the compact tuner when hidden, hides it when shown. */
    void toggleTunerMini();

    /** Whether the compact tuner is shown. */
    bool isTunerMiniVisible() const noexcept { return tunerMiniVisible; }

    /** The number of refreshAllViews calls so far. */
    int getNumViewRefreshes() const noexcept { return numViewRefreshes; }

    /** The text of the slot summary: one line per slot, "<slot>: <model>" or "<slot>: -". */
    juce::String getSlotSummary() const { return slotSummary.getText(); }

    void resized() override;

private:
    bool handleMessage(Vantor::MessageBroadcaster& source, const Vantor::MessageBroadcaster::Message& message) override;

    ZelvikAudioApplication& processor;
    juce::Label presetName;
    juce::Label slotSummary;
    juce::Label tunerMini;
    bool tunerMiniVisible = false;
    int numViewRefreshes = 0;
};
