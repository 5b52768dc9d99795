/*
 * Runs the power amplifier as a chain of reactive filter, drive gain, push-pull stages, recovery
 * gain, second reactive filter and output shelf, where each step after the first works in place on
 * the output buffer. The setters only store requests, and each block first turns what is waiting
 * into coefficients. The input filter is built, reset and given its rate here, but processPowerAmp
 * does not run it.
 */
#include "models/amp3/Amp3PowerAmp.h"

#include "dsp/AmpSimulatorProcessor.h"
#include "dsp/ControlValue.h"

#include <algorithm>
#include <cmath>

namespace Vantor {

namespace {

std::unique_ptr<ParametricPushPullPentodeCoupledStages> makeStageSet(Amp3PushPullTables::Supply supply,
                                                                     float sampleRateHz)
{
    auto stages = std::make_unique<ParametricPushPullPentodeCoupledStages>(
        Amp3PushPullTables::bothStageParameters(supply), Amp3PushPullTables::selectedVariant,
        Amp3PushPullTables::bias(supply), Amp3PushPullTables::phaseGain, static_cast<double>(sampleRateHz), false);
    // The stored tables stand in for the stages' own limit walk; installing them also primes the output blockers at
    // the resting grid voltage, so silence gives 0 from the first sample.
    Amp3PushPullTables::install(supply, *stages);
    return stages;
}

std::unique_ptr<Amp3PowerAmp::ReactiveWrapper> makeReactive(Amp3PowerAmpReactive::Variant variant, float sampleRateHz)
{
    auto filter = std::make_unique<Amp3PowerAmpReactive>(0.0, variant, sampleRateHz);
    auto wrapper = std::make_unique<Amp3PowerAmp::ReactiveWrapper>(filter, 1, 0, 0, 1, 1000.0);
    wrapper->crossfadePosition = 0.0;
    // Formed in single precision: 6615 samples at 44100 Hz, 7200 at 48000 Hz.
    wrapper->crossfadeLength =
        static_cast<std::int32_t>(std::ceil(wrapper->sampleRate * Amp3PowerAmp::reactiveCrossfadeMs / 1000.0f));
    // New sections start from rest when a crossfade begins, and the new cascade fades in along p / (9 - 8p).
    wrapper->sectionStateMode = 2;
    // On this curve p = 0.5 gives 0.5 / 5 = 0.1, and the new cascade reaches a weight of 0.5 only
    // at p = 0.9.
    wrapper->crossfadeMode = 2;
    wrapper->rootChangeThreshold = Amp3PowerAmp::reactiveRootChangeThreshold;
    return wrapper;
}

} // namespace

Amp3PowerAmp::Amp3PowerAmp(float sampleRateHz)
{
    outputShelf.sampleRate = sampleRateHz;
    outputShelf.frequency = initialShelfFrequencyHz;
    outputShelf.q = shelfQuality;
    outputShelf.gain = shelfGain;
    outputShelf.outputGain = 1.0f;
    outputShelf.mix = 1.0f;
    outputShelf.type = shelfType;
    // The design fields must be set before this call, which works the coefficients out from them.
    outputShelf.update();
    outputShelf.reset();
    createPowerStages(sampleRateHz);
    createInputAndPowerAmpFilters(sampleRateHz);
}

Amp3PowerAmp::~Amp3PowerAmp() = default;

void Amp3PowerAmp::createPowerStages(float sampleRateHz)
{
    pushPullNominal = makeStageSet(Supply::nominal, sampleRateHz);
    pushPullReduced = makeStageSet(Supply::reduced, sampleRateHz);
    // A non-owning pointer to one of two sets that live as long as this object, so a later supply
    // change needs no allocation.
    activePushPull.store(pushPullNominal.get(), std::memory_order_relaxed);
}

void Amp3PowerAmp::createInputAndPowerAmpFilters(float sampleRateHz)
{
    inputFilter = std::make_unique<Amp3InputFilter>(inputDriveResistance, sampleRateHz);
    powerAmpFilterA = makeReactive(Amp3PowerAmpReactive::Variant::beforePushPull, sampleRateHz);
    powerAmpFilterB = makeReactive(Amp3PowerAmpReactive::Variant::afterPushPull, sampleRateHz);
}

void Amp3PowerAmp::setSampleRate(float rateHz)
{
    // Waiting requests are taken before the rate changes. The shelf is designed once more below,
    // because its coefficients depend on the rate.
    publishPendingCoefficients();
    inputFilter->setSampleRate(rateHz);
    powerAmpFilterA->setSampleRate(rateHz);
    powerAmpFilterB->setSampleRate(rateHz);
    pushPullNominal->setSampleRate(static_cast<double>(rateHz));
    pushPullReduced->setSampleRate(static_cast<double>(rateHz));
    outputShelf.sampleRate = rateHz;
    outputShelf.update();
}

// Nothing here empties the shelf mailbox, so a frequency still waiting survives the reset and
// applies at the next publish.
void Amp3PowerAmp::reset() noexcept
{
    inputFilter->reset();
    powerAmpFilterA->reset();
    powerAmpFilterB->reset();
    pushPullNominal->reset();
    pushPullReduced->reset();
    outputShelf.reset();
}

void Amp3PowerAmp::setReactiveControl(int index, float value) noexcept
{
    if (index < 0 || index >= Amp3PowerAmpReactive::numControls)
        return;
    const float clamped = ControlValue::clampNormalised(value);
    powerAmpFilterA->setParameter(index, clamped);
    powerAmpFilterB->setParameter(index, clamped);
}

bool Amp3PowerAmp::setSpeakerLoad(const double* load) noexcept
{
    if (!AmpSimulatorProcessor<double>::isAcceptableSpeakerLoad(load))
        return false;
    SpeakerLoad values{};
    std::copy_n(load, values.size(), values.begin());
    // Both filters read the same entries, so they accept or refuse a load together.
    const bool postedA = powerAmpFilterA->filter->setSpeakerLoad(values);
    // Both calls run before the results are combined. In a single && expression a refusal by A
    // would skip B and could leave the two on different loads.
    const bool postedB = powerAmpFilterB->filter->setSpeakerLoad(values);
    return postedA && postedB;
}

bool Amp3PowerAmp::setShelfFrequency(float frequencyHz) noexcept
{
    // The negated comparison turns away 0 as well as negative values. A return of true means that
    // the value is stored, not that the shelf already uses it.
    if (!std::isfinite(frequencyHz) || !(frequencyHz > 0.0f))
        return false;
    requestedShelfFrequencies.post(frequencyHz);
    return true;
}

void Amp3PowerAmp::publishPendingCoefficients() noexcept
{
    // The shelf's five coefficients are only ever written here, on the thread that runs the shelf, so a block never
    // runs with half of one design and half of another.
    float frequencyHz = 0.0f;
    if (requestedShelfFrequencies.take(frequencyHz)) {
        outputShelf.frequency = frequencyHz;
        outputShelf.update();
    }
    powerAmpFilterA->publishPendingCoefficients();
    powerAmpFilterB->publishPendingCoefficients();
}

void Amp3PowerAmp::selectSupply(Supply supply) noexcept
{
    activePushPull.store(supply == Supply::nominal ? pushPullNominal.get() : pushPullReduced.get(),
                         std::memory_order_relaxed);
}

void Amp3PowerAmp::processPowerAmp(const double* input, double* output, int count) noexcept
{
    publishPendingCoefficients();
    // Loaded once, so a supply change during a block waits for the next block.
    ParametricPushPullPentodeCoupledStages& stages = *activePushPull.load(std::memory_order_relaxed);
    powerAmpFilterA->processBlock(input, output, count);
    if (count <= 0) {
        powerAmpFilterA->takePendingCoefficients();
        stages.processBlock(output, output, count);
        powerAmpFilterB->processBlock(output, output, count);
        powerAmpFilterB->takePendingCoefficients();
        return;
    }
    // 0.8 here and 1.25 below multiply to 1, so the pair changes how hard the tubes are driven but
    // not the level of a linear path.
    for (int i = 0; i < count; ++i)
        output[i] *= driveGain;
    stages.processBlock(output, output, count);
    for (int i = 0; i < count; ++i)
        output[i] *= recoveryGain;
    powerAmpFilterB->processBlock(output, output, count);
    runOutputShelf(output, count);
}

// Works on local copies of the filter memory and writes them back after the loop, so the next
// block continues where this one ended.
void Amp3PowerAmp::runOutputShelf(double* buffer, int count) noexcept
{
    MatchedBiquadCoefficients& s = outputShelf;
    // The blend weights are formed in single precision, 1 - m included, and widened afterwards.
    const double wet = static_cast<double>(s.mix);
    const double dry = static_cast<double>(1.0f - s.mix);
    double x1 = s.x1, x2 = s.x2, y1 = s.y1, y2 = s.y2;
    for (int i = 0; i < count; ++i) {
        const double x = buffer[i];
        // The grouping fixes the order of rounding; regrouping the sum can change the last bits of
        // the output.
        const double y = ((s.b0 * x + s.b1 * x1) + s.b2 * x2) - s.a1 * y1 - s.a2 * y2;
        // The older sample moves first; after y1 = y, y2 would receive the new output too.
        y2 = y1;
        y1 = y;
        x2 = x1;
        x1 = x;
        // The memory keeps the unblended y. At a mix of 1 the weights are 1 and 0, so the output
        // is y itself.
        buffer[i] = wet * y + dry * x;
    }
    s.x1 = x1;
    s.x2 = x2;
    s.y1 = y1;
    s.y2 = y2;
}

} // namespace Vantor
