#pragma once

#include "dsp/ParametricIIRFilter.h"

#include <array>

namespace Vantor {

/** The Amp 3 channel-1 presence and master network: an order-7 analog transfer function recomputed from three
    controls and the resistance of the stage that drives it.

    Controls (0..1): 0 mode switch (0.5 or more switches 1.5 MOhm into the network), 1 presence (linear 250 kOhm),
    2 master (1 MOhm through a five-point taper). The analog coefficients (ascending powers of s, in the inherited
    arrays) never depend on the sample rate. The owner runs the filter inside a FilterFactorizerWrapper, which reads
    only the analog arrays.
*/
class Amp3Ch1PresenceMaster : public ParametricIIRFilter<double, 7, 3, TDFII, 0>
{
public:
    static constexpr int order = 7;
    static constexpr int numControls = 3;
    using Coefficients = std::array<double, order + 1>;

    /** The network's variable resistances, in ohms. */
    struct Resistances
    {
        double rs; ///< Mode switch: 1 ohm off, 1.5 MOhm on.
        double rp; ///< Presence pot.
        double ra; ///< Master pot, upper leg.
        double rb; ///< Master pot, lower leg.
        double rf; ///< Driving stage in series with 220 kOhm.
    };

    /** Builds the filter for the source resistance (ohms; the processor passes 68152.86624203822) and the rate
        (Hz), at controls 0, 0.5, 0.25, with its coefficients computed. Allocates (the base's state and listener
        storage). */
    Amp3Ch1PresenceMaster(double sourceResistanceOhms, float sampleRateHz);

    /** Recomputes D0..D7 and N0..N7 (N0, N6 and N7 always 0) from the controls, transforms them at getSampleRate()
        and tells the listeners; runs even when no control changed. The publishing thread (see ParametricIIRFilter); no
       allocation. */
    void updateCoefficients() override;

    /** Five-point master taper through 0, 0.01, 0.15, 0.5, 1 at 0, 0.25, 0.5, 0.75, 1, in single precision;
        values outside 0..1 follow the end segments. */
    static float masterTaper(float x) noexcept;

    /** The network's resistances for a set of controls and a source resistance. */
    static Resistances resistancesFor(const std::array<float, numControls>& controls,
                                      double sourceResistanceOhms) noexcept;

    /** Evaluates the coefficient polynomials; allocation-free. */
    static void evaluatePolynomials(const Resistances& r, Coefficients& denominator, Coefficients& numerator) noexcept;

private:
    double sourceResistance;
};

} // namespace Vantor
