#pragma once

namespace Vantor {

/** The clean channel's output shaper: an input gain, a soft clipper that is exactly linear up to a threshold and
    joins a rational branch with equal value and slope there, tending to the limit, and a dry/wet mix.

    For b above the upper threshold c = scale (b - limit knee^2) / (b / limit + 1 - 2 knee), mirrored below the lower
    threshold; with the constructed values |c| stays below 0.6 and f(1) = 0.6625 / 1.1666666666666667. The members
    are set at construction and changed by nothing afterwards. Plain value type; process allocates nothing.
*/
struct Amp2CleanOutputShaper
{
    double upperKneeFraction = 0.75;
    double lowerKneeFraction = 0.75;
    double outputOffset = 0.0;
    double inputGain = 1.0;
    double upperLimit = 0.6;
    double lowerLimit = -0.6;
    double upperKneeSquare = upperKneeFraction * upperKneeFraction;
    double upperDenominatorConstant = 1.0 - 2.0 * upperKneeFraction;
    double lowerKneeSquare = lowerKneeFraction * lowerKneeFraction;
    double lowerDenominatorConstant = 1.0 - 2.0 * lowerKneeFraction;
    double upperInverseLimit = 1.0 / upperLimit;
    double lowerInverseLimit = 1.0 / lowerLimit;
    /** knee fraction x limit in double: 0.44999999999999996, not 0.45 */
    double upperThreshold = upperKneeFraction * upperLimit;
    double lowerThreshold = lowerKneeFraction * lowerLimit;
    double outputScale = 1.0;
    double wetShare = 1.0;

    /** The shaped value of a (volts after the clean high-pass). Any thread; no allocation. */
    double process(double a) const noexcept
    {
        const double b = inputGain * a;
        double c;
        if (b < lowerThreshold)
            c = outputScale * (b - lowerLimit * lowerKneeSquare) / (b * lowerInverseLimit + lowerDenominatorConstant);
        else if (b > upperThreshold)
            c = outputScale * (b - upperLimit * upperKneeSquare) / (b * upperInverseLimit + upperDenominatorConstant);
        else
            c = outputScale * b;
        return (c + outputOffset) * wetShare + a * (1.0 - wetShare);
    }
};

} // namespace Vantor
