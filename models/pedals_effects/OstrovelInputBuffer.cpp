/*
 * The analog arrays must be filled first, because updateDigitalCoefficients derives the digital
 * set from them.
 */
#include "models/pedals_effects/OstrovelInputBuffer.h"

namespace Vantor {

OstrovelInputBuffer::OstrovelInputBuffer(float sampleRateHz) : IIRFilter<double, 3, DFI, 0>(sampleRateHz)
{
    analogDenominator = {1.0, 0.621, 0.05721, 0.000511};
    analogNumerator = {0.0, 0.0, 0.0051, 0.00051};
    updateDigitalCoefficients();
}

} // namespace Vantor
