#pragma once

#include <array>

namespace Vantor {

/** Analog model of the Amp 1 input network: guitar source resistance, the input jack's two input modes and the
    first grid, as an order-4 transfer function H(s) = N(s)/D(s).

    Holds its single control (input mode, 0..1; 0.5 or more selects the high-impedance input) and the analog
    coefficients in ascending powers of s. All members are allocation-free; the coefficients are recomputed on the
    thread that changes the control. The class computes no digital coefficients: running it as a digital filter is
    the job of the IIR filter it is placed in.
*/
class Amp1InputFilter
{
public:
    static constexpr int order = 4;
    static constexpr int numControls = 1;
    using Coefficients = std::array<double, order + 1>;

    /** Builds the filter with input mode 0.5 and computes its coefficients. */
    explicit Amp1InputFilter(double sourceResistanceOhms = 5000.0) noexcept;

    /** Stores control index (0 only; other indices are ignored); with update set the coefficients are recomputed,
        even when the value is unchanged. */
    void setParameter(int index, float value, bool update) noexcept;

    /** The stored control value, 0 for an index out of range. */
    float getParameter(int index) const noexcept;

    /** Recomputes the analog denominator and numerator from the stored control and source resistance. */
    void updateCoefficients() noexcept;

    /** Analog denominator, entry k the coefficient of s^k. */
    const Coefficients& getAnalogDenominator() const noexcept { return denominator; }

    /** Analog numerator, entry k the coefficient of s^k. */
    const Coefficients& getAnalogNumerator() const noexcept { return numerator; }

    /** Resistance of the driving source in ohms, fixed at construction. */
    double getSourceResistance() const noexcept { return sourceResistance; }

    /** Writes the analog denominator and numerator for an input mode and a source resistance; allocation-free. */
    static void computeCoefficients(float inputMode, double sourceResistanceOhms, Coefficients& denominator,
                                    Coefficients& numerator) noexcept;

private:
    std::array<float, numControls> controls{0.5f};
    double sourceResistance;
    Coefficients denominator{};
    Coefficients numerator{};
};

} // namespace Vantor
