/*
 * Draws one model of the list and forwards a press on it to the table model that owns the cell.
 * The descriptor gives the texts once, at construction, while the picture is fetched again at
 * every paint. Two flags steer the look: hovered, set by the mouse, and chosen, set by the table.
 * Either one lights the picture, but only hovered tints the texts.
 */
#include "ui/editor/ModelSelectorTableItem.h"

#include "ui/toolkit/ZelvikLookAndFeelImpl.h"

ModelSelectorTableItem::ModelSelectorTableItem(juce::TableListBoxModel& tableModel, int rowNumber, int column,
                                               Zelvik::Model::Value forModel)
    : owner(tableModel), row(rowNumber), columnId(column), model(forModel),
      resizeHelper(*this, designWidth, designHeight)
{
    // A model without a descriptor gives a row with empty texts and, in paint, no picture.
    const Zelvik::Model::Descriptor* descriptor = Zelvik::Model::getDescriptor(model);
    nameLabel.setText(descriptor != nullptr ? descriptor->name : juce::String(), juce::dontSendNotification);
    nameLabel.setFont(juce::Font(ZelvikLookAndFeelImpl::getInterBoldTypeface()).withHeight(18.0f));
    nameLabel.setJustificationType(juce::Justification::centredLeft);
    nameLabel.setSize(1125, 36);

    descriptionLabel.setText(descriptor != nullptr ? descriptor->description : juce::String(),
                             juce::dontSendNotification);
    descriptionLabel.setFont(juce::Font(ZelvikLookAndFeelImpl::getInterMediumTypeface()).withHeight(14.0f));
    descriptionLabel.setJustificationType(juce::Justification::topLeft);
    descriptionLabel.setSize(1109, 120);

    for (juce::Label* label : {&nameLabel, &descriptionLabel}) {
        // The labels let the mouse through to the row. Otherwise a press on the text would miss
        // mouseDown, and moving onto a label would count as leaving the row.
        label->setInterceptsMouseClicks(false, true);
        label->setColour(juce::Label::textColourId, ZelvikLookAndFeelImpl::getPaletteWhite());
        addAndMakeVisible(label);
    }
    // Comes last because it calls resized at once, which needs the labels and replaces the font
    // heights set above with the scaled 30 and 24.
    setSize(designWidth, designHeight);
}

ModelSelectorTableItem::~ModelSelectorTableItem() = default;

juce::Colour ModelSelectorTableItem::getHoverTextColour()
{
    return ZelvikLookAndFeelImpl::getPaletteSlate().withSaturation(1.0f).brighter(0.75f);
}

void ModelSelectorTableItem::paint(juce::Graphics& g)
{
    g.fillAll(ZelvikLookAndFeelImpl::getPaletteCharcoal());

    const Zelvik::Model::Descriptor* descriptor = Zelvik::Model::getDescriptor(model);
    juce::Image picture =
        descriptor != nullptr && descriptor->selectorImage ? descriptor->selectorImage() : juce::Image();
    if (picture.isValid()) {
        // The archive's image is shared by every row; the alpha is changed on a private copy.
        picture = picture.createCopy();
        // Alpha can only be changed in a format that has an alpha channel, so an RGB picture is
        // converted first.
        if (picture.getFormat() != juce::Image::ARGB)
            picture = picture.convertedToFormat(juce::Image::ARGB);
        picture.multiplyAllAlphas(hovered || chosen ? 1.0f : restingAlpha);
        // The picture keeps its proportions and sits at the top left: one of 360 x 180 fills 180 x
        // 90 of a row 750 x 90 in size.
        g.drawImage(picture, getLocalBounds().toFloat(),
                    juce::RectanglePlacement::xLeft | juce::RectanglePlacement::yTop);
    }

    // The chosen row is framed in white and lit, its texts in full white: it reads as chosen, not as disabled.
    if (chosen) {
        // The frame follows the row height but never gets thinner than 2 pixels: a height of 180
        // gives 3 and a bar of 9, a height of 90 gives 2 and a bar of 6.
        const int frame = juce::jmax(2, getHeight() / 60);
        g.setColour(ZelvikLookAndFeelImpl::getPaletteWhite());
        g.drawRect(getLocalBounds(), frame);
        g.fillRect(0, 0, 3 * frame, getHeight());
    }

    g.setColour(ZelvikLookAndFeelImpl::getPaletteGrey());
    // Drawn after the frame, so the grey line also covers the lowest pixel row of a chosen item.
    g.drawHorizontalLine(getHeight() - 1, 0.0f, static_cast<float>(getWidth()));
}

void ModelSelectorTableItem::setChosen(bool isChosen)
{
    if (chosen == isChosen)
        return;
    chosen = isChosen;
    updateLabelColours();
    repaint();
}

void ModelSelectorTableItem::updateLabelColours()
{
    // The chosen state plays no part here: a chosen row has white texts like a resting one and is
    // tinted under the mouse.
    const juce::Colour text = hovered ? getHoverTextColour() : ZelvikLookAndFeelImpl::getPaletteWhite();
    for (juce::Label* label : {&nameLabel, &descriptionLabel})
        label->setColour(juce::Label::textColourId, text);
}

void ModelSelectorTableItem::resized()
{
    resizeHelper.setChildCentrePosition(nameLabel, 945, 24);
    resizeHelper.setChildCentrePosition(descriptionLabel, 936, 108);
    resizeHelper.setScaledFont(nameLabel, 30.0f);
    resizeHelper.setScaledFont(descriptionLabel, 24.0f);
}

void ModelSelectorTableItem::mouseEnter(const juce::MouseEvent&)
{
    hovered = true;
    updateLabelColours();
    repaint();
}

void ModelSelectorTableItem::mouseExit(const juce::MouseEvent&)
{
    hovered = false;
    updateLabelColours();
    repaint();
}

void ModelSelectorTableItem::mouseDown(const juce::MouseEvent& event)
{
    // The item covers its cell, so the table does not see the press itself and has to be told.
    owner.cellClicked(row, columnId, event);
}
