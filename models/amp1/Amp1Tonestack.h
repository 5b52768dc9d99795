#pragma once

#include <array>

namespace Vantor {

/** Analog model of the Amp 1 tone stack with its two channel post-gain controls: a passive order-6 network whose
    transfer function H(s) = N(s)/D(s) is recomputed from six controls and the driving source resistance.

    Controls (0..1): 0 channel (0.5 or more selects the lead post gain, below it the rhythm post gain), 1 low, 2 mid,
    3 high, 4 rhythm post gain, 5 lead post gain. The coefficients (ascending powers of s) are those of the nodal
    determinant of the network, scaled by a fixed normalisation, and never depend on a sample rate. Every member is
    allocation-free and runs on the thread that changes a control.
*/
class Amp1Tonestack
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

    /** Builds the tone stack at controls 1.0, 0.5, 0.5, 0.5, 0.25, 0.25 and computes its coefficients. The
        processor passes 12000 ohms. */
    explicit Amp1Tonestack(double sourceResistanceOhms) noexcept;

    /** Stores control index (0..5; other indices are ignored); with update set the coefficients are recomputed,
        even when the value is unchanged. */
    void setParameter(int index, float value, bool update) noexcept;

    /** The stored control value, 0 for an index out of range. */
    float getParameter(int index) const noexcept;

    /** Recomputes the analog denominator and numerator from the stored controls and source resistance. */
    void updateCoefficients() noexcept;

    /** Analog denominator D0..D6, entry k the coefficient of s^k. */
    const Coefficients& getAnalogDenominator() const noexcept { return denominator; }

    /** Analog numerator; entries 0, 1 and 6 are always 0. */
    const Coefficients& getAnalogNumerator() const noexcept { return numerator; }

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
    Controls controls{1.0f, 0.5f, 0.5f, 0.5f, 0.25f, 0.25f};
    double sourceResistance;
    Coefficients denominator{};
    Coefficients numerator{};
};

} // namespace Vantor
