#pragma once

#include "app_framework/juce/ComponentResizeHelper.h"
#include "core/AbstractComparator.h"
#include "core/Singleton.h"
#include "product/Model.h"
#include "product/Slot.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdint>
#include <memory>

class ZelvikAudioApplication;

/** The list of the models that one chain slot may take, at once a JUCE table and its own table model. Every occupied
    cell shows a ModelSelectorTableItem; a click on one puts its model into the slot through the controller and sends
    a change message, as does a click on the table's empty background.

    The listed models are kept as an element "models" with one child "model" per entry, in list order, carrying the
    attributes "name", "description" and "model" (the model value, which is what placing uses). Entry k sits in row
    k / numColumns and column id k % numColumns + 1.

    Message thread only; building and rebuilding allocate.
*/
class ModelSelectorTableListBox : public juce::TableListBoxModel,
                                  public juce::TableListBox,
                                  public juce::ChangeBroadcaster
{
public:
    /** A candidate during a rebuild. */
    struct DataEntry
    {
        /** Orders the candidates: `listed` 1 before 0, then by name, code point by code point (capitals before small
            letters). Two entries are equal when their model values are. One process-wide instance; stateless. */
        class Comparator : public Vantor::AbstractComparator<DataEntry>, public Vantor::Singleton<Comparator>
        {
        public:
            int compare(const DataEntry& a, const DataEntry& b) const override;
            bool equals(const DataEntry& a, const DataEntry& b) const override;

        private:
            friend class Vantor::Singleton<Comparator>;
            Comparator() = default;
        };

        Zelvik::Model::Value model = Zelvik::Model::BasicCompressor;
        juce::String name;
        /** The descriptor's flags byte. */
        uint8_t listed = 0;

        bool operator==(const DataEntry& other) const noexcept { return model == other.model; }
    };

    /** The design size of the list for one column. */
    static constexpr int columnDesignWidth = 1500;
    static constexpr int designHeight = 540;

    /** A list of the models for `slot` in `numColumns` columns (at least 1), built at once, sized to its design size.
        The application must outlive it. */
    ModelSelectorTableListBox(ZelvikAudioApplication& application, Zelvik::Slot::Value slot, int numColumns);
    ~ModelSelectorTableListBox() override;

    /** Lists the models of `slot` instead and updates the table. */
    void setSlot(Zelvik::Slot::Value slot);
    /** The slot the list is for. */
    Zelvik::Slot::Value getSlot() const noexcept { return slot; }

    /** Keeps only the models whose search tags, name or description contain `text` (blanks at both ends removed,
        ignoring case; an empty text keeps all) and updates the table. */
    void setFilterText(const juce::String& text);
    /** The stored filter text. */
    const juce::String& getFilterText() const noexcept { return filterText; }

    /** With exactly one listed model: places it and sends a change message, true. Otherwise nothing, false. */
    bool selectSingleResult();

    /** Makes the candidates anew: every model registered with the controller, usable and fitting the slot's kind,
        sorted by the comparator and filtered by the filter text. Does not update the table. */
    void rebuildEntries();

    /** The listed models; null only before the first rebuild. */
    const juce::XmlElement* getVisibleModels() const noexcept { return visibleModels.get(); }
    /** The number of columns. */
    int getNumColumns() const noexcept { return numColumns; }
    /** The helper that keeps the list's design size. */
    Vantor::juce_ext::ComponentResizeHelper& getResizeHelper() noexcept { return resizeHelper; }

    /** Places entry `entry`'s model in the slot and sends a change message; nothing without such an entry. */
    void placeEntry(int entry);
    /** The model of entry `entry`, or -1 without one. */
    int getEntryModel(int entry) const;

    // Table model ----------------------------------------------------------------------------------------------------
    /** The entries divided by the number of columns, rounded up; 0 before the first rebuild. */
    int getNumRows() override;
    /** Nothing: the rows draw themselves. */
    void paintRowBackground(juce::Graphics&, int, int, int, bool) override {}
    void paintCell(juce::Graphics&, int, int, int, int, bool) override {}
    /** A new ModelSelectorTableItem for an occupied cell (the old component is deleted), null for an empty one. */
    juce::Component* refreshComponentForCell(int rowNumber, int columnId, bool isRowSelected,
                                             juce::Component* existingComponentToUpdate) override;
    /** Places the cell's model; an empty cell does nothing. */
    void cellClicked(int rowNumber, int columnId, const juce::MouseEvent& event) override;
    /** Sends a change message. */
    void backgroundClicked(const juce::MouseEvent& event) override;

private:
    int entryOf(int rowNumber, int columnId) const noexcept { return columnId + rowNumber * numColumns - 1; }
    const juce::XmlElement* entryElement(int entry) const;

    std::unique_ptr<juce::XmlElement> visibleModels;
    ZelvikAudioApplication& application;
    Zelvik::Slot::Value slot;
    int32_t numColumns;
    juce::String filterText;
    Vantor::juce_ext::ComponentResizeHelper resizeHelper;
};
