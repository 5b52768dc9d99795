#pragma once

#include "dsp/ParametricIIRFilter.h"

#include <array>

namespace Vantor {

/** The Amp 1 input network: guitar source resistance, the input jack's two input modes and the first grid, as an
    order-4 analog transfer function H(s) = N(s)/D(s) run as a digital filter by the bilinear transform.

    Control 0 is the input mode (0..1; 0.5 or more selects the high-impedance input). The analog coefficients
    (ascending powers of s) live in the inherited analogDenominator / analogNumerator; the owner processes the filter
    directly and calls publishPendingCoefficients at its block entry; the control may be written from any thread.
*/
class Amp1InputFilter : public ParametricIIRFilter<double, 4, 1, TDFII, 0>
{
public:
    static constexpr int order = 4;
    using Coefficients = std::array<double, order + 1>;

    /** Resistance of the driving source in ohms, fixed for every instance. */
    static constexpr double sourceResistance = 5000.0;

    /** Builds the filter for the rate (Hz) with input mode 0.5 and computes its coefficients. Allocates (the base's
        state and listener storage). */
    explicit Amp1InputFilter(float sampleRateHz);

    /** Recomputes the analog coefficients from the input mode, transforms them at getSampleRate() and tells the
        listeners; runs even when the control did not change. Control thread; no allocation. */
    void updateCoefficients() override;

    /** Writes the analog denominator and numerator for an input mode and a source resistance (ohms). Any thread; no
        allocation. */
    static void computeCoefficients(float inputMode, double sourceResistanceOhms, Coefficients& denominator,
                                    Coefficients& numerator) noexcept;
};

} // namespace Vantor
