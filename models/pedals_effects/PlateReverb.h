#pragma once

#include "dsp/ProcessorCrossfader.h"
#include "dsp/ProgrammableSpecializedAudioProcessor.h"
#include "models/pedals_effects/GriesingerPlateReverb.h"

#include <atomic>
#include <cstdint>

namespace Vantor {

/** The processor of the "Digital Reverb" effect: input level, a plate reverb core (held twice in a crossfader) and
    output level, with fifteen parameters and an on/off switch whose tail may spill over.

    Per block: the input times the input level, through the current core (early reflections, pre-delay, filters,
    diffusers, tank and the dry/wet mix), times the output level. "Status" below 0.5 bypasses (with a reset) or, with
    "Tail Spillover" on, lets the reverb ring out for 30 s over the unprocessed input. A section bypass imposed by the
    chain rings out the same way; a tail it started returns to the mode held before it when it ends, so the effect
    comes back active with its section when "Status" is on.

    Threads: parameters on any thread (applyParameterValue writes relaxed atomics and the cores' atomic controls);
    processing on the audio thread, allocating nothing; preparation outside processing.
*/
class PlateReverb : public ProgrammableSpecializedAudioProcessor<double>
{
public:
    using Core = GriesingerPlateReverb<double>;

    /** The number of parameters. */
    static constexpr int32_t numParameters = 15;

    /** Parameter indices. */
    enum Index : int32_t
    {
        statusIndex = 0,
        inputLevelIndex = 1,
        outputLevelIndex = 2,
        dryLevelIndex = 3,
        wetLevelIndex = 4,
        preDelayIndex = 5,
        earlyReflectionsIndex = 6,
        dampingIndex = 7,
        densityIndex = 8,
        timeIndex = 9,
        modulationDepthIndex = 10,
        modulationRateIndex = 11,
        highPassIndex = 12,
        lowPassIndex = 13,
        tailSpilloverIndex = 14
    };

    /** How long a tail rings before the effect bypasses, in ms. */
    static constexpr float tailMs = 30000.0f;

    /** 2 inputs and 2 outputs at sampleRate (Hz), both cores built with the standard settings, parameters declared
        and applied. Message thread; allocates. */
    PlateReverb(const String& name, float sampleRate);
    ~PlateReverb() override;

    /** The crossfader and its cores, for tests and diagnostics. */
    const ProcessorCrossfader<Core, double>& getCrossfader() const noexcept { return crossfader; }
    double getInputGain() const noexcept { return inputGain.load(std::memory_order_relaxed); }
    double getOutputGain() const noexcept { return outputGain.load(std::memory_order_relaxed); }

protected:
    void applyParameterValue(int index, float value) noexcept override;
    void prepareSampleRate(float rate) override;
    void prepareBlockSize(int32_t size) override;
    void resetState() noexcept override;
    void overrideModeWillChange(int32_t newMode, bool force) noexcept override;

    void processMono(const double* input, double* output, int32_t numSamples) noexcept override;
    void processMonoToStereo(const double* input, double* outputL, double* outputR,
                             int32_t numSamples) noexcept override;
    void processStereo(const double* inputL, const double* inputR, double* outputL, double* outputR,
                       int32_t numSamples) noexcept override;
    using ProgrammableSpecializedAudioProcessor<double>::processMono;
    using ProgrammableSpecializedAudioProcessor<double>::processMonoToStereo;
    using ProgrammableSpecializedAudioProcessor<double>::processStereo;

private:
    void startTail(int32_t target) noexcept;
    bool spilloverOn() const noexcept { return getParameterValue(tailSpilloverIndex) >= 0.5f; }
    bool statusOn() const noexcept { return getParameterValue(statusIndex) >= 0.5f; }

    ProcessorCrossfader<Core, double> crossfader;
    std::atomic<double> inputGain{1.0};
    std::atomic<double> outputGain{1.0};
    std::atomic<int32_t> tailTarget{static_cast<int32_t>(ProcessingMode::Bypassed)};
};

} // namespace Vantor
