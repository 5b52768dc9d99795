#pragma once

#include "dsp/IIRFilter.h"

#include <array>

namespace Vantor {

/** Analog model of the Amp 2 input network: the guitar's source resistance, the 470 kOhm input resistor and the
    grid stopper, loaded by the first triode's Miller-multiplied grid-plate capacitance, as a fixed order-2 transfer
    function from the source voltage to the grid voltage.

    The analog coefficients (ascending powers of s, in the inherited arrays) are computed once at construction; only
    a sample-rate change re-derives the digital ones. The class has no controls; the owner processes it directly.
*/
class Amp2InputFilter : public IIRFilter<double, 2, TDFII, 0>
{
public:
    static constexpr int order = 2;
    using Coefficients = std::array<double, order + 1>;

    /** Computes the coefficients for the source resistance (ohms; the processor passes 5000 ohms), transforms them at
       the rate (Hz) and tells the listeners. Allocates (the base's state and listener storage). */
    Amp2InputFilter(double sourceResistanceOhms, float sampleRateHz);

    /** Resistance of the signal source in ohms, fixed at construction. */
    double getSourceResistance() const noexcept { return sourceResistance; }

    /** Writes the coefficients for a source resistance in ohms; allocation-free. */
    static void computeCoefficients(double sourceResistanceOhms, Coefficients& denominator,
                                    Coefficients& numerator) noexcept;

private:
    double sourceResistance;
};

} // namespace Vantor
