#pragma once

#include "app_framework/juce/AudioApplicationEditor.h"
#include "product/Slot.h"
#include "ui/editor/ModelSelectorComponent.h"
#include "ui/panels/ModuleEditorContainer.h"
#include "ui/toolkit/DisplayImage.h"
#include "ui/toolkit/IconButton.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdint>
#include <memory>
#include <vector>

class ZelvikAudioApplication;
class ZelvikModulePanel;

/** Common ground of the stompbox and effects views: a 1600 x 900 view that shows the module panels of a row of
    consecutive chain slots side by side, one per column, centred at (W / (2n) + i W / n, 420) for n columns.

    Panels belong to their slot instances in the controller; the view only attaches them (behind everything else)
    and detaches them, never deleting one. Each idle pass while the view is showing brings every shown panel up to
    date with its parameters; refresh re-reads the slots.

    Above each column sit its slot controls, kept up to date on each idle pass: a model button that opens the model
    selector for the column's slot (the viewport's scrolling locked while it is open), a swap button (a first click
    marks the column, a second one on another column moves the marked slot there with the controller's gap-filling
    move) and a remove button that empties the slot. The selector opens below the editor's top bar, its list and
    disclaimer above the footer; both bars lie over the view.

    Message thread only; refresh and construction allocate.
*/
class ModuleColumnsComponent : public Vantor::juce_ext::AudioApplicationEditor, public ModuleEditorContainer
{
public:
    /** The design size. */
    static constexpr int designWidth = 1600;
    static constexpr int designHeight = 900;
    /** The design y of every column's panel centre. */
    static constexpr int panelCentreY = 420;
    /** The design y of the open model selector's centre. The selector keeps its own design size (1600 x 840, the
        view's full width): its list and disclaimer fill its upper 626 units, which lie between the editor's top bar
        (down to y 72) and its footer (from y 774 on), and its empty lower part lies under the footer, as in the
        amplifier view. Its top edge hides the slot controls (from y 122), so that none peeks out above it. */
    static constexpr int selectorCentreY = 540;
    /** The button colour id of JUCE's text buttons, which the swap buttons are tinted with. */
    static constexpr int swapColourId = 0x1000100;

    /** A view named `name` over `numColumns` slots from `firstSlot` on; the application must outlive it. */
    ModuleColumnsComponent(ZelvikAudioApplication& application, const juce::String& name, int numColumns,
                           Zelvik::Slot::Value firstSlot);
    /** Detaches the panels it holds and stops listening to the viewport. */
    ~ModuleColumnsComponent() override;

    using Vantor::juce_ext::AudioApplicationEditor::refresh;
    /** Detaches every held panel, then attaches the panel of each column's slot instance (back at its design size,
        at z-order 0, visible) and lays the view out. */
    void refresh();
    /** The number of refresh () calls so far. */
    int getNumRefreshes() const noexcept { return numRefreshes; }
    /** Same as refresh. */
    void updateModuleEditors() override { refresh(); }

    /** Keeps each column's slot controls in step, brings each held panel up to date, then the model selector. */
    void onIdle() override;
    /** Places each held panel and the slot controls. */
    void resizeContent() override;
    /** "BackgroundFade.png" stretched over the view. */
    void paint(juce::Graphics& g) override;

    /** The model selector has closed: refresh, and give the viewport back its scrolling. */
    void changeListenerCallback(juce::ChangeBroadcaster* source) override;
    /** The viewport was shown or hidden: a pending swap is cancelled. */
    void componentVisibilityChanged(juce::Component& component) override;

    /** Keeps the viewport that shows this view (not owned; null forgets it) and listens to it. Called once by the
        main editor. */
    void setViewport(juce::Viewport* viewport);
    juce::Viewport* getViewport() const noexcept { return viewport; }

    /** The swap button of column `column` was clicked: with no swap pending the column becomes the pending one, a
        click on the pending column cancels, otherwise the pending column's slot moves to this column's slot. */
    void swapClicked(int column);
    /** The remove button of `column` was clicked: the slot is emptied. */
    void removeClicked(int column);
    /** The model button of `column` was clicked: the selector opens for the column's slot, modal, in the middle of
        the viewport's visible part, and the viewport stops scrolling until it closes. */
    void modelClicked(int column);

    int getNumColumns() const noexcept { return static_cast<int>(slotEditors.size()); }
    /** The chain slot that column `column` shows. */
    Zelvik::Slot::Value getColumnSlot(int column) const noexcept;
    /** The design x of column `column`'s centre. */
    int getColumnCentreX(int column) const noexcept;
    /** The column of a pending swap, -1 when none. */
    int getPendingSwapSlot() const noexcept { return pendingSwapSlot; }

    /** The panel of each column, null where the column is empty. */
    std::vector<ZelvikModulePanel*> slotEditors;
    std::vector<std::unique_ptr<juce::TextButton>> modelButtons;
    std::vector<std::unique_ptr<IconButton>> swapButtons;
    std::vector<std::unique_ptr<IconButton>> removeButtons;
    ModelSelectorComponent modelSelector;

private:
    void updateSlotControls(int column);
    /** Centres the selector in the middle of the viewport's visible part, below the top bar. */
    void placeModelSelector();
    void detachPanels();

    Zelvik::Slot::Value firstSlot;
    juce::Viewport* viewport = nullptr;
    int32_t pendingSwapSlot = -1;
    int numRefreshes = 0;
    DisplayImage fadeCopy;
};
