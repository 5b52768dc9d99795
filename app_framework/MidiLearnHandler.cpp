/*
 * Runs MIDI learn across two threads and keeps the resulting program and global bindings.
 * startLearning() arms a numbered request, learn() answers it from the audio thread by queueing
 * the message it got, and processCompletedLearns() on the message thread turns queued events into
 * bindings. The message thread edits its own tables and then publishes a copy, which the audio
 * thread reads through AudioReadScope. Methods that edit or serialise bindings drain the queue
 * first, so that earlier learns take effect before them. Global learns, range changes and removals
 * are also saved to the bindings file before listeners hear of them.
 */
#include "app_framework/MidiLearnHandler.h"

#include "app_framework/MidiBindingsJSON.h"
#include "core/FileInputStream.h"
#include "core/FileOutputStream.h"
#include "core/JSON.h"

namespace Vantor {

namespace {

constexpr int64_t fileBufferSize = 16384;

// Guards table lookups, which would treat any other kind as a control change.
bool isMessageKind(MidiMessageKind kind) noexcept
{
    return kind == MidiMessageKind::controlChange || kind == MidiMessageKind::programChange;
}

} // namespace

// The publisher member must be declared before tables, as pin() is called on it during
// initialisation. There is a single pin slot, so two scopes must not overlap: the first to end
// would release the other's pin as well.
MidiLearnHandler::AudioReadScope::AudioReadScope(const MidiLearnHandler& handler) noexcept
    : publisher(handler.publisher), tables(publisher.pin())
{}

MidiLearnHandler::AudioReadScope::~AudioReadScope()
{
    publisher.unpin();
}

MidiLearnHandler::MidiLearnHandler(const Program& reference, const File& bindingsFile, const String& key)
    : referenceProgram(reference), globalBindingsFile(bindingsFile), metadataKey(key)
{
    // The result is dropped: without a readable file the handler starts with empty tables, and the
    // publisher already holds an empty copy for the audio thread.
    importGlobalBindings(globalBindingsFile);
}

MidiLearnHandler::~MidiLearnHandler() = default;

Result MidiLearnHandler::startLearning(const MidiBinding& binding, std::optional<MidiAssignment> replaced)
{
    // A learn still in the queue belongs to the old pendingBinding and request number; left until
    // later it would be discarded as outdated.
    processCompletedLearns();
    if (binding.scope != MidiBindingScope::program && binding.scope != MidiBindingScope::global)
        return Result::failure("A MIDI binding must belong to the program or be global.");
    // A binding to an index the reference program lacks could be neither applied nor written to a file.
    if (!binding.isSpecial() && (binding.target < 0 || binding.target >= referenceProgram.getNumParameters()))
        return Result::failure(String("MIDI binding target ") + String(binding.target, "%d") +
                               " is neither a parameter nor a special target.");

    pendingBinding = binding;
    if (binding.target == MidiBinding::tapTempo)
        pendingBinding.tap = true;
    replacedAssignment = replaced.value_or(MidiAssignment{});

    // Zero in armedRequest means that nothing is armed, so the counter skips it when it wraps.
    if (++currentRequest == 0)
        currentRequest = 1;
    armedRequest.store(currentRequest, std::memory_order_release);
    return Result::success();
}

bool MidiLearnHandler::learn(const LearnInput& input, bool stopLearning) noexcept
{
    uint32_t request = armedRequest.load(std::memory_order_acquire);
    if (request == 0 || !isMessageKind(input.kind))
        return false;

    // This thread is the one that advances learnsWritten, so a relaxed load will do. The unsigned
    // difference gives the fill level even across a wrap: written 2 and read 4294967295 give 3.
    // When the queue is full the request stays armed, and a later message can still answer it.
    const uint32_t written = learnsWritten.load(std::memory_order_relaxed);
    if (written - learnsRead.load(std::memory_order_acquire) >= static_cast<uint32_t>(learnQueueCapacity))
        return false;
    // The event goes in before the counter's release store, so popLearn() cannot see the new count
    // without the contents. Slots follow on correctly across a counter wrap when the capacity is a
    // power of two.
    learnQueue[written % learnQueueCapacity] = LearnEvent{request, input.kind, input.number};
    learnsWritten.store(written + 1, std::memory_order_release);

    // Only this request is disarmed: one the message thread armed meanwhile stays armed.
    if (stopLearning)
        armedRequest.compare_exchange_strong(request, 0, std::memory_order_acq_rel);
    return true;
}

bool MidiLearnHandler::popLearn(LearnEvent& event) noexcept
{
    const uint32_t read = learnsRead.load(std::memory_order_relaxed);
    if (read == learnsWritten.load(std::memory_order_acquire))
        return false;
    // Copied out before learnsRead moves on, because from then on learn() may reuse the slot.
    event = learnQueue[read % learnQueueCapacity];
    learnsRead.store(read + 1, std::memory_order_release);
    return true;
}

int MidiLearnHandler::processCompletedLearns()
{
    int completed = 0;
    LearnEvent event;
    // One event at a time: a listener may call back into the handler, which then takes the next one itself.
    while (popLearn(event)) {
        // Drops answers to a superseded request: an event carrying 4 is ignored once
        // startLearning() has moved on to 5.
        if (event.request != currentRequest)
            continue;
        completeLearn(event);
        ++completed;
    }
    return completed;
}

void MidiLearnHandler::completeLearn(const LearnEvent& event)
{
    // A copy, because a request that stays armed can deliver further events for the same
    // pendingBinding, and a listener may start another learn while others are still to be told of
    // this one.
    MidiBinding binding = pendingBinding;
    binding.messageKind = event.kind;
    binding.number = event.number;
    const MidiBindingScope scope = binding.scope;
    const bool global = scope == MidiBindingScope::global;
    const auto key = static_cast<unsigned char>(event.number);
    MidiBindingTable& globalTable = tables.table(MidiBindingScope::global, event.kind);

    // A special target owns its global number alone. Only a global learn clears that number: a program binding
    // hides the global ones while its program is current, so removing them would lose them for every program.
    if (global && binding.isSpecial())
        globalTable.remove(key);

    // Nor does a global number mix a parameter with special targets.
    if (global && !binding.isSpecial() && globalTable.containsKey(key)) {
        MidiBindingSet& bindings = globalTable.get(key);
        for (int i = bindings.count() - 1; i >= 0; --i)
            if (bindings[i].isSpecial())
                bindings.remove(i);
    }

    // Decides which older bindings give way. A special target other than presetUserSelected loses
    // all its bindings in this scope. Otherwise, if an assignment to replace was given, this
    // target is removed from it: a parameter moved from control change 7 to 10 keeps 10. With no
    // such assignment a parameter keeps its other numbers, so 7 and 10 both control it.
    const bool singleBindingTarget = binding.isSpecial() && binding.target != MidiBinding::presetUserSelected;
    if (singleBindingTarget || replacedAssignment.number >= 0) {
        if (singleBindingTarget)
            tables.removeTarget(scope, binding.target);
        if (replacedAssignment.number >= 0 && !singleBindingTarget && isMessageKind(replacedAssignment.kind) &&
            replacedAssignment.number <= 127) {
            MidiBindingTable& replacedTable = tables.table(scope, replacedAssignment.kind);
            const auto replacedKey = static_cast<unsigned char>(replacedAssignment.number);
            if (replacedTable.containsKey(replacedKey))
                replacedTable.get(replacedKey).removeAllOccurrences(binding);
        }
    } else if (binding.target == MidiBinding::presetUserSelected) {
        // One number per selected program: an earlier binding to the same program moves to the new number.
        for (MidiMessageKind kind : {MidiMessageKind::controlChange, MidiMessageKind::programChange}) {
            for (auto& entry : tables.table(scope, kind)) {
                MidiBindingSet& bindings = entry.value;
                // Runs backwards so that a removal does not shift the elements still to be
                // visited.
                for (int i = bindings.count() - 1; i >= 0; --i)
                    if (bindings[i].target == MidiBinding::presetUserSelected && bindings[i].data == binding.data)
                        bindings.remove(i);
            }
        }
    }

    // An existing binding of this target on this number stays as it was.
    tables.add(binding);
    // Published once after the removals and the addition, so the audio thread never reads a state
    // between them. Saving drains the queue again, so a learn that came in meanwhile may be
    // completed and notified before this one.
    publish();

    if (global)
        saveGlobalBindings();
    notify(*this, binding, MidiBindingChange::learned);
}

void MidiLearnHandler::setBindingRange(MidiBindingScope scope, int32_t target, float value, MidiBindingChange change)
{
    processCompletedLearns();
    MidiBinding* binding = tables.findFirstWithTarget(scope, target);
    if (binding == nullptr)
        return;
    if (change == MidiBindingChange::minChanged)
        binding->min = value;
    else
        binding->max = value;
    // The pointer leads into the live tables, which a listener, or the queue drained while saving,
    // may change. Listeners therefore get this copy.
    const MidiBinding changed = *binding;
    publish();
    if (scope == MidiBindingScope::global)
        saveGlobalBindings();
    notify(*this, changed, change);
}

void MidiLearnHandler::setProgramBindingMin(int32_t target, float value)
{
    setBindingRange(MidiBindingScope::program, target, value, MidiBindingChange::minChanged);
}

void MidiLearnHandler::setProgramBindingMax(int32_t target, float value)
{
    setBindingRange(MidiBindingScope::program, target, value, MidiBindingChange::maxChanged);
}

void MidiLearnHandler::setGlobalBindingMin(int32_t target, float value)
{
    setBindingRange(MidiBindingScope::global, target, value, MidiBindingChange::minChanged);
}

void MidiLearnHandler::setGlobalBindingMax(int32_t target, float value)
{
    setBindingRange(MidiBindingScope::global, target, value, MidiBindingChange::maxChanged);
}

MidiBinding MidiLearnHandler::takeBinding(MidiBindingScope scope, int32_t target, MidiAssignment assignment)
{
    processCompletedLearns();
    // Each way of finding nothing returns a default binding without publishing, saving or
    // notifying.
    if (!isMessageKind(assignment.kind) || assignment.number < 0 || assignment.number > 127)
        return MidiBinding();
    MidiBindingTable& table = tables.table(scope, assignment.kind);
    const auto key = static_cast<unsigned char>(assignment.number);
    if (!table.containsKey(key))
        return MidiBinding();
    MidiBindingSet& bindings = table.get(key);
    for (int i = bindings.count() - 1; i >= 0; --i) {
        if (bindings[i].target == target) {
            // The entry stays, possibly with an empty set, which the lookup by number passes over.
            // The table references are not used after this point, since a listener may alter the
            // tables.
            MidiBinding taken = bindings.remove(i);
            publish();
            if (scope == MidiBindingScope::global)
                saveGlobalBindings();
            notify(*this, taken, MidiBindingChange::removed);
            return taken;
        }
    }
    return MidiBinding();
}

MidiBinding MidiLearnHandler::removeProgramBinding(int32_t target, MidiAssignment assignment)
{
    return takeBinding(MidiBindingScope::program, target, assignment);
}

MidiBinding MidiLearnHandler::removeBinding(int32_t target, MidiAssignment assignment)
{
    // Works on the global scope, though the name does not say so; a successful removal therefore
    // also saves the bindings file.
    return takeBinding(MidiBindingScope::global, target, assignment);
}

void MidiLearnHandler::clearProgramBindings()
{
    // Without this, a learn queued before the call would be added to the emptied tables
    // afterwards. Listeners are not told of the clearing.
    processCompletedLearns();
    tables.clear(MidiBindingScope::program);
    publish();
}

void MidiLearnHandler::writeBindingsJSON(Variant& object, bool program)
{
    processCompletedLearns();
    const MidiBindingScope scope = program ? MidiBindingScope::program : MidiBindingScope::global;
    MidiBindingsJSON::write(tables.table(scope, MidiMessageKind::controlChange),
                            tables.table(scope, MidiMessageKind::programChange), referenceProgram, object);
}

Result MidiLearnHandler::readBindingsJSON(const Variant& json, bool program)
{
    processCompletedLearns();
    const MidiBindingScope scope = program ? MidiBindingScope::program : MidiBindingScope::global;
    std::unique_ptr<MidiBindingTable> controlChanges;
    std::unique_ptr<MidiBindingTable> programChanges;
    const Result result = MidiBindingsJSON::read(json, scope, referenceProgram, controlChanges, programChanges);
    // Both pointers are still null after a failure, so going on would put null tables in place.
    if (result.failed())
        return result;
    tables.replace(scope, MidiMessageKind::controlChange, std::move(controlChanges));
    tables.replace(scope, MidiMessageKind::programChange, std::move(programChanges));
    publish();
    return result;
}

bool MidiLearnHandler::storeProgramBindings(Program& program)
{
    Variant object(Variant::Type::Object);
    writeBindingsJSON(object, true);
    // The metadata entry must exist already: false means the program was not changed, though
    // queued learns have been completed by then.
    if (!program.hasMetadata(metadataKey))
        return false;
    program.setMetadataValue(metadataKey, object);
    return true;
}

Result MidiLearnHandler::writeGlobalBindings(const File& file, const String& failureMessage)
{
    Variant object(Variant::Type::Object);
    // Done before the file is opened, because draining the queue in here can complete a global
    // learn that saves to the same file.
    writeBindingsJSON(object, false);
    const String text = JSON::toString(object);

    FileOutputStream out(file, fileBufferSize);
    out.eraseContents();
    // The text fits the buffer, so only the flush at close reaches the disk; its outcome is the one that counts.
    const bool written = out.writeString(text);
    const bool closed = out.close();
    if (written && closed)
        return Result::success();
    return Result::failure(failureMessage);
}

Result MidiLearnHandler::saveGlobalBindings()
{
    const String failure = String("Error writing file: ") + globalBindingsFile.getPath();
    // The first global binding of a new installation finds no folder yet.
    if (globalBindingsFile.getParentDirectory().createDirectory().failed())
        return Result::failure(failure);
    return writeGlobalBindings(globalBindingsFile, failure);
}

Result MidiLearnHandler::exportGlobalBindings(const File& file)
{
    return writeGlobalBindings(file, String("Error writing file: ") + file.getPath() +
                                         "\nCheck your user permission for the selected folder and the available "
                                         "drive space.");
}

Result MidiLearnHandler::importGlobalBindings(const File& file)
{
    if (!file.isExistingFile())
        return Result::failure(String("File does not exist: ") + file.getPath());
    FileInputStream in(file);
    Variant json;
    // Parsing and reading failures share one message, and neither replaces a table. A successful
    // import is not saved to the handler's own bindings file here.
    if (JSON::parse(in.readEntireStreamAsString(), json).failed() || readBindingsJSON(json, false).failed())
        return Result::failure("The selected file doesn't contain valid MIDI bindings data");
    return Result::success();
}

void MidiLearnHandler::publish()
{
    // Copies all four tables, so an edit reaches the audio thread only after this call; make a
    // group of related edits first and then publish once.
    publisher.publish(tables);
}

} // namespace Vantor
