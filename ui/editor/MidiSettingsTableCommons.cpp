/*
 * Loads the MIDI bindings of one scope from the learn handler into a sorted list of rows and
 * builds the table's cells from them. loadBindings asks the subclass which targets belong in the
 * table, how to describe them and which placeholders to add; JUCE then requests the cells through
 * refreshComponentForCell. Button clicks and finished slider drags return to the table as listener
 * calls and are passed to the handler for the same scope. The row list is a snapshot, so a changed
 * binding appears after the next refresh.
 */
#include "ui/editor/MidiSettingsTableCommons.h"

#include "app_framework/MidiBinding.h"
#include "app_framework/MidiLearnHandler.h"
#include "product/ZelvikAudioApplication.h"
#include "ui/toolkit/ZelvikLookAndFeelImpl.h"

#include <cstring>

namespace MidiSettingsTableCommons {

namespace {

// Orders by raw bytes, with null counting as empty, and reduces the result to -1, 0 or 1. Upper
// case sorts before lower case: "Zoom" against "amp" gives -1, as Z is 90 and a is 97.
int compareBytes(const char* a, const char* b)
{
    const int order = std::strcmp(a != nullptr ? a : "", b != nullptr ? b : "");
    return order < 0 ? -1 : (order > 0 ? 1 : 0);
}

} // namespace

juce::String toText(const Vantor::String& text)
{
    const char* raw = text.toRawUTF8();
    // Null text becomes an empty string.
    return raw != nullptr ? juce::String::fromUTF8(raw) : juce::String();
}

// The caller owns the label; when it is returned as a cell, the table takes it over.
juce::Label* makeCellLabel(const juce::String& text)
{
    auto* label = new juce::Label();
    label->setText(text, juce::dontSendNotification);
    return label;
}

juce::String DataEntry::getMidiMessageText() const
{
    // Tested before the type, because MIDI data numbers end at 127: a number of 128 or more reads
    // "None" whatever its type.
    if (number >= 128)
        return "None";
    // Lets through 0 to noMessage, the indexes used below, so noMessage must not grow past the
    // last entry of types. Type 0 with number 7 gives "CC # 7".
    if (messageType > noMessage || messageType < 0)
        return "N.A.";
    static const char* const types[] = {"CC", "PC", "EXP", ""};
    return juce::String(types[messageType]) + " # " + juce::String(static_cast<unsigned>(number));
}

// Takes over all that a click needs from the entry, so the handlers do not look the row up again.
MidiBindingActionButton::MidiBindingActionButton(int32_t rowIndex, const DataEntry& entry, int32_t buttonAction)
    : row(rowIndex), target(entry.target), messageType(entry.messageType), number(entry.number), action(buttonAction),
      data(entry.data), tap(entry.tap)
{}

MidiValueSlider::MidiValueSlider(int32_t rowIndex, int32_t rowTarget, bool inMaxColumn, float value)
    : juce::Slider(juce::Slider::LinearHorizontal, juce::Slider::TextBoxRight), row(rowIndex), target(rowTarget),
      isMax(inMaxColumn)
{
    // The range comes before the value, since setValue limits to the current range and snaps to
    // its step: 0.347 shows as 0.35.
    setRange(0.0, 1.0, 0.01);
    setTextBoxStyle(juce::Slider::TextBoxRight, false, 40, 24);
    setSize(160, 24);
    // Showing a stored value must not look like an edit to a listener.
    setValue(value, juce::dontSendNotification);
}

int MidiBindingsParameterNameComparator::compare(const DataEntry& a, const DataEntry& b) const
{
    return compareBytes(a.name.toRawUTF8(), b.name.toRawUTF8());
}

int MidiBindingsMidiMessageComparator::compare(const DataEntry& a, const DataEntry& b) const
{
    // Compares the displayed text, not the numbers, so "CC # 10" sorts before "CC # 2". The
    // temporary strings live until compareBytes has returned, which keeps the raw pointers valid.
    return compareBytes(a.getMidiMessageText().toRawUTF8(), b.getMidiMessageText().toRawUTF8());
}

BindingsTable::BindingsTable(ZelvikAudioApplication& owner, bool globalScope, int width, int height,
                             const juce::String& name, const Column* tableColumns, int columnCount)
    : juce::TableListBox(name, this), application(owner), columns(tableColumns), numColumns(columnCount),
      originalWidth(width), originalHeight(height), comparator(&MidiBindingsParameterNameComparator::getInstance()),
      global(globalScope)
{
    setRowHeight(24);
    juce::TableHeaderComponent& header = getHeader();
    header.setColour(juce::TableHeaderComponent::backgroundColourId,
                     ZelvikLookAndFeelImpl::getPaletteCharcoal().withBrightness(0.1f));
    header.setColour(juce::TableHeaderComponent::textColourId, ZelvikLookAndFeelImpl::getPaletteWhite());
    header.setColour(juce::TableHeaderComponent::highlightColourId, ZelvikLookAndFeelImpl::getPaletteSlate());
    for (int i = 0; i < numColumns; ++i)
        header.addColumn(columns[i].title, columns[i].id, columns[i].width, columns[i].minimumWidth, -1,
                         columns[i].flags);
    // Comes last because it runs resized(), which sets the widths of the columns added above.
    setSize(originalWidth, originalHeight);
}

BindingsTable::~BindingsTable() = default;

void BindingsTable::loadBindings()
{
    Vantor::MidiLearnHandler* handler = application.getMidiLearnHandler();
    // Leaves the rows as they are when there is no handler to read from.
    if (handler == nullptr)
        return;
    // Learns the audio thread recorded become bindings only on the message thread: take them in first, so a table
    // refreshed right after a learn shows it.
    handler->processCompletedLearns();

    entries.clear();
    const Vantor::MidiBindingScope scope =
        global ? Vantor::MidiBindingScope::global : Vantor::MidiBindingScope::program;
    const Vantor::MidiBindingTables& tables = handler->getTables();
    // Gives one row per binding, so a message bound to three listed targets yields three rows.
    // Control changes are collected before program changes, but the sort below decides the order
    // shown.
    for (Vantor::MidiMessageKind kind :
         {Vantor::MidiMessageKind::controlChange, Vantor::MidiMessageKind::programChange})
        for (const auto& entry : tables.table(scope, kind))
            for (const Vantor::MidiBinding& binding : entry.value) {
                if (!listsTarget(binding.target))
                    continue;
                DataEntry row;
                row.target = binding.target;
                row.messageType = kind == Vantor::MidiMessageKind::controlChange ? DataEntry::controlChange
                                                                                 : DataEntry::programChange;
                row.number = static_cast<uint8_t>(binding.number & 0xFF);
                row.min = binding.min;
                row.max = binding.max;
                row.tap = binding.tap;
                describe(row, binding.data);
                entries.add(row);
            }
    // Added before the sort, so placeholders take their place among the bound rows instead of
    // trailing them.
    addPlaceholders();
    if (entries.count() >= 2)
        entries.sort(*comparator, sortForwards);
}

void BindingsTable::refresh()
{
    loadBindings();
    // Makes JUCE ask again for the row count and the cells; without it the table would keep
    // showing cells built from the old rows.
    updateContent();
}

int BindingsTable::getNumRows()
{
    return entries.count();
}

void BindingsTable::paintRowBackground(juce::Graphics& g, int row, int, int, bool)
{
    // Alternates two shades by row. The selected flag is ignored, so a selected row looks like the
    // others.
    g.fillAll(ZelvikLookAndFeelImpl::getPaletteCharcoal().withBrightness(row % 2 == 0 ? 0.14f : 0.16f));
}

juce::Component* BindingsTable::refreshComponentForCell(int row, int columnId, bool, juce::Component* existing)
{
    // JUCE hands over the old cell, to be reused or deleted. Cells are always rebuilt, because
    // they carry the values of the row they were made for; deleting null is harmless.
    delete existing;
    // JUCE can ask for rows beyond the end of the list, which get no component.
    if (entries.count() == 0 || row < 0 || row >= entries.count())
        return nullptr;
    const DataEntry& entry = entries[row];
    if (columnId == 2) {
        auto* button = new MidiBindingActionButton(row, entry, MidiBindingActionButton::rebind);
        button->setButtonText(entry.getMidiMessageText());
        button->setTooltip("Click to bind a different MIDI message");
        button->addListener(this);
        return button;
    }
    if (columnId == getActionColumnId()) {
        auto* button = new MidiBindingActionButton(row, entry, MidiBindingActionButton::remove);
        button->setButtonText("Remove");
        button->addListener(this);
        // A row without a real message number has nothing to remove, so its button is dimmed and
        // disabled.
        if (entry.number >= 128) {
            button->setEnabled(false);
            button->setAlpha(0.5f);
        }
        return button;
    }
    // The remaining columns belong to the subclass.
    return makeOwnCell(row, columnId, entry);
}

void BindingsTable::sortOrderChanged(int columnId, bool forwards)
{
    // Any other column id keeps the current comparator and changes just the direction.
    if (columnId == 1)
        comparator = &MidiBindingsParameterNameComparator::getInstance();
    else if (columnId == 2)
        comparator = &MidiBindingsMidiMessageComparator::getInstance();
    sortForwards = forwards;
    refresh();
}

int BindingsTable::getColumnAutoSizeWidth(int columnId)
{
    for (int i = 0; i < numColumns; ++i)
        if (columns[i].id == columnId)
            return static_cast<int>((getWidth() - 8) * columns[i].share);
    return 0;
}

void BindingsTable::visibilityChanged()
{
    juce::TableListBox::visibilityChanged();
    // Catches up with changes made while the table was hidden, as when the popup switches views.
    if (isVisible())
        refresh();
}

void BindingsTable::resized()
{
    juce::TableListBox::resized();
    for (int i = 0; i < numColumns; ++i)
        getHeader().setColumnWidth(columns[i].id, getColumnAutoSizeWidth(columns[i].id));
}

void BindingsTable::sliderDragEnded(juce::Slider* slider)
{
    auto* valueSlider = dynamic_cast<MidiValueSlider*>(slider);
    Vantor::MidiLearnHandler* handler = application.getMidiLearnHandler();
    // Ranges are written only by tables that opt in through writesRanges.
    if (valueSlider == nullptr || handler == nullptr || !writesRanges())
        return;
    // Read once the drag has ended, so the handler gets the final value rather than every step on
    // the way. The binding is addressed by scope and target; the message plays no part.
    const float value = static_cast<float>(valueSlider->getValue());
    if (global) {
        if (valueSlider->isMax)
            handler->setGlobalBindingMax(valueSlider->target, value);
        else
            handler->setGlobalBindingMin(valueSlider->target, value);
    } else {
        if (valueSlider->isMax)
            handler->setProgramBindingMax(valueSlider->target, value);
        else
            handler->setProgramBindingMin(valueSlider->target, value);
    }
}

void BindingsTable::buttonClicked(juce::Button* button)
{
    auto* actionButton = dynamic_cast<MidiBindingActionButton*>(button);
    Vantor::MidiLearnHandler* handler = application.getMidiLearnHandler();
    // Ignores buttons of any other class, and all clicks while there is no handler.
    if (actionButton == nullptr || handler == nullptr)
        return;
    if (actionButton->action == MidiBindingActionButton::remove) {
        // The row's type is cast straight to the handler's enum, although loadBindings translates
        // it case by case. The control and program change constants of DataEntry therefore have to
        // match the values of MidiMessageKind.
        const Vantor::MidiAssignment assignment{static_cast<Vantor::MidiMessageKind>(actionButton->messageType),
                                                actionButton->number};
        if (global)
            handler->removeBinding(actionButton->target, assignment);
        else
            handler->removeProgramBinding(actionButton->target, assignment);
    } else if (actionButton->action == MidiBindingActionButton::rebind) {
        // This only starts the learn. The new message shows once it has been received and a later
        // loadBindings has taken it in.
        rebind(*actionButton);
    }
    // The rebuild deletes the cell that was clicked: nothing of it may be touched after this.
    refresh();
}

} // namespace MidiSettingsTableCommons
