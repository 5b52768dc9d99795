/*
 * Connects the product's processor to the audio and MIDI devices and keeps the device setup, mute
 * setting and processor state in the settings. Construction creates the processor, opens the
 * device, restores the state and only then hands the processor to the player. While the device
 * runs, each block passes from the device input, or from silence when muted, through the player
 * into the holder's own buffer and on to the device. The mute setting lives in a juce::Value on
 * the message thread; the audio callback reads an atomic copy, which setInputMuted writes.
 */
#include "standalone/StandalonePluginHolder.h"

#include <algorithm>
#include <limits>

// The entry point of the product that every deliverable uses to make its processor.
juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter();

namespace {

const char* const audioSetupKey = "audioSetup";
const char* const shouldMuteInputKey = "shouldMuteInput";
const char* const filterStateKey = "filterState";

} // namespace

// Holder --------------------------------------------------------------------------------------------------------

StandalonePluginHolder::StandalonePluginHolder(juce::PropertySet* settingsToUse,
                                               const juce::Array<PluginInOuts>& channels)
    : settings(settingsToUse), channelConfigurations(channels)
{
    // The first entry after sorting decides the device's channel counts, the feedback check and
    // the dialog's ranges. From 2 in/2 out, 0 in/2 out and 1 in/2 out, the entry 0 in/2 out comes
    // first.
    if (channelConfigurations.size() >= 2)
        std::stable_sort(channelConfigurations.begin(), channelConfigurations.end(),
                         [](const PluginInOuts& a, const PluginInOuts& b) {
                             return a.numIns != b.numIns ? a.numIns < b.numIns : a.numOuts < b.numOuts;
                         });

    // Input starts muted until the settings are read. The atomic copy is set directly because
    // Value listeners are told asynchronously.
    shouldMuteInput = true;
    setInputMuted(true);
    shouldMuteInput.addListener(&muteFollower);
    feedbackLoopPossible = true;

    // The processor must exist before init attaches it to the player. Called from a constructor,
    // the virtual createPlugin runs this class's version even when a derived object is being
    // built.
    createPlugin();
    init();
}

StandalonePluginHolder::~StandalonePluginHolder()
{
    // The device may still be running, so the player lets go of the processor first. From here on
    // savePluginState returns without writing, so state worth keeping has to be saved before
    // destruction.
    deletePlugin();
    // Saved while the device manager still holds its current setup.
    saveAudioDeviceState();
    // These undo the registrations made in init, before the player and the buffers they use are
    // destroyed.
    deviceManager.removeMidiInputDeviceCallback({}, &player);
    deviceManager.removeAudioCallback(this);
    shouldMuteInput.removeListener(&muteFollower);
}

void StandalonePluginHolder::MuteFollower::valueChanged(juce::Value& value)
{
    owner.setInputMuted(static_cast<bool>(value.getValue()));
}

void StandalonePluginHolder::createPlugin()
{
    // Set only around the factory call, so that code running while the processor is constructed
    // can find out that it is loaded as a standalone program.
    juce::PluginHostType::jucePlugInClientCurrentWrapperType = juce::AudioProcessor::wrapperType_Standalone;
    processor.reset(createPluginFilter());
    juce::PluginHostType::jucePlugInClientCurrentWrapperType = juce::AudioProcessor::wrapperType_Undefined;

    // The factory's result is used without a check, so createPluginFilter must return a processor.
    processor->disableNonMainBuses();
    // Provisional values; the player prepares the processor with the device's real rate and block
    // size later.
    processor->setRateAndBufferSizeDetails(44100.0, 512);

    if (channelConfigurations.size() > 0) {
        const PluginInOuts& first = channelConfigurations.getReference(0);
        // With 0 inputs and 2 outputs this is false: the dialog then has no mute toggle and the
        // main window shows no bar.
        feedbackLoopPossible = first.numIns > 0 && first.numOuts > 0;
    } else {
        feedbackLoopPossible =
            processor->getMainBusNumInputChannels() > 0 && processor->getMainBusNumOutputChannels() > 0;
    }
}

void StandalonePluginHolder::deletePlugin()
{
    // Detaching comes before deletion, or the audio callback could still be using the processor
    // when it goes.
    player.setProcessor(nullptr);
    processor.reset();
}

void StandalonePluginHolder::init()
{
    // Both callbacks are registered before the device opens, so audioDeviceAboutToStart can size
    // the buffers when it starts.
    deviceManager.addAudioCallback(this);
    deviceManager.addMidiInputDeviceCallback({}, &player);
    reloadAudioDeviceState();
    // The state is restored while the player has no processor yet, so the audio thread does not
    // process during setStateInformation.
    reloadPluginState();
    player.setProcessor(processor.get());
}

void StandalonePluginHolder::reloadAudioDeviceState()
{
    std::unique_ptr<juce::XmlElement> savedState;
    if (settings != nullptr) {
        // Stays null when the key is absent or its text does not parse; initialise then has no
        // saved setup to apply.
        savedState = settings->getXmlValue(audioSetupKey);
        const bool muted = settings->getBoolValue(shouldMuteInputKey, true);
        shouldMuteInput = muted;
        // The device may start within initialise below, before the value's listeners hear of the change.
        setInputMuted(muted);
    }

    int inputs = 0;
    int outputs = 0;
    // Without configurations the processor's main buses give the channel counts to ask the device
    // for.
    if (channelConfigurations.size() > 0) {
        inputs = channelConfigurations.getReference(0).numIns;
        outputs = channelConfigurations.getReference(0).numOuts;
    } else if (processor != nullptr) {
        inputs = processor->getMainBusNumInputChannels();
        outputs = processor->getMainBusNumOutputChannels();
    }

    // A device that cannot be opened leaves the default one or none; the user can choose another in the dialog.
    deviceManager.initialise(inputs, outputs, savedState.get(), true);
}

void StandalonePluginHolder::saveAudioDeviceState()
{
    if (settings == nullptr)
        return;
    // The device manager gives null when no setup has been chosen explicitly.
    const std::unique_ptr<juce::XmlElement> state = deviceManager.createStateXml();
    settings->setValue(audioSetupKey, state != nullptr
                                          ? state->toString(juce::XmlElement::TextFormat().singleLine().withoutHeader())
                                          : juce::String());
    // Taken from the setting itself rather than the atomic copy, which may lag behind it until the
    // listener runs.
    settings->setValue(shouldMuteInputKey, static_cast<bool>(shouldMuteInput.getValue()));
}

void StandalonePluginHolder::reloadPluginState()
{
    if (settings == nullptr || processor == nullptr)
        return;
    juce::MemoryBlock data;
    // The first condition fills the block, so the order matters. Text that does not decode leaves
    // the processor in its initial state.
    if (data.fromBase64Encoding(settings->getValue(filterStateKey)) && data.getSize() > 0)
        processor->setStateInformation(data.getData(), static_cast<int>(data.getSize()));
}

void StandalonePluginHolder::savePluginState()
{
    if (settings == nullptr || processor == nullptr)
        return;
    juce::MemoryBlock data;
    processor->getStateInformation(data);
    settings->setValue(filterStateKey, data.toBase64Encoding());
}

// Device callbacks ----------------------------------------------------------------------------------------------

void StandalonePluginHolder::audioDeviceIOCallbackWithContext(const float* const* inputChannelData,
                                                              int numInputChannels, float* const* outputChannelData,
                                                              int numOutputChannels, int numSamples,
                                                              const juce::AudioIODeviceCallbackContext& context)
{
    // The size announced at the device's start, used as the upper limit for each call to the
    // player.
    const int capacity = processedOutput.getNumSamples();
    const int processedChannels = std::min(numOutputChannels, processedOutput.getNumChannels());
    // Outputs beyond the announced ones (a device that did not announce its start) are never processed: silence.
    for (int channel = processedChannels; channel < numOutputChannels; ++channel)
        juce::FloatVectorOperations::clear(outputChannelData[channel], numSamples);
    // Before a start or after a stop the buffer has no channels, so the loop above has already
    // silenced every output.
    if (capacity <= 0 || processedChannels <= 0)
        return;

    // Read once, so a change of the setting during the block cannot mix muted and live pieces.
    const bool muted = isInputMuted();
    if (muted)
        silentInput.clear();
    // With a capacity of 512, a block of 1200 samples is processed as 512, 512 and 176.
    for (int start = 0; start < numSamples; start += capacity) {
        const int n = std::min(capacity, numSamples - start);
        const float* const* input = nullptr;
        int inputs = 0;
        if (muted) {
            // Input channels the silent buffer cannot cover are left out rather than passed live.
            input = silentInput.getArrayOfReadPointers();
            inputs = std::min(numInputChannels, silentInput.getNumChannels());
        } else {
            // Limited to the pointers reserved at the device's start, so the vector does not grow
            // on the audio thread.
            inputs = std::min(numInputChannels, static_cast<int>(inputPiece.size()));
            for (int channel = 0; channel < inputs; ++channel)
                inputPiece[static_cast<std::size_t>(channel)] = inputChannelData[channel] + start;
            input = inputPiece.data();
        }
        // Each piece is written from the start of processedOutput, overwriting the previous one,
        // so it has to be copied out before the next pass.
        player.audioDeviceIOCallbackWithContext(inputs > 0 ? input : nullptr, inputs,
                                                processedOutput.getArrayOfWritePointers(), processedChannels, n,
                                                context);
        for (int channel = 0; channel < processedChannels; ++channel)
            juce::FloatVectorOperations::copy(outputChannelData[channel] + start,
                                              processedOutput.getReadPointer(channel), n);
    }
}

void StandalonePluginHolder::audioDeviceAboutToStart(juce::AudioIODevice* device)
{
    // The callback's arrays hold active channels only, so the set bits are counted: a mask with
    // just bits 2 and 3 set gives two channels.
    const int inputs = device->getActiveInputChannels().countNumberOfSetBits();
    const int outputs = device->getActiveOutputChannels().countNumberOfSetBits();
    const int bufferSize = device->getCurrentBufferSizeSamples();
    // The three false flags let setSize leave the contents undefined, hence the clear after each
    // call.
    silentInput.setSize(inputs, bufferSize, false, false, false);
    silentInput.clear();
    processedOutput.setSize(outputs, bufferSize, false, false, false);
    processedOutput.clear();
    inputPiece.assign(static_cast<std::size_t>(inputs), nullptr);
    // Started last, once the buffers that its blocks will use are ready.
    player.audioDeviceAboutToStart(device);
}

void StandalonePluginHolder::audioDeviceStopped()
{
    // The player stops before the buffers are emptied. A callback that came after this would find
    // no channels and give silence.
    player.audioDeviceStopped();
    silentInput.setSize(0, 0);
    processedOutput.setSize(0, 0);
    inputPiece.clear();
}

// Settings dialog -----------------------------------------------------------------------------------------------

StandalonePluginHolder::ChannelRanges StandalonePluginHolder::getSettingsChannelRanges() const
{
    // The minimums start at the largest int and the maximums at 0, so the first count found
    // replaces them. A first configuration of 2 inputs and a main bus with a mono default give 1
    // to 2 inputs.
    ChannelRanges ranges{std::numeric_limits<int>::max(), 0, std::numeric_limits<int>::max(), 0};
    if (channelConfigurations.size() > 0) {
        const PluginInOuts& first = channelConfigurations.getReference(0);
        ranges.minInputs = first.numIns;
        ranges.maxInputs = std::max(0, static_cast<int>(first.numIns));
        ranges.minOutputs = first.numOuts;
        ranges.maxOutputs = std::max(0, static_cast<int>(first.numOuts));
    }
    if (processor != nullptr) {
        // A processor without an input bus gives null here and leaves the input bounds as they
        // are.
        if (const juce::AudioProcessor::Bus* bus = processor->getBus(true, 0)) {
            const int n = bus->getDefaultLayout().size();
            ranges.minInputs = std::min(ranges.minInputs, n);
            ranges.maxInputs = std::max(ranges.maxInputs, n);
        }
        if (const juce::AudioProcessor::Bus* bus = processor->getBus(false, 0)) {
            const int n = bus->getDefaultLayout().size();
            ranges.minOutputs = std::min(ranges.minOutputs, n);
            ranges.maxOutputs = std::max(ranges.maxOutputs, n);
        }
    }
    // With neither a configuration nor a bus the minimum is still the largest int; this lowers it
    // to the maximum, giving 0 to 0.
    ranges.minInputs = std::min(ranges.minInputs, ranges.maxInputs);
    ranges.minOutputs = std::min(ranges.minOutputs, ranges.maxOutputs);
    return ranges;
}

void StandalonePluginHolder::showAudioSettingsDialog()
{
    const ChannelRanges ranges = getSettingsChannelRanges();
    // The content keeps references to the holder and its device manager, so the holder must
    // outlive the dialog.
    auto content = std::make_unique<SettingsComponent>(*this, ranges.minInputs, ranges.maxInputs, ranges.minOutputs,
                                                       ranges.maxOutputs);
    content->setSize(500, 550);

    juce::DialogWindow::LaunchOptions options;
    // Read before the next line, since release leaves the content pointer null.
    options.dialogBackgroundColour = content->getLookAndFeel().findColour(juce::ResizableWindow::backgroundColourId);
    options.content.setOwned(content.release());
    options.dialogTitle = "Audio/MIDI Settings";
    options.escapeKeyTriggersCloseButton = true;
    options.useNativeTitleBar = false;
    options.resizable = false;
    // Returns at once; the dialog window now owns the content and deletes it on closing.
    options.launchAsync();
}

StandalonePluginHolder::SettingsComponent::~SettingsComponent()
{
    // Under a window manager the expose events for the area the dialog uncovers can come while the main window is
    // still settling a resize of its own (unticking the mute box takes the bar away and shrinks it), and the area
    // then keeps the dialog's picture. A whole repaint once the dialog is off the screen leaves nothing stale.
    juce::Timer::callAfterDelay(200, [] {
        // The lambda captures nothing, because the component is gone when it runs and the holder
        // may be too. The windows are looked up afresh at that time.
        juce::Desktop& desktop = juce::Desktop::getInstance();
        for (int i = 0; i < desktop.getNumComponents(); ++i)
            if (juce::Component* window = desktop.getComponent(i))
                window->repaint();
    });
}

StandalonePluginHolder::SettingsComponent::SettingsComponent(StandalonePluginHolder& ownerToUse, int minInputs,
                                                             int maxInputs, int minOutputs, int maxOutputs)
    : owner(ownerToUse),
      deviceSelector(ownerToUse.deviceManager, minInputs, maxInputs, minOutputs, maxOutputs,
                     ownerToUse.processor != nullptr && ownerToUse.processor->acceptsMidi(),
                     ownerToUse.processor != nullptr && ownerToUse.processor->producesMidi(), false, false),
      feedbackLabel("Feedback Loop:", "Feedback Loop:"), muteButton("Mute audio input")
{
    setOpaque(true);
    muteButton.setClickingTogglesState(true);
    // Shares the value instead of copying it: a click changes the setting, and its listeners then
    // update the atomic copy and the main window's bar.
    muteButton.getToggleStateValue().referTo(owner.shouldMuteInput);
    addAndMakeVisible(deviceSelector);
    if (owner.feedbackLoopPossible) {
        addAndMakeVisible(muteButton);
        addAndMakeVisible(feedbackLabel);
        // Attached on the left, the label follows the button's position, which is why resized does
        // not place it.
        feedbackLabel.attachToComponent(&muteButton, true);
    }
}

void StandalonePluginHolder::SettingsComponent::paint(juce::Graphics& g)
{
    // Fills the whole component, as setOpaque in the constructor promises.
    g.fillAll(getLookAndFeel().findColour(juce::ResizableWindow::backgroundColourId));
}

void StandalonePluginHolder::SettingsComponent::resized()
{
    juce::Rectangle<int> area = getLocalBounds();
    if (owner.feedbackLoopPossible) {
        const int width = area.getWidth();
        const int itemHeight = deviceSelector.getItemHeight();
        // With a width of 500 and an item height of 24 the button lies at x 175, y 12 and is 300
        // by 24 pixels. The two removals take off 24 + 12 = 36 pixels, so the selector begins
        // exactly at the button's lower edge.
        area.removeFromTop(itemHeight);
        muteButton.setBounds(static_cast<int>(0.35f * static_cast<float>(width)), itemHeight / 2,
                             static_cast<int>(0.6f * static_cast<float>(width)), itemHeight);
        area.removeFromTop(itemHeight / 2);
    }
    deviceSelector.setBounds(area);
}
