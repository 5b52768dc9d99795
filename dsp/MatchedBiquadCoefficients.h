#pragma once

#include <cstdint>

namespace Vantor {

/** The general second-order filter: design parameters, coefficients and direct-form-I state in one plain record.

    Owners set the parameter fields, call update() after each change and run processSample per sample. Types 0 to 4
    are matched second-order designs (impulse-invariant poles, numerator fitted to the analog magnitude), 5 and 6
    matched first-order shelves, 7 and 8 cookbook shelving filters. A redesign keeps the state, so sweeps run on
    without a reset. One thread at a time; nothing allocates.
*/
struct MatchedBiquadCoefficients
{
    enum class Type : std::int32_t
    {
        lowPass = 0,
        highPass = 1,
        bandPass = 2,
        peak = 3,
        peakAdjustedQ = 4,
        highShelfFirstOrder = 5,
        lowShelfFirstOrder = 6,
        highShelf = 7,
        lowShelf = 8,
    };

    /** Recomputes a0 ... b2 from the parameters and the type; the state is untouched. gain, sampleRate and q must be
        positive. No allocation. */
    void update() noexcept;

    /** As update(), except that the two cookbook shelves are computed in single precision. No allocation. */
    void updateSinglePrecisionShelves() noexcept;

    /** One direct-form-I step; returns mix * filtered + (1 - mix) * x, the state keeps the unmixed output. Audio
        thread; no allocation. */
    double processSample(double x) noexcept
    {
        const double y = b2 * x2 + (b0 * x + b1 * x1) - a1 * y1 - a2 * y2;
        y2 = y1;
        y1 = y;
        x2 = x1;
        x1 = x;
        return static_cast<double>(mix) * y + (1.0 - static_cast<double>(mix)) * x;
    }

    /** Clears the two input and two output values. No allocation. */
    void reset() noexcept { x1 = x2 = y1 = y2 = 0.0; }

    float sampleRate = 44100.0f; ///< Hz
    float frequency = 1000.0f;   ///< Hz: corner, centre or shelf frequency
    float q = 0.70710677f;       ///< quality factor
    float gain = 1.0f;           ///< linear amplitude gain of the peak and shelf types
    float outputGain = 1.0f;     ///< linear factor applied to b0, b1 and b2 after the design
    float mix = 1.0f;            ///< share of the filtered signal in the output, 0 to 1
    double a0 = 1.0;
    double a1 = 0.0;
    double a2 = 0.0;
    double b0 = 0.0;
    double b1 = 0.0;
    double b2 = 0.0;
    Type type = Type::lowPass;
    double x1 = 0.0; ///< last input
    double x2 = 0.0; ///< input before that
    double y1 = 0.0; ///< last filter output (before the mix)
    double y2 = 0.0; ///< filter output before that
};

} // namespace Vantor
