#pragma once

#include "app_framework/MidiBindingChangeBroadcaster.h"
#include "app_framework/MidiBindingTables.h"
#include "app_framework/MidiBindingTablesPublisher.h"
#include "app_framework/Program.h"
#include "core/File.h"
#include "core/Result.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <optional>

namespace Vantor {

/** Keeps the bindings of MIDI control changes and program changes to host parameters and special targets, in the
    current program's scope and in the installation's global scope, and learns new ones: `startLearning` arms it and
    the next control change or program change handed to `learn` completes the binding.

    Threads. The message thread owns the tables: it arms learning, edits, reads and writes them and the files. The
    audio thread does two things only, neither of which allocates, locks or touches a file:
    - `learn` records which controller or program number answered the armed request in a fixed queue; the message
      thread completes the binding in `processCompletedLearns` (the application calls it from a timer, and every
      message-thread operation below calls it first, so edits apply in the order they happened). Only then do the
      tables change, the global bindings file get saved and the listeners hear of it.
    - an AudioReadScope reads the tables as the message thread last published them. Every change publishes an
      immutable copy; copies the audio thread may still hold are freed later, on the message thread.
*/
class MidiLearnHandler : public MidiBindingChangeBroadcaster
{
public:
    /** The message that a learn answers: its kind (control change or program change; other kinds are ignored), the
        controller or program number, and the controller value / 127 with a second value (0), which learning does
        not use. */
    struct LearnInput
    {
        MidiMessageKind kind = MidiMessageKind::none;
        uint8_t number = 0;
        float value = 0.0f;
        float secondValue = 0.0f;
    };

    /** Reads the published tables on the audio thread: pins them for as long as the scope lives (keep it to one
        block), so references it hands out stay valid until then. One scope at a time; never allocates or locks. */
    class AudioReadScope
    {
    public:
        explicit AudioReadScope(const MidiLearnHandler& handler) noexcept;
        ~AudioReadScope();
        AudioReadScope(const AudioReadScope&) = delete;
        AudioReadScope& operator=(const AudioReadScope&) = delete;

        /** See MidiBindingTables: program bindings of a number hide its global bindings. */
        bool hasCCBinding(int number) const noexcept { return tables.hasCCBinding(number); }
        const MidiBindingSet& getCCBindings(int number) const noexcept { return tables.getCCBindings(number); }
        bool hasPCBinding(int number) const noexcept { return tables.hasPCBinding(number); }
        const MidiBindingSet& getPCBindings(int number) const noexcept { return tables.getPCBindings(number); }

    private:
        const MidiBindingTablesPublisher& publisher;
        const MidiBindingTables& tables;
    };

    /** Most completed learns the audio thread can hold for the message thread; later ones are refused until the
        message thread catches up. */
    static constexpr int learnQueueCapacity = 32;

    /** Copies the reference program (its parameter list names the parameter targets), keeps the file and the
        program-metadata key ("MIDI Bindings" in the product), and imports the file; a missing or invalid file leaves
        the global tables empty. Message thread; allocates. */
    MidiLearnHandler(const Program& referenceProgram, const File& globalBindingsFile, const String& metadataKey);
    /** The audio thread must have stopped calling this handler. Listeners are not notified. */
    ~MidiLearnHandler() override;

    // Learning -------------------------------------------------------------------------------------------------

    /** Arms learning for `binding` (its scope, target, Min, Max, Data and Tap; a "Tap Tempo" target always makes
        a tap binding), replacing any request still armed. With `replaced`, the learnt binding takes the place of
        that assignment of the same target. Fails, leaving the handler as it was, for a scope other than program or
        global, or a target that is neither a special target nor a parameter of the reference program. Message
        thread. */
    Result startLearning(const MidiBinding& binding, std::optional<MidiAssignment> replaced = std::nullopt);

    /** Whether a request is armed. Any thread; never allocates. */
    bool isLearning() const noexcept { return armedRequest.load(std::memory_order_acquire) != 0; }

    /** Disarms learning; learns already recorded still complete. Any thread; never allocates. */
    void cancelLearning() noexcept { armedRequest.store(0, std::memory_order_release); }

    /** Records `input` as the answer to the armed request and, with `stopLearning`, disarms it (unless the message
        thread armed a new request meanwhile). False, changing nothing, when not armed, for a kind other than
        control change or program change, or while the queue is full. Audio thread (one thread only); never
        allocates, locks or touches a file. */
    bool learn(const LearnInput& input, bool stopLearning) noexcept;

    /** Completes every recorded learn of the request that is still current: the binding goes into its scope's
        table, displacing what the learning rules say it displaces, the global bindings file is saved after a global
        learn, and listeners hear `learned`. A learn of a request replaced before this ran is dropped. Answers the
        number of bindings completed. Message thread; allocates. */
    int processCompletedLearns();

    /** The binding that the armed (or last armed) request completes. Message thread. */
    const MidiBinding& getPendingBinding() const noexcept { return pendingBinding; }

    // Queries on the message thread ------------------------------------------------------------------------------

    bool hasCCBinding(int number) const noexcept { return tables.hasCCBinding(number); }
    const MidiBindingSet& getCCBindings(int number) const noexcept { return tables.getCCBindings(number); }
    bool hasPCBinding(int number) const noexcept { return tables.hasPCBinding(number); }
    const MidiBindingSet& getPCBindings(int number) const noexcept { return tables.getPCBindings(number); }
    /** The first binding with `target` on `number` of that scope and kind, or null; valid until the next change. */
    const MidiBinding* findBinding(MidiBindingScope scope, MidiMessageKind kind, int32_t target,
                                   int number) const noexcept
    {
        return tables.findBinding(scope, kind, target, number);
    }
    /** The tables as the message thread sees them. */
    const MidiBindingTables& getTables() const noexcept { return tables; }

    // Editing on the message thread ------------------------------------------------------------------------------

    /** The Min or Max of the first binding of `target` in that scope (control changes first) becomes `value`,
        unclamped; listeners hear minChanged or maxChanged and the global setters save the global file. Nothing
        happens when the target has no binding. */
    void setProgramBindingMin(int32_t target, float value);
    void setProgramBindingMax(int32_t target, float value);
    void setGlobalBindingMin(int32_t target, float value);
    void setGlobalBindingMax(int32_t target, float value);

    /** Takes the program binding of `target` on `assignment` out of its set (the entry stays) and answers it;
        listeners hear `removed`. A default binding (target -1) when none matches. */
    MidiBinding removeProgramBinding(int32_t target, MidiAssignment assignment);
    /** As removeProgramBinding for a global binding; the global file is saved before listeners hear of it. */
    MidiBinding removeBinding(int32_t target, MidiAssignment assignment);

    /** Empties both program tables; nobody is notified. */
    void clearProgramBindings();

    // JSON and files -----------------------------------------------------------------------------------------------

    /** Adds "CC" and "PC" for the program (`program` true) or global tables to `object` (see MidiBindingsJSON). */
    void writeBindingsJSON(Variant& object, bool program);
    /** Replaces the program or global tables from `json`; a failure changes nothing. Listeners are not notified. */
    Result readBindingsJSON(const Variant& json, bool program);
    /** readBindingsJSON for the program scope. */
    Result loadProgramBindings(const Variant& json) { return readBindingsJSON(json, true); }
    /** Writes the program tables into `program`'s metadata entry of the handler's key (marking the program modified
        when the value differs); false, storing nothing, when the program has no such entry. */
    bool storeProgramBindings(Program& program);
    /** Writes the global tables to the global bindings file, replacing it safely and first creating its folder
        when missing. "Error writing file: " + path on failure. */
    Result saveGlobalBindings();
    /** Writes the global tables to `file`. On failure "Error writing file: " + path + a hint to check permissions
        and drive space. */
    Result exportGlobalBindings(const File& file);
    /** Replaces the global tables from `file`: "File does not exist: " + path when it is not an existing file, "The
        selected file doesn't contain valid MIDI bindings data" when it is not a bindings text. Neither saves the
        global file nor notifies listeners. */
    Result importGlobalBindings(const File& file);

    /** See MidiBinding::specialTargetFromName. */
    static int32_t specialTargetFromName(const String& name) noexcept
    {
        return MidiBinding::specialTargetFromName(name);
    }

    /** The global bindings file given at construction. */
    const File& getGlobalBindingsFile() const noexcept { return globalBindingsFile; }
    /** The program-metadata key the program bindings are stored under. */
    const String& getMetadataKey() const noexcept { return metadataKey; }

private:
    struct LearnEvent
    {
        uint32_t request = 0;
        MidiMessageKind kind = MidiMessageKind::none;
        uint8_t number = 0;
    };

    bool popLearn(LearnEvent& event) noexcept;
    void completeLearn(const LearnEvent& event);
    void setBindingRange(MidiBindingScope scope, int32_t target, float value, MidiBindingChange change);
    MidiBinding takeBinding(MidiBindingScope scope, int32_t target, MidiAssignment assignment);
    Result writeGlobalBindings(const File& file, const String& failureMessage);
    void publish();

    const Program referenceProgram;
    const File globalBindingsFile;
    const String metadataKey;

    MidiBinding pendingBinding;
    MidiAssignment replacedAssignment;
    MidiBindingTables tables;
    MidiBindingTablesPublisher publisher;

    uint32_t currentRequest = 0;
    std::atomic<uint32_t> armedRequest{0};
    std::array<LearnEvent, learnQueueCapacity> learnQueue{};
    std::atomic<uint32_t> learnsWritten{0};
    std::atomic<uint32_t> learnsRead{0};
};

} // namespace Vantor
