#pragma once

#include "dsp/IIRFilter.h"

#include <array>

namespace Vantor {

/** Component values of an amplifier's input network ahead of its first triode: ohms, farads and the triode's
    amplification factor. */
struct TriodeInputNetwork
{
    double inputResistor;
    /** Grid stopper; a network without one uses 1 ohm, which keeps the branch defined. */
    double gridStopper;
    double gridPlateCapacitance;
    double plateResistance;
    double mu;
    double plateLoad;
    double cathodeResistor;
    double cathodeCapacitor;
};

/** Analog model of an input network: the guitar's source resistance against the input resistor and the grid
    stopper, loaded by the first triode's Miller-multiplied grid-plate capacitance and its bypassed cathode, as a
    fixed order-2 transfer function from the source voltage to the grid voltage. The triode is linearised: plate
    current (mu/rp)·vgk + vpk/rp.

    The analog coefficients (ascending powers of s, in the inherited arrays) are computed once at construction; only
    a sample-rate change re-derives the digital ones. The filter has no controls; the owner processes it directly.
*/
class TriodeInputFilter : public IIRFilter<double, 2, TDFII, 0>
{
public:
    static constexpr int order = 2;
    using Coefficients = std::array<double, order + 1>;

    /** Computes the coefficients of the network for the source resistance (ohms), transforms them at the rate (Hz)
        and tells the listeners. Allocates (the base's state and listener storage). */
    TriodeInputFilter(const TriodeInputNetwork& network, double sourceResistanceOhms, float sampleRateHz);

    /** Resistance of the signal source in ohms, fixed at construction. */
    double getSourceResistance() const noexcept { return sourceResistance; }

    /** Writes the coefficients of a network for a source resistance in ohms; allocation-free. */
    static void computeCoefficients(const TriodeInputNetwork& network, double sourceResistanceOhms,
                                    Coefficients& denominator, Coefficients& numerator) noexcept;

private:
    double sourceResistance;
};

} // namespace Vantor
