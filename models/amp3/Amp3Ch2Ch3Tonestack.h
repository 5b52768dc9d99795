#pragma once

#include "dsp/ParametricIIRFilter.h"

#include <array>

namespace Vantor {

/** The Amp 3 channel-2/3 tone stack with its presence shunt and channel master, loaded by the following stage's
    grid: an order-7 network whose analog transfer function H(s) = N(s)/D(s) is recomputed from six controls and the
    resistance of the stage that drives it.

    Controls (0..1): 0 mode switch (0.5 or more selects the larger treble capacitor and brings the presence control
    into the shunt), 1 bass, 2 mid, 3 treble, 4 presence, 5 master. The analog coefficients (ascending powers of s, in
    the inherited arrays) are those of the network's nodal determinant under a fixed normalisation and never depend
    on the sample rate. Controls are written from any thread and take effect at the next publishPendingCoefficients
    (see ParametricIIRFilter); the owner runs the filter inside a FilterFactorizerWrapper.
*/
class Amp3Ch2Ch3Tonestack : public ParametricIIRFilter<double, 7, 6, TDFII, 0>
{
public:
    static constexpr int order = 7;
    static constexpr int numControls = 6;
    using Coefficients = std::array<double, order + 1>;
    using Controls = std::array<float, numControls>;

    /** The network's variable values, in ohms and farads. */
    struct CircuitValues
    {
        double rSrc;         ///< Driving stage's source resistance.
        double rBass;        ///< Bass pot in series with the upper part of the mid pot.
        double rMid;         ///< Mid pot, wiper to ground.
        double rTrebleUpper; ///< Treble pot, leg toward the treble capacitor.
        double rTrebleLower; ///< Treble pot, leg toward the bass pot.
        double rMasterUpper; ///< Master pot, upper leg.
        double rMasterLower; ///< Master pot, lower leg.
        double rPresence; ///< Presence shunt resistance: 33 kOhm with the switch off, 22 kOhm plus the pot with it on.
        double cTreble;   ///< Treble capacitor: 500 pF with the switch off, 680 pF with it on.
    };

    /** Builds the tone stack for the source resistance (ohms; the processor passes 2720.9246327955693) and the rate
        (Hz), at controls 0, 0.5, 0.5, 0.5, 0.5, 0.25, with its coefficients computed. Allocates (the base's
        storage). */
    Amp3Ch2Ch3Tonestack(double sourceResistanceOhms, float sampleRateHz);

    /** Recomputes D0..D7 and N0..N7 (N0 and N7 always 0) from the published controls, transforms them at
        getSampleRate() and tells the listeners. The publishing thread (see ParametricIIRFilter); no allocation. */
    void updateCoefficients() override;

    /** Analog denominator D0..D7 as last computed, entry k the coefficient of s^k. The publishing thread. */
    const Coefficients& getAnalogDenominator() const noexcept { return analogDenominator; }

    /** Analog numerator as last computed; entries 0 and 7 are always 0. The publishing thread. */
    const Coefficients& getAnalogNumerator() const noexcept { return analogNumerator; }

    /** Bass taper in single precision: 0.2·x up to mid travel, then 0.1 + 1.8·(x − 0.5). */
    static float bassTaper(float x) noexcept;

    /** Presence taper in single precision: 0.6·x up to mid travel, then 0.3 + 1.4·(x − 0.5). */
    static float presenceTaper(float x) noexcept;

    /** The network's values for a set of controls and a source resistance. */
    static CircuitValues circuitValuesFor(const Controls& controls, double sourceResistanceOhms) noexcept;

    /** Evaluates the coefficient polynomials (generated code); allocation-free. */
    static void evaluatePolynomials(const CircuitValues& v, Coefficients& denominator,
                                    Coefficients& numerator) noexcept;

private:
    double sourceResistance;
};

} // namespace Vantor
