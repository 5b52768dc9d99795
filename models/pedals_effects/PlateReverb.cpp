/*
 * Puts two equally set reverb cores between an input and an output gain, and decides when the
 * reverb may ring on after a bypass. Parameter changes arrive normalised in applyParameterValue,
 * which switches the mode, stores a gain or passes a plain value to the cores. Changes of the
 * section's mode arrive in overrideModeWillChange; both paths start tails through startTail, and
 * tailTarget records the mode in which the tail is to end. The audio routines use the output
 * buffers as working space for the crossfader.
 */
#include "models/pedals_effects/PlateReverb.h"

#include "dsp/ProcessorCrossfaderImpl.h"

#include <cmath>
#include <memory>

namespace Vantor {

template class ProcessorCrossfader<GriesingerPlateReverb<double>, double>;

namespace {

constexpr int32_t activeMode = static_cast<int32_t>(ProcessingMode::Active);
constexpr int32_t bypassedMode = static_cast<int32_t>(ProcessingMode::Bypassed);
constexpr int32_t tailMode = static_cast<int32_t>(ProcessingMode::Tail);

constexpr float coreRate = 44100.0f;
constexpr float fadeMs = 500.0f;
constexpr int32_t fadeCurve = 1;

// The limits are in plain units but the default is a normalised position between them: 0.5 for a
// level of -18 to 18 means 0 dB, and 0 for Pre Delay means 5 ms.
struct ParameterEntry
{
    const char* name;
    float min;
    float max;
    float defaultValue;
    int32_t coreId; // -1: handled by the effect itself
};

using Core = GriesingerPlateReverb<double>;

// Rows are looked up by parameter index, so their order must match the Index enum. A row with -1
// also needs its own case in applyParameterValue, or the -1 would be sent to the cores as an id.
const ParameterEntry parameterTable[PlateReverb::numParameters] = {
    {"Status", 0.0f, 1.0f, 1.0f, -1},
    {"Input Level", -18.0f, 18.0f, 0.5f, -1},
    {"Output Level", -18.0f, 18.0f, 0.5f, -1},
    {"Dry Level", 0.0f, 1.0f, 1.0f, Core::DryLevel},
    {"Wet Level", 0.0f, 1.0f, 0.5f, Core::WetLevel},
    {"Pre Delay", 5.0f, 200.0f, 0.0f, Core::PreDelay},
    {"Early Reflections", 0.0f, 1.0f, 0.0f, Core::EarlyReflections},
    {"Damping", 0.0f, 1.0f, 0.5f, Core::Damping},
    {"Density", 0.0f, 1.0f, 0.7f, Core::Density},
    {"Time", 0.45f, 0.75f, 0.5f, Core::Time},
    {"Modulation Depth", 0.0f, 1.0f, 0.0f, Core::ModulationDepth},
    {"Modulation Rate", 0.0f, 1.0f, 0.0f, Core::ModulationRate},
    {"HPF Frequency", 10.0f, 1000.0f, 0.0f, Core::HighPassFrequency},
    {"LPF Frequency", 100.0f, 22050.0f, 1.0f, Core::LowPassFrequency},
    {"Tail Spillover", 0.0f, 1.0f, 0.0f, -1},
};

std::unique_ptr<Core> makeCore()
{
    return std::make_unique<Core>(Core::Settings{}, coreRate);
}

double levelGain(float db) noexcept
{
    // The factor 0.05 is 1/20, for amplitude decibels: 0 dB gives 1 and 18 dB about 7.94.
    return static_cast<double>(std::pow(10.0f, 0.05f * db));
}

} // namespace

PlateReverb::PlateReverb(const String& name, float sampleRate)
    : ProgrammableSpecializedAudioProcessor<double>(2, 2, sampleRate, name, numParameters),
      crossfader(makeCore(), makeCore(), fadeMs, fadeCurve)
{
    crossfader.setCrossfadeParameterChanges(true);
    crossfader.setCopyStateOnStart(false);
    // Both cores were just built at coreRate, so only a different rate has to be passed on.
    if (sampleRate != coreRate)
        crossfader.setSampleRate(sampleRate);
    setSettleTime(tailMs, bypassedMode, false);
    for (int32_t index = 0; index < numParameters; ++index) {
        const ParameterEntry& entry = parameterTable[index];
        ParameterRange<float> range;
        range.min = entry.min;
        range.max = entry.max;
        addParameter(index, String(entry.name), entry.defaultValue, range);
    }
    // Values are applied after all parameters are declared, because one handler can read another
    // parameter: switching Status off looks up Tail Spillover, which has the last index.
    applyAllValues();
}

PlateReverb::~PlateReverb() = default;

// The target and the settle time are set before the mode changes, so the tail begins with its end
// already chosen. The target is also kept in tailTarget, as the mode alone does not tell whether
// the effect should come back active.
void PlateReverb::startTail(int32_t target) noexcept
{
    tailTarget.store(target, std::memory_order_relaxed);
    setSettleTime(tailMs, target, false);
    setProcessingMode(ProcessingMode::Tail);
}

void PlateReverb::applyParameterValue(int index, float value) noexcept
{
    if (index < 0 || index >= numParameters)
        return;
    const ParameterEntry& entry = parameterTable[index];
    // A normalised 0.5 for Pre Delay becomes 5 + 0.5 * 195 = 102.5.
    const float plain = entry.min + value * (entry.max - entry.min);
    switch (index) {
    case statusIndex:
        if (value >= 0.5f) {
            // A tail that a section bypass started keeps ringing while the section is off; it now ends active.
            if (getProcessingMode() == tailMode && getOverrideMode() == bypassedMode)
                startTail(activeMode);
            else
                setProcessingMode(ProcessingMode::Active);
        } else if (spilloverOn()) {
            // Under a section bypass nothing is heard that could ring out, unless a tail already runs.
            if (getOverrideMode() == bypassedMode && getProcessingMode() != tailMode)
                setProcessingMode(ProcessingMode::Bypassed);
            else
                startTail(bypassedMode);
        } else {
            // With no spillover the reset drops what is still ringing, so old reverb does not
            // return when the effect is switched on again.
            setProcessingMode(ProcessingMode::Bypassed);
            reset();
        }
        return;
    case inputLevelIndex:
        inputGain.store(levelGain(plain), std::memory_order_relaxed);
        return;
    case outputLevelIndex:
        outputGain.store(levelGain(plain), std::memory_order_relaxed);
        return;
    // Nothing is stored, since spilloverOn reads the parameter whenever a bypass is decided; a
    // change does not touch a tail that already runs.
    case tailSpilloverIndex:
        return;
    // Only indices with a real core id get past the switch, as the four rows marked -1 have
    // returned by now.
    default:
        break;
    }
    // No change type is registered for crossfading, so every change reaches both cores at once and they always hold
    // the same values.
    if (!crossfader.publishParameterChange(entry.coreId, plain)) {
        crossfader.getCurrent().setParameter(entry.coreId, plain);
        crossfader.getIdle().setParameter(entry.coreId, plain);
    }
}

// Runs on a change of the section's mode. Going to bypass either clears the reverb or starts a
// tail. Coming back to active ends the tail early only if its target is active; a tail started by
// switching Status off has a bypassed target and rings on to its end.
void PlateReverb::overrideModeWillChange(int32_t newMode, bool force) noexcept
{
    const int32_t own = getProcessingMode();
    if (newMode == bypassedMode) {
        // A forced change skips the tail even when spillover is on.
        if (force || !spilloverOn()) {
            reset();
            return;
        }
        // A tail that already runs keeps its own target; a new one takes its target from Status,
        // so an effect that was on is active again after the tail.
        if (own != tailMode)
            startTail(statusOn() ? activeMode : bypassedMode);
        return;
    }
    // The section is back while the tail it started still rings: the effect continues from the ringing reverb.
    if (own == tailMode && tailTarget.load(std::memory_order_relaxed) == activeMode && newMode == activeMode)
        setProcessingMode(ProcessingMode::Active);
}

void PlateReverb::prepareSampleRate(float rate)
{
    ProgrammableSpecializedAudioProcessor<double>::prepareSampleRate(rate);
    crossfader.setSampleRate(rate);
}

void PlateReverb::prepareBlockSize(int32_t size)
{
    ProgrammableSpecializedAudioProcessor<double>::prepareBlockSize(size);
    crossfader.setBlockSize(size);
}

// The idle core is cleared too, as it could otherwise bring back old reverb once it becomes the
// current one.
void PlateReverb::resetState() noexcept
{
    ProgrammableSpecializedAudioProcessor<double>::resetState();
    crossfader.getCurrent().reset();
    crossfader.getIdle().reset();
}

namespace {

// The input level is applied in place, as the effect's routines own their input buffers.
void scale(const double* input, double* output, int32_t n, double gain) noexcept
{
    for (int32_t i = 0; i < n; ++i)
        output[i] = input[i] * gain;
}

} // namespace

// Each gain is read once, so a whole block uses one value and a change is heard from the next
// block on.
void PlateReverb::processMono(const double* input, double* output, int32_t numSamples) noexcept
{
    const double in = inputGain.load(std::memory_order_relaxed);
    const double out = outputGain.load(std::memory_order_relaxed);
    scale(input, output, numSamples, in);
    crossfader.processMono(output, output, numSamples);
    scale(output, output, numSamples, out);
}

void PlateReverb::processMonoToStereo(const double* input, double* outputL, double* outputR,
                                      int32_t numSamples) noexcept
{
    const double in = inputGain.load(std::memory_order_relaxed);
    const double out = outputGain.load(std::memory_order_relaxed);
    // The scaled input sits in outputL, which is then both the crossfader's input and its left
    // output.
    scale(input, outputL, numSamples, in);
    crossfader.processMonoToStereo(outputL, outputL, outputR, numSamples);
    scale(outputL, outputL, numSamples, out);
    scale(outputR, outputR, numSamples, out);
}

void PlateReverb::processStereo(const double* inputL, const double* inputR, double* outputL, double* outputR,
                                int32_t numSamples) noexcept
{
    const double in = inputGain.load(std::memory_order_relaxed);
    const double out = outputGain.load(std::memory_order_relaxed);
    // The left output is written before inputR is read, so inputR must not be the same buffer as
    // outputL.
    scale(inputL, outputL, numSamples, in);
    scale(inputR, outputR, numSamples, in);
    crossfader.processStereo(outputL, outputR, outputL, outputR, numSamples);
    scale(outputL, outputL, numSamples, out);
    scale(outputR, outputR, numSamples, out);
}

} // namespace Vantor
