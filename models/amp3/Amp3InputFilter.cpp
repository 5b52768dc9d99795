/*
 * Describes how the first triode's input loads the guitar's drive resistance, as a second-order
 * analog transfer function. The constructor fills both polynomials before it asks for the digital
 * update, so that the update finds them in place.
 */
#include "models/amp3/Amp3InputFilter.h"

namespace Vantor {

Amp3InputFilter::Amp3InputFilter(double driveResistanceOhms, float sampleRateHz)
    : IIRFilter<double, 2, TDFII, 0>(sampleRateHz), driveResistance(driveResistanceOhms)
{
    computeCoefficients(driveResistance, analogDenominator, analogNumerator);
    updateDigitalCoefficients();
}

void Amp3InputFilter::computeCoefficients(double r, Coefficients& den, Coefficients& num) noexcept
{
    constexpr double inputResistor = 1.0e6;
    constexpr double gridStopper = 1.0; // no stopper fitted; 1 ohm keeps the branch defined
    constexpr double gridPlateCapacitance = 2.4e-12;
    constexpr double plateResistance = 62500.0;
    constexpr double mu = 100.0;
    constexpr double plateLoad = 220000.0 * 500000.0 / (220000.0 + 500000.0);
    constexpr double cathodeResistor = 1800.0;
    constexpr double cathodeCapacitor = 1.0e-6;

    // The triode is linearised: plate current (mu/rp)·vgk + vpk/rp. Rgt is everything in front of the grid.
    const double rgt = gridStopper + r * inputResistor / (r + inputResistor);
    // A sum of resistances, not the Laplace variable; the powers of that variable are the indices
    // of num and den.
    const double s = plateResistance + plateLoad + (1.0 + mu) * cathodeResistor;
    const double cathodeTerm = cathodeCapacitor * cathodeResistor * (plateResistance + plateLoad);
    const double millerTerm = plateLoad * (plateResistance + (1.0 + mu) * cathodeResistor);

    // At DC the ratio to den[0] is the plain divider 1e6 / (r + 1e6), or 0.995 for r = 5000.
    num[0] = inputResistor * s;
    num[1] = inputResistor * (cathodeTerm + gridPlateCapacitance * millerTerm);
    num[2] = inputResistor * cathodeCapacitor * gridPlateCapacitance * cathodeResistor * plateLoad * plateResistance;

    const double divider = r + inputResistor;
    den[0] = divider * s;
    // rgt appears only next to the grid-plate capacitance. With that capacitance at 0 both
    // polynomials would share one factor and leave a flat divider.
    den[1] = divider *
             (cathodeTerm + gridPlateCapacitance *
                                (millerTerm + rgt * (plateResistance + (1.0 + mu) * (plateLoad + cathodeResistor))));
    // For r = 5000, num[2] / den[2] is about 0.11, the gain the analog response tends to at high
    // frequency.
    den[2] = divider * cathodeCapacitor * gridPlateCapacitance * cathodeResistor *
             (plateLoad * plateResistance + rgt * (plateResistance + (1.0 + mu) * plateLoad));
}

} // namespace Vantor
