/*
 * Collects the models that fit a slot, sorts and filters them, and shows them as a grid from which
 * one can be placed. rebuildEntries writes the result to visibleModels, and a child's position
 * there is the entry number by which cells and clicks find their model. The table does not notice
 * a new list by itself, so setSlot and setFilterText rebuild first and call updateContent after. A
 * click runs through cellClicked to placeEntry, which sets the slot's model and then sends the
 * change message.
 */
#include "ui/editor/ModelSelectorTableListBox.h"

#include "core/Array.h"
#include "product/ZelvikAudioApplication.h"
#include "product/ZelvikController.h"
#include "product/ZelvikModule.h"
#include "ui/editor/ModelSelectorTableItem.h"

namespace {

const juce::Identifier modelsTag("models");
const juce::Identifier modelTag("model");
const juce::Identifier nameAttribute("name");
const juce::Identifier descriptionAttribute("description");
// Spelled like modelTag without clashing: one names the element, the other an attribute on it.
const juce::Identifier modelAttribute("model");

} // namespace

int ModelSelectorTableListBox::DataEntry::Comparator::compare(const DataEntry& a, const DataEntry& b) const
{
    // Entries with listed 1 come before those with 0, whatever their names; two entries that are
    // both 1 or both 0 are ordered by name.
    if (a.listed == 1 && b.listed == 0)
        return -1;
    if (a.listed != 1 && b.listed != 0)
        return 1;
    return a.name.compare(b.name);
}

bool ModelSelectorTableListBox::DataEntry::Comparator::equals(const DataEntry& a, const DataEntry& b) const
{
    return a.model == b.model;
}

ModelSelectorTableListBox::ModelSelectorTableListBox(ZelvikAudioApplication& owner, Zelvik::Slot::Value forSlot,
                                                     int columns)
    : juce::TableListBox("ModelSelectorTableListBox", this), application(owner), slot(forSlot),
      numColumns(juce::jmax(1, columns)), resizeHelper(*this, numColumns * columnDesignWidth, designHeight)
{
    // Column ids start at 1 because JUCE reserves 0 for "no column". The two -1 arguments mean no
    // maximum width and insertion after the existing columns.
    for (int c = 0; c < numColumns; ++c)
        getHeader().addColumn("Column" + juce::String(c), c + 1, columnDesignWidth, 30, -1,
                              juce::TableHeaderComponent::defaultFlags, -1);
    setHeaderHeight(0);
    rebuildEntries();
    setSize(numColumns * columnDesignWidth, designHeight);
}

ModelSelectorTableListBox::~ModelSelectorTableListBox() = default;

void ModelSelectorTableListBox::setSlot(Zelvik::Slot::Value newSlot)
{
    slot = newSlot;
    rebuildEntries();
    updateContent();
}

void ModelSelectorTableListBox::setFilterText(const juce::String& text)
{
    // Trimming makes a filter of nothing but spaces count as no filter, which lists every
    // candidate.
    filterText = text.trim();
    rebuildEntries();
    updateContent();
}

void ModelSelectorTableListBox::rebuildEntries()
{
    visibleModels = std::make_unique<juce::XmlElement>(modelsTag);

    const uint64_t kind = Zelvik::Slot::getKind(slot);
    Vantor::Array<DataEntry> candidates(Zelvik::Model::count);
    for (int32_t value = 0; value < Zelvik::Model::count; ++value) {
        const auto model = static_cast<Zelvik::Model::Value>(value);
        const Zelvik::Model::Descriptor* descriptor = Zelvik::Model::getDescriptor(model);
        // One shared bit is enough for a model to fit the slot: slotKinds of 6 and a kind of 2
        // give 2, so it stays, while a kind of 1 gives 0 and drops it.
        if (descriptor == nullptr || !application.controller.isModelRegistered(value) || !descriptor->isUsable() ||
            (descriptor->slotKinds & kind) == 0)
            continue;
        candidates.add({model, descriptor->name, descriptor->flags});
    }
    // Sorting has to come before the children are written, since their order is the order on
    // screen.
    candidates.sort(DataEntry::Comparator::getInstance());

    const juce::String lowerFilter = filterText.toLowerCase();
    for (int i = 0; i < candidates.count(); ++i) {
        const Zelvik::Model::Descriptor* descriptor = Zelvik::Model::getDescriptor(candidates[i].model);
        const bool taken = filterText.isEmpty() || descriptor->searchTags.containsIgnoreCase(lowerFilter) ||
                           descriptor->name.containsIgnoreCase(filterText) ||
                           descriptor->description.containsIgnoreCase(filterText);
        if (!taken)
            continue;
        juce::XmlElement* child = visibleModels->createNewChildElement(modelTag);
        child->setAttribute(nameAttribute, descriptor->name);
        child->setAttribute(descriptionAttribute, descriptor->description);
        child->setAttribute(modelAttribute, static_cast<int>(candidates[i].model));
    }
}

const juce::XmlElement* ModelSelectorTableListBox::entryElement(int entry) const
{
    // An index past the last child also gives null, so callers need no upper bound check.
    return visibleModels != nullptr && entry >= 0 ? visibleModels->getChildElement(entry) : nullptr;
}

int ModelSelectorTableListBox::getEntryModel(int entry) const
{
    const juce::XmlElement* element = entryElement(entry);
    // Since 0 is a valid model, -1 stands for "no model" and callers test for a negative value.
    return element != nullptr ? element->getIntAttribute(modelAttribute, -1) : -1;
}

void ModelSelectorTableListBox::placeEntry(int entry)
{
    const int model = getEntryModel(entry);
    // An empty cell changes nothing and sends no message, so a panel listening to the list stays
    // open.
    if (model < 0)
        return;
    application.controller.setSlotModel(model, slot);
    sendChangeMessage();
}

bool ModelSelectorTableListBox::selectSingleResult()
{
    if (visibleModels == nullptr || visibleModels->getNumChildElements() != 1)
        return false;
    placeEntry(0);
    return true;
}

int ModelSelectorTableListBox::getNumRows()
{
    if (visibleModels == nullptr)
        return 0;
    // Rounds up so that a partly filled last row counts: 7 models in 2 columns give 8 / 2 = 4
    // rows, and no models give 0.
    return (visibleModels->getNumChildElements() + numColumns - 1) / numColumns;
}

juce::Component* ModelSelectorTableListBox::refreshComponentForCell(int rowNumber, int columnId, bool,
                                                                    juce::Component* existingComponentToUpdate)
{
    if (visibleModels == nullptr)
        return existingComponentToUpdate;
    // Items are never reused: each refresh of a cell builds its row item anew.
    std::unique_ptr<juce::Component> existing(existingComponentToUpdate);
    const int model = getEntryModel(entryOf(rowNumber, columnId));
    // A cell after the last model gets no component. JUCE leaves the old component to this method,
    // and `existing` deletes it on every return from here on.
    if (model < 0)
        return nullptr;
    auto* item = new ModelSelectorTableItem(*this, rowNumber, columnId, static_cast<Zelvik::Model::Value>(model));
    const ZelvikModule::Instance* current = application.controller.getSlotInstance(slot);
    // The mark is set only when a cell is built, so a model change made elsewhere shows after the
    // next updateContent.
    item->setChosen(current != nullptr && current->getModel() == model);
    return item;
}

void ModelSelectorTableListBox::cellClicked(int rowNumber, int columnId, const juce::MouseEvent&)
{
    placeEntry(entryOf(rowNumber, columnId));
}

void ModelSelectorTableListBox::backgroundClicked(const juce::MouseEvent&)
{
    // The same message as after a placement, but the slot keeps its model.
    sendChangeMessage();
}
