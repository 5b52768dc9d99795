#pragma once

#include <array>

namespace Vantor {

/** Analog model of the Amp 1 effects-loop network between preamp and power amp: an order-5 transfer function with
    a third-order high-pass below 20 Hz, whose denominator is affine in the driving source resistance.

    The coefficients are fixed at construction (ascending powers of s); the class has no controls and computes no
    digital coefficients. Allocation-free.
*/
class Amp1FXLoop
{
public:
    static constexpr int order = 5;
    using Coefficients = std::array<double, order + 1>;

    /** Computes the coefficients for the given source resistance (the processor passes 615.0533818820694 ohms). */
    explicit Amp1FXLoop(double sourceResistanceOhms) noexcept;

    /** Analog denominator, entry k the coefficient of s^k. */
    const Coefficients& getAnalogDenominator() const noexcept { return denominator; }

    /** Analog numerator, entry k the coefficient of s^k; independent of the source resistance. */
    const Coefficients& getAnalogNumerator() const noexcept { return numerator; }

    /** Writes the analog denominator and numerator for a source resistance in ohms; allocation-free. */
    static void computeCoefficients(double sourceResistanceOhms, Coefficients& denominator,
                                    Coefficients& numerator) noexcept;

private:
    Coefficients denominator{};
    Coefficients numerator{};
};

} // namespace Vantor
