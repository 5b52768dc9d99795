/*
 * Turns the input mode and source resistance into fourth-order analog coefficients, from which the
 * base derives the digital ones.
 */
#include "models/amp1/Amp1InputFilter.h"

namespace Vantor {

Amp1InputFilter::Amp1InputFilter(float sampleRateHz) : ParametricIIRFilter<double, 4, 1, TDFII, 0>(sampleRateHz)
{
    updateCoefficients();
}

void Amp1InputFilter::updateCoefficients()
{
    computeCoefficients(parameters[0], sourceResistance, analogDenominator, analogNumerator);
    updateDigitalCoefficients();
}

void Amp1InputFilter::computeCoefficients(float inputMode, double sourceResistanceOhms, Coefficients& denominator,
                                          Coefficients& numerator) noexcept
{
    // A is the source in series with the jack's 22 kOhm; B is the grid leak the input mode switches in.
    const double a = sourceResistanceOhms + 22000.0;
    // With the 5000 ohm source, a is 27000; mode 0.5 gives sum 10027000 and product 2.7e11, mode 0
    // gives 49000 and 5.94e8. A NaN mode fails the test and takes 22000.
    const double b = inputMode >= 0.5f ? 10000000.0 : 22000.0;
    const double sum = a + b;
    const double product = a * b;

    denominator[0] = 395763.567159161 * sum;
    denominator[1] = 0.0395917914950353 * product + 39998.7261334962 * sum;
    denominator[2] = 4.37964963136428e-05 * product + 38.5831054369744 * sum;
    denominator[3] = 8.58374535988406e-09 * product + 0.000454515338962417 * sum;
    denominator[4] = 1.77260982195343e-14 * product;

    // Zero end terms over nonzero denominator ends make the response vanish at DC and towards
    // infinite frequency.
    numerator[0] = 0.0;
    numerator[1] = 39576.3606735518 * b;
    numerator[2] = 38.2590674145739 * b;
    numerator[3] = 4.05002382300748e-06 * b;
    numerator[4] = 0.0;
}

} // namespace Vantor
