#pragma once

#include "dsp/TriodeInputFilter.h"

namespace Vantor {

/** The Amp 3 input network (see TriodeInputFilter): the drive resistance of the guitar against the 1 MOhm input
    resistor, without a grid stopper, ahead of the first triode and its 220 kOhm || 500 kOhm plate load.
*/
class Amp3InputFilter : public TriodeInputFilter
{
public:
    /** The network's component values. */
    static constexpr TriodeInputNetwork network{
        1.0e6, 1.0, 2.4e-12, 62500.0, 100.0, 220000.0 * 500000.0 / (220000.0 + 500000.0), 1800.0, 1.0e-6};

    /** The network for the drive resistance (ohms; the processor passes 5000 ohms) at the rate (Hz). Allocates. */
    Amp3InputFilter(double driveResistanceOhms, float sampleRateHz)
        : TriodeInputFilter(network, driveResistanceOhms, sampleRateHz)
    {}

    /** Drive resistance in ohms, fixed at construction. */
    double getDriveResistance() const noexcept { return getSourceResistance(); }

    /** Writes the coefficients for a drive resistance in ohms; allocation-free. */
    static void computeCoefficients(double driveResistanceOhms, Coefficients& denominator,
                                    Coefficients& numerator) noexcept
    {
        TriodeInputFilter::computeCoefficients(network, driveResistanceOhms, denominator, numerator);
    }
};

} // namespace Vantor
