#pragma once

#include "app_framework/juce/ComponentResizeHelper.h"
#include "product/Model.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdint>

/** One cell of the model selector's list: the model's picture ("Selector.png" of its resource archive, through the
    model's descriptor), its name and its description over a charcoal row with a grey bottom line. Hovering lights
    the picture and tints the texts; a press anywhere on the row asks the owner to place the model. The row of the
    model that the slot holds now is marked as chosen: framed in white, with a wider white bar on its left edge, and
    its picture lit.

    Design size 1500 x 180, scaled by the row's height / 180. The table that asked for it owns and deletes it.
    Message thread only.
*/
class ModelSelectorTableItem : public juce::Component
{
public:
    /** The design size of a row. */
    static constexpr int designWidth = 1500;
    static constexpr int designHeight = 180;
    /** The picture's alpha while the mouse is elsewhere. */
    static constexpr float restingAlpha = 0.8f;

    /** A row for `model` in the cell (row, columnId) of `owner`, whose cellClicked a press calls. */
    ModelSelectorTableItem(juce::TableListBoxModel& owner, int row, int columnId, Zelvik::Model::Value model);
    ~ModelSelectorTableItem() override;

    void paint(juce::Graphics& g) override;
    /** Places the labels at (945, 24) and (936, 108) with font heights 30 and 24, scaled. */
    void resized() override;
    /** Tints the labels and lights the picture. */
    void mouseEnter(const juce::MouseEvent& event) override;
    /** Back to white labels and the resting picture. */
    void mouseExit(const juce::MouseEvent& event) override;
    /** Calls the owner's cellClicked for this cell. */
    void mouseDown(const juce::MouseEvent& event) override;

    /** The colour of the labels under the mouse. */
    static juce::Colour getHoverTextColour();

    int getRow() const noexcept { return row; }
    int getColumnId() const noexcept { return columnId; }
    Zelvik::Model::Value getModel() const noexcept { return model; }
    /** Whether the mouse is over the row, as the last enter or exit said. */
    bool isHovered() const noexcept { return hovered; }
    /** Marks the row as the slot's current model, or not. */
    void setChosen(bool isChosen);
    bool isChosen() const noexcept { return chosen; }

    juce::Label nameLabel;
    juce::Label descriptionLabel;

private:
    juce::TableListBoxModel& owner;
    int32_t row;
    int32_t columnId;
    Zelvik::Model::Value model;
    Vantor::juce_ext::ComponentResizeHelper resizeHelper;
    void updateLabelColours();

    bool hovered = false;
    bool chosen = false;
};
