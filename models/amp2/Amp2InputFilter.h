#pragma once

#include "dsp/TriodeInputFilter.h"

namespace Vantor {

/** The Amp 2 input network (see TriodeInputFilter): the guitar's source resistance, the 470 kOhm input resistor and
    the 33 kOhm grid stopper ahead of the first triode.
*/
class Amp2InputFilter : public TriodeInputFilter
{
public:
    /** The network's component values. */
    static constexpr TriodeInputNetwork network{470000.0, 33000.0, 2.4e-12, 62500.0, 100.0, 60000.0, 1500.0, 22e-6};

    /** The network for the source resistance (ohms; the processor passes 5000 ohms) at the rate (Hz). Allocates. */
    Amp2InputFilter(double sourceResistanceOhms, float sampleRateHz)
        : TriodeInputFilter(network, sourceResistanceOhms, sampleRateHz)
    {}

    /** Writes the coefficients for a source resistance in ohms; allocation-free. */
    static void computeCoefficients(double sourceResistanceOhms, Coefficients& denominator,
                                    Coefficients& numerator) noexcept
    {
        TriodeInputFilter::computeCoefficients(network, sourceResistanceOhms, denominator, numerator);
    }
};

} // namespace Vantor
