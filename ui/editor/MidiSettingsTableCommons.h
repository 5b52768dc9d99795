#pragma once

#include "core/AbstractComparator.h"
#include "core/Array.h"
#include "core/Singleton.h"
#include "core/String.h"
#include "core/Uncopyable.h"
#include "core/Variant.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdint>

class ZelvikAudioApplication;

/** What the two MIDI bindings tables share: the row, the cell controls and the two orderings, and the table base
    that loads the rows from the application's MIDI-learn handler, sorts them, lays out the columns and answers the
    cell controls. Message thread only; rows and cells allocate. */
namespace MidiSettingsTableCommons {

/** One row of a bindings table. */
struct DataEntry
{
    /** Message types. */
    enum MessageType : int32_t
    {
        controlChange = 0,
        programChange = 1,
        expression = 2,
        noMessage = 3
    };

    /** The numbers of 128 or more mean that no message is bound. */
    static constexpr uint8_t noNumber = 255;

    /** Host parameter index, or a special target. */
    int32_t target = -1;
    /** The first column's text. */
    Vantor::String name;
    int32_t messageType = noMessage;
    uint8_t number = noNumber;
    /** The bound range, normalised. */
    float min = 0.0f;
    float max = 1.0f;
    /** The binding's payload (special rows only). */
    Vantor::Variant data;
    bool tap = false;

    /** "None" for a number of 128 or more; "N.A." for a type above 3; otherwise "CC", "PC", "EXP" or "" for the
        type, " # " and the number, as in "CC # 7". Allocates. */
    juce::String getMidiMessageText() const;

    /** Two rows of the same target are the same row. */
    bool operator==(const DataEntry& other) const noexcept { return target == other.target; }
};

/** The button of a row's "Message" (re-bind) or "Action" (remove) cell, with a copy of what its row shows. */
class MidiBindingActionButton : public juce::TextButton
{
public:
    /** The two actions. */
    enum Action : int32_t
    {
        rebind = 0,
        remove = 1
    };

    MidiBindingActionButton(int32_t row, const DataEntry& entry, int32_t action);

    int32_t row;
    int32_t target;
    int32_t messageType;
    uint8_t number;
    int32_t action;
    Vantor::Variant data;
    bool tap;
};

/** The slider of a row's "Min" or "Max" cell: 0 to 1 in steps of 0.01, with an editable text box. */
class MidiValueSlider : public juce::Slider
{
public:
    MidiValueSlider(int32_t row, int32_t target, bool isMax, float value);

    int32_t row;
    int32_t target;
    /** In the "Max" column. */
    bool isMax;
};

/** The equality both orderings share: two rows of the same target. */
class MidiBindingsComparator : public Vantor::AbstractComparator<DataEntry>, public Vantor::Uncopyable
{
public:
    bool equals(const DataEntry& a, const DataEntry& b) const override { return a.target == b.target; }
};

/** Orders rows by name, byte by byte in UTF-8 (capitals before small letters). */
class MidiBindingsParameterNameComparator : public MidiBindingsComparator,
                                            public Vantor::Singleton<MidiBindingsParameterNameComparator>
{
public:
    int compare(const DataEntry& a, const DataEntry& b) const override;

private:
    friend class Vantor::Singleton<MidiBindingsParameterNameComparator>;
    MidiBindingsParameterNameComparator() = default;
};

/** Orders rows by the text of their message, byte by byte: "CC # 10" before "CC # 7", control changes before
    "None" before program changes. */
class MidiBindingsMidiMessageComparator : public MidiBindingsComparator,
                                          public Vantor::Singleton<MidiBindingsMidiMessageComparator>
{
public:
    int compare(const DataEntry& a, const DataEntry& b) const override;

private:
    friend class Vantor::Singleton<MidiBindingsMidiMessageComparator>;
    MidiBindingsMidiMessageComparator() = default;
};

/** A column of a bindings table. */
struct Column
{
    int id;
    const char* title;
    int width;
    int minimumWidth;
    int flags;
    /** The part of the table's width (less 8 pixels) the column takes at every resize. */
    double share;
};

/** The table both bindings tables are: a table list box that is its own model, listing the rows of one scope
    (global or the current preset's) that it rebuilds from the handler at every refresh, when it becomes visible,
    when the sort order changes and after each click of a cell button. Without a MIDI-learn handler it keeps its rows
    and its controls do nothing. The subclasses choose the bindings, fill the rows and make their own cells.
*/
class BindingsTable : public juce::TableListBoxModel,
                      public juce::TableListBox,
                      public juce::Slider::Listener,
                      public juce::Button::Listener,
                      public juce::ComboBox::Listener
{
public:
    /** Rebuilds the rows from the handler (nothing without one) and sorts them. */
    void loadBindings();
    /** loadBindings, then updateContent. */
    void refresh();

    int getNumRows() override;
    /** Alternating charcoal shades; selection is not drawn. */
    void paintRowBackground(juce::Graphics& g, int row, int width, int height, bool selected) override;
    /** Every cell is a component; nothing is painted. */
    void paintCell(juce::Graphics&, int, int, int, int, bool) override {}
    /** Deletes `existing` and makes a new cell component; null when there are no rows. */
    juce::Component* refreshComponentForCell(int row, int columnId, bool selected, juce::Component* existing) override;
    /** Column 1 sorts by name, column 2 by message; any other keeps the ordering. Then the rows are reloaded. */
    void sortOrderChanged(int columnId, bool forwards) override;
    /** The column's share of the width less 8, truncated; 0 for an unknown column. */
    int getColumnAutoSizeWidth(int columnId) override;

    void visibilityChanged() override;
    void resized() override;

    void sliderValueChanged(juce::Slider*) override {}
    void sliderDragStarted(juce::Slider*) override {}
    void sliderDragEnded(juce::Slider* slider) override;
    void buttonClicked(juce::Button* button) override;
    void comboBoxChanged(juce::ComboBox*) override {}

    /** The rows as last loaded. */
    const Vantor::Array<DataEntry>& getEntries() const noexcept { return entries; }
    /** Whether the table lists the global bindings (else the current preset's). */
    bool isGlobal() const noexcept { return global; }

protected:
    BindingsTable(ZelvikAudioApplication& application, bool global, int width, int height, const juce::String& name,
                  const Column* columns, int numColumns);
    ~BindingsTable() override;

    /** Whether the table lists `target`. */
    virtual bool listsTarget(int32_t target) const = 0;
    /** Fills the name and data of a row taken from the handler. */
    virtual void describe(DataEntry& entry, const Vantor::Variant& bindingData) const = 0;
    /** Rows the table adds after the handler's, before sorting. */
    virtual void addPlaceholders() {}
    /** The cell of `column` in `row` that only this table has, or null. */
    virtual juce::Component* makeOwnCell(int row, int column, const DataEntry& entry) = 0;
    /** Starts the re-bind of a "Message" button's binding. */
    virtual void rebind(const MidiBindingActionButton& button) = 0;
    /** Whether a "Min" or "Max" slider's drag end is written. */
    virtual bool writesRanges() const { return false; }

    /** The id of the "Action" column. */
    int getActionColumnId() const noexcept { return numColumns; }

    ZelvikAudioApplication& application;
    Vantor::Array<DataEntry> entries{16};

private:
    const Column* columns;
    int numColumns;
    int originalWidth;
    int originalHeight;
    const MidiBindingsComparator* comparator;
    bool sortForwards = true;
    bool global;
};

/** A plain cell label showing `text`. */
juce::Label* makeCellLabel(const juce::String& text);

/** The text of a Vantor String ("" for a null one). */
juce::String toText(const Vantor::String& text);

} // namespace MidiSettingsTableCommons
