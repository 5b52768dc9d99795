#include "core/AudioThread.h"
#include "dsp/RaisedCosineFade.h"
#include "dsp/TapTempo.h"
#include "product/ZelvikAudioApplication.h"
#include "product/ZelvikMetadataKeys.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

void toDouble(const float* source, double* destination, int n) noexcept
{
    for (int i = 0; i < n; ++i)
        destination[i] = static_cast<double>(source[i]);
}

void toFloat(const double* source, float* destination, int n) noexcept
{
    for (int i = 0; i < n; ++i)
        destination[i] = static_cast<float>(source[i]);
}

void applyGain(float* channel, int n, float gain) noexcept
{
    for (int i = 0; i < n; ++i)
        channel[i] *= gain;
}

/** The output gain, with subnormal results set to 0: the flush-to-zero mode of the caller's thread is not relied
    on, and a host must never receive a subnormal sample. */
void applyOutputGain(float* channel, int n, float gain) noexcept
{
    for (int i = 0; i < n; ++i) {
        const float y = channel[i] * gain;
        channel[i] = std::abs(y) < std::numeric_limits<float>::min() ? 0.0f : y;
    }
}

/** Flushes a subnormal output sample to 0, as applyOutputGain does. */
float flushed(float y) noexcept
{
    return std::abs(y) < std::numeric_limits<float>::min() ? 0.0f : y;
}

/** Applies the gain to one or two channels. At rest it is the bare product (for the output, with subnormals
    flushed), sample for sample what a constant gain gives; after a change of the target it moves along a straight
    line, per sample, over at least the block and at least `rampSamples`, both channels alike. */
void applyGlidingGain(ZelvikAudioApplication::GainGlide& glide, float target, int rampSamples, float* first,
                      float* second, int n, bool output) noexcept
{
    if (!glide.started) {
        glide = {target, target, 0.0f, 0, true};
    } else if (target != glide.target) {
        glide.target = target;
        glide.remaining = std::max({n, rampSamples, 1});
        glide.step = (target - glide.current) / static_cast<float>(glide.remaining);
    }
    if (glide.remaining == 0) {
        for (float* channel : {first, second}) {
            if (channel == nullptr)
                continue;
            if (output)
                applyOutputGain(channel, n, target);
            else
                applyGain(channel, n, target);
        }
        return;
    }
    const int moving = std::min(n, glide.remaining);
    for (float* channel : {first, second}) {
        if (channel == nullptr)
            continue;
        float gain = glide.current;
        for (int i = 0; i < moving; ++i) {
            gain += glide.step;
            const float y = channel[i] * gain;
            channel[i] = output ? flushed(y) : y;
        }
        for (int i = moving; i < n; ++i) {
            const float y = channel[i] * target;
            channel[i] = output ? flushed(y) : y;
        }
    }
    glide.remaining -= moving;
    glide.current = glide.remaining == 0 ? target : glide.current + glide.step * static_cast<float>(moving);
}

/** False when the channel's samples, summed in sample order in single precision, do not give a finite value; the
    non-finite samples are then set to 0 and the finite ones are kept. */
bool passesFiniteGuard(float* channel, int n) noexcept
{
    float sum = 0.0f;
    for (int i = 0; i < n; ++i)
        sum += channel[i];
    if (std::isfinite(sum))
        return true;
    for (int i = 0; i < n; ++i)
        if (!std::isfinite(channel[i]))
            channel[i] = 0.0f;
    return false;
}

bool isUsableTempo(double bpm) noexcept
{
    return std::isfinite(bpm) && bpm > 0.0;
}

double tempoOf(const juce::AudioPlayHead::PositionInfo& position) noexcept
{
    return position.getBpm().orFallback(120.0);
}

/** The tap tracker every processor of the process shares; made on the message thread at the first tap. */
Vantor::TapTempo& processTapTempo()
{
    static Vantor::TapTempo tapTempo(3, 3000, 2.0, 960.0);
    return tapTempo;
}

} // namespace

void ZelvikAudioApplication::processAudioBlock(juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midiMessages)
{
    const Vantor::AudioThreadScope audioThread;
    const int numSamples = buffer.getNumSamples();
    const int numOutputs = getTotalNumOutputChannels();

    services.reportBlock(buffer);
    // A host rendering offline waits for each block, so the cabinets rebuild within the block that needs it.
    audioProcessor.setRebuildsInline(isNonRealtime());
    if (!midiMessages.isEmpty())
        handleBlockMidi(midiMessages);
    // Offline, a program change is carried out before the block that brings it, so two renders agree.
    if (isNonRealtime())
        carryOutQueuedMidiActions();
    followHostTempo();

    const int numChannels = buffer.getNumChannels();
    int32_t mode = routingMode.load(std::memory_order_relaxed);
    if (numOutputs < 2 || numChannels < 2 || mode < Mono || mode > Stereo)
        mode = Mono;

    // The chunk is the size every stage was last prepared for (the scratch only grows, a later preparation may be
    // for fewer samples).
    const int chunkSize = std::min({scratchCapacity, tuner.getBlockSize(), leftGate.getBlockSize(),
                                    rightGate.getBlockSize(), audioProcessor.getBlockSize()});
    if (numChannels <= 0)
        return;
    if (chunkSize <= 0) {
        // Not prepared for any block yet: silence, never the unprocessed input.
        buffer.clear();
        return;
    }

    float* left = buffer.getWritePointer(0);
    float* right = numChannels >= 2 ? buffer.getWritePointer(1) : nullptr;
    int start = 0;
    do {
        const int n = std::max(0, std::min(chunkSize, numSamples - start));
        processLayout(left + start, right != nullptr ? right + start : nullptr, n, mode, numOutputs);
        start += chunkSize;
    } while (start < numSamples);
    publishMeterLevels();
}

void ZelvikAudioApplication::processBlock(juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midiMessages)
{
    if (hostBypassPosition >= hostBypassLength())
        Vantor::juce_ext::AudioApplication::processBlock(buffer, midiMessages);
    else
        fadeHostBypass(buffer, midiMessages, true);
}

void ZelvikAudioApplication::processBlockBypassed(juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midiMessages)
{
    if (hostBypassPosition <= 0)
        juce::AudioProcessor::processBlockBypassed(buffer, midiMessages);
    else
        fadeHostBypass(buffer, midiMessages, false);
}

int ZelvikAudioApplication::hostBypassLength() const noexcept
{
    return std::max(1, static_cast<int>(getSampleRate() * hostBypassFadeSeconds));
}

void ZelvikAudioApplication::fadeHostBypass(juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midiMessages,
                                            bool towardProcessed)
{
    const int numSamples = buffer.getNumSamples();
    const int length = hostBypassLength();
    const int numChannels = std::min(buffer.getNumChannels(), static_cast<int>(hostBypassDry.size()));
    const int numInputs = getTotalNumInputChannels();
    if (numSamples > scratchCapacity) {
        // Longer than any prepared block: the scratch cannot hold the dry copy, so the switch is made at once.
        hostBypassPosition = towardProcessed ? length : 0;
        if (towardProcessed)
            Vantor::juce_ext::AudioApplication::processBlock(buffer, midiMessages);
        else
            juce::AudioProcessor::processBlockBypassed(buffer, midiMessages);
        return;
    }
    // The dry side is what the bypassed block gives: the inputs as they are, the outputs beyond them silent.
    for (int c = 0; c < numChannels; ++c) {
        float* dry = hostBypassDry[static_cast<size_t>(c)].data();
        if (c < numInputs)
            std::copy_n(buffer.getReadPointer(c), numSamples, dry);
        else
            std::fill_n(dry, numSamples, 0.0f);
    }
    Vantor::juce_ext::AudioApplication::processBlock(buffer, midiMessages);
    int position = std::clamp(hostBypassPosition, 0, length);
    const int start = position;
    for (int c = 0; c < numChannels; ++c) {
        const float* dry = hostBypassDry[static_cast<size_t>(c)].data();
        float* out = buffer.getWritePointer(c);
        position = start;
        for (int i = 0; i < numSamples; ++i) {
            position = std::clamp(position + (towardProcessed ? 1 : -1), 0, length);
            const float wet = static_cast<float>(Vantor::raisedCosineRise(position, length));
            out[i] = flushed(dry[i] + wet * (out[i] - dry[i]));
        }
    }
    if (numChannels == 0)
        position = std::clamp(start + (towardProcessed ? numSamples : -numSamples), 0, length);
    hostBypassPosition = position;
}

void ZelvikAudioApplication::publishMeterLevels() noexcept
{
    meterLevels.inputLeft.store(inputMeterLeft.getEnvelope(), std::memory_order_relaxed);
    meterLevels.inputRight.store(inputMeterRight.getEnvelope(), std::memory_order_relaxed);
    meterLevels.outputLeft.store(outputMeterLeft.getEnvelope(), std::memory_order_relaxed);
    meterLevels.outputRight.store(outputMeterRight.getEnvelope(), std::memory_order_relaxed);
}

void ZelvikAudioApplication::handleBlockMidi(const juce::MidiBuffer& midiMessages) noexcept
{
    const bool learning = isMidiLearning();
    for (const juce::MidiMessageMetadata event : midiMessages) {
        // Only channel messages of up to three bytes are built: a longer event (system exclusive) would make the
        // message allocate, and neither learning nor the bindings use one.
        if (event.numBytes < 1 || event.numBytes > 3 || event.data[0] < 0x80 || event.data[0] >= 0xF0)
            continue;
        const juce::MidiMessage message(event.data, event.numBytes, static_cast<double>(event.samplePosition));
        if (learning)
            learnFromMidiMessage(message, true);
        else
            handleMidiMessage(message);
    }
}

void ZelvikAudioApplication::followHostTempo() noexcept
{
    juce::AudioPlayHead* playHead = getPlayHead();
    if (playHead == nullptr)
        return;
    const juce::Optional<juce::AudioPlayHead::PositionInfo> position = playHead->getPosition();
    if (!position)
        return;
    // A host tempo that is not a positive number would reach every tempo-synchronised stage; the chain keeps the
    // tempo it has.
    const double tempo = tempoOf(*position);
    if (!isUsableTempo(tempo))
        return;
    const juce::Optional<juce::AudioPlayHead::PositionInfo>& cached = getCachedPosition();
    if (cached && tempoOf(*cached) == tempo)
        return;
    const juce::Optional<juce::AudioPlayHead::PositionInfo> current = getCurrentPosition();
    const double announced = current ? tempoOf(*current) : tempo;
    if (isUsableTempo(announced))
        onBpmChange(static_cast<float>(announced));
}

void ZelvikAudioApplication::onBpmChange(float bpm) noexcept
{
    handover.pendingTempo.store(bpm, std::memory_order_relaxed);
}

void ZelvikAudioApplication::takeOverFromAudioThread()
{
    const float bpm =
        handover.pendingTempo.exchange(std::numeric_limits<float>::quiet_NaN(), std::memory_order_relaxed);
    if (!std::isnan(bpm)) {
        audioProcessor.setTempo(bpm);
        announce(tempoChanged, nullptr);
    }
    if (handover.resetPending.exchange(false, std::memory_order_relaxed))
        announce(processingReset, nullptr);
}

void ZelvikAudioApplication::processLayout(float* left, float* right, int n, int32_t mode, int numOutputs) noexcept
{
    const bool stereo = mode == Stereo;
    const bool stereoOutput = mode != Mono;
    const float inGain = inputGain.load(std::memory_order_relaxed);
    const float outGain = outputGain.load(std::memory_order_relaxed);
    const int rampSamples = static_cast<int>(getSampleRate() * levelRampSeconds);
    double* inL = scratch[0].data();
    double* inR = scratch[1].data();
    double* outL = scratch[2].data();
    double* outR = scratch[3].data();

    inputPeakHolder.measure(left, n);

    applyGlidingGain(inputGlide, inGain, rampSamples, left, stereo ? right : nullptr, n, false);

    inputMeterLeft.analyse(left, n);
    if (stereo)
        inputMeterRight.analyse(right, n);
    else
        inputMeterRight.setEnvelope(0.0f);

    // Each stage takes its input in double and gives its output back in float, as the stages of the chain do.
    toDouble(left, inL, n);
    if (stereo) {
        toDouble(right, inR, n);
        tuner.processStereoDouble(inL, inR, outL, outR, n);
        toFloat(outR, right, n);
    } else {
        tuner.processMonoDouble(inL, outL, n);
    }
    toFloat(outL, left, n);

    toDouble(left, inL, n);
    leftGate.processMonoDouble(inL, outL, n);
    toFloat(outL, left, n);
    if (stereo) {
        toDouble(right, inR, n);
        rightGate.processMonoDouble(inR, outR, n);
        toFloat(outR, right, n);
    }

    toDouble(left, inL, n);
    if (stereo) {
        toDouble(right, inR, n);
        audioProcessor.processStereoDouble(inL, inR, outL, outR, n);
    } else if (stereoOutput) {
        audioProcessor.processMonoToStereoDouble(inL, outL, outR, n);
    } else {
        audioProcessor.processMonoDouble(inL, outL, n);
    }
    toFloat(outL, left, n);
    if (stereoOutput)
        toFloat(outR, right, n);

    applyGlidingGain(outputGlide, outGain, rampSamples, left, stereoOutput ? right : nullptr, n, true);

    outputMeterLeft.analyse(left, n);
    if (stereoOutput)
        outputMeterRight.analyse(right, n);
    else
        outputMeterRight.setEnvelope(outputMeterLeft.getEnvelope());

    bool finite = passesFiniteGuard(left, n);
    if (stereoOutput)
        finite = passesFiniteGuard(right, n) && finite;
    if (!finite)
        onNonFiniteOutput();

    if (mode == Mono && numOutputs == 2 && right != nullptr)
        std::copy_n(left, n, right);
}

void ZelvikAudioApplication::onMidiMessageSpecialBinding(const Vantor::MidiBinding& binding, int64_t timeMs)
{
    Vantor::juce_ext::AudioApplication::onMidiMessageSpecialBinding(binding, timeMs);
    if (binding.target == Vantor::MidiBinding::tapTempo) {
        if (isStandaloneProcess() && processTapTempo().tapAt(timeMs))
            setMetadata(Vantor::String(ZelvikMetadataKeys::presetBpm), Vantor::Variant(processTapTempo().getBpm()));
    } else if (binding.target == Vantor::MidiBinding::tunerShowHide) {
        announce(tunerToggleRequested, nullptr);
    }
}
