/*
 * Shows the panel supplied by the amplifier slot's instance, with a button that opens a selector
 * for the model. The selector's change message leads to `refresh`, which swaps the held panel and
 * repeats the layout, while the idle pass keeps the button text, panel and selector current. The
 * panel is borrowed: it is attached and detached here, never deleted.
 */
#include "ui/editor/AmplifierComponent.h"

#include "app_framework/juce/JuceConversions.h"
#include "product/ZelvikAudioApplication.h"
#include "product/ZelvikController.h"
#include "product/ZelvikModule.h"
#include "product/ZelvikModulePanel.h"

AmplifierComponent::AmplifierComponent(ZelvikAudioApplication& application, const juce::String& name)
    : Vantor::juce_ext::AudioApplicationEditor(application, name), ModuleEditorContainer(&application.controller),
      modelSelector(application, Zelvik::Slot::Amplifier, 1)
{
    modelButton.setSize(260, 36);
    modelButton.onClick = [this] { openModelSelector(); };
    modelSelector.addChangeListener(this);
    addAndMakeVisible(modelButton);
    // Added hidden; `openModelSelector` shows it.
    addChildComponent(modelSelector);
    initialiseResizeHelper(designWidth, designHeight);
}

AmplifierComponent::~AmplifierComponent()
{
    modelSelector.removeChangeListener(this);
    if (slotEditor != nullptr)
        removeChildComponent(slotEditor);
}

void AmplifierComponent::refresh()
{
    ++numRefreshes;
    if (slotEditor != nullptr)
        removeChildComponent(slotEditor);
    // Cleared before the lookup, so an empty slot or an instance without an editor leaves null,
    // which `onIdle` shows as "Select...".
    slotEditor = nullptr;
    if (ZelvikModule::Instance* instance = controller->getSlotInstance(Zelvik::Slot::Amplifier)) {
        slotEditor = instance->getEditor();
        if (slotEditor != nullptr) {
            slotEditor->restoreOriginalSize();
            // Z-order 0 is the back, which keeps the button and the selector in front of the
            // panel.
            addAndMakeVisible(slotEditor, 0);
        }
    }
    resizeContent();
}

void AmplifierComponent::resizeContent()
{
    ResizeHelper* helper = getResizeHelper();
    if (helper == nullptr)
        return;
    helper->setChildCentrePosition(modelButton, designWidth / 2, 236);
    helper->setChildCentrePosition(modelSelector, designWidth / 2, designHeight / 2 + 100);
    if (slotEditor != nullptr)
        helper->setChildCentrePosition(*slotEditor, designWidth / 2, designHeight / 2);
}

void AmplifierComponent::onIdle()
{
    if (slotEditor != nullptr) {
        // Without an instance or a first processor the button keeps its previous text.
        if (const ZelvikModule::Instance* instance = controller->getSlotInstance(Zelvik::Slot::Amplifier))
            if (const ZelvikModule::Processor* processor = instance->getProcessor(0))
                modelButton.setButtonText(Vantor::toJuceString(processor->getName()));
        slotEditor->updateFromProcessor(false);
    } else {
        modelButton.setButtonText("Select...");
    }
    modelSelector.refresh(false);
}

void AmplifierComponent::changeListenerCallback(juce::ChangeBroadcaster* source)
{
    if (source == &modelSelector)
        refresh();
}

void AmplifierComponent::openModelSelector()
{
    modelSelector.setVisible(true);
    // No callback is needed, as closing is reported through the change listener; false keeps JUCE
    // from deleting this member on dismissal.
    modelSelector.enterModalState(true, nullptr, false);
}
