#pragma once

#include "app_framework/juce/AudioApplicationEditor.h"
#include "product/Slot.h"
#include "ui/editor/ModelSelectorTableItem.h"
#include "ui/editor/ModelSelectorTableListBox.h"
#include "ui/toolkit/DisplayImage.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdint>

class ZelvikAudioApplication;

/** The panel in which the user picks the model of one chain slot: the list of the models the slot may take, a
    trademark disclaimer under it, and "No results found for the specified criteria" while the list is empty.

    Its owner (a module view) places it, shows it, points it at a slot and makes it modal; the panel never opens
    itself. It closes itself (leaves the modal state, hides, sends one change message) when the list reports a
    placement or a click on its background, on a click outside it while modal, and on Escape. The owner cannot tell
    from the message whether a model was placed.

    Design size numColumns x 1600 by 840, scaled by the height. Message thread only.
*/
class ModelSelectorComponent : public Vantor::juce_ext::AudioApplicationEditor,
                               public juce::ChangeListener,
                               public juce::ChangeBroadcaster,
                               public juce::KeyListener
{
public:
    /** The design size for one column. */
    static constexpr int columnDesignWidth = 1600;
    static constexpr int designHeight = 840;
    /** The text shown while the list is empty. */
    static const char* const noResultsText;

    /** A hidden panel named "ModelSelectorView" listing the models of `slot` in `numColumns` columns; the
        application must outlive it. */
    ModelSelectorComponent(ZelvikAudioApplication& application, Zelvik::Slot::Value slot, int numColumns);
    ~ModelSelectorComponent() override;

    /** Lists the models of `slot` instead. */
    void setSlot(Zelvik::Slot::Value slot);

    /** Lays out the list, the no-results text and the disclaimer, and sizes the rows and columns to the scale. */
    void resizeContent() override;
    /** Shows the no-results text exactly while the list has no rows. */
    void onIdle() override;

    /** On showing, the rows are built anew, so the slot's current model is the one marked as chosen. */
    void visibilityChanged() override;
    /** Charcoal under the shared fade. */
    void paint(juce::Graphics& g) override;
    /** A click outside the panel while it is modal closes it. */
    void inputAttemptWhenModal() override;
    /** A message from the list closes the panel; other senders are ignored. */
    void changeListenerCallback(juce::ChangeBroadcaster* source) override;
    /** Escape closes the panel and is consumed; every other key is left. */
    bool keyPressed(const juce::KeyPress& key, juce::Component* originatingComponent) override;
    bool keyStateChanged(bool isKeyDown, juce::Component* originatingComponent) override;

    /** Leaves the modal state, hides the panel and sends a change message. */
    void close();

    ZelvikAudioApplication& application;
    const int32_t numColumns;
    juce::Label noResultsLabel;
    juce::Label disclaimerLabel;
    ModelSelectorTableListBox tableListBox;
    DisplayImage fadeCopy;
};
