/*
 * Supplies what a bindings table needs to list host parameters: the choice of targets, the row
 * names, the label and slider cells, and the way a binding is learned again. The base drives it,
 * filling rows through listsTarget and describe and building cells through makeOwnCell. A slider
 * made here reports its drag end to the base, and a click on a "Message" button comes back as
 * rebind. Rows are snapshots, so rebind fetches the live binding from the handler before it starts
 * a learn.
 */
#include "ui/editor/MidiSettingsTableListBox.h"

#include "app_framework/MidiBinding.h"
#include "app_framework/MidiLearnHandler.h"
#include "product/ZelvikAudioApplication.h"

using MidiSettingsTableCommons::Column;
using MidiSettingsTableCommons::DataEntry;
using MidiSettingsTableCommons::MidiBindingActionButton;
using MidiSettingsTableCommons::MidiValueSlider;

namespace {

// The two values differ in one bit, 16, which only "Parameter" and "Message" carry: the two
// columns that sortOrderChanged has an ordering for.
constexpr int sortable = 31;
constexpr int fixedOrder = 15;

// The ids must run from 1 to the column count, because the base takes the count as the id of
// "Action" and makeOwnCell tests for 1, 3 and 4. The shares add up to 1.
const Column parameterColumns[] = {{1, "Parameter", 200, 40, sortable, 0.3},
                                   {2, "Message", 80, 40, sortable, 0.2},
                                   {3, "Min", 160, 60, fixedOrder, 0.2},
                                   {4, "Max", 160, 60, fixedOrder, 0.2},
                                   {5, "Action", 54, 40, fixedOrder, 0.1}};

} // namespace

MidiSettingsTableListBox::MidiSettingsTableListBox(ZelvikAudioApplication& owner, bool global, int width, int height)
    : BindingsTable(owner, global, width, height, "MidiSettingsTableListBox", parameterColumns, 5)
{
    // Loading waits for this constructor because it relies on listsTarget and describe, which are
    // still pure virtual while the base is being constructed.
    loadBindings();
}

MidiSettingsTableListBox::~MidiSettingsTableListBox() = default;

bool MidiSettingsTableListBox::listsTarget(int32_t target) const
{
    return !Vantor::MidiBinding::isSpecialTarget(target);
}

void MidiSettingsTableListBox::describe(DataEntry& entry, const Vantor::Variant&) const
{
    entry.name = application.controller.getHostParameterName(entry.target);
}

juce::Component* MidiSettingsTableListBox::makeOwnCell(int row, int column, const DataEntry& entry)
{
    if (column == 1)
        return MidiSettingsTableCommons::makeCellLabel(MidiSettingsTableCommons::toText(entry.name) +
                                                       (entry.tap ? " [TAP]" : ""));
    if (column != 3 && column != 4)
        return nullptr;
    // A tap binding shows a dash in both range columns, so it offers no slider to drag.
    if (entry.tap || Vantor::MidiBinding::isSpecialTarget(entry.target))
        return MidiSettingsTableCommons::makeCellLabel("-");
    const bool isMax = column == 4;
    auto* slider = new MidiValueSlider(row, entry.target, isMax, isMax ? entry.max : entry.min);
    slider->addListener(this);
    return slider;
}

void MidiSettingsTableListBox::rebind(const MidiBindingActionButton& button)
{
    Vantor::MidiLearnHandler* handler = application.getMidiLearnHandler();
    // The button keeps the row index it was made with, which may lie past the end once the rows
    // have been reloaded.
    if (handler == nullptr || button.row < 0 || button.row >= entries.count())
        return;
    const DataEntry& entry = entries[button.row];
    const Vantor::MidiBindingScope scope =
        isGlobal() ? Vantor::MidiBindingScope::global : Vantor::MidiBindingScope::program;
    const Vantor::MidiBinding* binding = handler->findBinding(
        scope, static_cast<Vantor::MidiMessageKind>(entry.messageType), button.target, button.number);
    if (binding == nullptr)
        return;
    // Copied first: arming the learn may change the tables the binding lives in.
    const Vantor::MidiBinding current = *binding;
    application.startMidiLearn(
        isGlobal() ? 1 : 0, current.target, current.min, current.max, current.data, current.tap,
        Vantor::MidiAssignment{static_cast<Vantor::MidiMessageKind>(entry.messageType), current.number});
}
