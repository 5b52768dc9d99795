#pragma once

#include "dsp/ParametricIIRFilter.h"

#include <array>

namespace Vantor {

/** The Amp 2 crunch/ultra tone stack with the channel volume: a linear order-8 network driven from a fixed source
    resistance through 47 kOhm, whose analog transfer function H(s) = N(s)/D(s) is recomputed from four controls.

    Controls (0..1): 0 bass, 1 mid, 2 treble, 3 volume (audio taper); each 0.5 at construction. The analog
    coefficients (ascending powers of s, in the inherited arrays) are multilinear polynomials in the nine network
    resistances and never depend on the sample rate; N0 is always 0 and every numerator term carries the lower volume
    leg. The owner runs the filter inside a FilterFactorizerWrapper, which reads only the analog arrays.
*/
class Amp2CrunchUltraTonestack : public ParametricIIRFilter<double, 8, 4, TDFII, 0>
{
public:
    static constexpr int order = 8;
    static constexpr int numControls = 4;
    using Coefficients = std::array<double, order + 1>;
    using Controls = std::array<float, numControls>;

    /** Source resistance of the driving stage in ohms, the double nearest 500000/13. */
    static constexpr double defaultSourceResistance = 500000.0 / 13.0;

    /** The nine variable resistances of the network, in ohms; the first leg of each pot grows with its control. */
    struct Resistances
    {
        double rIn; ///< Source resistance plus the fixed 47 kOhm.
        double rB1; ///< Bass pot (250 kOhm), first leg.
        double rB2; ///< Bass pot, second leg.
        double rM1; ///< Mid pot (250 kOhm), first leg.
        double rM2; ///< Mid pot, second leg.
        double rT1; ///< Treble pot (250 kOhm), first leg with the 10 kOhm series resistor.
        double rT2; ///< Treble pot, second leg.
        double rV1; ///< Volume pot (100 kOhm, tapered), leg that grows with the volume (the output leg).
        double rV2; ///< Volume pot, other leg.
    };

    /** Builds the tone stack for the rate (Hz) with every control at 0.5 and its coefficients computed. Allocates
        (the base's state and listener storage). */
    explicit Amp2CrunchUltraTonestack(float sampleRateHz);

    /** Recomputes D0..D8 and N0..N8 (N0 always 0) from the controls, transforms them at getSampleRate() and tells
        the listeners; runs even when no control changed. Control thread; no allocation. */
    void updateCoefficients() override;

    /** Source resistance in ohms, fixed at construction. */
    double getSourceResistance() const noexcept { return sourceResistance; }

    /** Volume audio taper in single precision: v / (5.5 - 4.5 v), 0 at 0 and 1 at 1. */
    static float volumeTaper(float v) noexcept;

    /** The network's resistances for a set of controls and a source resistance (ohms, without the 47 kOhm). */
    static Resistances resistancesFor(const Controls& controls, double sourceResistanceOhms) noexcept;

    /** Evaluates the network's coefficient polynomials (generated code); writes 9 + 9 doubles, allocation-free. */
    static void evaluatePolynomials(const Resistances& r, double* denominator, double* numerator) noexcept;

private:
    double sourceResistance = defaultSourceResistance;
};

} // namespace Vantor
