#pragma once

#include "dsp/ParametricIIRFilter.h"

#include <array>

namespace Vantor {

/** The green overdrive's tone, level and output network after the clipping stage: an order-5 analog transfer
    function recomputed from two potentiometers.

    Controls (0..1): 0 tone (a 20 kOhm pot through an S-shaped taper), 1 level (a 100 kOhm pot, its travel limited
    to 0.005..0.995 so that neither leg vanishes). The analog coefficients (ascending powers of s, in the inherited
    arrays) never depend on the rate. The owner runs the filter inside a FilterFactorizerWrapper, which reads only the
    analog arrays.
*/
class OstrovelToneLevelOutputBuffer : public ParametricIIRFilter<double, 5, 2, TDFII, 0>
{
public:
    static constexpr int order = 5;
    static constexpr int numControls = 2;
    using Coefficients = std::array<double, order + 1>;

    /** The network's variable resistances, in ohms. */
    struct Resistances
    {
        double rt1; ///< Tone pot, first leg.
        double rt2; ///< Tone pot, second leg.
        double rb1; ///< Level pot, first leg.
        double rb2; ///< Level pot, second leg with the fixed 1 kOhm.
    };

    /** Both controls at 0.5, coefficients computed for the rate (Hz). Allocates (the base's storage). */
    explicit OstrovelToneLevelOutputBuffer(float sampleRateHz);

    /** Recomputes the analog coefficients from the controls, transforms them at getSampleRate() and tells the
        listeners. The publishing thread (see ParametricIIRFilter); no allocation. */
    void updateCoefficients() override;

    /** Tone taper: x / (6 - 10 x) below mid travel, else 0.5 (1 + 6 u / (5 u + 1)) with u = 2 x - 1; 0, 0.5 and 1
        at 0, 0.5 and 1; single precision. */
    static float toneTaper(float x) noexcept;
    /** The level position limited to 0.005..0.995. */
    static float limitLevel(float x) noexcept;

    /** The network's resistances for the tone and level positions (0..1). */
    static Resistances resistancesFor(float tone, float level) noexcept;

    /** Evaluates the coefficient polynomials; allocation-free. */
    static void evaluatePolynomials(const Resistances& r, Coefficients& denominator, Coefficients& numerator) noexcept;
};

} // namespace Vantor
