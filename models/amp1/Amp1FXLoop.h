#pragma once

#include "dsp/IIRFilter.h"

#include <array>

namespace Vantor {

/** The Amp 1 effects-loop network between preamp and power amp: a fixed order-5 analog transfer function with a
    third-order high-pass below 20 Hz, whose denominator is affine in the driving source resistance, run as a
    digital filter by the bilinear transform.

    The analog coefficients (ascending powers of s, in the inherited arrays) are written once by the constructor;
    only a sample-rate change re-derives the digital ones. The owner processes the filter directly.
*/
class Amp1FXLoop : public IIRFilter<double, 5, TDFII, 0>
{
public:
    static constexpr int order = 5;
    using Coefficients = std::array<double, order + 1>;

    /** Computes the coefficients for the source resistance (ohms; the processor passes 615.0533818820694),
        transforms them at the rate (Hz) and tells the listeners. Allocates (the base's state and listener storage). */
    Amp1FXLoop(double sourceResistanceOhms, float sampleRateHz);

    /** Writes the analog denominator and numerator for a source resistance in ohms. Any thread; no allocation. */
    static void computeCoefficients(double sourceResistanceOhms, Coefficients& denominator,
                                    Coefficients& numerator) noexcept;
};

} // namespace Vantor
