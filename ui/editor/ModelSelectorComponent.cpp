/*
 * Joins the model list, the no-results text and the disclaimer in one panel and decides when that
 * panel closes. The list does the placing itself and only sends a change message, which
 * changeListenerCallback turns into close. Escape and a click outside the modal panel end in the
 * same close, so the owner gets its message by one path. Layout works in design units, which the
 * resize helper turns into pixels.
 */
#include "ui/editor/ModelSelectorComponent.h"

#include "product/ZelvikAudioApplication.h"
#include "ui/toolkit/ZelvikImages.h"
#include "ui/toolkit/ZelvikLookAndFeelImpl.h"

namespace {

const char* const disclaimerText =
    "Disclaimer:\n"
    "All names of amps, pedals, cabinets, microphones and other gear or accessory brands are trademarks owned by "
    "their respective manufacturers and are in no way affiliated with the maker of this product.\n"
    "Product names are used only to identify the hardware that served as reference when the digital models were "
    "made.";

} // namespace

const char* const ModelSelectorComponent::noResultsText = "No results found for the specified criteria";

// A column count below 1 becomes 1. numColumns must stay declared before tableListBox, whose
// initialiser reads it.
ModelSelectorComponent::ModelSelectorComponent(ZelvikAudioApplication& owner, Zelvik::Slot::Value slot, int columns)
    : Vantor::juce_ext::AudioApplicationEditor(owner, "ModelSelectorView"), application(owner),
      numColumns(juce::jmax(1, columns)), tableListBox(owner, slot, numColumns)
{
    // The panel listens to its own keys: JUCE passes a key that the focused child leaves unused up
    // through its parents, so Escape also arrives while the list has the focus.
    addKeyListener(this);
    tableListBox.addChangeListener(this);
    tableListBox.getViewport()->setScrollBarsShown(true, false, false, false);

    noResultsLabel.setText(noResultsText, juce::dontSendNotification);
    noResultsLabel.setSize(numColumns * columnDesignWidth, 36);
    noResultsLabel.setFont(juce::Font(14.0f, juce::Font::italic));
    noResultsLabel.setJustificationType(juce::Justification::centred);

    disclaimerLabel.setText(disclaimerText, juce::dontSendNotification);
    disclaimerLabel.setSize(numColumns * 1400, 72);
    disclaimerLabel.setFont(juce::Font(ZelvikLookAndFeelImpl::getInterMediumItalicTypeface()).withHeight(14.0f));

    addAndMakeVisible(tableListBox);
    // Added without being shown; onIdle makes it visible once the list turns out to have no rows.
    addChildComponent(noResultsLabel);
    addAndMakeVisible(disclaimerLabel);

    initialiseResizeHelper(numColumns * columnDesignWidth, designHeight);
}

ModelSelectorComponent::~ModelSelectorComponent()
{
    tableListBox.removeChangeListener(this);
    removeKeyListener(this);
}

void ModelSelectorComponent::setSlot(Zelvik::Slot::Value slot)
{
    tableListBox.setSlot(slot);
}

void ModelSelectorComponent::resizeContent()
{
    ResizeHelper* helper = getResizeHelper();
    // A resize that comes before the helper has been set up lays out nothing.
    if (helper == nullptr)
        return;
    const int width = numColumns * columnDesignWidth;
    helper->setChildCentrePosition(tableListBox, width / 2, designHeight / 2 - 150);
    helper->setChildCentrePosition(noResultsLabel, width * numColumns / 2, 140);
    helper->setChildCentrePosition(disclaimerLabel, 800, 590);
    helper->setScaledFont(disclaimerLabel, 18.0f);

    const double scale = helper->getScaleFactor();
    // At a scale of 0.5 a row is 90 pixels high, from which the row item derives the same 0.5 for
    // its own contents. The lower limit of 1 keeps a very small panel from asking for rows without
    // height.
    tableListBox.setRowHeight(juce::jmax(1, static_cast<int>(scale * ModelSelectorTableItem::designHeight)));
    for (int id = 1; id <= numColumns; ++id)
        tableListBox.getHeader().setColumnWidth(id, static_cast<int>(scale * width));
}

void ModelSelectorComponent::visibilityChanged()
{
    Vantor::juce_ext::AudioApplicationEditor::visibilityChanged();
    // This remakes the cells, and with them the chosen mark, but does not collect the models
    // again; setSlot does that.
    if (isVisible())
        tableListBox.updateContent();
}

void ModelSelectorComponent::onIdle()
{
    noResultsLabel.setVisible(tableListBox.getNumRows() == 0);
}

void ModelSelectorComponent::paint(juce::Graphics& g)
{
    g.fillAll(ZelvikLookAndFeelImpl::getPaletteCharcoal());
    drawAtDisplaySize(g, fadeCopy, getCommonsImage("BackgroundFade.png"), getLocalBounds().toFloat(),
                      juce::RectanglePlacement::stretchToFit);
}

void ModelSelectorComponent::close()
{
    // The change message is delivered asynchronously, so listeners run when the panel is already
    // hidden and no longer modal.
    exitModalState(0);
    setVisible(false);
    sendChangeMessage();
}

void ModelSelectorComponent::inputAttemptWhenModal()
{
    close();
}

void ModelSelectorComponent::changeListenerCallback(juce::ChangeBroadcaster* source)
{
    if (source == &tableListBox)
        close();
}

bool ModelSelectorComponent::keyPressed(const juce::KeyPress& key, juce::Component*)
{
    // The comparison includes the modifiers, so Shift+Escape does not match and is passed on.
    if (key != juce::KeyPress(juce::KeyPress::escapeKey))
        return false;
    close();
    return true;
}

bool ModelSelectorComponent::keyStateChanged(bool, juce::Component*)
{
    return false;
}
