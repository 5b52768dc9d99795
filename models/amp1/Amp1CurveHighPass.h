#pragma once

namespace Vantor {

/** The 10 Hz one-pole high-pass that follows each of Amp 1's stored transfer curves: a plain record whose owner sets
    the rate fields when the sample rate changes and restores x1 and y1 on reset. processSample never allocates. */
struct Amp1CurveHighPass
{
    double sampleRate = 44100.0;
    double inverseSampleRate = 1.0 / 44100.0;
    double x1 = 0.0; ///< previous input
    double y1 = 0.0; ///< previous output
    double coef = 0.0;

    /** Stores the rate and its reciprocal and sets coef = k / (1 + k), k = rate / 62.831853. */
    void setSampleRate(double rateHz) noexcept
    {
        sampleRate = rateHz;
        inverseSampleRate = 1.0 / rateHz;
        const double k = rateHz / 62.831853;
        coef = k / (1.0 + k);
    }

    /** y = (x - x1 + y1) coef; then x1 = x, y1 = y. Audio thread. */
    double processSample(double x) noexcept
    {
        const double y = (x - x1 + y1) * coef;
        x1 = x;
        y1 = y;
        return y;
    }
};

} // namespace Vantor
