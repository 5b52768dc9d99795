/*
 * Fills the shared bindings table with the special targets, which are actions such as stepping
 * through presets rather than parameters. The base class does the loading, sorting and removing
 * and calls the overrides here to pick the bindings, name them, add rows for unbound targets and
 * build the cells of columns 1 and 3. A click on a row's message comes back through rebind, which
 * starts a learn for that row's target.
 */
#include "ui/editor/MidiSettingsSpecialBindingsTableListBox.h"

#include "app_framework/MidiBinding.h"
#include "product/ZelvikAudioApplication.h"

using MidiSettingsTableCommons::Column;
using MidiSettingsTableCommons::DataEntry;
using MidiSettingsTableCommons::MidiBindingActionButton;

namespace {

// The JUCE column flags: 31 is the default set, 15 the same set without the sortable bit, 16.
constexpr int sortable = 31;
constexpr int fixedOrder = 15;

// The last figure is the column's share of the table's width; the four add up to 1. The ids matter
// as well: the base class builds the message button for id 2 and sorts by ids 1 and 2.
const Column specialColumns[] = {{1, "Feature", 200, 40, sortable, 0.3},
                                 {2, "Message", 80, 40, sortable, 0.2},
                                 {3, "Content", 320, 120, fixedOrder, 0.4},
                                 {4, "Action", 54, 40, fixedOrder, 0.1}};

} // namespace

MidiSettingsSpecialBindingsTableListBox::MidiSettingsSpecialBindingsTableListBox(ZelvikAudioApplication& owner,
                                                                                 bool global, int width, int height)
    : BindingsTable(owner, global, width, height, "MidiSettingsSpecialBindingsTableListBox", specialColumns, 4)
{
    // The first load has to happen here. In the base constructor the virtual calls that
    // loadBindings makes would not reach this class's overrides yet.
    loadBindings();
}

MidiSettingsSpecialBindingsTableListBox::~MidiSettingsSpecialBindingsTableListBox() = default;

juce::String MidiSettingsSpecialBindingsTableListBox::getContentText(const Vantor::Variant& data)
{
    if (data.isObject()) {
        const Vantor::Variant& bank = data.asObject().getProperty(Vantor::String("Bank"));
        const Vantor::Variant& preset = data.asObject().getProperty(Vantor::String("Preset"));
        // Both must be strings; an object with just one of them gets the dash, as data of any
        // other type does.
        if (bank.isString() && preset.isString())
            return MidiSettingsTableCommons::toText(bank.getString()) + " : " +
                   MidiSettingsTableCommons::toText(preset.getString());
    }
    return " -";
}

bool MidiSettingsSpecialBindingsTableListBox::listsTarget(int32_t target) const
{
    return Vantor::MidiBinding::isSpecialTarget(target);
}

void MidiSettingsSpecialBindingsTableListBox::describe(DataEntry& entry, const Vantor::Variant& bindingData) const
{
    entry.data = bindingData;
    entry.name = Vantor::MidiBinding::getSpecialTargetName(entry.target);
}

void MidiSettingsSpecialBindingsTableListBox::addPlaceholders()
{
    if (!isGlobal())
        return;
    // The count is taken before anything is added, so each target is compared with the real
    // bindings alone. With only "Tap Tempo" bound, one row grows to four.
    const int bound = entries.count();
    for (int32_t target : {Vantor::MidiBinding::presetNext, Vantor::MidiBinding::presetPrevious,
                           Vantor::MidiBinding::tunerShowHide, Vantor::MidiBinding::tapTempo}) {
        bool present = false;
        for (int i = 0; i < bound && !present; ++i)
            present = entries[i].target == target;
        if (present)
            continue;
        DataEntry placeholder;
        placeholder.target = target;
        placeholder.name = Vantor::MidiBinding::getSpecialTargetName(target);
        // Marks the row as having no message, so that it does not pass for a real binding.
        placeholder.messageType = DataEntry::noMessage;
        placeholder.number = DataEntry::noNumber;
        entries.add(placeholder);
    }
}

juce::Component* MidiSettingsSpecialBindingsTableListBox::makeOwnCell(int, int column, const DataEntry& entry)
{
    if (column == 1)
        return MidiSettingsTableCommons::makeCellLabel(MidiSettingsTableCommons::toText(entry.name));
    if (column == 3)
        return MidiSettingsTableCommons::makeCellLabel(getContentText(entry.data));
    // Columns 2 and 4 are built by the base class before it asks here.
    return nullptr;
}

void MidiSettingsSpecialBindingsTableListBox::rebind(const MidiBindingActionButton& button)
{
    // The scope is passed as 1 for global and 0 for the preset. The range is always the full 0 to
    // 1, as this table has no columns for editing it. The last argument is the message the row
    // shows now, the one to be replaced.
    application.startMidiLearn(
        isGlobal() ? 1 : 0, button.target, 0.0f, 1.0f, button.data, button.tap,
        Vantor::MidiAssignment{static_cast<Vantor::MidiMessageKind>(button.messageType), button.number});
}
