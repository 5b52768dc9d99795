#pragma once

#include <array>

namespace Vantor {

/** Analog model of the Amp 3 channel-2/3 tone stack with its presence shunt and channel master: a passive order-7
    network whose transfer function H(s) = N(s)/D(s) is recomputed from six controls and the resistance of the stage
    that drives it.

    Controls (0..1): 0 mode switch (0.5 or more selects the larger treble capacitor and brings the presence control
    into the shunt), 1 bass, 2 mid, 3 treble, 4 presence, 5 master. The coefficients (ascending powers of s) are those
    of the network's nodal determinant under a fixed normalisation and never depend on a sample rate. Every member is
    allocation-free and runs on the thread that changes a control.
*/
class Amp3Ch2Ch3Tonestack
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

    /** Builds the tone stack at controls 0, 0.5, 0.5, 0.5, 0.5, 0.25 and computes its coefficients. The processor
        passes 2720.9246327955693 ohms. */
    explicit Amp3Ch2Ch3Tonestack(double sourceResistanceOhms) noexcept;

    /** Stores control index (0..5; other indices are ignored); with update set the coefficients are recomputed,
        even when the value is unchanged. */
    void setParameter(int index, float value, bool update) noexcept;

    /** The stored control value, 0 for an index out of range. */
    float getParameter(int index) const noexcept;

    /** Recomputes the analog denominator and numerator from the stored controls. */
    void updateCoefficients() noexcept;

    /** Analog denominator D0..D7, entry k the coefficient of s^k. */
    const Coefficients& getAnalogDenominator() const noexcept { return denominator; }

    /** Analog numerator; entries 0 and 7 are always 0. */
    const Coefficients& getAnalogNumerator() const noexcept { return numerator; }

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
    Controls controls{0.0f, 0.5f, 0.5f, 0.5f, 0.5f, 0.25f};
    double sourceResistance;
    Coefficients denominator{};
    Coefficients numerator{};
};

} // namespace Vantor
