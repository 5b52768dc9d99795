#pragma once

namespace Vantor {

/** One-pole high-pass used as a DC blocker: the backward-difference discretisation of an RC high-pass with
    RC = 1 / (2 pi cutoff), y = (x - x[n-1] + y[n-1]) * k / (1 + k) with k = sampleRate / (2 pi cutoff).

    It keeps a saved copy of its state so that an owner's reset can return it to a state captured earlier rather than
    to zero. Plain value type; used by one processing thread; nothing allocates. The cutoff must be above 0 Hz.
*/
class OnePoleHighPassFilter
{
public:
    /** Stores cutoff (Hz) and rate (Hz), zeroes the current and saved state and computes the coefficient. */
    void init(double cutoffHz, double sampleRateHz) noexcept;

    /** Stores the rate (Hz) and recomputes the coefficient; the state is kept. */
    void setSampleRate(double sampleRateHz) noexcept;

    /** Stores the cutoff (Hz) and recomputes the coefficient; the state is kept. */
    void setCutoff(double cutoffHz) noexcept;

    /** Sets the previous input and output; with alsoSaved the saved pair receives the same values. */
    void setState(double input, double output, bool alsoSaved) noexcept;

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

    /** One sample. Audio thread; no allocation. */
    double process(double x) noexcept
    {
        const double y = (x - previousInput + previousOutput) * coefficient;
        previousOutput = y;
        previousInput = x;
        return y;
    }

    double coefficient = 0.0; ///< k / (1 + k)
    double cutoff = 0.0;      ///< Hz
    double sampleRate = 0.0;  ///< Hz
    double previousInput = 0.0;
    double previousOutput = 0.0;
    double savedInput = 0.0;
    double savedOutput = 0.0;

private:
    void updateCoefficient() noexcept;
};

} // namespace Vantor
