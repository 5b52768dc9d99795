#include "models/amp2/Amp2.h"

#include "core/ConsoleLogger.h"
#include "core/StringBuilder.h"
#include "dsp/ControlValue.h"
#include "dsp/HostCpu.h"
#include "dsp/InterleavedSteps.h"
#include "dsp/RaisedCosineFade.h"
#include "models/amp2/Amp2Tapers.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace Vantor {

namespace {

struct ParameterDeclaration
{
    const char* name;
    float defaultValue;
};

constexpr std::array<ParameterDeclaration, Amp2::numParameters> parameterDeclarations{{
    {"Status", 1.0f},       {"Channel", 1.0f},       {"Clean Bass", 0.5f},    {"Clean Mid", 0.5f},
    {"Clean Treble", 0.5f}, {"Clean Volume", 0.5f},  {"Crunch Gain", 0.5f},   {"Crunch Bass", 0.5f},
    {"Crunch Mid", 0.5f},   {"Crunch Treble", 0.5f}, {"Crunch Volume", 0.5f}, {"Ultra Gain", 0.5f},
    {"Ultra Bass", 0.5f},   {"Ultra Mid", 0.5f},     {"Ultra Treble", 0.5f},  {"Ultra Volume", 0.5f},
    {"Master", 0.2f},       {"Damping", 0.0f},       {"Circuit Mode", 0.0f},
}};

constexpr double highPassCutoffHz = 10.0;
// The resting voltage at the drive channels' output (the last plate), which their DC blockers start from.
constexpr double driveRestVoltage = 203.7262991523232;
constexpr double cleanRestVoltage = -1.958873e-16;

// The input filter called without a virtual dispatch per sample.
struct DirectInputFilter
{
    Amp2InputFilter& filter;

    double processSample(double x) noexcept { return filter.IIRFilter<double, 2, TDFII, 0>::processSample(x); }
};

// The input filter already applied: what a channel runs on while a switch crossfades.
struct FilteredInput
{
    double processSample(double x) const noexcept { return x; }
};

} // namespace

Amp2::Amp2(const String& name, float sampleRate) : AmpSimulatorProcessor<double>(name, numParameters, 1, 1, sampleRate)
{
    cleanChannel.setSampleRate(sampleRate);
    crunchPreamp.setSampleRate(sampleRate);
    ultraPreamp.setSampleRate(sampleRate);
    // The blockers start at the construction rate: prepareSampleRate runs only for a changed rate, so a processor
    // built at another rate than 44100 Hz would otherwise keep a wrong cut-off.
    crunchHighPass.init(1.0, sampleRate);
    ultraHighPass.init(1.0, sampleRate);

    createPowerStages();
    createInputAndReactiveFilters();
    createToneStacks();

    channel.store(static_cast<int32_t>(Channel::ultra), std::memory_order_relaxed);
    for (int32_t i = 0; i < numParameters; ++i) {
        const auto& p = parameterDeclarations[static_cast<std::size_t>(i)];
        addParameter(i, String(p.name), p.defaultValue, ParameterRange<float>{0.0f, 1.0f, 0, 0.0f, 0.0f, true, true});
    }

    ultraHighPass.setCutoff(highPassCutoffHz);
    ultraHighPass.setState(driveRestVoltage, 0.0, true);
    crunchHighPass.setCutoff(highPassCutoffHz);
    crunchHighPass.setState(driveRestVoltage, 0.0, true);

    setSpeakerLoad(defaultSpeakerLoad.data());

    variants[static_cast<std::size_t>(Variant::FullAmp)].gain = 0.01;
    variants[static_cast<std::size_t>(Variant::PreampOnly)].gain = 0.5;
    variants[static_cast<std::size_t>(Variant::PowerAmpOnly)].gain = 0.00015;

    applyAllValues();
    publishPendingCoefficients();
    // The wrappers were built on the reactive filters' own construction controls; the defaults applied since then
    // are taken over here without a crossfade, so the first 150 ms do not blend in a cascade nobody selected.
    for (ReactiveWrapper* wrapper : {preStageFilter.get(), postStageFilter.get()}) {
        const int32_t mode = wrapper->crossfadeMode;
        wrapper->crossfadeMode = 0;
        wrapper->processSample(0.0);
        wrapper->reset();
        wrapper->crossfadeMode = mode;
    }
}

Amp2::~Amp2()
{
    inputFilter.reset();
    crunchToneStack.reset();
    ultraToneStack.reset();
    triodePreStage.reset();
    preStageReactive = nullptr;
    postStageReactive = nullptr;
    preStageFilter.reset();
    postStageFilter.reset();
    pushPullStages.reset();
    try {
        ConsoleLogger::getInstance().log(1, getCleanOperatingPoint().toString());
    } catch (...) {
        // A log line that cannot be built is dropped; destruction goes on.
    }
}

Amp2::CleanOperatingPoint Amp2::getCleanOperatingPoint() const noexcept
{
    const auto& circuit = cleanChannel.getCircuit2();
    using Node = Amp2CleanCircuit2Netlist::Node;
    return {circuit.getNodeVoltage(Node::vp1), circuit.getNodeVoltage(Node::vk1), circuit.getNodeVoltage(Node::vo1),
            circuit.getNodeVoltage(Node::vn1), circuit.getNodeVoltage(Node::vg2), circuit.getNodeVoltage(Node::vp2),
            circuit.getNodeVoltage(Node::vk2), circuit.getNodeVoltage(Node::vo2)};
}

String Amp2::CleanOperatingPoint::toString() const
{
    const std::array<std::pair<const char*, double>, 8> lines{{{"vp1 = ", vp1},
                                                               {"vk1 = ", vk1},
                                                               {"vo1 = ", vo1},
                                                               {"vn1 = ", vn1},
                                                               {"vg2 = ", vg2},
                                                               {"vp2 = ", vp2},
                                                               {"vk2 = ", vk2},
                                                               {"vo2 = ", vo2}}};
    StringBuilder text;
    text.appendNewLines(1);
    for (const auto& [label, value] : lines) {
        char number[64];
        std::snprintf(number, sizeof number, "%.15f", value);
        text.append(label).append(number).append(";");
        text.appendNewLines(1);
    }
    return text.toString();
}

void Amp2::applySpeakerLoad(const double* load) noexcept
{
    Amp2PowerAmpReactive::SpeakerLoad values;
    std::copy_n(load, values.size(), values.begin());
    // A load the filters refuse (an element of the network not positive) leaves them as they were.
    (void)preStageReactive->setSpeakerLoad(values);
    (void)postStageReactive->setSpeakerLoad(values);
}

float Amp2::getProcessingLatency() const
{
    return getChannel() == Channel::clean ? 0.0f : 2.0f;
}

void Amp2::applyParameterValue(int index, float value) noexcept
{
    const float v = ControlValue::clampNormalised(value);
    switch (index) {
    case statusIndex:
        setProcessingMode(ControlValue::isSwitchOn(value) ? ProcessingMode::Active : ProcessingMode::Bypassed);
        break;
    case channelIndex:
        channel.store(ControlValue::steppedSelector(value, 3), std::memory_order_relaxed);
        break;
    case cleanBassIndex:
        cleanChannel.getCircuit1().setComponent(Amp2CleanCircuit1Netlist::bassPot, Amp2Tapers::cleanBassOhms(v));
        break;
    case cleanMidIndex:
        cleanChannel.getCircuit1().setComponent(Amp2CleanCircuit1Netlist::midPot, Amp2Tapers::cleanMidOhms(v));
        break;
    case cleanTrebleIndex: {
        const auto pot = Amp2Tapers::cleanTreble(v);
        cleanChannel.getCircuit1().setComponent(Amp2CleanCircuit1Netlist::trebleUpper, pot.upper);
        cleanChannel.getCircuit1().setComponent(Amp2CleanCircuit1Netlist::trebleLower, pot.lower);
        break;
    }
    case cleanVolumeIndex: {
        const auto pot = Amp2Tapers::cleanVolume(v);
        cleanChannel.getCircuit1().setComponent(Amp2CleanCircuit1Netlist::volumeUpper, pot.upper);
        cleanChannel.getCircuit1().setComponent(Amp2CleanCircuit1Netlist::volumeLower, pot.lower);
        break;
    }
    case crunchGainIndex:
        crunchPreamp.setGainResistance(Amp2Tapers::gainOhms(v));
        break;
    case ultraGainIndex:
        ultraPreamp.setGainResistance(Amp2Tapers::gainOhms(v));
        break;
    case crunchBassIndex:
    case crunchMidIndex:
    case crunchTrebleIndex:
    case crunchVolumeIndex:
        crunchToneStack->setParameter(index - crunchBassIndex, v);
        break;
    case ultraBassIndex:
    case ultraMidIndex:
    case ultraTrebleIndex:
    case ultraVolumeIndex:
        ultraToneStack->setParameter(index - ultraBassIndex, v);
        break;
    case masterIndex:
    case dampingIndex:
        preStageFilter->setParameter(index - masterIndex, v);
        postStageFilter->setParameter(index - masterIndex, v);
        break;
    case circuitModeIndex:
        currentVariant.store(ControlValue::steppedSelector(value, 3), std::memory_order_relaxed);
        break;
    default:
        break;
    }
}

void Amp2::publishPendingCoefficients() noexcept
{
    crunchToneStack->publishPendingCoefficients();
    ultraToneStack->publishPendingCoefficients();
    preStageFilter->publishPendingCoefficients();
    postStageFilter->publishPendingCoefficients();
}

bool Amp2::followChannel(Channel selected) noexcept
{
    const auto index = static_cast<int32_t>(selected);
    if (channelFadeSeconds > 0.0 && playedChannel >= 0 && playedChannel != index) {
        fadeFrom = playedChannel;
        fadePosition = 0;
    }
    playedChannel = index;
    return fadeFrom >= 0 && fadeFrom != index;
}

void Amp2::runFilteredChannel(Channel c, const double* filtered, double* out, int32_t n) noexcept
{
    FilteredInput identity;
    switch (c) {
    case Channel::clean:
        for (int32_t i = 0; i < n; ++i)
            out[i] = cleanChannel.processCleanSample(filtered[i], identity);
        return;
    case Channel::crunch:
    case Channel::ultra: {
        Amp2CrunchUltraPreamp& preamp = c == Channel::crunch ? crunchPreamp : ultraPreamp;
        OnePoleHighPassFilter& highPass = c == Channel::crunch ? crunchHighPass : ultraHighPass;
        for (int32_t i = 0; i < n; ++i) {
            preamp.processSample(filtered[i]);
            preamp.handOverGridVoltages();
            out[i] = highPass.process(preamp.getOutputVoltage());
        }
        (c == Channel::crunch ? *crunchToneStack : *ultraToneStack).processBlock(out, out, n);
        return;
    }
    }
}

// After a channel switch the channel left and the channel taken both run on the filtered input for a few
// milliseconds while the output crossfades (a raised cosine) from one to the other, so the switch is heard as a
// change of sound and not as a tick; the rest of the block then runs as usual.
void Amp2::crossfadePreamp(Channel selected, const double* in, double* out, int32_t n) noexcept
{
    const int32_t length = std::max(1, static_cast<int32_t>(std::ceil(channelFadeSeconds * getSampleRate())));
    const auto from = static_cast<Channel>(fadeFrom);
    DirectInputFilter filter{*inputFilter};
    int32_t start = 0;
    if (fadeFrom >= 0) {
        start = crossfadeTwoPaths(out, n, fadePosition, length, [&](int32_t at, int32_t count, double* left) {
            double filtered[64];
            for (int32_t i = 0; i < count; ++i)
                filtered[i] = filter.processSample(in[at + i]);
            runFilteredChannel(from, filtered, left, count);
            runFilteredChannel(selected, filtered, out + at, count);
        });
        if (fadePosition >= length)
            fadeFrom = -1;
    }
    if (start < n)
        runPreampChannel(selected, in + start, out + start, n - start);
}

void Amp2::processPreamp(const double* in, double* out, int32_t n) noexcept
{
    const Channel selected = getChannel();
    if (followChannel(selected)) {
        crossfadePreamp(selected, in, out, n);
        return;
    }
    runPreampChannel(selected, in, out, n);
}

void Amp2::runPreampChannel(Channel selected, const double* in, double* out, int32_t n) noexcept
{
    switch (selected) {
    case Channel::clean: {
        DirectInputFilter filter{*inputFilter};
        for (int32_t i = 0; i < n; ++i)
            out[i] = cleanChannel.processCleanSample(in[i], filter);
        break;
    }
    case Channel::crunch:
        processDriveChannel(crunchPreamp, crunchHighPass, *crunchToneStack, in, out, n);
        break;
    default:
        processDriveChannel(ultraPreamp, ultraHighPass, *ultraToneStack, in, out, n);
        break;
    }
}

void Amp2::processDriveChannel(Amp2CrunchUltraPreamp& preamp, OnePoleHighPassFilter& highPass,
                               ToneStackWrapper& toneStack, const double* in, double* out, int32_t n) noexcept
{
    DirectInputFilter filter{*inputFilter};
    for (int32_t i = 0; i < n; ++i) {
        preamp.processSample(filter.processSample(in[i]));
        preamp.handOverGridVoltages();
        out[i] = highPass.process(preamp.getOutputVoltage());
    }
    // The tone stack is linear and takes its coefficients once per block anyway, so it runs on the whole block after
    // the solves, as straight section loops instead of a dispatch per sample.
    toneStack.processBlock(out, out, n);
}

void Amp2::processPowerAmp(const double* in, double* out, int32_t n) noexcept
{
    triodePreStage->processBlock(in, out, n);
    finishPowerAmp(out, n);
}

void Amp2::finishPowerAmp(double* out, int32_t n) noexcept
{
    preStageFilter->processBlock(out, out, n);
    for (int32_t i = 0; i < n; ++i)
        out[i] *= 0.5;
    pushPullStages->processBlock(out, out, n);
    postStageFilter->processBlock(out, out, n);
}

void Amp2::processFullAmp(const double* in, double* out, int32_t n) noexcept
{
    const Channel selected = getChannel();
    if (followChannel(selected)) {
        crossfadePreamp(selected, in, out, n);
        processPowerAmp(out, out, n);
        return;
    }
    if (selected == Channel::clean || n <= 0 || !triodePreStage->hasInlineLaws()) {
        AmpSimulatorProcessor<double>::processFullAmp(in, out, n);
        return;
    }
    if (selected == Channel::crunch)
        runDriveChannelWithPreStage(crunchPreamp, crunchHighPass, *crunchToneStack, in, out, n);
    else
        runDriveChannelWithPreStage(ultraPreamp, ultraHighPass, *ultraToneStack, in, out, n);
    finishPowerAmp(out, n);
}

void Amp2::runDriveChannelWithPreStage(Amp2CrunchUltraPreamp& preamp, OnePoleHighPassFilter& highPass,
                                       ToneStackWrapper& toneStack, const double* in, double* out, int32_t n) noexcept
{
    if (hostRunsAvx2())
        runDriveChannelWithPreStageAvx2(preamp, highPass, toneStack, in, out, n);
    else
        driveChannelWithPreStage(preamp, highPass, toneStack, in, out, n);
}

void Amp2::runDriveChannelWithPreStageAvx2(Amp2CrunchUltraPreamp& preamp, OnePoleHighPassFilter& highPass,
                                           ToneStackWrapper& toneStack, const double* in, double* out,
                                           int32_t n) noexcept
{
    driveChannelWithPreStage(preamp, highPass, toneStack, in, out, n);
}

// The pre-stage's solve of a sample and the preamp's solve of a later one do not depend on each other, so they run
// together, one Newton iteration of each in turn, and the processor overlaps the two dependency chains. The tone
// stack between them runs on parts of the block: the preamp runs one part ahead, and its part goes through the tone
// stack (which takes its coefficient set once, on the first part, as for a whole block) before the pre-stage solves
// it during the next part. Every stage sees its samples in order with its own arithmetic, so the block gives the
// preamp's and the power amp's numbers in turn exactly.
void Amp2::driveChannelWithPreStage(Amp2CrunchUltraPreamp& preamp, OnePoleHighPassFilter& highPass,
                                    ToneStackWrapper& toneStack, const double* in, double* out, int32_t n) noexcept
{
    constexpr int32_t partLength = 16;
    DirectInputFilter filter{*inputFilter};
    TriodeStage& preStage = *triodePreStage;
    // The first part is the preamp alone, tone stack included: processDriveChannel's loop, written out here because
    // calling it measured about 4 % slower for the whole block. Pre-stage samples left without a preamp sample to
    // pair with (behind a shorter last part, and the last part itself) run as a plain pre-stage block.
    int32_t previousStart = 0;
    int32_t previousLength = std::min(partLength, n);
    for (int32_t i = 0; i < previousLength; ++i) {
        preamp.processSample(filter.processSample(in[i]));
        preamp.handOverGridVoltages();
        out[i] = highPass.process(preamp.getOutputVoltage());
    }
    toneStack.processBlock(out, out, previousLength);

    for (int32_t start = previousLength; start < n;) {
        const int32_t length = std::min(partLength, n - start);
        for (int32_t k = 0; k < length; ++k) {
            Amp2CrunchUltraPreamp::SampleProgress preampProgress;
            TriodeStage::SampleProgress preStageProgress;
            preamp.beginSample(filter.processSample(in[start + k]), preampProgress);
            preStage.beginInlineSample(out[previousStart + k], preStageProgress);
            runStepsTogether(
                [&]() __attribute__((always_inline)) { return preamp.advanceSample(preampProgress); },
                [&]() __attribute__((always_inline)) { return preStage.advanceInlineSample(preStageProgress); });
            preamp.handOverGridVoltages();
            out[start + k] = highPass.process(preamp.getOutputVoltage());
            out[previousStart + k] = preStageProgress.output;
        }
        preStage.processBlock(out + previousStart + length, out + previousStart + length, previousLength - length);
        toneStack.continueBlock(out + start, out + start, length);
        previousStart = start;
        previousLength = length;
        start += length;
    }
    preStage.processBlock(out + previousStart, out + previousStart, previousLength);
}

void Amp2::prepareSampleRate(float newRate)
{
    inputFilter->setSampleRate(newRate);
    crunchToneStack->setSampleRate(newRate);
    ultraToneStack->setSampleRate(newRate);
    preStageFilter->setSampleRate(newRate);
    postStageFilter->setSampleRate(newRate);
    cleanChannel.setSampleRate(newRate);
    crunchPreamp.setSampleRate(newRate);
    ultraPreamp.setSampleRate(newRate);
    triodePreStage->setSampleRate(newRate);
    pushPullStages->setSampleRate(newRate);
    crunchHighPass.setSampleRate(newRate);
    ultraHighPass.setSampleRate(newRate);
}

void Amp2::resetState() noexcept
{
    fadeFrom = -1;
    playedChannel = -1;
    inputFilter->reset();
    crunchToneStack->reset();
    ultraToneStack->reset();
    preStageFilter->reset();
    postStageFilter->reset();
    cleanChannel.reset();
    crunchPreamp.reset();
    ultraPreamp.reset();
    triodePreStage->reset();
    pushPullStages->reset();
    crunchHighPass.restoreState();
    ultraHighPass.restoreState();
}

} // namespace Vantor
