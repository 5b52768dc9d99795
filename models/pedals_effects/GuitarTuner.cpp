/*
 * Runs pitch detection on the first input channel while passing the audio on or silencing it. Each
 * processing kernel hands its block to feed, which fills the analysis window and decides whether
 * the detector runs; the editor calls then turn the latest frequency into a note and a needle
 * position. The two sides meet in relaxed atomics: the editor bumps a read counter, and the audio
 * thread keeps detecting only while that counter keeps moving.
 */
#include "models/pedals_effects/GuitarTuner.h"

#include "dsp/ControlValue.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace Vantor {

// The 800 Hz coefficient is only a starting value: applyAllValues replaces it from the default
// Sensitivity of 0.5, which maps to 500 Hz.
GuitarTuner::GuitarTuner(const String& name, float sampleRate)
    : ProgrammableSpecializedAudioProcessor<double>(2, 2, sampleRate, name, numParameters),
      tuner(detectionMethod, windowSize, sampleRate, hopSize, constructionReference),
      smoothingCoefficient(coefficientFor(800.0, sampleRate)), smoothingSampleRate(sampleRate)
{
    addParameter(status, String("Status"), 1.0f, {0.0f, 1.0f});
    addParameter(mute, String("Mute"), 0.0f, {0.0f, 1.0f});
    addParameter(sensitivity, String("Sensitivity"), 0.5f, {200.0f, 800.0f});
    applyAllValues();
}

// For 500 Hz at 48000 Hz, w is about 0.0654 and the result about 0.0614. For positive arguments it
// grows with the cut-off and falls with the rate.
double GuitarTuner::coefficientFor(double cutoffHz, float rate) noexcept
{
    // The one-pole low-pass a = w / (w + 1), run once per editor refresh.
    const double w = 2.0 * std::numbers::pi * cutoffHz / static_cast<double>(rate);
    return w / (w + 1.0);
}

void GuitarTuner::applyParameterValue(int index, float value) noexcept
{
    switch (index) {
    case status:
    case mute:
        updateMode();
        break;
    case sensitivity: {
        const float plain = getParameterRange(index).toPlain(ControlValue::clampNormalised(value));
        smoothingCoefficient.store(
            coefficientFor(static_cast<double>(plain), smoothingSampleRate.load(std::memory_order_relaxed)),
            std::memory_order_relaxed);
        break;
    }
    default:
        break;
    }
}

// Looks at both stored switches, whichever of them changed, so the order in which they are set
// does not matter. Status off wins over Mute on.
void GuitarTuner::updateMode() noexcept
{
    if (!ControlValue::isSwitchOn(getParameterValue(status)))
        setProcessingMode(ProcessingMode::Bypassed);
    else if (ControlValue::isSwitchOn(getParameterValue(mute)))
        setProcessingMode(ProcessingMode::Muted);
    else
        setProcessingMode(ProcessingMode::Active);
}

void GuitarTuner::prepareSampleRate(float rate)
{
    tuner.setSampleRate(rate);
    // Inverts coefficientFor to recover the cut-off from the coefficient, so the old rate must be
    // read before the new one is stored. At 48000 Hz, 0.0614 gives back 500 Hz, which becomes
    // about 0.0317 at 96000 Hz. The cap keeps 1 - a above zero in the division.
    const double a = std::min(smoothingCoefficient.load(std::memory_order_relaxed), 0.999999);
    const float oldRate = smoothingSampleRate.load(std::memory_order_relaxed);
    const auto cutoffHz = static_cast<float>(a / ((1.0 - a) * 2.0 * std::numbers::pi / static_cast<double>(oldRate)));
    smoothingSampleRate.store(rate, std::memory_order_relaxed);
    smoothingCoefficient.store(coefficientFor(static_cast<double>(cutoffHz), rate), std::memory_order_relaxed);
}

void GuitarTuner::resetState() noexcept
{
    tuner.reset();
    smoothedPosition.store(0.0, std::memory_order_relaxed);
}

Tuner<double>::Location GuitarTuner::locateCurrent() const noexcept
{
    return tuner.locate(static_cast<double>(static_cast<float>(tuner.getFrequency())));
}

void GuitarTuner::getTuningState(TuningState& out) const noexcept
{
    noteRead();
    const Tuner<double>::Location location = locateCurrent();
    out.position = location.position;
    out.frequency = tuner.getFrequency();
    out.noteIndex = location.index;
    out.noteClass = Tuner<double>::getNoteClass(location.index);
}

double GuitarTuner::getSmoothedTuningPosition() noexcept
{
    noteRead();
    const double p = locateCurrent().position;
    const double a = smoothingCoefficient.load(std::memory_order_relaxed);
    // With a at 0.0614, a call moves the needle about 6% of the remaining distance, so its speed
    // depends on how often the view calls.
    const double next = a * p + (1.0 - a) * smoothedPosition.load(std::memory_order_relaxed);
    smoothedPosition.store(next, std::memory_order_relaxed);
    return next;
}

double GuitarTuner::getReferenceFrequency() const noexcept
{
    return tuner.getReference() / referenceScale;
}

void GuitarTuner::setReferenceFrequency(double hz) noexcept
{
    // Written as a negated comparison so that NaN is rejected too. An accepted 440 is stored as
    // 220.
    if (!(hz > 0.0) || !std::isfinite(hz))
        return;
    tuner.setReference(static_cast<float>(hz * referenceScale));
}

void GuitarTuner::feed(const double* input, int32_t numSamples) noexcept
{
    const std::uint32_t latestReads = reads.load(std::memory_order_relaxed);
    // Tested for inequality only, so the counter may wrap around without harm.
    if (latestReads != seenReads) {
        seenReads = latestReads;
        samplesSinceRead = 0;
    }
    // A read keeps the detector running for one second of audio, several times the views' refresh period.
    const auto lease = static_cast<int64_t>(smoothingSampleRate.load(std::memory_order_relaxed));
    // Checked once per block: at 48000 Hz with blocks of 512, detection lasts 94 blocks after a
    // read is seen. The previous detecting state must be sampled before setDetecting overwrites
    // it.
    const bool wanted = samplesSinceRead < std::max<int64_t>(lease, hopSize);
    const bool resumed = wanted && !tuner.isDetecting();
    tuner.setDetecting(wanted);
    tuner.accumulate(input, numSamples);
    // Reading has just begun: the window already holds the latest samples, so the view need not wait for a hop.
    if (resumed)
        tuner.analyseLatest();
    // The cap keeps the count from overflowing during long stretches without a read.
    samplesSinceRead = std::min<int64_t>(samplesSinceRead + numSamples, std::numeric_limits<int64_t>::max() / 2);
}

void GuitarTuner::processMono(const double* input, double* output, int32_t numSamples) noexcept
{
    feed(input, numSamples);
    if (output != input)
        std::copy_n(input, numSamples, output);
}

void GuitarTuner::processStereo(const double* inputL, const double* inputR, double* outputL, double* outputR,
                                int32_t numSamples) noexcept
{
    feed(inputL, numSamples);
    if (outputL != inputL)
        std::copy_n(inputL, numSamples, outputL);
    if (outputR != inputR)
        std::copy_n(inputR, numSamples, outputR);
}

void GuitarTuner::processMonoMuted(const double* input, double* output, int32_t numSamples) noexcept
{
    // Feeding comes first because the output may be the input buffer, which the fill would wipe
    // before analysis.
    feed(input, numSamples);
    std::fill_n(output, numSamples, 0.0);
}

void GuitarTuner::processStereoMuted(const double* inputL, const double* inputR, double* outputL, double* outputR,
                                     int32_t numSamples) noexcept
{
    (void)inputR;
    feed(inputL, numSamples);
    std::fill_n(outputL, numSamples, 0.0);
    std::fill_n(outputR, numSamples, 0.0);
}

} // namespace Vantor
