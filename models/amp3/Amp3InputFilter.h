#pragma once

#include "dsp/IIRFilter.h"

#include <array>

namespace Vantor {

/** Analog model of the Amp 3 input network: the drive resistance of the guitar against the 1 MOhm input resistor,
    loaded by the first triode's Miller-multiplied grid-plate capacitance, as a fixed order-2 transfer function from
    the source voltage to the grid voltage.

    The analog coefficients (ascending powers of s, in the inherited arrays) are computed once at construction; only
    a sample-rate change re-derives the digital ones. The class has no controls; the owner processes it directly.
*/
class Amp3InputFilter : public IIRFilter<double, 2, TDFII, 0>
{
public:
    static constexpr int order = 2;
    using Coefficients = std::array<double, order + 1>;

    /** Computes the coefficients for the drive resistance (ohms; the processor passes 5000 ohms), transforms them at
       the rate (Hz) and tells the listeners. Allocates (the base's state and listener storage). */
    Amp3InputFilter(double driveResistanceOhms, float sampleRateHz);

    /** Drive resistance in ohms, fixed at construction. */
    double getDriveResistance() const noexcept { return driveResistance; }

    /** Writes the coefficients for a drive resistance in ohms; allocation-free. */
    static void computeCoefficients(double driveResistanceOhms, Coefficients& denominator,
                                    Coefficients& numerator) noexcept;

private:
    double driveResistance;
};

} // namespace Vantor
