#pragma once

#include <juce_audio_devices/juce_audio_devices.h>
#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_audio_utils/juce_audio_utils.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

/** The standalone program's bridge between the product processor and the computer's audio and MIDI devices.

    It owns the processor, the device manager and the processor player; it restores and saves the device setup, the
    input mute and the processor state in the program's settings, feeds silence instead of the device input while the
    input is muted (live input played back through the outputs could otherwise form a feedback loop), and shows the
    "Audio/MIDI Settings" dialog.

    Threads. Everything but the three device callbacks runs on the message thread. The device callbacks run on the
    audio device's thread; they allocate nothing and take no lock: the mute setting reaches them as a relaxed atomic
    copy of shouldMuteInput.

    The device's output buffers only ever receive finished blocks. The player works in place: it copies the input
    into the buffers it is given and the processor then turns them into the output stage by stage. A server that
    reads a client's output while the client is late (JACK does on a missed cycle) would find the raw input there,
    already raised by the input gain. So the player is given buffers of the holder's own, and the device's buffers
    are written once the block is complete.

    Settings keys: "audioSetup" (the device manager's state XML), "shouldMuteInput" (boolean, true when absent) and
    "filterState" (the processor state in JUCE's memory-block Base64 form). Without settings nothing is read or
    written.
*/
class StandalonePluginHolder : public juce::AudioIODeviceCallback
{
public:
    /** One channel configuration. */
    struct PluginInOuts
    {
        int16_t numIns;
        int16_t numOuts;
    };

    /** The "Audio/MIDI Settings" dialog's content: the device selector with, when a feedback loop is possible, the
        "Mute audio input" toggle above it. Message thread. */
    class SettingsComponent : public juce::Component
    {
    public:
        /** A selector on the holder's device manager with the given channel bounds; the toggle is tied both ways to
            the holder's shouldMuteInput. Allocates. */
        SettingsComponent(StandalonePluginHolder& owner, int minInputs, int maxInputs, int minOutputs, int maxOutputs);
        /** Goes with its dialog; shortly after, every window of the program on the desktop is repainted whole, so
            that no part of the closed dialog stays drawn on the window it covered. Message thread. */
        ~SettingsComponent() override;

        void paint(juce::Graphics& g) override;
        void resized() override;

        /** The children, for inspection. */
        juce::AudioDeviceSelectorComponent& getDeviceSelector() noexcept { return deviceSelector; }
        juce::Label& getFeedbackLabel() noexcept { return feedbackLabel; }
        juce::ToggleButton& getMuteButton() noexcept { return muteButton; }

    private:
        StandalonePluginHolder& owner;
        juce::AudioDeviceSelectorComponent deviceSelector;
        juce::Label feedbackLabel;
        juce::ToggleButton muteButton;
    };

    /** Channel bounds of the settings dialog's device selector. */
    struct ChannelRanges
    {
        int minInputs;
        int maxInputs;
        int minOutputs;
        int maxOutputs;
    };

    /** Sorts the configurations (by inputs, then outputs), creates the processor and opens the default device or
        the saved one. `settings` is not owned and may be null; it must outlive the holder. Message thread;
        allocates, opens devices and reads the banks (through the processor). */
    StandalonePluginHolder(juce::PropertySet* settings, const juce::Array<PluginInOuts>& channels);
    /** Deletes the processor, saves the device state, and detaches from the device manager. Message thread. */
    ~StandalonePluginHolder() override;

    StandalonePluginHolder(const StandalonePluginHolder&) = delete;
    StandalonePluginHolder& operator=(const StandalonePluginHolder&) = delete;

    // Device callbacks (audio device's thread) -------------------------------------------------------------------

    /** Has the player process the block into the holder's own output buffers, with silence in place of the device
        input while muted, then copies the finished block to the device's outputs. A block longer than the buffers
        announced at the device's start is processed in pieces; outputs the buffers cannot hold get silence. Allocates
        nothing, takes no lock of its own. */
    void audioDeviceIOCallbackWithContext(const float* const* inputChannelData, int numInputChannels,
                                          float* const* outputChannelData, int numOutputChannels, int numSamples,
                                          const juce::AudioIODeviceCallbackContext& context) override;
    /** Sizes the silent input and the processed output to the device's active channels and buffer size, then starts
        the player. Allocates. */
    void audioDeviceAboutToStart(juce::AudioIODevice* device) override;
    /** Stops the player and empties the silent input and the processed output. */
    void audioDeviceStopped() override;

    // Message thread ---------------------------------------------------------------------------------------------

    /** Creates the processor as a standalone instance, at 44100 Hz and 512 samples until the device starts. */
    virtual void createPlugin();
    /** Detaches the player from the processor and deletes the processor. */
    virtual void deletePlugin();

    /** Reads "audioSetup" and "shouldMuteInput" and (re)initialises the device manager with the first
        configuration's channel counts, falling back to the default device. */
    void reloadAudioDeviceState();
    /** Writes "audioSetup" (one line, no XML header; empty without device state) and "shouldMuteInput". */
    void saveAudioDeviceState();
    /** Restores the processor state from "filterState" when it decodes to at least one byte. */
    void reloadPluginState();
    /** Writes the processor state to "filterState". */
    void savePluginState();

    /** The settings dialog's channel bounds for the first configuration and the processor's main buses. */
    ChannelRanges getSettingsChannelRanges() const;
    /** Opens the "Audio/MIDI Settings" dialog asynchronously; it is modal and deletes itself when closed. */
    void showAudioSettingsDialog();

    /** The processor, null only during destruction. */
    juce::AudioProcessor* getProcessor() const noexcept { return processor.get(); }
    juce::AudioDeviceManager& getDeviceManager() noexcept { return deviceManager; }
    juce::AudioProcessorPlayer& getPlayer() noexcept { return player; }
    /** The configurations, sorted. */
    const juce::Array<PluginInOuts>& getChannelConfigurations() const noexcept { return channelConfigurations; }
    /** Whether live input can reach the outputs: the first configuration has inputs and outputs. */
    bool isFeedbackLoopPossible() const noexcept { return feedbackLoopPossible; }
    /** The input mute setting (a bool); listeners see changes asynchronously. */
    juce::Value& getShouldMuteInput() noexcept { return shouldMuteInput; }
    /** The audio thread's copy of the mute setting. Any thread. */
    bool isInputMuted() const noexcept { return inputMuted.load(std::memory_order_relaxed); }

private:
    /** Keeps the audio thread's copy in step with shouldMuteInput. */
    class MuteFollower : public juce::Value::Listener
    {
    public:
        explicit MuteFollower(StandalonePluginHolder& owner) : owner(owner) {}
        void valueChanged(juce::Value& value) override;

    private:
        StandalonePluginHolder& owner;
    };

    void init();
    void setInputMuted(bool muted) noexcept { inputMuted.store(muted, std::memory_order_relaxed); }

    juce::PropertySet* settings;
    std::unique_ptr<juce::AudioProcessor> processor;
    juce::AudioDeviceManager deviceManager;
    juce::AudioProcessorPlayer player{false};
    juce::Array<PluginInOuts> channelConfigurations;
    bool feedbackLoopPossible = true;
    juce::Value shouldMuteInput;
    /** Zeros that replace the device input while muted; sized only when the device starts and stops. */
    juce::AudioBuffer<float> silentInput;
    /** Where the player processes each block before it is copied to the device; sized like silentInput. */
    juce::AudioBuffer<float> processedOutput;
    /** The device input of one piece of a block, offset into the device's buffers; sized when the device starts. */
    std::vector<const float*> inputPiece;
    std::atomic<bool> inputMuted{true};
    MuteFollower muteFollower{*this};
};
