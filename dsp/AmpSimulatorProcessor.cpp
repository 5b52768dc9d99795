/*
 * Runs one of three amplifier paths over a mono block, after replacing non-finite samples, and
 * scales the result by that path's gain. The chosen path is an atomic index into a table of member
 * functions and gains, so it can be changed while blocks are processed. In this class the stages
 * just copy their input, and the two coefficient hooks do nothing.
 */
#include "dsp/AmpSimulatorProcessor.h"

#include "dsp/ScopedNoDenormals.h"

#include <cmath>
#include <cstring>

namespace Vantor {

namespace {

void copySamples(const double* in, double* out, int32_t n) noexcept
{
    // In-place calls need no copy, and memmove allows buffers that partly overlap.
    if (n > 0 && in != out)
        std::memmove(out, in, static_cast<size_t>(n) * sizeof(double));
}

} // namespace

// The table is indexed by the numeric value of Variant, so its rows must stay in the order of the
// enumerators.
AmpSimulatorProcessor<double>::AmpSimulatorProcessor(const String& name, int32_t numParameters, int32_t numInputs,
                                                     int32_t numOutputs, float sampleRate)
    : ProgrammableSpecializedAudioProcessor<double>(numInputs, numOutputs, sampleRate, name, numParameters),
      variants{{{&AmpSimulatorProcessor::processFullAmp, 0.001},
                {&AmpSimulatorProcessor::processPreamp, 1.0},
                {&AmpSimulatorProcessor::processPowerAmp, 0.001}}}
{}

AmpSimulatorProcessor<double>::~AmpSimulatorProcessor() = default;

// The whole array is checked before anything is applied, so a refused load changes nothing.
bool AmpSimulatorProcessor<double>::setSpeakerLoad(const double* load) noexcept
{
    if (!isAcceptableSpeakerLoad(load))
        return false;
    applySpeakerLoad(load);
    return true;
}

bool AmpSimulatorProcessor<double>::isAcceptableSpeakerLoad(const double* load) noexcept
{
    if (load == nullptr)
        return false;
    // The array must hold speakerLoadSize values. Zero is accepted; negative values, NaN and
    // infinities are not.
    for (int i = 0; i < speakerLoadSize; ++i)
        if (!std::isfinite(load[i]) || load[i] < 0.0)
            return false;
    return true;
}

void AmpSimulatorProcessor<double>::applySpeakerLoad(const double*) noexcept {}

void AmpSimulatorProcessor<double>::publishPendingCoefficients() noexcept {}

bool AmpSimulatorProcessor<double>::setProcessingVariant(Variant variant) noexcept
{
    const auto index = static_cast<int32_t>(variant);
    // A value cast from an arbitrary integer can lie outside the table, so it is refused and the
    // current variant stays.
    if (index < 0 || index >= static_cast<int32_t>(variants.size()))
        return false;
    currentVariant.store(index, std::memory_order_relaxed);
    return true;
}

AmpSimulatorProcessor<double>::Variant AmpSimulatorProcessor<double>::getProcessingVariant() const noexcept
{
    return static_cast<Variant>(currentVariant.load(std::memory_order_relaxed));
}

void AmpSimulatorProcessor<double>::processPreamp(const double* in, double* out, int32_t n) noexcept
{
    copySamples(in, out, n);
}

void AmpSimulatorProcessor<double>::processPowerAmp(const double* in, double* out, int32_t n) noexcept
{
    copySamples(in, out, n);
}

// The preamp result is written to out, and the power amp then works in place on it, so no scratch
// buffer is needed.
void AmpSimulatorProcessor<double>::processFullAmp(const double* in, double* out, int32_t n) noexcept
{
    processPreamp(in, out, n);
    processPowerAmp(out, out, n);
}

void AmpSimulatorProcessor<double>::processMono(const double* input, double* output, int32_t numSamples) noexcept
{
    const ScopedNoDenormals noDenormals;

    // A single NaN or infinity fed into a Newton solve or a recursive filter would stay in its state for good, so bad
    // samples never reach the stages. The scan is cheap; the cleaned copy is made only for a block that needs it, and
    // the stages then run in place on it.
    int64_t nonFinite = 0;
    for (int32_t i = 0; i < numSamples; ++i)
        nonFinite += std::isfinite(input[i]) ? 0 : 1;
    const double* stageInput = input;
    if (nonFinite != 0) {
        // Works sample by sample, so input and output may be the same buffer.
        for (int32_t i = 0; i < numSamples; ++i)
            output[i] = std::isfinite(input[i]) ? input[i] : 0.0;
        stageInput = output;
        nonFiniteInputs.fetch_add(nonFinite, std::memory_order_relaxed);
    }

    publishPendingCoefficients();

    // Read once per block, so operation and gain come from the same row even if the variant is
    // switched meanwhile.
    int32_t index = currentVariant.load(std::memory_order_relaxed);
    if (index < 0 || index >= static_cast<int32_t>(variants.size()))
        index = static_cast<int32_t>(Variant::FullAmp);
    const ProcessingVariant& variant = variants[static_cast<size_t>(index)];

    (this->*variant.operation)(stageInput, output, numSamples);

    // For the full amp, a block of 0.5 and NaN is cleaned to 0.5 and 0, passes the stages, and
    // leaves as 0.0005 and 0.
    const double gain = variant.gain;
    for (int32_t i = 0; i < numSamples; ++i)
        output[i] *= gain;
}

} // namespace Vantor
