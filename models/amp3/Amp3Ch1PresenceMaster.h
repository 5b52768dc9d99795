#pragma once

#include <array>

namespace Vantor {

/** Analog model of the Amp 3 channel-1 presence and master network: an order-7 transfer function recomputed from
    three controls and the resistance of the stage that drives it.

    Controls (0..1): 0 mode switch (0.5 or more switches 1.5 MOhm into the network), 1 presence (linear 250 kOhm),
    2 master (1 MOhm through a five-point taper). The coefficients are stored in ascending powers of s and never
    depend on a sample rate. Every member is allocation-free and runs on the thread that changes a control.
*/
class Amp3Ch1PresenceMaster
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

    /** Builds the filter at controls 0, 0.5, 0.25 and computes its coefficients. The processor passes
        68152.86624203822 ohms. */
    explicit Amp3Ch1PresenceMaster(double sourceResistanceOhms) noexcept;

    /** Stores control index (0..2; other indices are ignored); with update set the coefficients are recomputed,
        even when the value is unchanged. */
    void setParameter(int index, float value, bool update) noexcept;

    /** The stored control value, 0 for an index out of range. */
    float getParameter(int index) const noexcept;

    /** Recomputes the analog denominator and numerator from the stored controls. */
    void updateCoefficients() noexcept;

    /** Analog denominator D0..D7, entry k the coefficient of s^k. */
    const Coefficients& getAnalogDenominator() const noexcept { return denominator; }

    /** Analog numerator; entries 0, 6 and 7 are always 0. */
    const Coefficients& getAnalogNumerator() const noexcept { return numerator; }

    /** Five-point master taper through 0, 0.01, 0.15, 0.5, 1 at 0, 0.25, 0.5, 0.75, 1, in single precision;
        values outside 0..1 follow the end segments. */
    static float masterTaper(float x) noexcept;

    /** The network's resistances for a set of controls and a source resistance. */
    static Resistances resistancesFor(const std::array<float, numControls>& controls,
                                      double sourceResistanceOhms) noexcept;

    /** Evaluates the coefficient polynomials; allocation-free. */
    static void evaluatePolynomials(const Resistances& r, Coefficients& denominator, Coefficients& numerator) noexcept;

private:
    std::array<float, numControls> controls{0.0f, 0.5f, 0.25f};
    double sourceResistance;
    Coefficients denominator{};
    Coefficients numerator{};
};

} // namespace Vantor
