#pragma once

#include "dsp/ParametricIIRFilter.h"

#include <array>

namespace Vantor {

/** The boutique overdrive's tone and level network between the clipping stage and the output buffer: an order-5
    analog transfer function recomputed from two potentiometers.

    Controls (0..1): 0 "LPF" (the treble pot in parallel with 4.7 kOhm), 1 "Tone" (stored but not part of the
    network, so it changes nothing), 2 "Level" (the 100 kOhm volume pot). Both pots follow an audio taper in single
    precision. The analog coefficients (ascending powers of s, in the inherited arrays) never depend on the rate. The
    owner runs the filter inside a FilterFactorizerWrapper, which reads only the analog arrays.
*/
class GrelvaneLPFToneLevelFilter : public ParametricIIRFilter<double, 5, 3, TDFII, 0>
{
public:
    static constexpr int order = 5;
    static constexpr int numControls = 3;
    using Coefficients = std::array<double, order + 1>;

    /** The network's variable resistances, in ohms. */
    struct Resistances
    {
        double rp; ///< Treble pot in parallel with 4.7 kOhm.
        double r1; ///< Volume pot, lower leg.
        double r2; ///< Volume pot, upper leg.
    };

    /** Every control at 0.5, coefficients computed for the rate (Hz). Allocates (the base's storage). */
    explicit GrelvaneLPFToneLevelFilter(float sampleRateHz);

    /** Recomputes the analog coefficients from the controls, transforms them at getSampleRate() and tells the
        listeners. The publishing thread (see ParametricIIRFilter); no allocation. */
    void updateCoefficients() override;

    /** Volume taper: 0.2 x up to mid travel (10 % there), then 0.1 + 1.8 (x - 0.5); single precision. */
    static float levelTaper(float x) noexcept;
    /** Treble taper: 1.6 x up to mid travel (80 % there), then 0.8 + 0.39999998 (x - 0.5); single precision. */
    static float lowPassTaper(float x) noexcept;

    /** The network's resistances for the "LPF" and "Level" positions (0..1). */
    static Resistances resistancesFor(float lowPass, float level) noexcept;

    /** Evaluates the coefficient polynomials; allocation-free. */
    static void evaluatePolynomials(const Resistances& r, Coefficients& denominator, Coefficients& numerator) noexcept;
};

} // namespace Vantor
