#include "models/amp1/Amp1.h"

#include "dsp/ControlValue.h"
#include "dsp/RaisedCosineFade.h"
#include "models/amp1/Amp1Tapers.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace Vantor {

namespace {

struct Declaration
{
    const char* name;
    float defaultValue;
};

constexpr Declaration declarations[Amp1::numParameters] = {
    {"Status", 1.0f},        {"Channel", 1.0f},       {"Input Mode", 1.0f},        {"Rhythm Pre Gain", 0.5f},
    {"Rhythm Bright", 0.0f}, {"Rhythm Crunch", 1.0f}, {"Lead Pre Gain", 0.5f},     {"Low", 0.5f},
    {"Mid", 0.5f},           {"High", 0.5f},          {"Rhythm Post Gain", 0.25f}, {"Lead Post Gain", 0.25f},
    {"Presence", 0.5f},      {"Resonance", 0.5f},     {"Circuit Mode", 0.0f},      {"Load Mix", 1.0f},
};

// The filters the preamp's sample path runs, as the preamp template expects them.
struct PreampFilters
{
    Amp1InputFilter& inputFilter;
    Amp1::ToneStack& toneStack;
    Amp1FXLoop& fxLoop;
};

struct PowerAmpFilters
{
    Amp1::Reactive& reactiveA;
    Amp1::Reactive& reactiveB;
};

// The filter gets the construction load and the default master scale before its first cascade is built, so a new
// processor starts on its own filter instead of crossfading for 150 ms from the filter's built-in load.
std::unique_ptr<Amp1::Reactive> makeReactive(int stage, float sampleRate)
{
    auto filter = std::make_unique<Amp1PowerAmpReactive>(stage, Amp1::reactiveCircuitConstant, sampleRate);
    (void)filter->setSpeakerLoad(Amp1::constructionSpeakerLoad);
    filter->setParameter(2, Amp1Tapers::masterScaleTaper(declarations[Amp1::leadPostGain].defaultValue), true);
    filter->publishPendingCoefficients();
    auto wrapper = std::make_unique<Amp1::Reactive>(filter, 1, 0, 0, 1, 1000.0);
    wrapper->crossfadePosition = 0.0;
    wrapper->crossfadeLength = static_cast<std::int32_t>(
        std::ceil(wrapper->sampleRate * static_cast<float>(Amp1::reactiveCrossfadeMs) / 1000.0f));
    wrapper->sectionStateMode = 2;
    wrapper->crossfadeMode = 2;
    wrapper->rootChangeThreshold = 2.0;
    return wrapper;
}

} // namespace

Amp1::Amp1(const String& name, float sampleRate)
    : AmpSimulatorProcessor<double>(name, numParameters, 1, 1, sampleRate), preamp(static_cast<double>(sampleRate)),
      fadePreamp(static_cast<double>(sampleRate))
{
    // The push-pull stages carry the stored tables and start at rest.
    powerAmp = std::make_unique<Amp1PowerAmp>(static_cast<double>(sampleRate));

    inputFilter = std::make_unique<Amp1InputFilter>(sampleRate);
    fxLoop = std::make_unique<Amp1FXLoop>(fxLoopSourceResistance, sampleRate);
    reactiveA = makeReactive(0, sampleRate);
    reactiveB = makeReactive(2, sampleRate);
    auto toneStackFilter = std::make_unique<Amp1Tonestack>(toneStackSeriesResistance, sampleRate);
    toneStack = std::make_unique<ToneStack>(toneStackFilter, 1, 0, 0, 1, 1000.0);
    fadeInputFilter = std::make_unique<Amp1InputFilter>(sampleRate);
    fadeFxLoop = std::make_unique<Amp1FXLoop>(fxLoopSourceResistance, sampleRate);
    auto fadeToneStackFilter = std::make_unique<Amp1Tonestack>(toneStackSeriesResistance, sampleRate);
    fadeToneStack = std::make_unique<ToneStack>(fadeToneStackFilter, 1, 0, 0, 1, 1000.0);
    // The second path's tone stack takes the channel value when it first plays a channel.
    toneChannelValue[1] = std::numeric_limits<float>::quiet_NaN();

    for (int32_t index = 0; index < numParameters; ++index)
        addParameter(index, String(declarations[index].name), declarations[index].defaultValue, {});

    for (std::size_t v = 0; v < variants.size(); ++v)
        variants[v].gain = variantGains[v];

    setSpeakerLoad(constructionSpeakerLoad.data());
    applyAllValues();
    // No block runs yet, so the constructing thread computes the first coefficient sets.
    publishPendingCoefficients();
}

Amp1::~Amp1() = default;

void Amp1::applySpeakerLoad(const double* load) noexcept
{
    Amp1PowerAmpReactive::SpeakerLoad values{};
    for (int i = 0; i < speakerLoadSize; ++i)
        values[static_cast<std::size_t>(i)] = load[i];
    // Each filter also refuses a load it cannot use (an entry it reads at 0) and keeps its last one.
    (void)reactiveA->filter->setSpeakerLoad(values);
    (void)reactiveB->filter->setSpeakerLoad(values);
}

void Amp1::publishPendingCoefficients() noexcept
{
    inputFilter->publishPendingCoefficients();
    toneStack->publishPendingCoefficients();
    fadeInputFilter->publishPendingCoefficients();
    fadeToneStack->publishPendingCoefficients();
    int republished = 0;
    for (Reactive* wrapper : {reactiveA.get(), reactiveB.get()})
        if (wrapper->publishPendingCoefficients() == PendingCoefficients::republish)
            ++republished;
    if (republished > 0)
        loadPublications.store(loadPublications.load(std::memory_order_relaxed) + 1, std::memory_order_relaxed);
}

void Amp1::prepareSampleRate(float rate)
{
    publishPendingCoefficients();
    inputFilter->setSampleRate(rate);
    fxLoop->setSampleRate(rate);
    toneStack->setSampleRate(rate);
    fadeInputFilter->setSampleRate(rate);
    fadeFxLoop->setSampleRate(rate);
    fadeToneStack->setSampleRate(rate);
    reactiveA->setSampleRate(rate);
    reactiveB->setSampleRate(rate);
    preamp.setSampleRate(static_cast<double>(rate));
    fadePreamp.setSampleRate(static_cast<double>(rate));
    powerAmp->setSampleRate(static_cast<double>(rate));
}

void Amp1::resetState() noexcept
{
    inputFilter->reset();
    fxLoop->reset();
    toneStack->reset();
    fadeInputFilter->reset();
    fadeFxLoop->reset();
    fadeToneStack->reset();
    reactiveA->reset();
    reactiveB->reset();
    preamp.reset();
    fadePreamp.reset();
    powerAmp->reset();
    // Both paths are at rest: a fade between them has nothing left to hide.
    fadingFrom = -1;
}

void Amp1::followChannel() noexcept
{
    if (channelFadeSeconds <= 0.0)
        return;
    int path = playing.load(std::memory_order_relaxed);
    const int selected = selectedChannel.load(std::memory_order_relaxed);
    if (selected != preampOf(path).getChannel()) {
        if (fadingFrom >= 0) {
            // Switched back before the fade ended: the path being left still plays the channel taken now, so the
            // fade turns round from where it stands (the raised cosine is symmetric).
            std::swap(path, fadingFrom);
            fadePosition = fadeLength - fadePosition;
        } else {
            fadingFrom = path;
            path = 1 - path;
            fadePosition = 0;
            fadeLength = std::max(1, static_cast<std::int32_t>(std::ceil(channelFadeSeconds * getSampleRate())));
            preampOf(path).setChannel(selected);
        }
        playing.store(path, std::memory_order_relaxed);
    }
    // The tone stack follows the raw "Channel" value of the path that plays it; the path left keeps its own.
    const float value = ControlValue::clampNormalised(getParameterValue(channel));
    auto& toneValue = toneChannelValue[static_cast<std::size_t>(path)];
    if (!(toneValue == value)) {
        toneValue = value;
        ToneStack& stack = toneStackOf(path);
        stack.setParameter(0, value);
        stack.publishPendingCoefficients();
    }
}

void Amp1::runPreampPath(int path, const double* in, double* out, int32_t n) noexcept
{
    if (path == 0) {
        PreampFilters filters{*inputFilter, *toneStack, *fxLoop};
        preamp.processPreamp(in, out, n, filters);
    } else {
        PreampFilters filters{*fadeInputFilter, *fadeToneStack, *fadeFxLoop};
        fadePreamp.processPreamp(in, out, n, filters);
    }
}

// After a channel switch the path left and the path taken both run on the same input for a few milliseconds while
// the output crossfades (a raised cosine) from one to the other, so the switch is heard as a change of sound and not
// as a tick; the rest of the block then runs on the path taken alone.
void Amp1::processPreamp(const double* in, double* out, int32_t n) noexcept
{
    followChannel();
    const int path = playing.load(std::memory_order_relaxed);
    if (fadingFrom < 0 && path == 0) {
        // At rest on the first path: the preamp alone, as without a fade time.
        PreampFilters filters{*inputFilter, *toneStack, *fxLoop};
        preamp.processPreamp(in, out, n, filters);
        return;
    }
    int32_t start = 0;
    if (fadingFrom >= 0) {
        start = crossfadeTwoPaths(out, n, fadePosition, fadeLength, [&](int32_t at, int32_t count, double* left) {
            // The path left reads the input first: in may equal out.
            runPreampPath(fadingFrom, in + at, left, count);
            runPreampPath(path, in + at, out + at, count);
        });
        if (fadePosition >= fadeLength)
            fadingFrom = -1;
    }
    if (start < n)
        runPreampPath(path, in + start, out + start, n - start);
}

void Amp1::processPowerAmp(const double* in, double* out, int32_t n) noexcept
{
    PowerAmpFilters filters{*reactiveA, *reactiveB};
    powerAmp->processPowerAmp(in, out, n, filters);
}

void Amp1::applyParameterValue(int index, float value) noexcept
{
    // Hosts and stored programs may hand over anything: every reading goes through the clamped control rules, so no
    // selector leaves its table and no NaN reaches a resistance or a filter control.
    const bool on = ControlValue::isSwitchOn(value);
    value = ControlValue::clampNormalised(value);
    switch (index) {
    case status:
        setProcessingMode(on ? ProcessingMode::Active : ProcessingMode::Bypassed);
        break;
    case channel: {
        const int selected = ControlValue::steppedSelector(value, 2);
        selectedChannel.store(selected, std::memory_order_relaxed);
        // With a fade time the audio thread hands the channel to a path at the next block (followChannel).
        if (channelFadeSeconds <= 0.0) {
            const int path = playing.load(std::memory_order_relaxed);
            preampOf(path).setChannel(selected);
            toneStackOf(path).setParameter(0, value);
            toneChannelValue[static_cast<std::size_t>(path)] = value;
        }
        updateMasterScale();
        break;
    }
    case inputMode:
        inputFilter->setParameter(0, value, true);
        fadeInputFilter->setParameter(0, value, true);
        break;
    case rhythmPreGain: {
        const Amp1Tapers::Potentiometer pot = Amp1Tapers::rhythmGain(value);
        for (Amp1Preamp* p : {&preamp, &fadePreamp}) {
            p->getRhythmStages().setComponent(Amp1RhythmCircuit::ru, 0, pot.upper);
            p->getRhythmStages().setComponent(Amp1RhythmCircuit::rl, 0, pot.lower);
        }
        break;
    }
    case rhythmBright:
        for (Amp1Preamp* p : {&preamp, &fadePreamp})
            p->getRhythmStages().setComponent(Amp1RhythmCircuit::cb, 0, on ? brightCapacitance : 0.0);
        break;
    case rhythmCrunch:
        for (Amp1Preamp* p : {&preamp, &fadePreamp}) {
            p->getRhythmStages().setComponent(Amp1RhythmCircuit::ra, 0, on ? crunchOnOhms : crunchOffOhms);
            p->getRhythmStages().setComponent(Amp1RhythmCircuit::ca, 0, on ? crunchOnCa : crunchOffCa);
            p->getRhythmStages().setComponent(Amp1RhythmCircuit::cs, 0, on ? 0.0 : crunchOffCs);
        }
        break;
    case leadPreGain: {
        const Amp1Tapers::Potentiometer pot = Amp1Tapers::leadGain(value);
        for (Amp1Preamp* p : {&preamp, &fadePreamp}) {
            p->getLeadStages().setComponent(Amp1LeadCircuit::ru, 0, pot.upper);
            p->getLeadStages().setComponent(Amp1LeadCircuit::rl, 0, pot.lower);
        }
        break;
    }
    case low:
    case mid:
    case high:
        toneStack->setParameter(index - low + 1, value);
        fadeToneStack->setParameter(index - low + 1, value);
        break;
    case rhythmPostGain:
        toneStack->setParameter(4, value);
        fadeToneStack->setParameter(4, value);
        updateMasterScale();
        break;
    case leadPostGain:
        toneStack->setParameter(5, value);
        fadeToneStack->setParameter(5, value);
        updateMasterScale();
        break;
    case presence:
    case resonance:
        reactiveA->setParameter(index - presence, value);
        reactiveB->setParameter(index - presence, value);
        break;
    case circuitMode:
        currentVariant.store(ControlValue::steppedSelector(value, 3), std::memory_order_relaxed);
        break;
    default:
        break;
    }
}

void Amp1::updateMasterScale() noexcept
{
    const bool lead = ControlValue::steppedSelector(getParameterValue(channel), 2) == 1;
    const float selected = ControlValue::clampNormalised(getParameterValue(lead ? leadPostGain : rhythmPostGain));
    const float m = Amp1Tapers::masterScaleTaper(selected);
    reactiveA->setParameter(2, m);
    reactiveB->setParameter(2, m);
}

} // namespace Vantor
