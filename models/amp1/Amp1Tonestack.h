#pragma once

#include "dsp/ParametricIIRFilter.h"

#include <array>

namespace Vantor {

/** The Amp 1 tone stack with its two channel post-gain controls: a passive order-6 network whose analog transfer
    function H(s) = N(s)/D(s) is recomputed from six controls and the driving source resistance.

    Controls (0..1): 0 channel (0.5 or more selects the lead post gain, below it the rhythm post gain), 1 low, 2 mid,
    3 high, 4 rhythm post gain, 5 lead post gain. The analog coefficients (ascending powers of s, in the inherited
    arrays) are those of the nodal determinant of the network, scaled by a fixed normalisation, and never depend on
    the sample rate. The owner runs the filter inside a FilterFactorizerWrapper, which reads only the analog arrays.
*/
class Amp1Tonestack : public ParametricIIRFilter<double, 6, 6, TDFII, 0>
{
public:
    static constexpr int order = 6;
    static constexpr int numControls = 6;
    using Coefficients = std::array<double, order + 1>;
    using Controls = std::array<float, numControls>;

    /** The eight variable resistances of the network, in ohms. */
    struct Resistances
    {
        double rSrc; ///< Source resistance plus the fixed 470 kOhm series resistor.
        double rHu;  ///< High pot, leg toward the treble capacitor.
        double rHl;  ///< High pot, leg toward the low pot.
        double rLow; ///< Low pot as a variable resistor.
        double rMu;  ///< Mid pot, leg from the low pot's end to the wiper.
        double rMl;  ///< Mid pot, leg from the wiper to ground.
        double rPu;  ///< Post-gain pot, upper leg.
        double rPl;  ///< Post-gain pot, lower leg with 2.2 MOhm in parallel.
    };

    /** Builds the tone stack for the source resistance (ohms, in series with the fixed 470 kOhm; the processor
        passes 12000) and the rate (Hz), at controls 1.0, 0.5, 0.5, 0.5, 0.25, 0.25, with its coefficients computed.
        Allocates (the base's state and listener storage). */
    Amp1Tonestack(double sourceResistanceOhms, float sampleRateHz);

    /** Recomputes D0..D6 and N0..N6 (N0, N1 and N6 always 0) from the controls, transforms them at getSampleRate()
        and tells the listeners; runs even when no control changed. The publishing thread (see ParametricIIRFilter); no
       allocation. */
    void updateCoefficients() override;

    /** Source resistance in ohms (in series with the fixed 470 kOhm), fixed at construction. */
    double getSourceResistance() const noexcept { return sourceResistance; }

    /** Taper of the low control and of both post-gain controls, in single precision. */
    static float audioTaper(float x) noexcept;

    /** Taper of the mid control, in single precision. */
    static float midTaper(float x) noexcept;

    /** Taper of the high control, in single precision. */
    static float highTaper(float x) noexcept;

    /** The network's resistances for a set of controls and a source resistance. */
    static Resistances resistancesFor(const Controls& controls, double sourceResistanceOhms) noexcept;

    /** Evaluates the network's coefficient polynomials (generated code); writes 7 + 7 doubles, allocation-free. */
    static void evaluatePolynomials(const Resistances& r, double* denominator, double* numerator) noexcept;

private:
    double sourceResistance;
};

} // namespace Vantor
