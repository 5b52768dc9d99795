#include "app_framework/ProgramBank.h"
#include "app_framework/juce/AudioApplication.h"
#include "app_framework/juce/AudioApplicationAsyncDispatcher.h"

#include <algorithm>
#include <chrono>
#include <thread>

namespace Vantor::juce_ext {

void AudioApplication::prepareToPlay(double sampleRate, int maximumExpectedSamplesPerBlock)
{
    setSampleRate(static_cast<float>(sampleRate));
    setMaximumBlockSize(maximumExpectedSamplesPerBlock);
}

void AudioApplication::releaseResources()
{
    onReleaseResources();
}

void AudioApplication::processBlock(juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midiMessages)
{
    juce::ScopedNoDenormals noDenormals;
    if (!buffer.hasBeenCleared()) {
        const int lastChannel = std::min(getTotalNumOutputChannels(), buffer.getNumChannels());
        for (int channel = getTotalNumInputChannels(); channel < lastChannel; ++channel)
            buffer.clear(channel, 0, buffer.getNumSamples());
    }
    processAudioBlock(buffer, midiMessages);
}

juce::Optional<juce::AudioPlayHead::PositionInfo> AudioApplication::getCurrentPosition()
{
    juce::AudioPlayHead* playHead = getPlayHead();
    if (playHead == nullptr)
        return {};
    cachedPosition = playHead->getPosition();
    return cachedPosition;
}

juce::Optional<juce::AudioPlayHead::PositionInfo> AudioApplication::StandaloneBasicAudioPlayHead::getPosition() const
{
    PositionInfo position;
    position.setBpm(getBpm());
    position.setIsPlaying(false);
    return position;
}

// MIDI on the audio thread --------------------------------------------------------------------------------------

void AudioApplication::setHostParameterNotifying(int index, float value) noexcept
{
    const juce::Array<juce::AudioProcessorParameter*>& hostParameters = getParameters();
    if (index >= 0 && index < hostParameters.size())
        hostParameters[index]->setValueNotifyingHost(value);
}

void AudioApplication::queueMidiAction(const MidiBinding& binding, MidiAction::Kind kind) noexcept
{
    MidiAction action;
    action.kind = kind;
    action.scope = static_cast<int32_t>(binding.scope);
    action.messageKind = static_cast<int32_t>(binding.messageKind);
    action.number = binding.number;
    action.target = binding.target;
    action.min = binding.min;
    action.max = binding.max;
    action.timeMs = MidiActionQueue::nowMs();
    // A full queue means the message thread has stalled for many blocks; dropping the hit is better than waiting.
    if (midiActions.push(action)) {
        midiActionsQueued.fetch_add(1, std::memory_order_release);
        asyncDispatcher->triggerAsyncUpdate();
    }
}

void AudioApplication::handleMidiMessage(juce::MidiMessage message)
{
    if (midiLearnHandler == nullptr)
        return;

    if (message.isController()) {
        const int number = message.getControllerNumber();
        const float position = std::clamp(static_cast<float>(message.getControllerValue()) / 127.0f, 0.0f, 1.0f);
        const MidiLearnHandler::AudioReadScope tables(*midiLearnHandler);
        if (!tables.hasCCBinding(number))
            return;
        for (const MidiBinding& binding : tables.getCCBindings(number)) {
            if (binding.isSpecial())
                queueMidiAction(binding, MidiAction::Kind::specialTarget);
            else if (binding.tap)
                queueMidiAction(binding, MidiAction::Kind::tap);
            else
                setHostParameterNotifying(binding.target, binding.min + (binding.max - binding.min) * position);
        }
        return;
    }

    if (message.isProgramChange()) {
        const int number = message.getProgramChangeNumber();
        const MidiLearnHandler::AudioReadScope tables(*midiLearnHandler);
        if (!tables.hasPCBinding(number))
            return;
        const juce::Array<juce::AudioProcessorParameter*>& hostParameters = getParameters();
        for (const MidiBinding& binding : tables.getPCBindings(number)) {
            if (binding.isSpecial()) {
                queueMidiAction(binding, MidiAction::Kind::specialTarget);
            } else if (binding.tap) {
                queueMidiAction(binding, MidiAction::Kind::tap);
            } else if (binding.target >= 0 && binding.target < hostParameters.size()) {
                const float high = std::max(binding.min, binding.max);
                const float low = std::min(binding.min, binding.max);
                // The host parameter holds the current program's value; reading it keeps the audio thread out of
                // the bank structure.
                const float current = hostParameters[binding.target]->getValue();
                hostParameters[binding.target]->setValueNotifyingHost(current >= high ? low : high);
            }
        }
    }
}

void AudioApplication::learnFromMidiMessage(const juce::MidiMessage& message, bool stopLearning)
{
    if (midiLearnHandler == nullptr)
        return;
    MidiLearnHandler::LearnInput input;
    if (message.isController()) {
        input.kind = MidiMessageKind::controlChange;
        input.number = static_cast<uint8_t>(message.getControllerNumber());
        input.value = static_cast<float>(message.getControllerValue()) / 127.0f;
    } else if (message.isProgramChange()) {
        input.kind = MidiMessageKind::programChange;
        input.number = static_cast<uint8_t>(message.getProgramChangeNumber());
    } else {
        return;
    }
    if (midiLearnHandler->learn(input, stopLearning))
        asyncDispatcher->triggerAsyncUpdate();
}

// MIDI on the message thread ------------------------------------------------------------------------------------

void AudioApplication::dispatchPendingMidiActions()
{
    // Everything queued is handled here, so an update still pending would find nothing.
    asyncDispatcher->cancelPendingUpdate();
    if (midiLearnHandler != nullptr)
        midiLearnHandler->processCompletedLearns();

    MidiAction action;
    while (midiActions.pop(action)) {
        MidiBinding binding;
        binding.scope = static_cast<MidiBindingScope>(action.scope);
        binding.messageKind = static_cast<MidiMessageKind>(action.messageKind);
        binding.number = action.number;
        binding.target = action.target;
        binding.min = action.min;
        binding.max = action.max;
        binding.tap = action.kind == MidiAction::Kind::tap;
        // The payload stays in the tables: copying it on the audio thread would allocate.
        if (midiLearnHandler != nullptr)
            if (const MidiBinding* stored =
                    midiLearnHandler->findBinding(binding.scope, binding.messageKind, binding.target, binding.number))
                binding.data = stored->data;
        if (action.kind == MidiAction::Kind::tap)
            onMidiMessageTap(binding, action.timeMs);
        else
            onMidiMessageSpecialBinding(binding, action.timeMs);
        midiActionsDone.fetch_add(1, std::memory_order_release);
    }
}

void AudioApplication::carryOutQueuedMidiActions()
{
    const uint32_t queued = midiActionsQueued.load(std::memory_order_acquire);
    auto outstanding = [&] {
        return static_cast<int32_t>(queued - midiActionsDone.load(std::memory_order_acquire)) > 0;
    };
    if (!outstanding())
        return;
    const juce::MessageManager* messageManager = juce::MessageManager::getInstanceWithoutCreating();
    if (messageManager != nullptr && messageManager->isThisTheMessageThread()) {
        dispatchPendingMidiActions();
        return;
    }
    asyncDispatcher->triggerAsyncUpdate();
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    while (outstanding() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

void AudioApplication::navigatePresets(int step)
{
    ProgramBank* bank = aggregator.getCurrentProgramBank();
    if (bank == nullptr)
        return;
    const int current = bank->getCurrentProgramIndex();
    const int count = bank->getNumPrograms();
    int next = current;
    if (step > 0)
        next = current < count - 1 ? current + 1 : 0;
    else
        next = current > 0 ? current - 1 : count - 1;
    if (next == current)
        return;
    if (Program* program = bank->getCurrentProgram())
        program->resetToDefaults(true);
    setCurrentProgram(next, false);
}

void AudioApplication::onMidiMessageSpecialBinding(const MidiBinding& binding, int64_t)
{
    switch (binding.target) {
    case MidiBinding::presetNext:
        navigatePresets(1);
        break;
    case MidiBinding::presetPrevious:
        navigatePresets(-1);
        break;
    case MidiBinding::presetUserSelected: {
        const Variant& bankName = binding.data.asObject().getProperty("Bank");
        const Variant& programName = binding.data.asObject().getProperty("Preset");
        if (!binding.data.isObject() || !bankName.isString() || !programName.isString())
            return;
        const int bankIndex = aggregator.indexOfProgramBank(bankName.getString());
        ProgramBank* bank = aggregator.getProgramBank(bankIndex);
        if (bankIndex < 0 || bank == nullptr)
            return;
        const int programIndex = bank->indexOfProgram(programName.getString());
        if (programIndex < 0)
            return;
        if (Program* program = getCurrentProgramObject())
            program->resetToDefaults(true);
        aggregator.setCurrentProgramBankIndex(bankIndex);
        setCurrentProgram(programIndex, true);
        break;
    }
    default:
        break;
    }
}

void AudioApplication::onMidiMessageTap(const MidiBinding& binding, int64_t timeMs)
{
    if (const std::optional<float> value = tapHistory.tap(timeMs, binding.min, binding.max))
        setHostParameterNotifying(binding.target, *value);
}

} // namespace Vantor::juce_ext
