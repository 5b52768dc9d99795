#pragma once

#include "app_framework/ParameterBinder.h"
#include "app_framework/juce/AudioApplication.h"
#include "core/ConcurrentMessageBroadcaster.h"
#include "dsp/PeakDetector.h"
#include "dsp/PeakHolder.h"
#include "models/pedals_effects/GuitarTuner.h"
#include "models/pedals_effects/NoiseGate.h"
#include "product/ZelvikAssembly.h"
#include "product/ZelvikAudioProcessor.h"
#include "product/ZelvikController.h"
#include "product/ZelvikServices.h"
#include "services/exchange/juce/MirrexManager.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_events/juce_events.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <limits>
#include <memory>
#include <vector>

/** The product's audio processor: the one juce::AudioProcessor that the standalone program and the plug-ins create.

    Around the signal chain it owns the tuner, the two noise gates, the four level meters, the input and output gains
    and the routing mode; it owns the slot controller, the parameter binder that routes host parameters to the
    chain, and the service bindings. It announces what happens to it with numbered messages (processorEvent) through
    its broadcaster base, with the sender senderName; the controller is the listener it installs, the editor adds
    itself while it lives.

    Threads. Construction, destruction, programs, metadata and the editor belong to the message thread (or the
    host's thread that builds the processor). Gains, routing mode and gate parameters are written as relaxed stores
    from the thread of the change and read by the block. Messages 5 and 6 can be caused on the audio thread: 6 is
    delivered there at once, lock-free (the listeners of the broadcaster base are an atomically published list),
    and 5 is handed to the message thread through an atomic flag that a timer there takes up, so the audio side
    neither allocates nor locks.
    No message is sent once destruction has begun.
*/
class ZelvikAudioApplication : public Vantor::juce_ext::AudioApplication,
                               public Vantor::ConcurrentMessageBroadcaster,
                               public MirrexPluginInterface::PluginProcessorInterface,
                               public juce::VST3ClientExtensions
{
public:
    /** The application's message numbers (MessageBroadcaster::Message::type). */
    enum processorEvent : int32_t
    {
        /** After a program was applied; no payload. */
        programApplied = 0,
        /** First step of a state request; no payload. */
        beforeStateSave = 1,
        /** After tuner, gates, meters and chain took a new rate; payload: the rate, a float. */
        sampleRateChanged = 2,
        /** After preparation for a new maximum block size; payload: the size, an int32_t. */
        blockSizeChanged = 3,
        /** After the chain took a new tempo, on the message thread; no payload. */
        tempoChanged = 4,
        /** After processing was reset, on the message thread; no payload. */
        processingReset = 5,
        /** A module's host parameter (5 to 172) changed, on the changing thread; payload: ModuleParameterChange. */
        moduleParameterChanged = 6,
        /** The "Tuner - Show/Hide" target fired, on the message thread; no payload. */
        tunerToggleRequested = 7
    };

    /** One announcement: type is a processorEvent, sender is senderName, data the payload (valid during delivery). */
    using Message = Vantor::MessageBroadcaster::Message;

    /** The payload of moduleParameterChanged: {host parameter index; normalised value}. */
    using ModuleParameterChange = ZelvikController::ParameterChange;

    /** The channel layout of the block. */
    enum RoutingMode : int32_t
    {
        Mono = 0,
        MonoStereo = 1,
        Stereo = 2
    };

    /** The sender text of every message, one process-wide constant. */
    static const char* const senderName;

    /** The period of the editor's timer in milliseconds: 30 Hz. */
    static constexpr int editorTimerIntervalMs = 1000 / 30;

    /** Builds everything from `assembly` (its look-and-feel hold first; its module table goes to the model registry
        and the controller, its editor factory serves createEditor), loads the banks synchronously, registers the
        193 host parameters with the current program's values as their defaults and applies the current program. Runs on
       the thread of createPluginFilter; allocates, reads the banks folder and the global MIDI bindings file. Throws
       what Zelvik::Model::setModuleTable throws for a bad table. */
    explicit ZelvikAudioApplication(const ZelvikAssembly& assembly);
    ~ZelvikAudioApplication() override;

    /** Both bases register listeners: JUCE's processor listeners and the application's message listeners. */
    using juce::AudioProcessor::addListener;
    using juce::AudioProcessor::removeListener;
    using Vantor::ConcurrentMessageBroadcaster::addListener;
    using Vantor::ConcurrentMessageBroadcaster::removeListener;

    // JUCE processor --------------------------------------------------------------------------------------------

    /** The assembly's new main editor, handed to the controller and with its timer running at 30 Hz; null when the
        assembly has no editor factory. The caller owns it. Message thread. */
    juce::AudioProcessorEditor* createEditor() override;
    /** Whether the assembly provides an editor factory. */
    bool hasEditor() const override { return editorFactory != nullptr; }
    /** The assembly's windows of the service flows; null when it has none. */
    const MirrexWindows* getServiceWindows() const noexcept { return serviceWindows; }
    /** Whether the block body can process the layout: a main input of one or two channels and a main output of one
        or two channels (the channel types do not matter: one channel is the guitar, two are left and right). A
        layout without input or without output, or with more than two channels on either, is refused rather than
        accepted and then played as silence. For a host that hands over whole buses (isWholeBusHost()) only two
        channels in and two out. Any thread; allocates nothing. */
    bool isBusesLayoutSupported(const BusesLayout& layout) const override;
    /** Asks the VST3 host its name. A host named "Ardour" gives a plug-in every channel its bus had when the
        plug-in was loaded, whatever arrangement it set since: on a mono track it sets one channel and hands over
        two, and JUCE's wrapper then processes silence instead of the track. Such a host is kept on two channels.
        Message thread (the controller's connection); allocates. */
    void setIHostApplication(Steinberg::FUnknown* host) override;
    /** Whether the VST3 host hands over whole buses, so that only the two-channel layouts are granted. Any thread;
        allocates nothing. */
    bool isWholeBusHost() const noexcept { return wholeBusHost.load(std::memory_order_relaxed); }
    /** How long the output rings on after the input stops: the longest settle time of the delays and reverbs in the
        effect slots that are switched on ("Status" at 0.5 or more), in seconds; 0 when none is. Follows the current
        program and those parameters at every call. Any thread; allocates nothing. */
    double getTailLengthSeconds() const override;
    /** Mirrors the change; for host parameters 5 to 172 with module forwarding on and a value that differs from the
        stored one, first broadcasts moduleParameterChanged. The thread of the change; allocates nothing. */
    void parameterValueChanged(int parameterIndex, float newValue) override;

    // Framework hooks ---------------------------------------------------------------------------------------------

    const Vantor::AudioApplicationDescriptor* getApplicationDescriptor() const override;
    /** The framework's application of the current program, then programApplied. */
    void applyCurrentProgram() override;
    /** Copies the values of `program`'s parameters and metadata keys of the same names into the current program,
        then applies it (metadata entries are validated there). Message thread. */
    void loadProgramValues(const Vantor::Program& program);
    void onParameterValueChanged(int index, float value) override;
    Vantor::Result validateMetadata(const Vantor::String& key, const Vantor::Variant& value) override;
    void onMetadataChanged(const Vantor::String& key, const Vantor::Variant& value) override;
    void onSessionMetadataChanged(const Vantor::String& key, const Vantor::Variant& value) override;
    /** Broadcasts beforeStateSave. */
    void prepareStateInformation() override;
    /** Clears the input peak, resets tuner, gates, meters and chain, then posts processingReset to the message
        thread. Audio thread allowed: lock-free, allocates nothing. */
    void resetProcessing() override;
    /** Prepares tuner, gates, chain and meters for the rate, then broadcasts sampleRateChanged. */
    void setSampleRate(float sampleRate) override;
    /** Sizes tuner, gates and chain for n > 0, then broadcasts blockSizeChanged (also for n <= 0). */
    void setMaximumBlockSize(int maximumBlockSize) override;
    /** The block body: the usage report, MIDI to learning or the bindings, the host tempo, then the routing mode's
        layout (input peak, input gain, input meters, tuner, gates, chain, output gain, output meters, the non-finite
        guard and the mono copy). A block longer than the prepared size runs through the layout in pieces of that
        size. No output sample is subnormal. A host tempo that is not a positive number is ignored. Audio thread;
        allocates nothing; its own hand-overs take no lock (a MIDI binding hit for the message thread is posted by
        the framework's queue). */
    void processAudioBlock(juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midiMessages) override;
    /** The framework's block; while the host's bypass is fading out, the processed block crossfaded from the dry
        one. Audio thread; allocates nothing. */
    void processBlock(juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midiMessages) override;
    /** The host's bypass: the input as it is (outputs beyond the inputs silent), reached through a crossfade of
        hostBypassFadeSeconds from the processed output, during which the chain keeps running; back the same way.
        Audio thread; allocates nothing. */
    void processBlockBypassed(juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midiMessages) override;
    using juce::AudioProcessor::processBlock;
    using juce::AudioProcessor::processBlockBypassed;

    /** How long the host's bypass takes to switch on or off: 5 ms, as the chain's own switches. */
    static constexpr double hostBypassFadeSeconds = 0.005;
    /** The framework's special targets, then "Tap Tempo" (standalone program only: the process-wide tap tracker, a
        measured tempo written to "Preset BPM") and "Tuner - Show/Hide" (tunerToggleRequested). Message thread, where
        the framework's action queue delivers it; `timeMs` is monotonic. */
    void onMidiMessageSpecialBinding(const Vantor::MidiBinding& binding, int64_t timeMs) override;

    // Preset-sharing binding --------------------------------------------------------------------------------------

    bool isProgramUploadEnabled() const override { return false; }
    bool isFolderUploadEnabled() const override { return false; }
    void serviceSessionChanged() override {}

    /** Delivers now what the audio thread left for the message thread (a new tempo, a processingReset) instead of
        waiting for the handover timer. Message thread. */
    void dispatchPendingAnnouncements();

    /** A level on its way to a new value (audio thread only): the gain reached, the target, the change per sample
        and the samples left; not started until the first block, which takes the value at once. */
    struct GainGlide
    {
        float current = 1.0f;
        float target = 1.0f;
        float step = 0.0f;
        int remaining = 0;
        bool started = false;
    };

    /** How long a change of Input Level or Output Level takes at least: 5 ms, long enough that an automation sweep
        sounds like a volume pedal, not a zipper, and short enough to follow a footswitch at once. */
    static constexpr double levelRampSeconds = 0.005;

    /** Whether the process is the standalone program: JUCE's application factory is set. */
    static bool isStandaloneProcess() noexcept;

    /** The standalone program's play head, one per process, 120 BPM when made. */
    static StandaloneBasicAudioPlayHead& getStandalonePlayHead();

private:
    /** What the audio thread leaves for the message thread, as atomics only: the audio side neither allocates nor
        locks (JUCE's message posting does both). A timer of the message thread takes the items up; it is a member,
        stopped and destroyed with the processor on the message thread, so nothing it carries reaches a processor
        that is gone. */
    class BlockHandover : public juce::Timer
    {
    public:
        /** How often the message thread looks for handed-over items. */
        static constexpr int intervalMs = 10;

        explicit BlockHandover(ZelvikAudioApplication& owner) : owner(owner) {}
        ~BlockHandover() override { stopTimer(); }
        void timerCallback() override { owner.takeOverFromAudioThread(); }

        /** The last tempo handed over and not yet taken; NaN for none. */
        std::atomic<float> pendingTempo{std::numeric_limits<float>::quiet_NaN()};
        /** Whether a processingReset waits for the message thread. */
        std::atomic<bool> resetPending{false};

    private:
        ZelvikAudioApplication& owner;
    };

    void announce(processorEvent type, void* payload) noexcept;
    /** Hands a host tempo over to the message thread. Audio thread; allocates nothing. */
    void onBpmChange(float bpm) noexcept;
    /** Applies a handed-over tempo to the chain with tempoChanged, and announces a pending processingReset. Message
        thread. */
    void takeOverFromAudioThread();
    void processLayout(float* left, float* right, int numSamples, int32_t mode, int numOutputs) noexcept;
    int hostBypassLength() const noexcept;
    void fadeHostBypass(juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midiMessages, bool towardProcessed);
    /** Stores the meters' envelopes into meterLevels. Any thread; allocates nothing. */
    void publishMeterLevels() noexcept;
    void handleBlockMidi(const juce::MidiBuffer& midiMessages) noexcept;
    void followHostTempo() noexcept;
    void configureNoiseGate(Vantor::NoiseGate& gate);
    void ensureScratchCapacity(int numSamples);

    // Held first so that the look-and-feel stays JUCE's default until everything else has gone.
    std::shared_ptr<void> lookAndFeel;
    ZelvikAssembly::EditorFactory editorFactory;
    /** Before services, which hands it to its manager. */
    const MirrexWindows* serviceWindows;
    std::atomic<bool> destroying{false};
    /** Set by setIHostApplication, read wherever the host asks for a layout. */
    std::atomic<bool> wholeBusHost{false};

    // Audio thread only: the dry copy of a host bypass fade and how far the processed output is faded in (0 dry,
    // hostBypassLength() processed; processed at construction).
    std::array<std::vector<float>, 2> hostBypassDry;
    int hostBypassPosition = std::numeric_limits<int>::max();
    // Audio thread only: where the levels have reached.
    GainGlide inputGlide;
    GainGlide outputGlide;

public:
    /** Linear input gain, 2.0 ("InputLevel" 0.5). */
    std::atomic<float> inputGain{2.0f};
    /** Linear output gain, 1.0 ("Output Level" 0.5). */
    std::atomic<float> outputGain{1.0f};
    /** A RoutingMode, Mono at construction. */
    std::atomic<int32_t> routingMode{Mono};
    /** The largest absolute input sample (channel 0, before the input gain) since it was cleared. */
    Vantor::PeakHolder<float> inputPeakHolder;
    Vantor::GuitarTuner tuner;
    Vantor::NoiseGate leftGate;
    Vantor::NoiseGate rightGate;
    Vantor::PeakDetector<float> inputMeterLeft;
    Vantor::PeakDetector<float> inputMeterRight;
    Vantor::PeakDetector<float> outputMeterLeft;
    Vantor::PeakDetector<float> outputMeterRight;
    /** The four meters' envelopes as every block leaves them, for readers on other threads, which must not read
        the detectors the audio thread writes. Stored (relaxed) at the end of every block and zeroed by
        resetProcessing. */
    struct MeterLevels
    {
        std::atomic<float> inputLeft{0.0f};
        std::atomic<float> inputRight{0.0f};
        std::atomic<float> outputLeft{0.0f};
        std::atomic<float> outputRight{0.0f};
    };
    MeterLevels meterLevels;
    ZelvikController controller;
    ZelvikAudioProcessor audioProcessor;
    Vantor::ParameterBinder parameterBinder;
    /** Whether module host parameters are forwarded with moduleParameterChanged; the controller switches it. */
    std::atomic<bool> moduleParameterForwarding{false};
    ZelvikServices services;
    /** Unused by the service features, which go through the manager of services. */
    MirrexManager mirrexManager;

private:
    /** Double-precision input and output channels of the block, sized by setMaximumBlockSize. */
    std::vector<double> scratch[4];
    int scratchCapacity = 0;
    // Last, so that its timer stops before anything it reaches goes.
    BlockHandover handover;
};
