/*
 * Turns a source resistance into the second-order analog response at the grid of a linearised
 * triode stage, including the feedback through the grid-plate capacitance. The constructor fills
 * the analog arrays first and then has the base derive the digital coefficients from them.
 */
#include "models/amp2/Amp2InputFilter.h"

namespace Vantor {

Amp2InputFilter::Amp2InputFilter(double sourceResistanceOhms, float sampleRateHz)
    : IIRFilter<double, 2, TDFII, 0>(sampleRateHz), sourceResistance(sourceResistanceOhms)
{
    computeCoefficients(sourceResistance, analogDenominator, analogNumerator);
    updateDigitalCoefficients();
}

void Amp2InputFilter::computeCoefficients(double r, Coefficients& den, Coefficients& num) noexcept
{
    constexpr double inputResistor = 470000.0;
    constexpr double gridStopper = 33000.0;
    constexpr double gridPlateCapacitance = 2.4e-12;
    constexpr double plateResistance = 62500.0;
    constexpr double mu = 100.0;
    constexpr double plateLoad = 60000.0;
    constexpr double cathodeResistor = 1500.0;
    constexpr double cathodeCapacitor = 22e-6;

    // The triode is linearised: plate current (mu/rp)·vgk + vpk/rp. Rgt is everything in front of the grid.
    const double rgt = gridStopper + r * inputResistor / (r + inputResistor);
    // Seen from the plate circuit the cathode resistor counts 1 + mu times: 62500 + 60000 + 101 *
    // 1500 = 274000 ohms.
    const double s = plateResistance + plateLoad + (1.0 + mu) * cathodeResistor;
    const double cathodeTerm = cathodeCapacitor * cathodeResistor * (plateResistance + plateLoad);
    const double millerTerm = plateLoad * (plateResistance + (1.0 + mu) * cathodeResistor);

    // At DC the factor s cancels against den[0], leaving the plain divider: 470000 / 475000 =
    // 0.989 for a 5000 ohm source.
    num[0] = inputResistor * s;
    num[1] = inputResistor * (cathodeTerm + gridPlateCapacitance * millerTerm);
    num[2] = inputResistor * cathodeCapacitor * gridPlateCapacitance * cathodeResistor * plateLoad * plateResistance;

    const double divider = r + inputResistor;
    den[0] = divider * s;
    // The rgt terms are what the numerator lacks; they carry the Miller effect, and without them
    // the response would be the flat divider.
    den[1] = divider *
             (cathodeTerm + gridPlateCapacitance *
                                (millerTerm + rgt * (plateResistance + (1.0 + mu) * (plateLoad + cathodeResistor))));
    den[2] = divider * cathodeCapacitor * gridPlateCapacitance * cathodeResistor *
             (plateLoad * plateResistance + rgt * (plateResistance + (1.0 + mu) * plateLoad));
}

} // namespace Vantor
