#pragma once

namespace Vantor::detail {

/** The one-pole high-pass (DC blocker) inside the tube stages: y = (x - x1 + y1) k/(1 + k) with
    k = sampleRate / (2 pi cutoff), plus a saved copy of its state that a stage reset returns to.

    Private to the tube stages. Processing is allocation-free and noexcept.
*/
class TubeStageDcBlocker
{
public:
    /** Stores cutoff and rate, clears state and saved state, computes the coefficient. */
    void init(double cutoffHz, double sampleRateHz) noexcept
    {
        cutoff = cutoffHz;
        sampleRate = sampleRateHz;
        previousInput = previousOutput = savedInput = savedOutput = 0.0;
        updateCoefficient();
    }

    /** New rate; the state is kept. */
    void setSampleRate(double sampleRateHz) noexcept
    {
        sampleRate = sampleRateHz;
        updateCoefficient();
    }

    /** Sets the previous input and output, and the saved pair too when alsoSave is true. */
    void setState(double input, double output, bool alsoSave) noexcept
    {
        previousInput = input;
        previousOutput = output;
        if (alsoSave)
            saveState();
    }

    /** Saved pair = current pair. */
    void saveState() noexcept
    {
        savedInput = previousInput;
        savedOutput = previousOutput;
    }

    /** Current pair = saved pair. */
    void restoreState() noexcept
    {
        previousInput = savedInput;
        previousOutput = savedOutput;
    }

    /** One sample through the high-pass. */
    double processSample(double x) noexcept
    {
        const double y = (x - previousInput + previousOutput) * coefficient;
        previousInput = x;
        previousOutput = y;
        return y;
    }

    double getCoefficient() const noexcept { return coefficient; }
    double getPreviousInput() const noexcept { return previousInput; }
    double getPreviousOutput() const noexcept { return previousOutput; }

private:
    void updateCoefficient() noexcept
    {
        const double k = sampleRate / (6.283185307179586 * cutoff);
        coefficient = k / (1.0 + k);
    }

    double coefficient = 0.0;
    double cutoff = 0.0;
    double sampleRate = 0.0;
    double previousInput = 0.0;
    double previousOutput = 0.0;
    double savedInput = 0.0;
    double savedOutput = 0.0;
};

} // namespace Vantor::detail
