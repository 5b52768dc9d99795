/*
 * Keeps the host's parameters, the current program of the banks and the product's hooks in step. A
 * selection call moves an index in the aggregator, then applyCurrentProgram pushes that program's
 * values and metadata outwards; host changes flow the other way through parameterValueChanged.
 * Both directions meet at liveProgram, so loading, converting and storing programs is bracketed by
 * withdrawLiveProgram and publishLiveProgram. Banks load either on the calling thread or on
 * bankLoader, which has to be joined before other code uses them. storeProgram changes the banks
 * without applying the result, which is left to the caller.
 */
#include "app_framework/juce/AudioApplication.h"

#include "app_framework/JSONProgramBankPersistenceManager.h"
#include "app_framework/ProgramBank.h"
#include "app_framework/ProgramBankFolder.h"
#include "app_framework/juce/AudioApplicationAsyncDispatcher.h"
#include "app_framework/juce/HostParameterFactory.h"
#include "app_framework/juce/JuceConversions.h"

#include <limits>
#include <thread>

namespace Vantor::juce_ext {

// The strategy objects start as working defaults and their setters refuse null, so the methods
// below use them without a null check. undoRedoHandler receives a reference to an object still
// under construction, which is fine because its constructor only keeps it.
AudioApplication::AudioApplication(const AudioApplicationDescriptor* descriptor)
    : descriptor(descriptor), aggregator(descriptor), undoRedoHandler(*this),
      compatibilityHandler(std::make_unique<DummyProgramBackwardCompatibilityHandler>()),
      persistenceManager(std::make_unique<JSONProgramBankPersistenceManager>()),
      stateEncryptor(std::make_unique<DummyAudioApplicationStateEncryptor>()),
      asyncDispatcher(std::make_unique<AsyncDispatcher>(*this))
{}

AudioApplication::~AudioApplication()
{
    // The worker uses this object and its banks, so it is joined before anything is taken down.
    waitForProgramBanks();
    asyncDispatcher->cancelPendingUpdate();
    // The published program lives in the aggregator, which is destroyed after this body.
    // Withdrawing makes later host writes find null instead of a dead program.
    withdrawLiveProgram();
    if (midiLearnHandler != nullptr)
        midiLearnHandler->removeListener(this);
}

const juce::String AudioApplication::getName() const
{
    const String& name = descriptor != nullptr ? descriptor->getName() : String::empty;
    return toJuceString(name);
}

Program* AudioApplication::getCurrentProgramObject() const noexcept
{
    ProgramBank* bank = aggregator.getCurrentProgramBank();
    return bank != nullptr ? bank->getCurrentProgram() : nullptr;
}

// The audio thread writes host parameter changes into the program named by liveProgram. Before the message thread
// deletes or replaces programs it withdraws the pointer and waits for a writer that may still hold it; the wait is
// at most one parameter store long, and the audio thread itself never waits.
void AudioApplication::withdrawLiveProgram() noexcept
{
    // Order matters: the pointer is cleared first and the count read second, while a writer raises
    // the count first and reads the pointer second. With sequentially consistent operations at
    // least one side sees the other, so either the writer finds null or this loop waits for it.
    // Weaker ordering would allow both to miss each other.
    liveProgram.store(nullptr, std::memory_order_seq_cst);
    while (liveProgramWriters.load(std::memory_order_seq_cst) != 0)
        std::this_thread::yield();
}

void AudioApplication::publishLiveProgram() noexcept
{
    // Stores null when there is no current program, in which case writers skip their store. Call
    // it only once the banks have settled, since writers may use the program from this moment on.
    liveProgram.store(getCurrentProgramObject(), std::memory_order_seq_cst);
}

void AudioApplication::parameterValueChanged(int parameterIndex, float newValue)
{
    // Raised before the pointer is read, so that withdrawLiveProgram cannot finish between the
    // read and the store.
    liveProgramWriters.fetch_add(1, std::memory_order_seq_cst);
    if (Program* program = liveProgram.load(std::memory_order_seq_cst))
        program->setParameterValue(parameterIndex, newValue);
    // The release pairs with the load in withdrawLiveProgram: once that loop sees zero, the
    // parameter store above is complete. The hook runs after this, so a slow hook does not hold up
    // the withdrawing thread. It also runs when no program is published, where the value reaches
    // the hook but no program.
    liveProgramWriters.fetch_sub(1, std::memory_order_release);
    onParameterValueChanged(parameterIndex, newValue);
}

float AudioApplication::getLiveParameterValue(int index) noexcept
{
    float value = std::numeric_limits<float>::quiet_NaN();
    // A reader counts as a writer here, because it too must keep the program from being deleted
    // while it looks.
    liveProgramWriters.fetch_add(1, std::memory_order_seq_cst);
    if (Program* program = liveProgram.load(std::memory_order_seq_cst))
        if (index >= 0 && index < program->getNumParameters())
            value = program->getParameterValue(index);
    liveProgramWriters.fetch_sub(1, std::memory_order_release);
    return value;
}

void AudioApplication::parameterGestureChanged(int parameterIndex, bool gestureIsStarting)
{
    if (gestureIsStarting)
        undoRedoHandler.beginParameterChange(parameterIndex);
    else
        undoRedoHandler.endParameterChange(parameterIndex);
}

// Selection -----------------------------------------------------------------------------------------------------

void AudioApplication::setCurrentProgram(int programIndex, bool force)
{
    ProgramBank* bank = aggregator.getCurrentProgramBank();
    if (bank == nullptr || programIndex < 0 || programIndex >= bank->getNumPrograms())
        return;
    if (!force && programIndex == bank->getCurrentProgramIndex())
        return;
    // The index has to move first, since applyCurrentProgram finds its program through the
    // aggregator.
    bank->setCurrentProgramIndex(programIndex);
    applyCurrentProgram();
    onProgramChanged();
}

void AudioApplication::setCurrentProgram(int bankIndex, int programIndex, bool force)
{
    ProgramBank* bank = aggregator.getProgramBank(bankIndex);
    if (bank == nullptr || programIndex < 0 || programIndex >= bank->getNumPrograms())
        return;
    // Both indices must match for the call to be skipped. With program 3 of bank 1 current, a
    // request for (1, 3) does nothing, while (2, 3) goes ahead even if bank 2 already stands at
    // its program 3, because the bank changes.
    if (!force && bankIndex == aggregator.getCurrentProgramBankIndex() &&
        programIndex == bank->getCurrentProgramIndex())
        return;
    aggregator.setCurrentProgramBankIndex(bankIndex);
    bank->setCurrentProgramIndex(programIndex);
    applyCurrentProgram();
    onProgramChanged();
}

void AudioApplication::setCurrentProgramBank(int bankIndex)
{
    if (bankIndex == aggregator.getCurrentProgramBankIndex() || aggregator.getProgramBank(bankIndex) == nullptr)
        return;
    aggregator.setCurrentProgramBankIndex(bankIndex);
    applyCurrentProgram();
    onProgramChanged();
}

// Metadata ------------------------------------------------------------------------------------------------------

const Variant& AudioApplication::getMetadata(const String& key)
{
    const Program* program = getCurrentProgramObject();
    return program != nullptr ? program->getMetadataValue(key) : Variant::voidValue;
}

Result AudioApplication::setMetadataWithoutUndo(const String& key, const Variant& value)
{
    // Validation comes first, so a rejected value is neither stored nor passed to the hook.
    const Result result = validateMetadata(key, value);
    if (result.failed())
        return result;
    if (Program* program = getCurrentProgramObject())
        program->setMetadataValue(key, value);
    onMetadataChanged(key, value);
    return result;
}

Result AudioApplication::setMetadata(const String& key, const Variant& value)
{
    // Taken as a copy: getMetadata returns a reference, possibly to the very value that the next
    // call overwrites, and the undo step needs the earlier one.
    const Variant oldValue = getMetadata(key);
    const Result result = setMetadataWithoutUndo(key, value);
    if (result.wasOk())
        undoRedoHandler.pushMetadataChange(Variant(key), oldValue, value);
    return result;
}

const Variant& AudioApplication::getSessionMetadata(const String& key)
{
    if (!sessionMetadata.containsKey(key))
        return Variant::voidValue;
    // This method is not const, so the cast is what selects the const overload of get. The
    // containsKey check above means the key exists here.
    return static_cast<const HashMap<String, Variant>&>(sessionMetadata).get(key);
}

Result AudioApplication::setSessionMetadata(const String& key, const Variant& value)
{
    const Result result = validateSessionMetadata(key, value);
    if (result.failed())
        return result;
    sessionMetadata.set(key, value);
    onSessionMetadataChanged(key, value);
    return result;
}

void AudioApplication::addSessionMetadata(const String& key, const Variant& value)
{
    sessionMetadata.set(key, value);
}

void AudioApplication::onNonFiniteOutput()
{
    resetProcessing();
}

// Parameters and banks ------------------------------------------------------------------------------------------

void AudioApplication::registerParameters(const Program& program)
{
    const Program* current = aggregator.getCurrentProgramBankIndex() >= 0 ? getCurrentProgramObject() : nullptr;
    for (int i = 0; i < program.getNumParameters(); ++i) {
        const float initialValue =
            current != nullptr ? current->getParameterValue(i) : program.getParameterDefaultPlainValue(i);
        std::unique_ptr<juce::RangedAudioParameter> parameter =
            HostParameterFactory::create(program.getParameter(i), initialValue);
        // Listening starts before ownership passes to the processor through release. addParameter
        // appends, so the loop order is what makes host parameter i program parameter i.
        parameter->addListener(this);
        addParameter(parameter.release());
    }
}

int AudioApplication::loadProgramBanks(const File& folder, const String& extension, const Program& defaultProgram)
{
    // Kept, so that the files this load could not read are never written over later.
    bankFolder = std::make_unique<ProgramBankFolder>(folder, extension);
    // A save that was killed half-way leaves its complete temporary behind; ten minutes is far beyond any save.
    bankFolder->removeAbandonedTemporaries(std::chrono::minutes(10));
    // Loading adds banks, which may move or replace programs, so writers are kept out for the
    // whole load. Host changes arriving meanwhile still reach onParameterValueChanged but are not
    // stored in a program.
    withdrawLiveProgram();
    const int numLoaded = bankFolder->loadProgramBanks(aggregator, defaultProgram, descriptor, *persistenceManager,
                                                       compatibilityHandler.get());
    publishLiveProgram();
    return numLoaded;
}

void AudioApplication::registerProgramBanks(const File& folder, const String& extension, const String& defaultBankName,
                                            const Program& defaultProgram, bool createDefaultBank)
{
    loadProgramBanks(folder, extension, defaultProgram);
    // Looked up only after loading, as the bank may come from the folder. When the name is not
    // found, the current bank index stays as it is.
    const int defaultIndex = aggregator.indexOfProgramBank(defaultBankName);
    if (defaultIndex >= 0)
        aggregator.setCurrentProgramBankIndex(defaultIndex);
    if (aggregator.getNumProgramBanks() == 0 && createDefaultBank)
        aggregator.addProgramBank(ProgramBank(defaultBankName, defaultProgram, descriptor), true);
    // loadProgramBanks has already published, but the current bank may have changed since then.
    publishLiveProgram();
}

void AudioApplication::registerProgramBanksAsync(const File& folder, const String& extension,
                                                 const String& defaultBankName, const Program& defaultProgram,
                                                 bool createDefaultBank)
{
    // Assigning to a std::thread that is still joinable terminates the process, so an earlier
    // worker is joined first.
    waitForProgramBanks();
    if (createDefaultBank) {
        withdrawLiveProgram();
        aggregator.addProgramBank(ProgramBank(defaultBankName, defaultProgram, descriptor), true);
        publishLiveProgram();
    }
    // Everything but this is captured by value, because the caller's arguments may be gone before
    // the worker reads them.
    bankLoader = std::thread([this, folder, extension, defaultProgram] {
        loadProgramBanks(folder, extension, defaultProgram);
        updateProgramBanks();
        if (const Program* current = getCurrentProgramObject()) {
            // storeProgram may rename its argument and change its flags, so it is given a copy
            // rather than the bank's own object.
            Program program = *current;
            storeProgram(program);
        }
    });
}

void AudioApplication::changeProgramBanks(const std::function<void(ProgramBankAggregator&)>& change)
{
    // The pointer stays withdrawn until change returns. Selecting a program from inside change
    // would publish it early, through applyCurrentProgram, and let writers in while the banks are
    // still being altered.
    withdrawLiveProgram();
    if (change)
        change(aggregator);
    publishLiveProgram();
}

void AudioApplication::waitForProgramBanks()
{
    // Not joinable when no worker was started or it was joined already, so repeated calls return
    // at once. The worker itself must not call this, since a thread cannot join itself.
    if (bankLoader.joinable())
        bankLoader.join();
}

void AudioApplication::updateProgramBanks()
{
    withdrawLiveProgram();
    for (int i = 0; i < aggregator.getNumProgramBanks(); ++i)
        compatibilityHandler->updateProgramBank(*aggregator.getProgramBank(i));
    publishLiveProgram();
}

void AudioApplication::setMidiLearnHandler(std::unique_ptr<MidiLearnHandler> handler)
{
    if (handler == nullptr || handler == midiLearnHandler)
        return;
    // The old handler is destroyed by the assignment below, so the listener is removed while it
    // still exists.
    if (midiLearnHandler != nullptr)
        midiLearnHandler->removeListener(this);
    midiLearnHandler = std::move(handler);
    midiLearnHandler->addListener(this);
}

void AudioApplication::setProgramBankPersistenceManager(std::unique_ptr<ProgramBankPersistenceManager> manager)
{
    if (manager != nullptr && manager != persistenceManager)
        persistenceManager = std::move(manager);
}

void AudioApplication::setProgramBackwardCompatibilityHandler(
    std::unique_ptr<ProgramBackwardCompatibilityHandler> handler)
{
    if (handler != nullptr && handler != compatibilityHandler)
        compatibilityHandler = std::move(handler);
}

void AudioApplication::applyCurrentProgram()
{
    // Published before the values are pushed, so host writes arriving during the loop go to the
    // new program. No withdrawal is needed: selection deletes nothing, and a writer still busy
    // with the previous program finishes on a live object.
    publishLiveProgram();
    Program* program = getCurrentProgramObject();
    if (program == nullptr)
        return;

    const juce::Array<juce::AudioProcessorParameter*>& hostParameters = getParameters();
    for (int i = 0; i < program->getNumParameters(); ++i) {
        const float value = program->getParameterValue(i);
        // setValue does not call the parameter's listeners, so parameterValueChanged is not
        // triggered and the hook is called directly below. Program parameters beyond the
        // registered host parameters still reach the hook.
        if (i < hostParameters.size())
            hostParameters[i]->setValue(value);
        onParameterValueChanged(i, value);
    }

    // Metadata can enter a program without validateMetadata, for instance from a bank file, so it
    // is checked here. A value that fails is kept in the program but not passed to the hook.
    for (const auto& entry : program->getMetadataMap())
        if (validateMetadata(entry.key, entry.value.value).wasOk())
            onMetadataChanged(entry.key, entry.value.value);

    // addSessionMetadata stores without validation, hence the same check.
    for (const auto& entry : sessionMetadata)
        if (validateSessionMetadata(entry.key, entry.value).wasOk())
            onSessionMetadataChanged(entry.key, entry.value);

    // A program with no entry leaves the loaded bindings untouched, whereas an entry holding a
    // void value clears them.
    if (midiLearnHandler != nullptr && program->hasMetadata(midiLearnHandler->getMetadataKey())) {
        const Variant& bindings = program->getMetadataValue(midiLearnHandler->getMetadataKey());
        if (bindings.isVoid())
            midiLearnHandler->clearProgramBindings();
        else
            midiLearnHandler->loadProgramBindings(bindings);
    }

    // The recorded steps belong to the state before this program was applied, and undoing them now
    // would write old values into it.
    undoRedoHandler.clear();
}

Result AudioApplication::storeProgram(Program& program)
{
    // The bank is matched by the name the program carries. With neither that bank nor a current
    // one there is nowhere to store it, and the call succeeds without changing anything.
    const int bankIndex = aggregator.indexOfProgramBank(program.getBank());
    ProgramBank* current = aggregator.getCurrentProgramBank();
    if (bankIndex < 0 && current == nullptr)
        return Result::success();

    String freeName = program.getName();
    // Only a program going into a bank other than its own can need a new name. If "Lead" and "Lead
    // 2" are taken, the loop ends with "Lead 3". The check at the top of the body fails the call
    // at suffix 1001, after the plain name and suffixes 2 to 1000 were all found taken.
    if (bankIndex < 0) {
        // Bounded, so that no name (however it compares) can keep the caller, often a host restoring a session,
        // looping.
        for (int32_t suffix = 2; current->containsProgram(freeName); ++suffix) {
            if (suffix > maxUniqueNameSuffix)
                return Result::failure(String("No free name for the program ") + program.getName() + " in the bank " +
                                       current->getName());
            freeName = program.getName() + " " + String(suffix, "%d");
        }
    }

    // The failing return lies above this line, so a failure leaves both the banks and the
    // published pointer as they were.
    withdrawLiveProgram();
    if (bankIndex >= 0) {
        aggregator.setCurrentProgramBankIndex(bankIndex);
        ProgramBank& bank = *aggregator.getProgramBank(bankIndex);
        const int programIndex = bank.indexOfProgram(program.getName());
        if (programIndex >= 0) {
            bank.setCurrentProgramIndex(programIndex);
            // The program already in the bank stays in place and takes over the values; the
            // argument is not added.
            bank.getProgram(programIndex)->setParameterValuesFrom(program);
        } else {
            program.setTemporary(true);
            program.setReadOnly(false);
            bank.addProgram(program, true);
        }
    } else {
        // The argument is the caller's object, so the caller sees the new flags and, in this
        // branch, the new name as well.
        program.setTemporary(true);
        program.setReadOnly(false);
        program.setName(freeName);
        current->addProgram(program, true);
    }
    publishLiveProgram();
    return Result::success();
}

Result AudioApplication::handleEvent(Event event)
{
    return Result::failure(String("Unsupported event ") + String(event.getName()));
}

// MIDI learn ----------------------------------------------------------------------------------------------------

void AudioApplication::startMidiLearn(int scope, int32_t target, float min, float max, const Variant& data, bool tap,
                                      std::optional<MidiAssignment> replaced)
{
    // The scope is checked before the cast below, so only 0 and 1 ever become a MidiBindingScope.
    if (midiLearnHandler == nullptr || (scope != 0 && scope != 1))
        return;
    MidiBinding binding;
    binding.scope = static_cast<MidiBindingScope>(scope);
    binding.target = target;
    binding.min = min;
    binding.max = max;
    binding.data = data;
    binding.tap = tap;
    midiLearnHandler->startLearning(binding, replaced);
}

void AudioApplication::midiLearnRequested(int scope, const MidiLearnRequest& request)
{
    startMidiLearn(scope, request.parameterIndex, request.min, request.max, request.data, request.tap);
}

void AudioApplication::cancelMidiLearn()
{
    if (midiLearnHandler != nullptr)
        midiLearnHandler->cancelLearning();
}

bool AudioApplication::isMidiLearning() const noexcept
{
    return midiLearnHandler != nullptr && midiLearnHandler->isLearning();
}

void AudioApplication::programMidiBindingChanged(MidiLearnHandler& handler, const MidiBinding&, MidiBindingChange)
{
    // Ignores a handler other than the installed one, whose bindings do not belong in the current
    // program.
    if (&handler != midiLearnHandler.get())
        return;
    if (Program* program = getCurrentProgramObject())
        handler.storeProgramBindings(*program);
}

} // namespace Vantor::juce_ext
