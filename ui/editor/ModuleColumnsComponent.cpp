/*
 * Lays out a row of consecutive chain slots as columns and keeps their buttons and borrowed module
 * panels in step with the controller. A swap or remove click changes the controller first and then
 * calls refresh, which reads the slots again into slotEditors; that vector's size is also the
 * column count. The click handlers leave the look of the buttons alone: onIdle derives it on its
 * next pass from slotEditors and pendingSwapSlot. Choosing a model takes a longer path, opened
 * modally by modelClicked and ended by the selector's change message, which refreshes the view and
 * unlocks the viewport.
 */
#include "ui/editor/ModuleColumnsComponent.h"

#include "app_framework/juce/JuceConversions.h"
#include "product/ZelvikAudioApplication.h"
#include "product/ZelvikController.h"
#include "product/ZelvikModule.h"
#include "product/ZelvikModulePanel.h"
#include "ui/toolkit/ZelvikImages.h"
#include "ui/toolkit/ZelvikLookAndFeelImpl.h"

namespace {

// Names a slot after its processor at index 0. Without one the text is empty, so the model button
// goes blank instead of reading "Select...".
juce::String firstProcessorName(const ZelvikModule::Instance& instance)
{
    const ZelvikModule::Processor* processor = instance.getProcessor(0);
    return processor != nullptr ? Vantor::toJuceString(processor->getName()) : juce::String();
}

} // namespace

// slotEditors has its full size before the body runs, since getNumColumns reads it. The selector
// is given the parameter `first`, because firstSlot is declared after modelSelector and is not yet
// set at that point.
ModuleColumnsComponent::ModuleColumnsComponent(ZelvikAudioApplication& application, const juce::String& name,
                                               int numColumns, Zelvik::Slot::Value first)
    : Vantor::juce_ext::AudioApplicationEditor(application, name), ModuleEditorContainer(&application.controller),
      slotEditors(static_cast<std::size_t>(numColumns), nullptr), modelSelector(application, first, 1), firstSlot(first)
{
    for (int column = 0; column < numColumns; ++column) {
        const juce::String number(column + 1);
        auto& model = modelButtons.emplace_back(std::make_unique<juce::TextButton>());
        model->setSize(200, 36);
        model->onClick = [this, column] { modelClicked(column); };

        auto& swap = swapButtons.emplace_back(std::make_unique<IconButton>(juce::String()));
        swap->setIcon(getCommonsImage("IconSwap.png"), 0.75f);
        swap->setSize(36, 36);
        // The button has an icon and no text, so the title is what a screen reader announces. It
        // counts from 1 within this view: column 0 reads "Swap Slot 1 Model".
        swap->setTitle("Swap Slot " + number + " Model");
        swap->onClick = [this, column] { swapClicked(column); };

        auto& remove = removeButtons.emplace_back(std::make_unique<IconButton>(juce::String()));
        remove->setIcon(getCommonsImage("IconClose.png"), 0.75f);
        remove->setSize(36, 36);
        remove->setTitle("Remove Slot " + number + " Model");
        remove->onClick = [this, column] { removeClicked(column); };

        addAndMakeVisible(*model);
        addAndMakeVisible(*swap);
        addAndMakeVisible(*remove);
    }
    // The selector keeps its own design size, which the view's scaler records at its first placement: shrunk to the
    // space between the top bar and the footer, it would scale its whole design, empty lower part included, into
    // that space and leave a blank band below its disclaimer.
    modelSelector.addChangeListener(this);
    // Added last, so that it opens in front of the slot controls.
    addChildComponent(modelSelector);
    // Comes after the loop because a layout indexes the button vectors for each column and needs
    // them filled.
    initialiseResizeHelper(designWidth, designHeight);
}

ModuleColumnsComponent::~ModuleColumnsComponent()
{
    // Both listener links end here, so that neither the selector nor the viewport calls into a
    // view that is being destroyed.
    modelSelector.removeChangeListener(this);
    if (viewport != nullptr)
        viewport->removeComponentListener(this);
    detachPanels();
}

Zelvik::Slot::Value ModuleColumnsComponent::getColumnSlot(int column) const noexcept
{
    // Relies on consecutive enumerators and checks no range: `column` must lie in 0 to
    // getNumColumns() - 1.
    return static_cast<Zelvik::Slot::Value>(firstSlot + column);
}

int ModuleColumnsComponent::getColumnCentreX(int column) const noexcept
{
    const int columns = getNumColumns();
    // Half a column plus `column` whole ones. With 4 columns that is 200 + column * 400, so column
    // 2 is centred at 1000. Multiplying before dividing keeps the rounding error from growing with
    // the column.
    return designWidth / (2 * columns) + column * designWidth / columns;
}

void ModuleColumnsComponent::detachPanels()
{
    // A reference to the pointer, so that the null below lands in slotEditors itself.
    for (ZelvikModulePanel*& panel : slotEditors) {
        if (panel != nullptr)
            removeChildComponent(panel);
        panel = nullptr;
    }
}

void ModuleColumnsComponent::refresh()
{
    ++numRefreshes;
    // All panels go before any is attached. After a move, column 0 may receive the panel column 1
    // held; detaching column by column would then take it out again right after it was attached.
    detachPanels();
    for (int column = 0; column < getNumColumns(); ++column) {
        ZelvikModule::Instance* instance = controller->getSlotInstance(getColumnSlot(column));
        if (instance == nullptr)
            continue;
        ZelvikModulePanel* panel = instance->getEditor();
        slotEditors[static_cast<std::size_t>(column)] = panel;
        if (panel == nullptr)
            continue;
        panel->restoreOriginalSize();
        addAndMakeVisible(panel, 0);
    }
    resizeContent();
}

void ModuleColumnsComponent::resizeContent()
{
    ResizeHelper* helper = getResizeHelper();
    if (helper == nullptr)
        return;
    for (int column = 0; column < getNumColumns(); ++column) {
        const auto index = static_cast<std::size_t>(column);
        const int x = getColumnCentreX(column);
        if (slotEditors[index] != nullptr)
            helper->setChildCentrePosition(*slotEditors[index], x, panelCentreY);
        helper->setChildCentrePosition(*modelButtons[index], x, 140);
        // 126 is half the model button (100), a gap of 8 and half the icon button (18), which puts
        // the two icon buttons just beside the model button.
        helper->setChildCentrePosition(*swapButtons[index], x - 126, 140);
        helper->setChildCentrePosition(*removeButtons[index], x + 126, 140);
    }
    // An open selector has to follow a resize; a hidden one is placed by modelClicked before it is
    // shown.
    if (modelSelector.isVisible())
        placeModelSelector();
}

void ModuleColumnsComponent::placeModelSelector()
{
    ResizeHelper* helper = getResizeHelper();
    if (helper == nullptr)
        return;
    int x = designWidth / 2;
    if (viewport != nullptr) {
        // The middle of the part of the view that the viewport shows, in design units.
        const juce::Rectangle<int> visible = viewport->getViewArea();
        const double scale = helper->getScaleFactor();
        // The view area is in scaled pixels, so its middle is divided by the scale: x 200, width
        // 800 and scale 0.5 give 1200. A scale of 0 keeps the middle of the design.
        x = scale > 0.0 ? static_cast<int>((visible.getX() + visible.getWidth() / 2) / scale) : x;
    }
    helper->setChildCentrePosition(modelSelector, x, selectorCentreY);
}

void ModuleColumnsComponent::updateSlotControls(int column)
{
    const auto index = static_cast<std::size_t>(column);
    const bool holdsPanel = slotEditors[index] != nullptr;
    // An empty column cannot start a swap, but once another column is marked it is a valid target,
    // so its button becomes enabled.
    const bool idle = !holdsPanel && pendingSwapSlot < 0;

    IconButton& swap = *swapButtons[index];
    swap.setEnabled(!idle);
    swap.setAlpha(idle ? 0.4f : 1.0f);
    if (pendingSwapSlot == column)
        swap.setColour(swapColourId, ZelvikLookAndFeelImpl::getPaletteGrey().withAlpha(0.4f));
    else if (pendingSwapSlot >= 0)
        swap.setColour(swapColourId, ZelvikLookAndFeelImpl::getPaletteSlate().withAlpha(0.4f));
    else
        swap.setColour(swapColourId, ZelvikLookAndFeelImpl::getPaletteCharcoal());

    if (holdsPanel) {
        // The instance is looked up on each pass; if the slot has none, the button keeps its last
        // text until refresh empties the column.
        if (const ZelvikModule::Instance* instance = controller->getSlotInstance(getColumnSlot(column)))
            modelButtons[index]->setButtonText(firstProcessorName(*instance));
    } else {
        modelButtons[index]->setButtonText("Select...");
    }

    IconButton& remove = *removeButtons[index];
    remove.setEnabled(holdsPanel);
    remove.setAlpha(holdsPanel ? 1.0f : 0.4f);
}

void ModuleColumnsComponent::onIdle()
{
    for (int column = 0; column < getNumColumns(); ++column) {
        updateSlotControls(column);
        if (ZelvikModulePanel* panel = slotEditors[static_cast<std::size_t>(column)])
            panel->updateFromProcessor(false);
    }
    modelSelector.refresh(false);
}

void ModuleColumnsComponent::paint(juce::Graphics& g)
{
    drawAtDisplaySize(g, fadeCopy, getCommonsImage("BackgroundFade.png"), getLocalBounds().toFloat(),
                      juce::RectanglePlacement::stretchToFit);
}

void ModuleColumnsComponent::setViewport(juce::Viewport* newViewport)
{
    // The old link is cut first, so that setting the same viewport again still leaves a single
    // registration.
    if (viewport != nullptr)
        viewport->removeComponentListener(this);
    viewport = newViewport;
    if (viewport != nullptr)
        viewport->addComponentListener(this);
}

void ModuleColumnsComponent::swapClicked(int column)
{
    if (pendingSwapSlot < 0) {
        pendingSwapSlot = column;
        return;
    }
    if (pendingSwapSlot == column) {
        pendingSwapSlot = -1;
        return;
    }
    // Clicking column 0 and then column 2 moves firstSlot to firstSlot + 2. The mark is cleared
    // only afterwards, as it names the source of the move.
    controller->moveSlot(getColumnSlot(pendingSwapSlot), getColumnSlot(column));
    refresh();
    pendingSwapSlot = -1;
}

void ModuleColumnsComponent::removeClicked(int column)
{
    controller->clearSlot(getColumnSlot(column));
    refresh();
}

void ModuleColumnsComponent::modelClicked(int column)
{
    // Placed on each opening, as the viewport may have scrolled since and resizeContent skips a
    // hidden selector.
    placeModelSelector();
    modelSelector.setVisible(true);
    modelSelector.setSlot(getColumnSlot(column));
    // Takes the keyboard focus, without a callback. The last argument keeps JUCE from deleting the
    // selector when the modal state ends, since it is a member.
    modelSelector.enterModalState(true, nullptr, false);
    if (viewport != nullptr) {
        // The last two arguments also forbid scrolling without visible bars, such as by mouse
        // wheel.
        viewport->setScrollBarsShown(false, false, false, false);
        viewport->setScrollOnDragMode(juce::Viewport::ScrollOnDragMode::never);
    }
}

void ModuleColumnsComponent::changeListenerCallback(juce::ChangeBroadcaster* source)
{
    if (source != &modelSelector)
        return;
    refresh();
    if (viewport != nullptr) {
        // Only horizontal scrolling comes back, both with the bar and without it.
        viewport->setScrollBarsShown(false, true, false, true);
        viewport->setScrollOnDragMode(juce::Viewport::ScrollOnDragMode::all);
    }
}

void ModuleColumnsComponent::componentVisibilityChanged(juce::Component& component)
{
    // Without this, a swap begun before the view was hidden would be completed by the first click
    // after its return.
    if (&component == viewport)
        pendingSwapSlot = -1;
}
