#pragma once

#include <array>

namespace Vantor {

/** Analog model of the Amp 2 input network: the guitar's source resistance, the 470 kOhm input resistor and the
    grid stopper, loaded by the first triode's Miller-multiplied grid-plate capacitance, as a fixed order-2 transfer
    function from the source voltage to the grid voltage.

    The coefficients (ascending powers of s) are computed once at construction; the class has no controls and
    computes no digital coefficients. Allocation-free.
*/
class Amp2InputFilter
{
public:
    static constexpr int order = 2;
    using Coefficients = std::array<double, order + 1>;

    /** Computes the coefficients for the given source resistance (the processor passes 5000 ohms). */
    explicit Amp2InputFilter(double sourceResistanceOhms) noexcept;

    /** Analog denominator, entry k the coefficient of s^k. */
    const Coefficients& getAnalogDenominator() const noexcept { return denominator; }

    /** Analog numerator, entry k the coefficient of s^k; independent of the source resistance. */
    const Coefficients& getAnalogNumerator() const noexcept { return numerator; }

    /** Resistance of the signal source in ohms, fixed at construction. */
    double getSourceResistance() const noexcept { return sourceResistance; }

    /** Writes the coefficients for a source resistance in ohms; allocation-free. */
    static void computeCoefficients(double sourceResistanceOhms, Coefficients& denominator,
                                    Coefficients& numerator) noexcept;

private:
    double sourceResistance;
    Coefficients denominator{};
    Coefficients numerator{};
};

} // namespace Vantor
