/*
 * Implements the setup and control side of the guitar processor: construction, host queries, and
 * the spread of program, parameter and metadata changes to the tuner, gates, meters, chain and
 * tempo. A change enters through a framework hook, is validated where it is metadata, and ends as
 * a relaxed atomic store or a setter call on the part concerned. Larger events go on to listeners
 * through announce, after the parts have taken the new state, so a listener that reads back finds
 * it. Work a reset leaves for the message thread travels through the handover's flag instead.
 */
#include "product/ZelvikAudioApplication.h"

#include "app_framework/PluginProperties.h"
#include "app_framework/ZelvikBackwardCompatibilityHandler.h"
#include "product/Model.h"
#include "product/ZelvikDefaultProgram.h"
#include "product/ZelvikHostParameters.h"
#include "product/ZelvikMetadataKeys.h"
#include "product/ZelvikMirrexImpl.h"

#include <pluginterfaces/vst/ivsthostapplication.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>

namespace {

using Keys = ZelvikMetadataKeys;

// Exact, case-sensitive comparison; a key without text matches nothing.
bool is(const Vantor::String& key, const char* text) noexcept
{
    const char* raw = key.toRawUTF8();
    return raw != nullptr && std::strcmp(raw, text) == 0;
}

/** The routing mode a routing name selects: any text that names none is Mono. */
ZelvikAudioApplication::RoutingMode routingFromName(const Vantor::String& name) noexcept
{
    if (is(name, Keys::routingMonoStereo))
        return ZelvikAudioApplication::MonoStereo;
    if (is(name, Keys::routingStereo))
        return ZelvikAudioApplication::Stereo;
    return ZelvikAudioApplication::Mono;
}

// Despite its name it tests nothing: it wraps the message in a failure, and the caller has already
// found the value to be neither string nor void.
Vantor::Result stringOrVoidRequired(const char* message)
{
    return Vantor::Result::failure(Vantor::String(message));
}

// The same singleton serves the base class constructor, the bank and bindings paths and
// getApplicationDescriptor, so all of them describe one application.
const PluginProperties& properties()
{
    return PluginProperties::getInstance();
}

/** The registry gets the table before the controller registers its modules, which asks it for descriptors. */
ZelvikModuleTable handedToRegistry(ZelvikModuleTable table)
{
    // Called from the controller's initialiser, so a table that is refused by an exception stops
    // construction before the controller exists.
    Zelvik::Model::setModuleTable(table);
    return table;
}

} // namespace

const char* const ZelvikAudioApplication::senderName = "ZelvikAudioApplication";

// Members initialise in declaration order, which the list follows: the look-and-feel hold is taken
// before anything that might depend on it, and the timer owner comes last. The body then goes from
// parts to bindings, banks, host parameters and controller, and only then applies a program,
// because applying one pushes values through all of these.
ZelvikAudioApplication::ZelvikAudioApplication(const ZelvikAssembly& assembly)
    : Vantor::juce_ext::AudioApplication(&properties()),
      lookAndFeel(assembly.holdLookAndFeel != nullptr ? assembly.holdLookAndFeel() : nullptr),
      editorFactory(assembly.createEditor), serviceWindows(assembly.serviceWindows),
      tuner(Vantor::String("Guitar Tuner"), 44100.0f), leftGate(Vantor::String("Noise Gate"), 44100.0f),
      rightGate(Vantor::String("Noise Gate"), 44100.0f), controller(handedToRegistry(assembly.modules)),
      audioProcessor(&ZelvikCabinetManager::getInstance(), 44100.0f), services(*this),
      mirrexManager(std::make_unique<ZelvikMirrexImpl>(*this)), handover(*this)
{
    setProgramBackwardCompatibilityHandler(std::make_unique<ZelvikBackwardCompatibilityHandler>());

    // Set before the first program is applied, since its "Preset BPM" entry reaches the tempo
    // through getPlayHead().
    if (isStandaloneProcess())
        setPlayHead(&getStandalonePlayHead());

    configureNoiseGate(leftGate);
    configureNoiseGate(rightGate);

    for (Vantor::PeakDetector<float>* meter : {&inputMeterLeft, &inputMeterRight, &outputMeterLeft, &outputMeterRight})
        *meter = Vantor::PeakDetector<float>(44100.0f, 200.0f);

    // A negative chain index marks a host parameter without a counterpart in the chain; it stays
    // unbound, and onParameterValueChanged then either handles it by its own index or leaves it
    // alone.
    for (int32_t host = 0; host < ZelvikHostParameters::count; ++host)
        if (const int32_t chain = ZelvikHostParameters::getChainParameter(host); chain >= 0)
            parameterBinder.bindIndex(host, chain);

    {
        const Vantor::Program defaultProgram = ZelvikDefaultProgram::build();
        registerProgramBanks(properties().getProgramBanksFolder(), Vantor::String(".bank"), Vantor::String("Oskevar"),
                             defaultProgram, true);
        setMidiLearnHandler(std::make_unique<Vantor::MidiLearnHandler>(
            defaultProgram, properties().getGlobalMidiBindingsFile(), Vantor::String(Keys::midiBindings)));
        Keys::addSessionDefaults(*this);
        updateProgramBanks();
        // Registered once the current preset is known: a VST3 controller starts every parameter at its default
        // and a host may read it before handing any state over, so the defaults are the values the processor
        // plays from the start, not those of the default program.
        registerParameters(defaultProgram);

        // The controller must know both the application and the chain before it listens, and must
        // listen before applyCurrentProgram below, or it would miss the first programApplied.
        controller.setApplication(this);
        controller.setAudioProcessor(&audioProcessor);
        addListener(&controller);

        applyCurrentProgram();
    }
    // Started last, so that no tick can take over work on a half-built processor.
    handover.startTimer(BlockHandover::intervalMs);
}

ZelvikAudioApplication::~ZelvikAudioApplication()
{
    // Raised before anything is torn down: from here announce sends nothing and resetProcessing
    // leaves no new flag, so listeners are not called about a processor that is going away.
    destroying.store(true);
    handover.stopTimer();
}

// Ranges go in before the values, because the plain values 5 and 10 have to be placed within them.
// The threshold is given normalised instead: 0 is the low end of -90 to 0.
void ZelvikAudioApplication::configureNoiseGate(Vantor::NoiseGate& gate)
{
    Vantor::ParameterRange<float> threshold{-90.0f, 0.0f};
    Vantor::ParameterRange<float> attack{0.01f, 50.0f};
    Vantor::ParameterRange<float> decay{1.0f, 200.0f};
    gate.setParameterRange(1, threshold);
    gate.setParameterValue(1, 0.0f);
    gate.setParameterRange(2, attack);
    gate.setParameterPlainValue(2, 5.0f);
    gate.setParameterRange(3, decay);
    gate.setParameterPlainValue(3, 10.0f);
    // Has to follow the values above, as it takes whatever is current for the defaults.
    gate.storeCurrentAsDefaults();
}

bool ZelvikAudioApplication::isStandaloneProcess() noexcept
{
    // Reads the factory pointer without calling it, so asking creates no application.
    return juce::JUCEApplicationBase::createInstance != nullptr;
}

Vantor::juce_ext::AudioApplication::StandaloneBasicAudioPlayHead& ZelvikAudioApplication::getStandalonePlayHead()
{
    // Built at the first call and kept until exit, so the pointer each standalone processor holds
    // outlasts that processor.
    static StandaloneBasicAudioPlayHead playHead;
    return playHead;
}

const Vantor::AudioApplicationDescriptor* ZelvikAudioApplication::getApplicationDescriptor() const
{
    return &properties();
}

void ZelvikAudioApplication::announce(processorEvent type, void* payload) noexcept
{
    // Delivery happens within this call, which is why callers may pass the address of a local
    // variable as payload; a listener must copy what it wants to keep.
    if (!destroying.load(std::memory_order_relaxed))
        broadcastConcurrently({type, senderName, payload});
}

void ZelvikAudioApplication::dispatchPendingAnnouncements()
{
    // Does the same as a timer tick, so whatever is taken here is not delivered again by the next
    // one.
    takeOverFromAudioThread();
}

bool ZelvikAudioApplication::isBusesLayoutSupported(const BusesLayout& layout) const
{
    const int inputs = layout.getMainInputChannelSet().size();
    const int outputs = layout.getMainOutputChannelSet().size();
    // Refused, the one-channel arrangement leaves the buses on two channels, which is what such a host gives: the
    // track on the first input, silence on the second.
    if (isWholeBusHost())
        return inputs == 2 && outputs == 2;
    // A disabled main bus counts 0 channels and is refused: 1 in and 2 out passes, 0 in and 2 out
    // does not.
    const auto usable = [](int channels) { return channels == 1 || channels == 2; };
    return usable(inputs) && usable(outputs);
}

void ZelvikAudioApplication::setIHostApplication(Steinberg::FUnknown* host)
{
    // Each early return leaves the earlier answer in place; wholeBusHost changes only when a name
    // was actually read.
    if (host == nullptr)
        return;
    Steinberg::Vst::IHostApplication* application = nullptr;
    if (host->queryInterface(Steinberg::Vst::IHostApplication_iid, reinterpret_cast<void**>(&application)) !=
            Steinberg::kResultOk ||
        application == nullptr)
        return;
    Steinberg::Vst::String128 name{};
    const bool named = application->getName(name) == Steinberg::kResultOk;
    // The successful query added a reference, so it is released before the result of getName is
    // looked at and both outcomes give it back.
    application->release();
    if (!named)
        return;
    // Forces a terminator into the last element, so that a name filling the whole array still ends
    // inside it.
    name[std::size(name) - 1] = 0;
    const juce::String hostName(
        juce::CharPointer_UTF16(reinterpret_cast<const juce::CharPointer_UTF16::CharType*>(name)));
    // A prefix test without regard to case, so a name that continues with more text matches too.
    // Any other name stores false and lifts the restriction.
    wholeBusHost.store(hostName.startsWithIgnoreCase("Ardour"), std::memory_order_relaxed);
}

// Editor ---------------------------------------------------------------------------------------------------------

double ZelvikAudioApplication::getTailLengthSeconds() const
{
    // A host that renders offline or stops processing on silence would otherwise cut the repeats and the decay.
    double longestMs = 0.0;
    // Takes the longest tail, not the sum: with settle times of 800 ms and 2500 ms switched on the
    // result is 2.5 s. Empty slots and other models add nothing.
    for (const Zelvik::Slot::Value slot :
         {Zelvik::Slot::Effect1, Zelvik::Slot::Effect2, Zelvik::Slot::Effect3, Zelvik::Slot::Effect4}) {
        const ZelvikModule::Instance* instance = controller.getSlotInstance(slot);
        if (instance == nullptr)
            continue;
        const int32_t model = instance->getModel();
        if (model != Zelvik::Model::DigitalDelay && model != Zelvik::Model::DigitalReverb)
            continue;
        const ZelvikModule::Processor* processor = instance->getProcessor(0);
        // Parameter 0 is the module's on/off status, so an effect that is present but switched off
        // does not lengthen the tail.
        if (processor != nullptr && processor->getParameterValue(0) >= 0.5f)
            longestMs = std::max(longestMs, static_cast<double>(processor->getSettleTimeMs()));
    }
    return longestMs / 1000.0;
}

juce::AudioProcessorEditor* ZelvikAudioApplication::createEditor()
{
    return editorFactory != nullptr ? editorFactory(*this) : nullptr;
}

// Hooks ------------------------------------------------------------------------------------------------------------

void ZelvikAudioApplication::applyCurrentProgram()
{
    // The framework's part runs first, so listeners of programApplied find the new values already
    // in place.
    Vantor::juce_ext::AudioApplication::applyCurrentProgram();
    announce(programApplied, nullptr);
}

void ZelvikAudioApplication::loadProgramValues(const Vantor::Program& program)
{
    Vantor::ProgramBank* bank = getProgramBankAggregator().getCurrentProgramBank();
    Vantor::Program* current = bank != nullptr ? bank->getCurrentProgram() : nullptr;
    // Without a current bank or program there is nothing to copy into, and no programApplied is
    // sent either.
    if (current == nullptr)
        return;
    // Parameters and the metadata keys both programs have (slot modules, cabinets, routing ...): a shared preset is
    // a whole sound, not just the host parameter values.
    current->setParameterValuesFrom(program);
    applyCurrentProgram();
}

void ZelvikAudioApplication::parameterValueChanged(int parameterIndex, float newValue)
{
    if (parameterIndex >= ZelvikHostParameters::firstModuleParameter &&
        parameterIndex <= ZelvikHostParameters::lastModuleParameter &&
        moduleParameterForwarding.load(std::memory_order_relaxed)) {
        // Must be read before the base call at the end, which mirrors the new value; afterwards
        // the two would always look equal and no change would be announced.
        const float stored = getLiveParameterValue(parameterIndex);
        if (!(stored == newValue)) {
            ModuleParameterChange change{parameterIndex, newValue};
            announce(moduleParameterChanged, &change);
        }
    }
    Vantor::juce_ext::AudioApplication::parameterValueChanged(parameterIndex, newValue);
}

void ZelvikAudioApplication::onParameterValueChanged(int index, float value)
{
    // One host parameter drives two gate parameters on both sides: the threshold itself, and the
    // status, which is off at exactly 0 and on for anything above.
    if (index == ZelvikHostParameters::noiseGateThreshold) {
        const float status = value > 0.0f ? 1.0f : 0.0f;
        for (Vantor::NoiseGate* gate : {&leftGate, &rightGate}) {
            gate->setParameterValue(1, value);
            gate->setParameterValue(0, status);
        }
    } else if (index == ZelvikHostParameters::outputLevel) {
        // Maps 0 to 1 onto -24 to +24 dB and then to a linear factor: 0.5 gives 0 dB and 1.0, 0.75
        // gives 12 dB and about 3.98.
        outputGain.store(std::pow(10.0f, (48.0f * value - 24.0f) / 20.0f), std::memory_order_relaxed);
    } else if (parameterBinder.isSourceIndexBound(index)) {
        audioProcessor.setParameterValue(parameterBinder.getTargetIndexOf(index), value);
    }
}

Vantor::Result ZelvikAudioApplication::validateMetadata(const Vantor::String& key, const Vantor::Variant& value)
{
    // Any non-void lock refuses every routing change, even to the same mode, so applying a program
    // cannot move a locked routing.
    if (is(key, Keys::routing) && !getSessionMetadata(Vantor::String(Keys::routingLocked)).isVoid())
        return Vantor::Result::failure(Vantor::String("Routing locked"));
    // The type is settled here first; the chain judges only strings and void, where void stands
    // for no model.
    if (is(key, Keys::cab1Model))
        return value.isString() || value.isVoid()
                   ? audioProcessor.validateMetadata(key, value)
                   : stringOrVoidRequired("Cab1Model metadata value must be a string or null");
    if (is(key, Keys::cab2Model))
        return value.isString() || value.isVoid()
                   ? audioProcessor.validateMetadata(key, value)
                   : stringOrVoidRequired("Cab2Model metadata value must be a string or null");
    if (is(key, Keys::cab1IRPath) || is(key, Keys::cab2IRPath) || is(key, Keys::cab1Type) || is(key, Keys::cab2Type))
        return audioProcessor.validateMetadata(key, value);
    // Void is no boolean, so the link flags cannot be cleared by a void value, only set to true or
    // false.
    if (is(key, Keys::cabsLinkDistance) && !value.isBool())
        return Vantor::Result::failure(Vantor::String("CabsLinkDistance metadata value must be a boolean value"));
    if (is(key, Keys::cabsLinkHPF) && !value.isBool())
        return Vantor::Result::failure(Vantor::String("CabsLinkHPF metadata value must be a boolean value"));
    if (is(key, Keys::cabsLinkLPF) && !value.isBool())
        return Vantor::Result::failure(Vantor::String("CabsLinkLPF metadata value must be a boolean value"));
    if (is(key, Keys::presetBpm) && !value.isNumber())
        return Vantor::Result::failure(Vantor::String("PresetBPM metadata value must be a numeric value"));
    // Keys not named above are accepted without a check.
    return Vantor::Result::success();
}

void ZelvikAudioApplication::onMetadataChanged(const Vantor::String& key, const Vantor::Variant& value)
{
    if (is(key, Keys::routing)) {
        // A value of another kind (a hand-edited file) leaves the mode as it is.
        if (value.isString() && !value.getString().isEmpty())
            routingMode.store(routingFromName(value.getString()), std::memory_order_relaxed);
    } else if (is(key, Keys::cab1Model) || is(key, Keys::cab2Model) || is(key, Keys::cab1IRPath) ||
               is(key, Keys::cab2IRPath) || is(key, Keys::cab1Type) || is(key, Keys::cab2Type)) {
        // These six keys are the ones validateMetadata passes to the chain, so the chain both
        // judges and applies them; a key added to one list belongs in the other.
        audioProcessor.setMetadata(key, value);
    } else if (is(key, Keys::presetBpm)) {
        // In a plug-in the stored tempo has no effect here.
        if (!isStandaloneProcess())
            return;
        // The cast leaves any other kind of play head alone. The tempo is held within 2 to 960
        // BPM: 1000 becomes 960 and 0 becomes 2.
        if (auto* playHead = dynamic_cast<StandaloneBasicAudioPlayHead*>(getPlayHead()))
            playHead->setBpm(std::max(std::min(value.toDouble(), 960.0), 2.0));
    }
}

void ZelvikAudioApplication::onSessionMetadataChanged(const Vantor::String& key, const Vantor::Variant& value)
{
    if (is(key, Keys::inputLevel)) {
        if (value.isNumber()) {
            const auto v = static_cast<float>(value.toDouble());
            // Spans -12 to +12 dB around a fixed factor of 2: 0.5 gives 2.0, 0 about 0.50 and 1
            // about 7.96. Values that are not numbers keep the previous gain.
            inputGain.store(2.0f * std::pow(10.0f, (24.0f * v - 12.0f) / 20.0f), std::memory_order_relaxed);
        }
    } else if (is(key, Keys::tunerSensitivity)) {
        if (value.isNumber())
            tuner.setParameterValue(2, static_cast<float>(value.toDouble()));
    } else if (is(key, Keys::routingLocked)) {
        // Void unlocks and keeps the mode; a value that is neither void nor text keeps it too.
        if (value.isString())
            routingMode.store(routingFromName(value.getString()), std::memory_order_relaxed);
    }
}

void ZelvikAudioApplication::prepareStateInformation()
{
    // Delivered before this call returns, so listeners can still write their state into what is
    // about to be saved.
    announce(beforeStateSave, nullptr);
}

void ZelvikAudioApplication::resetProcessing()
{
    inputPeakHolder.clear();
    tuner.reset();
    leftGate.reset();
    rightGate.reset();
    for (Vantor::PeakDetector<float>* meter : {&inputMeterLeft, &inputMeterRight, &outputMeterLeft, &outputMeterRight})
        meter->setEnvelope(0.0f);
    // Copies the zeroed envelopes out at once; otherwise readers on other threads would see the
    // old levels until the next block.
    publishMeterLevels();
    audioProcessor.reset();
    // A flag rather than announce, since this may run on the audio thread. Several resets before
    // the next tick merge into one processingReset.
    if (!destroying.load(std::memory_order_relaxed))
        handover.resetPending.store(true, std::memory_order_relaxed);
}

void ZelvikAudioApplication::setSampleRate(float sampleRate)
{
    tuner.setSampleRate(sampleRate);
    leftGate.setSampleRate(sampleRate);
    rightGate.setSampleRate(sampleRate);
    audioProcessor.setSampleRate(sampleRate);
    for (Vantor::PeakDetector<float>* meter : {&inputMeterLeft, &inputMeterRight, &outputMeterLeft, &outputMeterRight})
        meter->setSampleRate(sampleRate);
    float rate = sampleRate;
    // Sent last, so a listener that prepares its own modules finds every part already at the new
    // rate. The payload is a local copy, valid during delivery.
    announce(sampleRateChanged, &rate);
}

void ZelvikAudioApplication::setMaximumBlockSize(int maximumBlockSize)
{
    // A size of zero or less leaves all parts and buffers as they were, though the announcement
    // below still carries it.
    if (maximumBlockSize > 0) {
        tuner.setBlockSize(maximumBlockSize);
        leftGate.setBlockSize(maximumBlockSize);
        rightGate.setBlockSize(maximumBlockSize);
        audioProcessor.setBlockSize(maximumBlockSize);
        ensureScratchCapacity(maximumBlockSize);
    }
    int32_t size = maximumBlockSize;
    announce(blockSizeChanged, &size);
}

void ZelvikAudioApplication::ensureScratchCapacity(int numSamples)
{
    // Buffers only grow: after 512, a request for 256 changes nothing, while 1024 reallocates and
    // clears them. The allocation belongs here, in preparation, so that the block itself needs
    // none.
    if (numSamples <= scratchCapacity)
        return;
    for (std::vector<double>& channel : scratch)
        channel.assign(static_cast<size_t>(numSamples), 0.0);
    for (std::vector<float>& channel : hostBypassDry)
        channel.assign(static_cast<size_t>(numSamples), 0.0f);
    // Recorded after both sets of buffers have grown, so the capacity never claims more than they
    // hold, even if an allocation throws.
    scratchCapacity = numSamples;
}
