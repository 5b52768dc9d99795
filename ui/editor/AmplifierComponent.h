#pragma once

#include "app_framework/juce/AudioApplicationEditor.h"
#include "ui/editor/ModelSelectorComponent.h"
#include "ui/panels/ModuleEditorContainer.h"

#include <juce_gui_basics/juce_gui_basics.h>

class ZelvikAudioApplication;
class ZelvikModulePanel;

/** The view of the amplifier slot: the amplifier's panel centred in the 1600 x 900 design space and, above it at
    (800, 236), a 260 x 36 button naming the amplifier model ("Select..." while the slot is empty), which opens the
    model selector for the slot, modal, centred at (800, 550). The view paints nothing of its own.

    The panel belongs to the slot's instance in the controller; the view only attaches and detaches it. When the
    selector closes, the view re-reads the slot. Message thread only; refresh and construction allocate.
*/
class AmplifierComponent : public Vantor::juce_ext::AudioApplicationEditor, public ModuleEditorContainer
{
public:
    /** The design size. */
    static constexpr int designWidth = 1600;
    static constexpr int designHeight = 900;

    /** The view named `name` on `application`, which must outlive it. */
    AmplifierComponent(ZelvikAudioApplication& application, const juce::String& name);
    /** Detaches the panel it holds. */
    ~AmplifierComponent() override;

    using Vantor::juce_ext::AudioApplicationEditor::refresh;
    /** Detaches the held panel, attaches the panel of the amplifier slot's instance (at its design size, z-order 0,
        visible) and lays the view out. */
    void refresh();
    /** The number of refresh () calls so far. */
    int getNumRefreshes() const noexcept { return numRefreshes; }
    /** Same as refresh. */
    void updateModuleEditors() override { refresh(); }

    /** Names the model on the button and brings the panel up to date ("Select..." without a panel), then the
        selector's own idle pass. */
    void onIdle() override;
    /** Places the button, the selector and the panel. */
    void resizeContent() override;
    /** The selector has closed: refresh. Other senders are ignored. */
    void changeListenerCallback(juce::ChangeBroadcaster* source) override;

    /** Shows the selector, modal with the keyboard focus. */
    void openModelSelector();

    juce::TextButton modelButton;
    /** The amplifier slot's panel, or null. */
    ZelvikModulePanel* slotEditor = nullptr;
    ModelSelectorComponent modelSelector;

private:
    int numRefreshes = 0;
};
