/*
 * Keeps the module instances of the ten slots in step with the signal chain, the host parameters
 * and the slot entries in the program's metadata. Instances move between the owning slot table and
 * a spare pool and are deleted with the controller, because the chain and the atomic table
 * liveSlots hold plain pointers to them. A change of model parks the old instance, obtains
 * another, places it in the table and then in the chain, and copies its values to the host
 * parameters. Messages from the application, the editor and the module panels all enter through
 * handleMessage, which sorts them by source. An entry whose model cannot be used here is kept in
 * place of an instance, so a slot holds one or the other, or neither.
 */
#include "product/ZelvikController.h"

#include "app_framework/Program.h"
#include "app_framework/juce/AudioApplication.h"
#include "app_framework/juce/AudioApplicationEditor.h"
#include "app_framework/juce/JuceConversions.h"
#include "core/PointersArray.h"
#include "product/Model.h"
#include "product/ZelvikAudioProcessor.h"
#include "product/ZelvikHostParameters.h"
#include "product/ZelvikModulePanel.h"

#include <algorithm>
#include <cstring>

namespace {

using Instance = ZelvikModule::Instance;
using Zelvik::Slot;

// Accepts a null module, so callers can pass the result of a lookup directly and may read the
// module's fields once this has returned true.
bool isUsable(const ZelvikModule* module)
{
    if (module == nullptr)
        return false;
    const Zelvik::Model::Descriptor* descriptor =
        Zelvik::Model::getDescriptor(static_cast<Zelvik::Model::Value>(module->model));
    return descriptor != nullptr && descriptor->isUsable();
}

// An unknown model gives a default String. Registration stores this same text as the module's
// name, so comparing it with a module's name is a comparison of like with like.
Vantor::String descriptorName(int32_t model)
{
    const Zelvik::Model::Descriptor* descriptor =
        Zelvik::Model::getDescriptor(static_cast<Zelvik::Model::Value>(model));
    return descriptor != nullptr ? Vantor::fromJuceString(descriptor->name) : Vantor::String();
}

Vantor::String slotKey(Slot::Value slot)
{
    return Vantor::String(Slot::getName(slot));
}

} // namespace

ZelvikController::ZelvikController(ZelvikModuleTable table)
{
    // The find methods return pointers into these lists, so a registration that makes a list grow
    // beyond its capacity invalidates pointers obtained earlier.
    for (auto& list : modules)
        list.reserve(16);
    spareInstances.reserve(16);
    registerModules(table);
}

ZelvikController::~ZelvikController()
{
    // The live pointers are set to null before the slot owners are reset, so a load made after
    // that finds null and not the address of a deleted instance.
    spareInstances.clear();
    for (auto& slot : liveSlots)
        slot.store(nullptr, std::memory_order_release);
    for (auto& slot : slots)
        slot.reset();
}

void ZelvikController::setApplication(Vantor::juce_ext::AudioApplication* application_,
                                      Vantor::MessageBroadcaster* broadcaster, std::atomic<bool>* forwarding)
{
    // Listening to the old broadcaster ends only when a different one takes its place. A null
    // broadcaster therefore detaches the controller from the application's messages.
    if (applicationBroadcaster != nullptr && applicationBroadcaster != broadcaster)
        applicationBroadcaster->removeListener(this);
    application = application_;
    applicationBroadcaster = broadcaster;
    moduleParameterForwarding = forwarding;
    if (broadcaster != nullptr)
        broadcaster->addListener(this);
}

void ZelvikController::setEditor(EditorLink link)
{
    editor = std::move(link);
    if (editor.broadcaster != nullptr)
        editor.broadcaster->addListener(this);
    // Parked instances are told as well, so a panel that comes back from the pool does not hold an
    // earlier editor.
    forEachInstance([this](Instance& instance) { instance.getEditor()->setApplicationEditor(editor.editor); });
    if (editor.refreshAllViews)
        editor.refreshAllViews();
}

void ZelvikController::registerModules(ZelvikModuleTable table)
{
    for (const ZelvikModuleRow& row : table)
        if (row.hasModule())
            registerModule(row.model, row.type, row.factory);
}

// Models without a descriptor, or whose descriptor is not marked available, are left out, so no
// later lookup finds them. The type is range-checked because it is the index into the lists.
void ZelvikController::registerModule(int32_t model, ZelvikModule::Type type, ZelvikModule::Factory factory)
{
    const Zelvik::Model::Descriptor* descriptor =
        Zelvik::Model::getDescriptor(static_cast<Zelvik::Model::Value>(model));
    if (descriptor == nullptr || !descriptor->available || type < 0 || type >= static_cast<int32_t>(modules.size()))
        return;
    modules[type].emplace_back(model, type, descriptorName(model), factory);
}

bool ZelvikController::isModelRegistered(int32_t model) const
{
    return findModule(model) != nullptr;
}

// Names come from program metadata. The lists are searched in the order of their type and the
// first match wins, so of two modules with one name the later is not reachable this way.
const ZelvikModule* ZelvikController::findModuleByName(const Vantor::String& name) const
{
    if (name.isNull())
        return nullptr;
    for (const auto& list : modules)
        for (const ZelvikModule& module : list)
            if (module.name == name)
                return &module;
    return nullptr;
}

const ZelvikModule* ZelvikController::findModule(int32_t model) const
{
    for (const auto& list : modules)
        for (const ZelvikModule& module : list)
            if (module.model == model)
                return &module;
    return nullptr;
}

// The acquire load pairs with the release store in setSlot, so a non-null result points to a fully
// built instance. An invalid slot gives null without touching the table.
ZelvikModule::Instance* ZelvikController::getSlotInstance(Zelvik::Slot::Value slot) const noexcept
{
    return isValidSlot(slot) ? liveSlots[slot].load(std::memory_order_acquire) : nullptr;
}

// The pointers do not pass ownership. An instance in the result may later return to a slot, so the
// list describes the pool at the moment of the call only.
std::vector<ZelvikModule::Instance*> ZelvikController::getSpareInstances() const
{
    std::vector<Instance*> spare;
    for (const auto& instance : spareInstances)
        spare.push_back(instance.get());
    return spare;
}

void ZelvikController::setSlot(Zelvik::Slot::Value slot, std::unique_ptr<Instance> instance)
{
    // Published with release so that message 6 on another thread sees a completely built instance. The previous
    // owner has already been moved elsewhere (pool or another slot), so a stale pointer read there stays valid.
    liveSlots[slot].store(instance.get(), std::memory_order_release);
    // The store above has to come first, because the move leaves `instance` null. This assignment
    // would delete an instance still owned by the slot, so callers empty it with takeSlot
    // beforehand.
    slots[slot] = std::move(instance);
}

// Withdraws the published pointer first, then hands the ownership to the caller and leaves the
// slot null. The chain is not told: it still holds the instance until setSlotInstance,
// clearSlotInstance or a move replaces its entry. An empty slot gives null, which putIntoPool
// ignores.
std::unique_ptr<ZelvikModule::Instance> ZelvikController::takeSlot(Zelvik::Slot::Value slot)
{
    liveSlots[slot].store(nullptr, std::memory_order_release);
    return std::move(slots[slot]);
}

void ZelvikController::putIntoPool(std::unique_ptr<Instance> instance)
{
    if (instance == nullptr)
        return;
    auto hole = std::find(spareInstances.begin(), spareInstances.end(), nullptr);
    if (hole != spareInstances.end())
        *hole = std::move(instance);
    else
        spareInstances.push_back(std::move(instance));
}

void ZelvikController::attachPanel(Instance& instance)
{
    ZelvikModulePanel* panel = instance.getEditor();
    panel->setApplicationEditor(editor.editor);
    panel->setBindingMode(Vantor::juce_ext::AudioProcessorEditor::componentBinding);
    // Makes the panel's messages arrive in handleMessage, where they are recognised by the sender
    // name.
    panel->addListener(this);
}

void ZelvikController::forEachInstance(const std::function<void(Instance&)>& action)
{
    for (const auto& instance : slots)
        if (instance != nullptr)
            action(*instance);
    for (const auto& instance : spareInstances)
        if (instance != nullptr)
            action(*instance);
}

// Asks the chain's own table, not the controller's, because the two differ between takeSlot and
// the following change of the chain. A null argument would match an empty chain slot, so callers
// test for null first.
bool ZelvikController::isInChain(const Instance* instance) const
{
    if (audioProcessor == nullptr)
        return false;
    for (int32_t s = 0; s < Slot::count; ++s)
        if (audioProcessor->getSlotInstance(s) == instance)
            return true;
    return false;
}

std::unique_ptr<ZelvikModule::Instance> ZelvikController::obtainInstance(int32_t model)
{
    // A parked instance is reset below, so it must be one the audio thread cannot be running: the chain waits for
    // the block in progress whenever it takes processors out of its graphs, so once an instance has left the
    // chain's slot table no block runs it any more, once the fade into its replacement is over: one that still
    // fades out has its fade ended first (only a change back within the fade, or one while the host does not
    // process, finds one). One that a slot has parked but the chain still holds (its replacement is not placed
    // yet) is passed over.
    std::unique_ptr<Instance> instance;
    auto pooled = std::find_if(spareInstances.begin(), spareInstances.end(), [this, model](const auto& spare) {
        return spare != nullptr && spare->getModel() == model && !isInChain(spare.get());
    });
    if (pooled != spareInstances.end()) {
        instance = std::move(*pooled);
        spareInstances.erase(pooled);
        // Ending the fade has to precede the reset below: a processor that is still fading out is
        // still being run. Both processors of the pair are covered.
        if (audioProcessor != nullptr)
            for (int i = 0; i < 2; ++i)
                audioProcessor->stopFadingOut(instance->getProcessor(i));
    } else if (const ZelvikModule* module = findModule(model)) {
        instance = module->createInstance();
    }
    // Null means that the model is not registered or its module made no instance. Callers must
    // handle it, as by then they have already emptied the slot.
    if (instance == nullptr)
        return nullptr;

    attachPanel(*instance);
    // A pooled instance may carry signal state from its earlier use; the reset clears it before
    // the instance is placed. New instances take the same path.
    for (int i = 0; i < 2; ++i)
        if (ZelvikModule::Processor* processor = instance->getProcessor(i))
            processor->reset();
    return instance;
}

// Copies values from the module to the host parameters, the opposite way to
// handleModuleParameterChange. Processor 0 is read for both, since the two processors are given
// the same values.
void ZelvikController::bindSlotParameters(Zelvik::Slot::Value slot, Instance* instance)
{
    if (slot == Slot::Cabinet || !isValidSlot(slot) || instance == nullptr || application == nullptr)
        return;
    // The flag is false just while the loop writes to the host. The early return above comes
    // before this store, so no path leaves the flag false; afterwards it is true whatever it was
    // before.
    if (moduleParameterForwarding != nullptr)
        moduleParameterForwarding->store(false, std::memory_order_relaxed);
    const ZelvikModule::Processor* processor = instance->getProcessor(0);
    const auto& parameters = application->getParameters();
    // The smaller count limits the loop. With a host range of 20 and a module of 12 parameters, 12
    // values are written and the other 8 host parameters keep what they had.
    const int32_t bound = std::min(ZelvikHostParameters::getSlotRangeSize(slot), processor->getNumParameters());
    for (int32_t i = 0; i < bound; ++i) {
        const int32_t index = ZelvikHostParameters::toHostIndex(slot, i);
        if (index < parameters.size())
            parameters[index]->setValueNotifyingHost(processor->getParameterValue(i));
    }
    if (moduleParameterForwarding != nullptr)
        moduleParameterForwarding->store(true, std::memory_order_relaxed);
}

void ZelvikController::writeSlotEntry(Zelvik::Slot::Value slot, bool undoable)
{
    if (application == nullptr)
        return;
    // Starts from the kept entry, so a slot with an unavailable model writes back exactly what the
    // program named. An instance replaces it with its current program, and a slot with neither
    // writes a void value.
    Vantor::Variant entry = unavailableEntries[slot];
    if (const Instance* instance = slots[slot].get()) {
        entry = Vantor::Variant(Vantor::Variant::Type::Object);
        instance->getProcessor(0)->getCurrentProgram().toJSON(entry);
    }
    if (undoable)
        application->setMetadata(slotKey(slot), entry);
    else
        application->setMetadataWithoutUndo(slotKey(slot), entry);
}

void ZelvikController::clearChainSlot(Zelvik::Slot::Value slot)
{
    if (audioProcessor != nullptr)
        audioProcessor->clearSlotInstance(slot);
}

// Returns the instance now in the slot, or null when the slot is invalid, the model is unusable or
// no instance could be obtained. Choosing the model that is already there resets it to its
// reference program and keeps the instance.
ZelvikModule::Instance* ZelvikController::setSlotModel(int32_t model, Zelvik::Slot::Value slot)
{
    const ZelvikModule* module = findModule(model);
    if (!isValidSlot(slot) || !isUsable(module))
        return nullptr;

    Instance* current = slots[slot].get();
    // Compares names, not model numbers, so two models that share a descriptor name count as the
    // same module here.
    if (current != nullptr && descriptorName(current->getModel()) == module->name) {
        for (int i = 0; i < 2; ++i)
            current->getProcessor(i)->loadReferenceProgram();
        // The module is back at its defaults: the host parameters must show them too.
        bindSlotParameters(slot, current);
    } else {
        // The old instance is parked while the chain still runs it. It stays alive in the pool,
        // and the isInChain test in obtainInstance keeps it from being handed out again at this
        // point.
        putIntoPool(takeSlot(slot));
        std::unique_ptr<Instance> instance = obtainInstance(model);
        if (instance == nullptr)
            return nullptr;
        // The plain pointer is taken before the move into setSlot, which leaves `instance` null.
        Instance* placed = instance.get();
        setSlot(slot, std::move(instance));
        if (audioProcessor != nullptr)
            audioProcessor->setSlotInstance(slot, placed);
        bindSlotParameters(slot, placed);
    }
    // The slot now holds an instance, so a kept entry must go before the entry is written.
    unavailableEntries[slot] = Vantor::Variant();
    writeSlotEntry(slot, true);
    return slots[slot].get();
}

void ZelvikController::clearSlot(Zelvik::Slot::Value slot)
{
    // A slot with only a kept entry still counts as filled and is cleared. A slot with neither
    // returns early, so no metadata is written for it.
    if (!isValidSlot(slot) || (slots[slot] == nullptr && unavailableEntries[slot].isVoid()))
        return;
    unavailableEntries[slot] = Vantor::Variant();
    putIntoPool(takeSlot(slot));
    clearChainSlot(slot);
    if (application != nullptr)
        application->setMetadata(slotKey(slot), Vantor::Variant());
}

void ZelvikController::moveSlot(Zelvik::Slot::Value from, Zelvik::Slot::Value to)
{
    if (from == to || !isValidSlot(from) || !isValidSlot(to))
        return;

    // An entry kept for an unavailable model moves like a module: the slots are ordered by one token each, an
    // instance or a kept entry, with the same array operation as the chain's.
    bool keepsEntries = false;
    for (const Vantor::Variant& kept : unavailableEntries)
        keepsEntries = keepsEntries || !kept.isVoid();

    // Each element's address serves as the unique token of the entry kept in that slot. The array
    // must not be copied or moved while `order` refers to it.
    std::array<int32_t, Slot::count> keptIds{};
    Vantor::PointersArray<const void> order(Slot::count);
    order.setCount(Slot::count);
    for (int32_t s = 0; s < Slot::count; ++s) {
        keptIds[s] = s;
        order.set(s, slots[s] != nullptr ? static_cast<const void*>(slots[s].get())
                                         : (unavailableEntries[s].isVoid() ? nullptr : &keptIds[s]));
    }
    // With A, B and C in slots 0 to 2, a move from 0 to 2 gives B, C, A. If there is an empty slot
    // on the way, the shift ends there and slot 0 becomes empty instead.
    order.move(from, to, true);
    std::array<std::unique_ptr<Instance>, Slot::count> owners;
    std::array<Vantor::Variant, Slot::count> kept = unavailableEntries;
    // All owners are taken out before one is put back. Placing them one by one into occupied slots
    // would delete the instances that had not moved yet.
    for (int32_t s = 0; s < Slot::count; ++s) {
        owners[s] = takeSlot(static_cast<Slot::Value>(s));
        unavailableEntries[s] = Vantor::Variant();
    }
    for (int32_t target = 0; target < Slot::count; ++target) {
        // An owner that has been placed is null and is skipped in later rounds. The null test also
        // keeps an empty target, whose token is null, from matching such an owner.
        for (auto& owner : owners)
            if (owner != nullptr && owner.get() == order[target])
                setSlot(static_cast<Slot::Value>(target), std::move(owner));
        for (int32_t s = 0; s < Slot::count; ++s)
            if (order[target] == &keptIds[s])
                unavailableEntries[target] = kept[s];
    }

    // The chain is changed after the controller's own table is complete, with processing suspended
    // so that no block runs on a half-moved order.
    if (audioProcessor != nullptr) {
        if (application != nullptr)
            application->suspendProcessing(true);
        if (!keepsEntries) {
            audioProcessor->moveSlotInstance(from, to);
        } else {
            // The chain sees kept entries as empty slots and would fill them in its move; it takes the
            // controller's order instead.
            for (int32_t s = 0; s < Slot::count; ++s)
                if (slots[s] == nullptr)
                    audioProcessor->clearSlotInstance(s);
            // Each remaining instance is set again, including those the move did not touch, so the
            // chain ends with exactly the controller's order.
            for (int32_t s = 0; s < Slot::count; ++s)
                if (slots[s] != nullptr)
                    audioProcessor->setSlotInstance(s, slots[s].get());
        }
        if (application != nullptr)
            application->suspendProcessing(false);
    }

    // A move can shift every slot between the two ends, so all entries are written again. Host
    // parameters are rewritten for occupied slots only; those of an empty slot keep their values.
    for (int32_t s = 0; s < Slot::count; ++s) {
        const auto slot = static_cast<Slot::Value>(s);
        writeSlotEntry(slot, true);
        if (Instance* instance = slots[s].get())
            bindSlotParameters(slot, instance);
    }
}

// Brings the slots in line with the current program's metadata, one by one. A slot ends in one of
// three ways: its instance stays and loads new values, another instance replaces it, or it is
// emptied, possibly with its entry kept.
void ZelvikController::applyProgram()
{
    if (application == nullptr)
        return;
    const Vantor::Program* program = application->getCurrentProgramObject();
    if (program == nullptr)
        return;

    for (int32_t s = 0; s < Slot::count; ++s) {
        const auto slot = static_cast<Slot::Value>(s);
        const Vantor::Variant& entry = program->getMetadataValue(slotKey(slot));
        // Anything but a program object naming its model by a String leaves the slot empty, like an unusable
        // model: there is nothing that could be loaded from it. The cabinet slot is the chain's own stage and
        // never takes a module, whatever a (hand-edited) program says.
        const Vantor::Variant& modelName = entry.isObject() && slot != Slot::Cabinet
                                               ? entry.asObject().getProperty(Vantor::String("Model"))
                                               : Vantor::Variant::voidValue;
        const ZelvikModule* module = modelName.isString() ? findModuleByName(modelName.getString()) : nullptr;
        const bool usable = isUsable(module);
        Instance* current = slots[s].get();

        // The same usable model is already there, so both processors load the values in place. The
        // instance stays in the chain and neither the pool nor the routing is touched.
        if (current != nullptr && modelName.isString() &&
            descriptorName(current->getModel()) == modelName.getString() && usable) {
            const Vantor::Program values = Vantor::Program::fromVariant(entry);
            for (int i = 0; i < 2; ++i)
                current->getProcessor(i)->loadProgram(values, true);
            unavailableEntries[s] = Vantor::Variant();
            continue;
        }
        // From here the slot no longer owns an instance, so each path below must either give the
        // chain a new one or clear its slot; otherwise the chain would go on running the parked
        // instance.
        putIntoPool(takeSlot(slot));
        // An entry that names a model which is not available here (its archive is not installed) is kept as it
        // is, so that saving the program does not lose what it names; nothing is processed in its slot.
        unavailableEntries[s] = !usable && modelName.isString() ? entry : Vantor::Variant();
        if (!usable) {
            clearChainSlot(slot);
            continue;
        }
        std::unique_ptr<Instance> instance = obtainInstance(module->model);
        if (instance == nullptr) {
            clearChainSlot(slot);
            continue;
        }
        // The values are loaded before the instance is published in the slot or given to the
        // chain, so neither shows it with its previous settings.
        const Vantor::Program values = Vantor::Program::fromVariant(entry);
        for (int i = 0; i < 2; ++i)
            instance->getProcessor(i)->loadProgram(values, false);
        Instance* placed = instance.get();
        setSlot(slot, std::move(instance));
        if (audioProcessor != nullptr)
            audioProcessor->setSlotInstance(slot, placed);
        bindSlotParameters(slot, placed);
    }
    // The views are refreshed once, after the last slot, so they do not show a mixture of two
    // programs.
    if (editor.refreshAllViews)
        editor.refreshAllViews();
}

// The flag is passed on to the metadata call: a save requested in the editor can be undone, while
// the host's own state save leaves no undo step.
void ZelvikController::storeSlotPrograms(bool undoable)
{
    for (int32_t s = 0; s < Slot::count; ++s)
        writeSlotEntry(static_cast<Slot::Value>(s), undoable);
}

Vantor::String ZelvikController::getHostParameterName(int32_t index) const
{
    // These tests come before the parameter list is indexed. An index outside the fixed layout or
    // beyond the parameters the application really has gives "-".
    if (index < 0 || application == nullptr || index >= ZelvikHostParameters::count ||
        index >= application->getParameters().size())
        return Vantor::String("-");
    const auto slotParameter = ZelvikHostParameters::toSlotParameter(index);
    // A parameter that belongs to no slot has the application's own name, cut to 36 characters at
    // most.
    if (!slotParameter)
        return Vantor::fromJuceString(application->getParameters()[index]->getName(36));
    const Instance* instance = slots[slotParameter->slot].get();
    if (instance == nullptr)
        return Vantor::String("Unused");
    const ZelvikModule::Processor* processor = instance->getProcessor(0);
    if (slotParameter->parameter >= processor->getNumParameters())
        return Vantor::String("Unused");
    // A processor named "Drive" with a parameter named "Tone" gives "Drive/Tone". The name follows
    // the module in the slot, so it changes when the model does.
    return processor->getName() + "/" + processor->getParameter(slotParameter->parameter).name;
}

// Returns true for each message from the application or the editor, even of a type not acted on
// here, and false only when no branch recognises the source.
bool ZelvikController::handleMessage(Vantor::MessageBroadcaster& source,
                                     const Vantor::MessageBroadcaster::Message& message)
{
    if (application != nullptr && &source == applicationBroadcaster) {
        switch (message.type) {
        case programApplied:
            applyProgram();
            break;
        case beforeStateSave:
            // Hosts save the state often; the slot entries then must not fill the bounded undo history.
            storeSlotPrograms(false);
            break;
        case moduleParameterChanged:
            if (message.data != nullptr)
                handleModuleParameterChange(*static_cast<const ParameterChange*>(message.data));
            break;
        case tunerToggleRequested:
            if (editor.toggleTuner)
                editor.toggleTuner();
            break;
        default:
            break;
        }
        return true;
    }
    if (editor.broadcaster != nullptr && &source == editor.broadcaster) {
        switch (message.type) {
        case editorCreatesBank:
        case editorCreatesPreset:
        case editorSavesPreset:
            // The entries are brought up to date first, because the metadata otherwise holds the
            // values of the last write and not the knob movements since then.
            storeSlotPrograms(true);
            break;
        // Replacing the link also drops its callbacks and its broadcaster, so later messages from
        // that editor no longer match the test above.
        case editorClosing:
            // Nothing may use the going editor: the panels forget it along with the controller.
            editor = EditorLink();
            forEachInstance([](Instance& instance) { instance.getEditor()->setApplicationEditor(nullptr); });
            break;
        default:
            break;
        }
        return true;
    }
    // There are many panels, so they are recognised by the text of the sender name and not by
    // address. Which slot a panel belongs to is found later.
    if (message.sender != nullptr && std::strcmp(message.sender, ZelvikModulePanel::senderName) == 0) {
        handlePanelMessage(source, message);
        return true;
    }
    return false;
}

void ZelvikController::handleModuleParameterChange(const ParameterChange& change) noexcept
{
    const auto slotParameter = ZelvikHostParameters::toSlotParameter(change.index);
    if (!slotParameter)
        return;
    // Reads the atomic table instead of `slots`, because this can run on another thread than the
    // one that changes the slots. An empty slot ignores the change.
    Instance* instance = liveSlots[slotParameter->slot].load(std::memory_order_acquire);
    if (instance == nullptr)
        return;
    ZelvikModule::Processor* processor0 = instance->getProcessor(0);
    // The range test has to come first, since the flags are read with the same index. A locked
    // parameter keeps its value whatever the host sends.
    if (slotParameter->parameter >= processor0->getNumParameters() ||
        (processor0->getParameterFlags(slotParameter->parameter) & ZelvikModule::lockedFlag) != 0)
        return;
    processor0->setParameterValue(slotParameter->parameter, change.value);
    // The second processor gets the same value, so the two channels or graph variants the pair
    // serves do not drift apart.
    if (ZelvikModule::Processor* processor1 = instance->getProcessor(1))
        processor1->setParameterValue(slotParameter->parameter, change.value);
}

int32_t ZelvikController::findSlotOfPanel(const Vantor::MessageBroadcaster& panel) const
{
    // Both sides are compared as base class pointers, so the addresses refer to the same
    // subobject. A panel whose instance is parked in the pool gives -1.
    for (int32_t s = 0; s < Slot::count; ++s)
        if (slots[s] != nullptr && static_cast<const Vantor::MessageBroadcaster*>(slots[s]->getEditor()) == &panel)
            return s;
    return -1;
}

void ZelvikController::handlePanelMessage(Vantor::MessageBroadcaster& source,
                                          const Vantor::MessageBroadcaster::Message& message)
{
    if (application == nullptr)
        return;
    // The program is marked as modified before the data is examined, because a metadata change
    // needs nothing more than this mark.
    if (message.type == ZelvikModulePanel::parameterChanged || message.type == ZelvikModulePanel::metadataChanged)
        if (Vantor::Program* program = application->getCurrentProgramObject())
            program->setModified();
    if (message.type == ZelvikModulePanel::metadataChanged || message.data == nullptr)
        return;

    const int32_t slot = findSlotOfPanel(source);
    if (slot < 0)
        return;
    if (message.type == ZelvikModulePanel::parameterChanged) {
        const auto& change = *static_cast<const ZelvikModulePanel::ParameterChange*>(message.data);
        const int32_t index = ZelvikHostParameters::toHostIndex(static_cast<Slot::Value>(slot), change.index);
        // The change goes to the host parameter and not straight to a processor, so the host
        // learns of it. An index outside the parameter list is dropped.
        if (index >= 0 && index < application->getParameters().size())
            application->getParameters()[index]->setValueNotifyingHost(change.value);
    } else if (message.type == ZelvikModulePanel::programMidiLearn ||
               message.type == ZelvikModulePanel::globalMidiLearn) {
        const auto& request = *static_cast<const Vantor::juce_ext::MidiLearnRequest*>(message.data);
        const int32_t index = ZelvikHostParameters::toHostIndex(static_cast<Slot::Value>(slot), request.parameterIndex);
        if (index < 0)
            return;
        // The first argument is 1 for a global binding and 0 for one that belongs to the program.
        // The binding names the host parameter, so it stays with the slot position and not with
        // the module.
        application->startMidiLearn(message.type == ZelvikModulePanel::globalMidiLearn ? 1 : 0, index, request.min,
                                    request.max, request.data, request.tap);
    }
}
