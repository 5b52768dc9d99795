/*
 * Turns the component values of a triode input stage into a second-order analog transfer function
 * and hands it to the inherited filter. The constructor fills the base's analog arrays first and
 * only then has the digital coefficients derived from them.
 */
#include "dsp/TriodeInputFilter.h"

namespace Vantor {

TriodeInputFilter::TriodeInputFilter(const TriodeInputNetwork& network, double sourceResistanceOhms, float sampleRateHz)
    : IIRFilter<double, 2, TDFII, 0>(sampleRateHz), sourceResistance(sourceResistanceOhms)
{
    computeCoefficients(network, sourceResistance, analogDenominator, analogNumerator);
    updateDigitalCoefficients();
}

void TriodeInputFilter::computeCoefficients(const TriodeInputNetwork& n, double r, Coefficients& den,
                                            Coefficients& num) noexcept
{
    const double inputResistor = n.inputResistor;
    const double gridStopper = n.gridStopper;
    const double gridPlateCapacitance = n.gridPlateCapacitance;
    const double plateResistance = n.plateResistance;
    const double mu = n.mu;
    const double plateLoad = n.plateLoad;
    const double cathodeResistor = n.cathodeResistor;
    const double cathodeCapacitor = n.cathodeCapacitor;

    // Rgt is everything in front of the grid.
    const double rgt = gridStopper + r * inputResistor / (r + inputResistor);
    // A sum of resistances, not the Laplace variable. Coefficient index k belongs to the k-th
    // power of that variable.
    const double s = plateResistance + plateLoad + (1.0 + mu) * cathodeResistor;
    const double cathodeTerm = cathodeCapacitor * cathodeResistor * (plateResistance + plateLoad);
    const double millerTerm = plateLoad * (plateResistance + (1.0 + mu) * cathodeResistor);

    // At DC the common factor cancels and the gain is inputResistor / (r + inputResistor), for
    // example 0.990 for 10 kOhm into 1 MOhm.
    num[0] = inputResistor * s;
    num[1] = inputResistor * (cathodeTerm + gridPlateCapacitance * millerTerm);
    num[2] = inputResistor * cathodeCapacitor * gridPlateCapacitance * cathodeResistor * plateLoad * plateResistance;

    const double divider = r + inputResistor;
    den[0] = divider * s;
    // The rgt part is the grid pole. With no cathode resistor, dividing by s leaves rgt times the
    // capacitance times 1 + mu plateLoad / (plateResistance + plateLoad), the Miller
    // multiplication.
    den[1] = divider *
             (cathodeTerm + gridPlateCapacitance *
                                (millerTerm + rgt * (plateResistance + (1.0 + mu) * (plateLoad + cathodeResistor))));
    // Without the rgt part the denominator would be the numerator times divider / inputResistor at
    // each power, leaving a flat response.
    den[2] = divider * cathodeCapacitor * gridPlateCapacitance * cathodeResistor *
             (plateLoad * plateResistance + rgt * (plateResistance + (1.0 + mu) * plateLoad));
}

} // namespace Vantor
