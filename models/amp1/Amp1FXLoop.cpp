/*
 * Writes the network's analog polynomials for one source resistance, then has the inherited filter
 * derive its digital coefficients from them.
 */
#include "models/amp1/Amp1FXLoop.h"

namespace Vantor {

Amp1FXLoop::Amp1FXLoop(double sourceResistanceOhms, float sampleRateHz) : IIRFilter<double, 5, TDFII, 0>(sampleRateHz)
{
    computeCoefficients(sourceResistanceOhms, analogDenominator, analogNumerator);
    updateDigitalCoefficients();
}

void Amp1FXLoop::computeCoefficients(double r, Coefficients& denominator, Coefficients& numerator) noexcept
{
    static constexpr Coefficients constantPart{459470.41198501876, 63847.45630769664,     2358.9902814984207,
                                               16.194120623938566, 7.122163629890038e-05, 5.212417054424158e-12};
    static constexpr Coefficients resistancePart{
        0.0, 0.151625235955056, 0.016066027795023, 0.000413407757613776, 2.39464705303825e-09, 8.63828513191644e-15};
    // Index k is the power of s. At r = 1000 ohms, denominator[1] is 63847.456 + 151.625 =
    // 63999.08.
    for (std::size_t k = 0; k < denominator.size(); ++k)
        denominator[k] = constantPart[k] + resistancePart[k] * r;

    // Three zero low-order terms against a nonzero denominator[0] block DC for any r.
    numerator = {0.0, 0.0, 0.0, 16.167988441432588, 7.098836985906955e-05, 5.212417054424158e-12};
}

} // namespace Vantor
