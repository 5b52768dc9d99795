#include "dsp/SpeakerResonanceFilter.h"

namespace Vantor {

template <typename T>
SpeakerResonanceFilter<T>::SpeakerResonanceFilter(float sampleRateHz) : IIRFilter<T, 4, TDFII, 0>(sampleRateHz)
{
    // Both polynomials are stored with negative signs; they cancel in the ratio.
    this->analogDenominator = {T(-450228.5f), T(-2426.25952f), T(-5.11336851f), T(-0.00816152431f),
                               T(-3.29655506e-07f)};
    this->analogNumerator = {T(-380933.875f), T(-3345.44189f), T(-8.12716293f), T(-0.00820124429f),
                             T(-6.54632629e-07f)};
    this->updateDigitalCoefficients();
}

template class SpeakerResonanceFilter<float>;
template class SpeakerResonanceFilter<double>;

} // namespace Vantor
