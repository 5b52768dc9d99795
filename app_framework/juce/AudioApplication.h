#pragma once

#include "app_framework/AbstractUndoRedoHandler.h"
#include "app_framework/AudioApplicationDescriptor.h"
#include "app_framework/MidiBinding.h"
#include "app_framework/MidiBindingChangeBroadcaster.h"
#include "app_framework/MidiLearnHandler.h"
#include "app_framework/Program.h"
#include "app_framework/ProgramBackwardCompatibilityHandler.h"
#include "app_framework/ProgramBankAggregator.h"
#include "app_framework/ProgramBankFolder.h"
#include "app_framework/ProgramBankPersistenceManager.h"
#include "app_framework/TapTempoHistory.h"
#include "app_framework/juce/AudioApplicationStateEncryptor.h"
#include "app_framework/juce/MidiActionQueue.h"
#include "app_framework/juce/MidiLearnListener.h"
#include "core/Event.h"
#include "core/File.h"
#include "core/HashMap.h"
#include "core/Result.h"
#include "core/String.h"
#include "core/Variant.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <thread>

namespace Vantor::juce_ext {

/** The framework's JUCE audio processor: a programmable application whose host parameters mirror the current
    program of its program banks.

    It owns the bank aggregator (and through it the current program: the current program of the current bank), the
    session metadata (state of the running instance that belongs to no program), the undo history, the MIDI-learn
    handler and three exchangeable strategy objects. Host parameter i is program parameter i. A product derives from
    it, supplies getApplicationDescriptor, processAudioBlock and JUCE's editor operations, and extends it through the
    virtual hooks below. The product's constructor makes it usable, in this order: setProgramBackwardCompatibility-
    Handler, registerParameters, registerProgramBanks, setMidiLearnHandler, addSessionMetadata per key,
    updateProgramBanks, applyCurrentProgram. Operations that need a current program do nothing while there is none.

    Threads. Selection, metadata, bank and state operations come from the message thread (or the host's state
    thread). processBlock, handleMidiMessage and learnFromMidiMessage run on the audio thread and never allocate,
    lock or touch a file: host parameter writes there reach the current program as relaxed atomic stores through a
    published pointer that the message thread withdraws, and waits out, before it deletes or replaces programs; MIDI
    binding hits that need the message thread (preset navigation, tap tempo, completed learns) go through a fixed
    queue and one pre-made asynchronous update.
*/
class AudioApplication : public juce::AudioProcessor,
                         public juce::AudioProcessorParameter::Listener,
                         public MidiLearnListener,
                         public MidiBindingChangeListener
{
public:
    /** The application's undo history: host parameter gestures and metadata changes of the current program. */
    class UndoRedoHandler final : public AbstractUndoRedoHandler
    {
    public:
        explicit UndoRedoHandler(AudioApplication& application) : application(application) {}

        /** Opens the gesture of host parameter `index`, noting its current value; a gesture of that index still open
            is replaced. An index that is no host parameter is ignored. The thread of the gesture; allocates. */
        void beginParameterChange(int index);
        /** Closes the gesture of `index` and records it with the value the parameter has now, even when unchanged.
            Nothing without an open gesture. */
        void endParameterChange(int index);
        /** Records a change of metadata `key` (a String Variant) from `oldValue` to `newValue`. */
        void pushMetadataChange(const Variant& key, const Variant& oldValue, const Variant& newValue);
        /** Number of gestures begun and not yet ended. */
        int getNumPendingGestures() const noexcept { return pendingGestures.count(); }

    protected:
        void undoAction(const Action& action) override;
        void redoAction(const Action& action) override;

    private:
        void apply(const Action& action, const Variant& value);

        AudioApplication& application;
        HashMap<int, Action> pendingGestures;
    };

    /** The play head of the standalone program: present, not playing, with only a tempo. */
    class StandaloneBasicAudioPlayHead final : public juce::AudioPlayHead
    {
    public:
        /** The tempo alone; no time, bar, signature or loop. Any thread; never allocates. */
        juce::Optional<PositionInfo> getPosition() const override;
        bool canControlTransport() override { return false; }
        void transportPlay(bool) override {}
        void transportRecord(bool) override {}
        void transportRewind() override {}
        /** Sets the tempo reported from now on. Any thread. */
        void setBpm(double beatsPerMinute) noexcept { bpm.store(beatsPerMinute, std::memory_order_relaxed); }
        double getBpm() const noexcept { return bpm.load(std::memory_order_relaxed); }

    private:
        std::atomic<double> bpm{120.0};
    };

    /** Builds the members; registers no parameter and no bank. `descriptor` must outlive the application. */
    explicit AudioApplication(const AudioApplicationDescriptor* descriptor);
    ~AudioApplication() override;

    AudioApplication(const AudioApplication&) = delete;
    AudioApplication& operator=(const AudioApplication&) = delete;

    // JUCE processor --------------------------------------------------------------------------------------------

    /** The descriptor's name. */
    const juce::String getName() const override;
    /** The host sees one program, 0, called "Default"; program operations of the host are ignored. */
    int getNumPrograms() override { return 1; }
    int getCurrentProgram() override { return 0; }
    void setCurrentProgram(int) override {}
    const juce::String getProgramName(int) override { return "Default"; }
    void changeProgramName(int, const juce::String&) override {}
    double getTailLengthSeconds() const override { return 0.0; }
    bool acceptsMidi() const override { return true; }
    bool producesMidi() const override { return false; }

    /** setSampleRate, then setMaximumBlockSize. Called while processing is stopped. */
    void prepareToPlay(double sampleRate, int maximumExpectedSamplesPerBlock) override;
    /** onReleaseResources. */
    void releaseResources() override;
    /** Flushes denormals for the block, clears the output channels that have no input, then processAudioBlock.
        Audio thread; allocates nothing itself. */
    void processBlock(juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midiMessages) override;

    /** Appends the state blob: the current program's JSON with a "Session Metadata" member when there is session
        metadata, as UTF-8 with a terminating zero byte, through the state encryptor. */
    void getStateInformation(juce::MemoryBlock& destData) override;
    /** Restores session metadata and the current program from a blob. Whatever a host hands over (empty, cut,
        garbage, another version) never crashes: values that read and validate are restored, everything else stays
        as it was. */
    void setStateInformation(const void* data, int sizeInBytes) override;

    /** Mirrors a host parameter change into the current program, then onParameterValueChanged. The thread of the
        change (the audio thread for automation and MIDI); never allocates. */
    void parameterValueChanged(int parameterIndex, float newValue) override;
    /** Opens or closes an undo step of the parameter. */
    void parameterGestureChanged(int parameterIndex, bool gestureIsStarting) override;

    // Application ----------------------------------------------------------------------------------------------

    /** The product's descriptor. */
    virtual const AudioApplicationDescriptor* getApplicationDescriptor() const = 0;

    /** Makes program `programIndex` of the current bank current, applies it and calls onProgramChanged. Without
        `force`, selecting the program that is current already does nothing. An index outside the bank is ignored. */
    virtual void setCurrentProgram(int programIndex, bool force);
    /** As above for bank `bankIndex` and its program `programIndex`. */
    virtual void setCurrentProgram(int bankIndex, int programIndex, bool force);
    /** Makes bank `bankIndex` current and applies its own current program; nothing when it is current already or
        outside the aggregator. */
    virtual void setCurrentProgramBank(int bankIndex);

    /** The current program's value of `key`; a void Variant when the key or the program is absent. */
    virtual const Variant& getMetadata(const String& key);
    /** setMetadataWithoutUndo, and on success one undo step from the old to the new value. */
    virtual Result setMetadata(const String& key, const Variant& value);
    /** The session value of `key`, or a shared void Variant. */
    virtual const Variant& getSessionMetadata(const String& key);
    /** After validateSessionMetadata, stores the value and calls onSessionMetadataChanged; not recorded for undo. */
    virtual Result setSessionMetadata(const String& key, const Variant& value);
    virtual ProgramBankAggregator& getProgramBankAggregator() { return aggregator; }
    /** Runs `change` on the banks while the audio thread's host parameter writes are held off, then lets them
        reach the program that is current afterwards; for every change that adds, removes or replaces banks or
        programs outside this class. `change` must not call back into the banks' own changing members of this
        class (setCurrentProgram, setCurrentProgramBank). Message thread; waits at most one parameter store. */
    void changeProgramBanks(const std::function<void(ProgramBankAggregator&)>& change);

    /** Called by the product's block body after it zeroed non-finite output: resetProcessing. */
    virtual void onNonFiniteOutput();
    /** A warning the standalone shell shows before quitting; empty here. */
    virtual String getUnsavedSettingsMessage() { return String::empty; }

    /** Creates one host parameter per parameter of `program`, in index order, and listens to each. Call once, before
        the host sees the processor. */
    virtual void registerParameters(const Program& program);
    /** Loads the banks of `folder` (loadProgramBanks), makes the bank `defaultBankName` current when there is one,
        and when no bank was found and `createDefaultBank` is set adds an in-memory bank of that name holding a copy
        of `defaultProgram`. */
    virtual void registerProgramBanks(const File& folder, const String& extension, const String& defaultBankName,
                                      const Program& defaultProgram, bool createDefaultBank);
    /** The same work on a worker thread: when `createDefaultBank` is set the in-memory default bank is added and made
        current at once; the worker then loads the folder's banks, runs updateProgramBanks and stores the current
        program again (storeProgram), and the call returns without waiting. Nothing else may touch the banks until
        waitForProgramBanks has returned; a registration still running is waited for first. Message thread. */
    virtual void registerProgramBanksAsync(const File& folder, const String& extension, const String& defaultBankName,
                                           const Program& defaultProgram, bool createDefaultBank);
    /** Blocks until the worker of registerProgramBanksAsync, if any, has finished. Message thread. */
    void waitForProgramBanks();
    /** Stores a session value without validation or hook (the product's defaults). */
    virtual void addSessionMetadata(const String& key, const Variant& value);
    /** Take ownership; null changes nothing; a different object replaces and destroys the installed one. The MIDI
        handler is then listened to. Message thread, while processing is stopped. */
    virtual void setMidiLearnHandler(std::unique_ptr<MidiLearnHandler> handler);
    virtual void setProgramBankPersistenceManager(std::unique_ptr<ProgramBankPersistenceManager> manager);
    virtual void setProgramBackwardCompatibilityHandler(std::unique_ptr<ProgramBackwardCompatibilityHandler> handler);
    /** After validateMetadata, stores the value in the current program and calls onMetadataChanged; no undo step
        and no lock check. */
    virtual Result setMetadataWithoutUndo(const String& key, const Variant& value);
    /** Runs the compatibility handler over every bank. */
    virtual void updateProgramBanks();
    /** Pushes the current program to the host parameters (without notifying the host) and onParameterValueChanged,
        passes its valid metadata and the valid session metadata to the change hooks, loads its MIDI bindings when it
        has an entry for them, and clears the undo history. */
    virtual void applyCurrentProgram();
    /** Puts `program` into the banks and makes it current: into its bank when bank and name are known there,
        otherwise added as a temporary program (to its bank when that exists, else to the current bank, named with
        the first free suffix " 2", " 3", ... up to maxUniqueNameSuffix). Fails, changing nothing, when every one of
        those names is taken. Neither applies it nor calls onProgramChanged. */
    virtual Result storeProgram(Program& program);

    /** The highest suffix storeProgram tries when it renames a program. */
    static constexpr int maxUniqueNameSuffix = 1000;
    /** Carries out an application event; here every event fails with "Unsupported event " and the event's name
        (code 0). A product overrides it for the events it knows. */
    virtual Result handleEvent(Event event);
    /** Asks the play head for its position and caches the answer; empty, leaving the cache, without a play head.
        Audio thread. */
    virtual juce::Optional<juce::AudioPlayHead::PositionInfo> getCurrentPosition();

    /** Hooks, empty or "OK" here. Value and metadata hooks run on the thread of the change. */
    virtual void onParameterValueChanged(int index, float value) {}
    virtual Result validateMetadata(const String& key, const Variant& value) { return Result::success(); }
    virtual Result validateSessionMetadata(const String& key, const Variant& value) { return Result::success(); }
    virtual void onMetadataChanged(const String& key, const Variant& value) {}
    virtual void onSessionMetadataChanged(const String& key, const Variant& value) {}
    /** Called first by getStateInformation. */
    virtual void prepareStateInformation() {}
    virtual void onProgramChanged() {}
    virtual void resetProcessing() {}
    virtual void setSampleRate(float sampleRate) {}
    virtual void setMaximumBlockSize(int maximumBlockSize) {}
    virtual void onReleaseResources() {}
    /** The product's block body. Audio thread. */
    virtual void processAudioBlock(juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midiMessages) = 0;

    /** Applies the MIDI bindings to one message: a controller moves each parameter bound to its number to
        min + (max - min) * value / 127, a program change toggles each bound parameter between its min and max, and
        special and tap bindings are queued for the message thread. Program bindings of a number hide its global
        ones; targets outside the host parameters are ignored. Audio thread; never allocates or locks. */
    virtual void handleMidiMessage(juce::MidiMessage message);
    /** Carries out a special binding on the message thread: "Preset - Next", "Preset - Previous" (both wrapping)
        and "Preset - User selected" (its data's "Bank" and "Preset"), each dropping the unsaved edits of the program
        it leaves. `timeMs` is when the message arrived (MidiActionQueue::nowMs). A product adds its own targets. */
    virtual void onMidiMessageSpecialBinding(const MidiBinding& binding, int64_t timeMs);
    /** Records a tap of a tap binding on the message thread and, once three taps lie close enough, sets the bound
        parameter from their average interval (the binding's min and max are milliseconds). */
    virtual void onMidiMessageTap(const MidiBinding& binding, int64_t timeMs);

    /** Arms the MIDI-learn handler for a binding of `scope` (0 program, 1 global) to `target`, replacing `replaced`
        when given. Nothing without a handler. Message thread. */
    void startMidiLearn(int scope, int32_t target, float min, float max, const Variant& data, bool tap,
                        std::optional<MidiAssignment> replaced = std::nullopt);
    /** Hands a controller or program change to the armed handler; the binding completes on the message thread.
        Other messages leave learning armed. Audio thread; never allocates. */
    void learnFromMidiMessage(const juce::MidiMessage& message, bool stopLearning);
    /** Disarms learning. */
    void cancelMidiLearn();
    /** Whether a MIDI-learn handler is installed and armed. Any thread. */
    bool isMidiLearning() const noexcept;

    /** Runs at once what the audio thread left for the message thread (binding hits, completed learns); the
        asynchronous update does the same on its own. Message thread. */
    void dispatchPendingMidiActions();

    /** For offline rendering, where the host waits for each block: carries out the binding hits queued so far (a
        program change among them) before the block goes on, so that a change is heard in the block its message
        arrives in, whatever the machine's timing. On the message thread it dispatches them itself; on another
        thread it waits for the message thread to have carried them out, for at most two seconds (a message thread
        that is itself waiting for the block then leaves them to their usual time). Not for real-time use: it
        waits. */
    void carryOutQueuedMidiActions();

    void midiLearnRequested(int scope, const MidiLearnRequest& request) override;
    /** Writes the program bindings of the application's own handler into the current program. */
    void programMidiBindingChanged(MidiLearnHandler& handler, const MidiBinding& binding,
                                   MidiBindingChange change) override;
    void globalMidiBindingChanged(MidiLearnHandler& handler, const MidiBinding& binding,
                                  MidiBindingChange change) override
    {}

    /** Loads every bank file of `folder` whose extension is exactly `extension` (folders first, then names ignoring
        case), each sorted and added without being made current, after removing the temporaries of bank saves that
        were interrupted more than ten minutes ago. Answers the number of banks added. */
    int loadProgramBanks(const File& folder, const String& extension, const Program& defaultProgram);
    /** The folder of the last loadProgramBanks, with the files it could not load (which its saves refuse to write
        over); null before the first load. Message thread, after waitForProgramBanks. */
    const ProgramBankFolder* getProgramBankFolder() const noexcept { return bankFolder.get(); }

    /** The current program of the current bank, or null. Message thread. */
    Program* getCurrentProgramObject() const noexcept;
    UndoRedoHandler& getUndoRedoHandler() noexcept { return undoRedoHandler; }
    MidiLearnHandler* getMidiLearnHandler() const noexcept { return midiLearnHandler.get(); }
    ProgramBackwardCompatibilityHandler* getProgramBackwardCompatibilityHandler() const noexcept
    {
        return compatibilityHandler.get();
    }
    ProgramBankPersistenceManager* getProgramBankPersistenceManager() const noexcept
    {
        return persistenceManager.get();
    }
    const HashMap<String, Variant>& getSessionMetadataMap() const noexcept { return sessionMetadata; }
    /** The current program's stored normalised value of host parameter `index`, read through the same published
        program pointer as the host parameter writes; NaN while no program is published or outside its parameters.
        Any thread; lock-free, allocates nothing. */
    float getLiveParameterValue(int index) noexcept;
    /** The position last cached by getCurrentPosition. Audio thread. */
    const juce::Optional<juce::AudioPlayHead::PositionInfo>& getCachedPosition() const noexcept
    {
        return cachedPosition;
    }

private:
    class AsyncDispatcher;

    void setHostParameterNotifying(int index, float value) noexcept;
    void queueMidiAction(const MidiBinding& binding, MidiAction::Kind kind) noexcept;
    void navigatePresets(int step);
    void publishLiveProgram() noexcept;
    void withdrawLiveProgram() noexcept;
    void restoreDefaultState(String& text);

    const AudioApplicationDescriptor* descriptor;
    ProgramBankAggregator aggregator;
    UndoRedoHandler undoRedoHandler;
    std::unique_ptr<ProgramBackwardCompatibilityHandler> compatibilityHandler;
    std::unique_ptr<ProgramBankPersistenceManager> persistenceManager;
    std::unique_ptr<ProgramBankFolder> bankFolder;
    std::unique_ptr<MidiLearnHandler> midiLearnHandler;
    HashMap<String, Variant> sessionMetadata;
    juce::Optional<juce::AudioPlayHead::PositionInfo> cachedPosition;
    std::unique_ptr<AudioApplicationStateEncryptor> stateEncryptor;

    std::atomic<Program*> liveProgram{nullptr};
    std::atomic<int> liveProgramWriters{0};
    MidiActionQueue midiActions;
    // How many binding hits were queued, and how many the message thread has carried out.
    std::atomic<uint32_t> midiActionsQueued{0};
    std::atomic<uint32_t> midiActionsDone{0};
    TapTempoHistory tapHistory;
    std::unique_ptr<AsyncDispatcher> asyncDispatcher;
    std::thread bankLoader;
};

} // namespace Vantor::juce_ext
