/*
 * Shows a popup as a modal panel over a darkened editor, with everything driven by the visibility
 * callback. A show enters the modal state and slips the dimmer in behind the popup; a hide takes
 * both back. The dimmer is a member lent to the popup's parent as a child, so the destructor
 * withdraws it too.
 */
#include "ui/toolkit/BasePopupComponent.h"

#include "product/ZelvikAudioApplication.h"
#include "ui/toolkit/ZelvikLookAndFeelImpl.h"

void BackgroundDimmer::paint(juce::Graphics& g)
{
    g.fillAll(juce::Colours::black.withAlpha(0.5f));
}

BasePopupComponent::BasePopupComponent(ZelvikAudioApplication& owner, const juce::String& name)
    : Vantor::juce_ext::AudioApplicationEditor(owner, name), application(owner)
{
    // Clicks go through the layer, so blocking input to the editor rests on the popup's modal
    // state alone.
    dimmer.setInterceptsMouseClicks(false, false);
}

BasePopupComponent::~BasePopupComponent()
{
    if (auto* parent = dimmer.getParentComponent())
        parent->removeChildComponent(&dimmer);
}

void BasePopupComponent::visibilityChanged()
{
    if (!isShowing()) {
        onVisibilityChanged();
        if (auto* parent = dimmer.getParentComponent())
            parent->removeChildComponent(&dimmer);
        exitModalState(0);
        return;
    }

    enterModalState(true, nullptr, false);

    // The popup's host covers the main editor from its top-left corner, so a dimmer of the outermost editor's size
    // placed in the host darkens the whole window.
    juce::AudioProcessorEditor* outermost = nullptr;
    // The walk goes on to the top without stopping at a match, so the last editor found is the
    // outermost.
    for (juce::Component* ancestor = getParentComponent(); ancestor != nullptr;
         ancestor = ancestor->getParentComponent())
        if (auto* editor = dynamic_cast<juce::AudioProcessorEditor*>(ancestor))
            outermost = editor;
    if (outermost == nullptr)
        return;

    getParentComponent()->addAndMakeVisible(dimmer, -1);
    dimmer.setSize(outermost->getWidth(), outermost->getHeight());
    // Half the size as centre puts the top-left corner at the parent's origin: 800 x 600 centred
    // on 400, 300 starts at 0, 0.
    dimmer.setCentrePosition(outermost->getWidth() / 2, outermost->getHeight() / 2);
    dimmer.toBehind(this);
    onVisibilityChanged();
}

void BasePopupComponent::paint(juce::Graphics& g)
{
    g.setColour(getLookAndFeel().findColour(juce::ResizableWindow::backgroundColourId));
    g.fillRoundedRectangle(getLocalBounds().toFloat(), ZelvikLookAndFeelImpl::getPopupCornerSize());
}
