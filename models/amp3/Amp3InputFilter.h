#pragma once

#include <array>

namespace Vantor {

/** Analog model of the Amp 3 input network: the drive resistance of the guitar against the 1 MOhm input resistor,
    loaded by the first triode's Miller-multiplied grid-plate capacitance, as a fixed order-2 transfer function from
    the source voltage to the grid voltage.

    The coefficients (ascending powers of s) are computed once at construction; the class has no controls and
    computes no digital coefficients. Allocation-free.
*/
class Amp3InputFilter
{
public:
    static constexpr int order = 2;
    using Coefficients = std::array<double, order + 1>;

    /** Computes the coefficients for the given drive resistance (the processor passes 5000 ohms). */
    explicit Amp3InputFilter(double driveResistanceOhms) noexcept;

    /** Analog denominator, entry k the coefficient of s^k. */
    const Coefficients& getAnalogDenominator() const noexcept { return denominator; }

    /** Analog numerator, entry k the coefficient of s^k; independent of the drive resistance. */
    const Coefficients& getAnalogNumerator() const noexcept { return numerator; }

    /** Drive resistance in ohms, fixed at construction. */
    double getDriveResistance() const noexcept { return driveResistance; }

    /** Writes the coefficients for a drive resistance in ohms; allocation-free. */
    static void computeCoefficients(double driveResistanceOhms, Coefficients& denominator,
                                    Coefficients& numerator) noexcept;

private:
    double driveResistance;
    Coefficients denominator{};
    Coefficients numerator{};
};

} // namespace Vantor
