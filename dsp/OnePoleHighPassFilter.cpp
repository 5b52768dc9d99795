/*
 * Configures the high-pass and seeds its state; changing cutoff or rate also refreshes the
 * coefficient that process() multiplies by.
 */
#include "dsp/OnePoleHighPassFilter.h"

namespace Vantor {

void OnePoleHighPassFilter::init(double cutoffHz, double sampleRateHz) noexcept
{
    cutoff = cutoffHz;
    sampleRate = sampleRateHz;
    previousInput = previousOutput = savedInput = savedOutput = 0.0;
    updateCoefficient();
}

void OnePoleHighPassFilter::setSampleRate(double sampleRateHz) noexcept
{
    sampleRate = sampleRateHz;
    updateCoefficient();
}

void OnePoleHighPassFilter::setCutoff(double cutoffHz) noexcept
{
    cutoff = cutoffHz;
    updateCoefficient();
}

void OnePoleHighPassFilter::setState(double input, double output, bool alsoSaved) noexcept
{
    previousInput = input;
    previousOutput = output;
    // Without alsoSaved, a later restoreState() still returns to the older saved pair.
    if (alsoSaved)
        saveState();
}

void OnePoleHighPassFilter::updateCoefficient() noexcept
{
    // At 48000 Hz with a 10 Hz cutoff, k is about 763.9 and the coefficient about 0.9987; a zero
    // cutoff would give inf / inf, a NaN.
    const double k = sampleRate / (6.283185307179586 * cutoff);
    coefficient = k / (1.0 + k);
}

} // namespace Vantor
