#pragma once

#include "core/MessageBroadcaster.h"
#include "core/String.h"
#include "core/Variant.h"
#include "product/Slot.h"
#include "product/ZelvikModule.h"
#include "product/ZelvikModuleTable.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class ZelvikAudioProcessor;

namespace Vantor::juce_ext {
class AudioApplication;
class AudioApplicationEditor;
} // namespace Vantor::juce_ext

/** Decides which module instance sits in each of the ten slots of the chain, and keeps in step with that choice the
    chain, the slot entries of the application's current program (each slot's module program under the slot's name)
    and the host parameters reserved for each slot, which mirror the module's parameters. It registers the modules of
    the module table it is built with, parks instances that leave a slot in a spare pool for reuse, names every
    host parameter for the MIDI settings, and relays the module panels' parameter edits and MIDI-learn requests to
    the application.

    Ownership: every instance it ever obtained is owned by exactly one slot or by the pool, and instances are deleted
    only with the controller, so a pointer to one never dangles while the controller lives. The chain holds the
    slots' instances without owning them. The application, the chain and the editor are not owned.

    Threads: everything runs on the message thread (or the thread that applies programs and saves the state) except
    the application's message 6, which arrives on the thread that changed the host parameter, often the audio
    thread: that path reads the slot table through atomics, never allocates or locks, and sets the module's values
    through the components' lock-free setters. Slot changes rely on the chain's own safe routing update; moves also
    suspend the application's processing around the chain's move. No lock is taken anywhere.
*/
class ZelvikController : public Vantor::MessageListener
{
public:
    /** Payload of the application's message 6 (a module's host parameter changed), and the layout the panels' type
        0 messages use: the host (or panel) parameter index and the normalised value. */
    struct ParameterChange
    {
        int32_t index;
        float value;
    };

    /** The application's message types the controller acts on. */
    enum ApplicationMessage : int32_t
    {
        programApplied = 0,
        beforeStateSave = 1,
        moduleParameterChanged = 6,
        tunerToggleRequested = 7
    };

    /** The main editor's message types: 0 to 2 precede storing presets, 3 says the editor is going. */
    enum EditorMessage : int32_t
    {
        editorCreatesBank = 0,
        editorCreatesPreset = 1,
        editorSavesPreset = 2,
        editorClosing = 3
    };

    /** What the controller uses of the main editor. */
    struct EditorLink
    {
        /** The editor the module panels are attached to; null while there is none. */
        Vantor::juce_ext::AudioApplicationEditor* editor = nullptr;
        /** The editor's broadcaster, whose messages 0 to 3 the controller hears. */
        Vantor::MessageBroadcaster* broadcaster = nullptr;
        /** Refreshes the editor's four views and its preset menu at once. */
        std::function<void()> refreshAllViews;
        /** Shows or hides the tuner popup. */
        std::function<void()> toggleTuner;
    };

    /** Empty module lists, ten empty slots and an empty pool, then registerModules with `table` (the product's
        module table, handed in by whoever assembles the product; none by default). Message thread; allocates. */
    explicit ZelvikController(ZelvikModuleTable table = {});
    /** Deletes the pool's instances, then the slots' instances (each its processors before its panel), then the
        module lists. Sends nothing. */
    ~ZelvikController() override;

    ZelvikController(const ZelvikController&) = delete;
    ZelvikController& operator=(const ZelvikController&) = delete;

    /** Keeps the product processor: it is the audio application whose host parameters and current program the
        controller writes, the broadcaster of the application messages (the controller registers as a listener; a
        listener is held once however often it is added), and the owner of the module-parameter forwarding switch
        (true while host changes of 5..172 are sent back as message 6), which must be a std::atomic<bool> named
        moduleParameterForwarding. */
    template <class Application>
    void setApplication(Application* application)
    {
        setApplication(application, application, &application->moduleParameterForwarding);
    }
    /** The same with the three roles given apart; all three null forget the application. */
    void setApplication(Vantor::juce_ext::AudioApplication* application, Vantor::MessageBroadcaster* broadcaster,
                        std::atomic<bool>* moduleParameterForwarding);

    /** Keeps the chain whose slot table follows the controller's. */
    void setAudioProcessor(ZelvikAudioProcessor* chain) noexcept { audioProcessor = chain; }

    /** Keeps the application's new editor, listens to it, attaches every panel (slot or spare) to it, then has it
        refresh all views. The editor must have refreshAllViews() and toggleTuner() and be a
        Vantor::juce_ext::AudioApplicationEditor and a Vantor::MessageBroadcaster. */
    template <class Editor>
    void setEditor(Editor* editor)
    {
        EditorLink link;
        if (editor != nullptr)
            link = {editor, editor, [editor] { editor->refreshAllViews(); }, [editor] { editor->toggleTuner(); }};
        setEditor(std::move(link));
    }
    void setEditor(EditorLink link);

    /** Registers, in table order, the module of each row that has one and whose model's resource archive is
        installed (registerModule with the row's model, type and factory); rows without a module are passed over. */
    void registerModules(ZelvikModuleTable table);
    /** Appends {model, type, the descriptor's name, factory} to the list of `type` when the model is available;
        nothing otherwise. */
    void registerModule(int32_t model, ZelvikModule::Type type, ZelvikModule::Factory factory);
    /** Whether any list holds a module of `model`. */
    bool isModelRegistered(int32_t model) const;
    /** The registered module named exactly `name` (stompboxes, amplifiers, cabinets, effects; first match), or null.
        A null String never matches. */
    const ZelvikModule* findModuleByName(const Vantor::String& name) const;
    /** The registered modules of one type, in registration order. */
    const std::vector<ZelvikModule>& getModules(ZelvikModule::Type type) const { return modules[type]; }

    /** Puts a module of `model` into `slot` (0 to 9) and returns the slot's instance; null, changing nothing, when
        the model has no registered module or is not usable. With that model already in the slot, the same instance
        returns to its module's defaults and the slot's host parameters are set to them. Otherwise the slot's
        instance (if any) goes to the pool and a pooled or new instance takes its place, in the chain too, with the
        host parameters bound to it. Either way the slot entry is written as an undoable change. */
    ZelvikModule::Instance* setSlotModel(int32_t model, Zelvik::Slot::Value slot);
    /** Empties a filled or unavailable slot: its instance to the pool or its kept entry dropped, the chain's slot
        cleared, the slot entry void (undoable).
        The host parameters keep their values. */
    void clearSlot(Zelvik::Slot::Value slot);
    /** Moves the slot's instance to `to` the way the chain moves its entries (gap-filling), with the application's
        processing suspended around the chain's move, then writes every slot entry and rebinds every filled slot. */
    void moveSlot(Zelvik::Slot::Value from, Zelvik::Slot::Value to);
    /** Rebuilds the ten slots from the current program's slot entries; an entry that is void, not a program object
        with a String "Model", or names no usable registered model leaves its slot empty. An entry that names a model
        by a String but cannot be loaded (the model is not available) is kept unchanged: the slot stays empty and
        unavailable, and every later write of the slot's entry writes it back until the slot is set or cleared.
        Then refreshes the editor. */
    void applyProgram();
    /** Whether `slot` is empty because its entry names a model that is not available. Message thread. */
    bool isSlotUnavailable(Zelvik::Slot::Value slot) const noexcept
    {
        return isValidSlot(slot) && !unavailableEntries[slot].isVoid();
    }
    /** Writes every slot's module program (void for an empty slot, the kept entry of an unavailable one) into the
        current program; with `undoable` as
        undo steps, otherwise without touching the undo history. */
    void storeSlotPrograms(bool undoable = true);

    /** The MIDI settings' name of host parameter `index`: its own name (at most 36 characters) outside 5..172, the
        module's name and parameter name joined by "/" inside, "Unused" where the slot is empty or the module has no
        such parameter, and "-" for a negative index, an index from 193 on, or no application. */
    Vantor::String getHostParameterName(int32_t index) const;

    /** The entry point of the application's, the editor's and the panels' messages. Message 6 may arrive on the
        audio thread; it neither allocates nor locks. */
    bool handleMessage(Vantor::MessageBroadcaster& source, const Vantor::MessageBroadcaster::Message& message) override;

    /** The instance in `slot`, or null. Any thread: an acquire load of the published slot table. */
    ZelvikModule::Instance* getSlotInstance(Zelvik::Slot::Value slot) const noexcept;
    /** The parked instances in pool order. Message thread. */
    std::vector<ZelvikModule::Instance*> getSpareInstances() const;
    /** The attached editor, or null. */
    Vantor::juce_ext::AudioApplicationEditor* getEditor() const noexcept { return editor.editor; }

private:
    static bool isValidSlot(Zelvik::Slot::Value slot) noexcept { return slot >= 0 && slot < Zelvik::Slot::count; }

    const ZelvikModule* findModule(int32_t model) const;
    /** Whether the chain's slot table holds `instance`. */
    bool isInChain(const ZelvikModule::Instance* instance) const;
    /** A pooled instance of the model (the earliest parked that the chain no longer holds) or a new one, attached,
        listened to and reset. */
    std::unique_ptr<ZelvikModule::Instance> obtainInstance(int32_t model);
    void bindSlotParameters(Zelvik::Slot::Value slot, ZelvikModule::Instance* instance);
    void putIntoPool(std::unique_ptr<ZelvikModule::Instance> instance);
    /** Stores `instance` (may be null) as the slot's owner and publishes it for the audio thread. */
    void setSlot(Zelvik::Slot::Value slot, std::unique_ptr<ZelvikModule::Instance> instance);
    std::unique_ptr<ZelvikModule::Instance> takeSlot(Zelvik::Slot::Value slot);
    void writeSlotEntry(Zelvik::Slot::Value slot, bool undoable);
    void clearChainSlot(Zelvik::Slot::Value slot);
    void attachPanel(ZelvikModule::Instance& instance);
    void forEachInstance(const std::function<void(ZelvikModule::Instance&)>& action);
    void handleModuleParameterChange(const ParameterChange& change) noexcept;
    void handlePanelMessage(Vantor::MessageBroadcaster& source, const Vantor::MessageBroadcaster::Message& message);
    int32_t findSlotOfPanel(const Vantor::MessageBroadcaster& panel) const;

    Vantor::juce_ext::AudioApplication* application = nullptr;
    Vantor::MessageBroadcaster* applicationBroadcaster = nullptr;
    std::atomic<bool>* moduleParameterForwarding = nullptr;
    EditorLink editor;
    ZelvikAudioProcessor* audioProcessor = nullptr;

    // Declared before the instances, so destroyed after them.
    std::array<std::vector<ZelvikModule>, 4> modules;
    /** Owners of the slots' instances; message thread. */
    std::array<std::unique_ptr<ZelvikModule::Instance>, Zelvik::Slot::count> slots;
    /** The entries kept for slots whose model is not available (void elsewhere); message thread. */
    std::array<Vantor::Variant, Zelvik::Slot::count> unavailableEntries;
    /** The same pointers, published for the audio thread's message 6. */
    std::array<std::atomic<ZelvikModule::Instance*>, Zelvik::Slot::count> liveSlots{};
    /** Declared last, so its instances are deleted first. */
    std::vector<std::unique_ptr<ZelvikModule::Instance>> spareInstances;
};
