#include "models/amp1/Amp1.h"

#include "dsp/ControlValue.h"
#include "models/amp1/Amp1Tapers.h"

#include <cmath>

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
    : AmpSimulatorProcessor<double>(name, numParameters, 1, 1, sampleRate), preamp(static_cast<double>(sampleRate))
{
    // The push-pull stages carry the stored tables and start at rest.
    powerAmp = std::make_unique<Amp1PowerAmp>(static_cast<double>(sampleRate));

    inputFilter = std::make_unique<Amp1InputFilter>(sampleRate);
    fxLoop = std::make_unique<Amp1FXLoop>(fxLoopSourceResistance, sampleRate);
    reactiveA = makeReactive(0, sampleRate);
    reactiveB = makeReactive(2, sampleRate);
    auto toneStackFilter = std::make_unique<Amp1Tonestack>(toneStackSeriesResistance, sampleRate);
    toneStack = std::make_unique<ToneStack>(toneStackFilter, 1, 0, 0, 1, 1000.0);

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
    reactiveA->setSampleRate(rate);
    reactiveB->setSampleRate(rate);
    preamp.setSampleRate(static_cast<double>(rate));
    powerAmp->setSampleRate(static_cast<double>(rate));
}

void Amp1::resetState() noexcept
{
    inputFilter->reset();
    fxLoop->reset();
    toneStack->reset();
    reactiveA->reset();
    reactiveB->reset();
    preamp.reset();
    powerAmp->reset();
}

void Amp1::processPreamp(const double* in, double* out, int32_t n) noexcept
{
    PreampFilters filters{*inputFilter, *toneStack, *fxLoop};
    preamp.processPreamp(in, out, n, filters);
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
    case channel:
        preamp.setChannel(ControlValue::steppedSelector(value, 2));
        toneStack->setParameter(0, value);
        updateMasterScale();
        break;
    case inputMode:
        inputFilter->setParameter(0, value, true);
        break;
    case rhythmPreGain: {
        const Amp1Tapers::Potentiometer pot = Amp1Tapers::rhythmGain(value);
        preamp.getRhythmStages().setComponent(Amp1RhythmCircuit::ru, 0, pot.upper);
        preamp.getRhythmStages().setComponent(Amp1RhythmCircuit::rl, 0, pot.lower);
        break;
    }
    case rhythmBright:
        preamp.getRhythmStages().setComponent(Amp1RhythmCircuit::cb, 0, on ? brightCapacitance : 0.0);
        break;
    case rhythmCrunch:
        preamp.getRhythmStages().setComponent(Amp1RhythmCircuit::ra, 0, on ? crunchOnOhms : crunchOffOhms);
        preamp.getRhythmStages().setComponent(Amp1RhythmCircuit::ca, 0, on ? crunchOnCa : crunchOffCa);
        preamp.getRhythmStages().setComponent(Amp1RhythmCircuit::cs, 0, on ? 0.0 : crunchOffCs);
        break;
    case leadPreGain: {
        const Amp1Tapers::Potentiometer pot = Amp1Tapers::leadGain(value);
        preamp.getLeadStages().setComponent(Amp1LeadCircuit::ru, 0, pot.upper);
        preamp.getLeadStages().setComponent(Amp1LeadCircuit::rl, 0, pot.lower);
        break;
    }
    case low:
    case mid:
    case high:
        toneStack->setParameter(index - low + 1, value);
        break;
    case rhythmPostGain:
        toneStack->setParameter(4, value);
        updateMasterScale();
        break;
    case leadPostGain:
        toneStack->setParameter(5, value);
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
