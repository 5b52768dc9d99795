#pragma once

#include <array>

namespace Vantor {

/** Analog model of the order-9 network through which the Amp 3 power amplifier feels the loudspeaker: with Z(s) the
    speaker-load impedance, H(s) = (c·Z + d)/(a·Z + b) ahead of the push-pull stages and H(s) = c·Z/(a·Z + b) after
    them, where a, b, c and d depend on the presence control and a switched resistance.

    Controls (0..1): 0 channel-1 switch, 1 presence, 2 mode-2 switch, 3 master value (already mapped by the
    channel's master table). The coefficients are stored in ascending powers of s, ten of each, and never depend on a
    sample rate. Every member is allocation-free and runs on the thread that changes a control or the speaker load.

    Speaker loads come from cabinet packages: a load whose elements are not finite and positive is refused, and so is
    any input that would give a non-finite or unstable denominator; the previous coefficients then stay in force.
*/
class Amp3PowerAmpReactive
{
public:
    static constexpr int order = 9;
    static constexpr int numControls = 4;
    using Coefficients = std::array<double, order + 1>;
    using SpeakerLoad = std::array<double, 11>;

    /** Where the filter sits around the push-pull stages. */
    enum class Variant
    {
        beforePushPull = 0,
        afterPushPull = 2
    };

    /** Load of a cabinet built from a package before its configuration is read; the filter starts with it. */
    static constexpr SpeakerLoad defaultSpeakerLoad{32.0,   0.9425,  63.685,    8.84,    3.75, 14382.0,
                                                    0.0105, 0.00044, 0.0004875, 0.00275, 0.003};

    /** Derived circuit quantities of one update, in ohms: X and Y the master-scaled section resistances, G the
        switched resistance, E the presence leg. */
    struct Quantities
    {
        double x, y, g, e;
    };

    /** Builds the filter with all controls at 0.5 and the default speaker load, and computes its coefficients. */
    explicit Amp3PowerAmpReactive(Variant variant) noexcept;

    /** Stores control index (0..3; other indices are ignored); with update set the coefficients are recomputed,
        even when the value is unchanged. Returns false when the recomputation was refused. */
    bool setParameter(int index, float value, bool update) noexcept;

    /** The stored control value, 0 for an index out of range. */
    float getParameter(int index) const noexcept;

    /** Recomputes the coefficients. Returns false, keeping the previous coefficients, when the result would not be a
        finite, stable filter. */
    bool updateCoefficients() noexcept;

    /** Replaces the speaker load and recomputes. A load whose read elements ("R1" to "R4", "C1", "L1" to "L3",
        entries 1 to 4 and 7 to 10) are not all finite and positive, or that gives no stable filter, is refused: load
        and coefficients stay as they were and the call returns false. */
    [[nodiscard]] bool setSpeakerLoad(const SpeakerLoad& load) noexcept;

    /** The speaker load in use. */
    const SpeakerLoad& getSpeakerLoad() const noexcept { return speakerLoad; }

    /** Analog denominator, entry k the coefficient of s^k. */
    const Coefficients& getAnalogDenominator() const noexcept { return denominator; }

    /** Analog numerator, entry k the coefficient of s^k. */
    const Coefficients& getAnalogNumerator() const noexcept { return numerator; }

    /** Where the filter sits, fixed at construction. */
    Variant getVariant() const noexcept { return variant; }

    /** X, Y, G and E for a set of controls and the load's R2 and R3. */
    static Quantities quantitiesFor(const std::array<float, numControls>& controls, double r2, double r3) noexcept;

    /** The four circuit polynomials a, b, c, d of a variant (six entries each, ascending powers of s) for G and E. */
    static void circuitPolynomials(Variant variant, double g, double e, double* a, double* b, double* c,
                                   double* d) noexcept;

    /** Writes the coefficients for the given inputs without any check; allocation-free. */
    static void computeCoefficients(Variant variant, const std::array<float, numControls>& controls,
                                    const SpeakerLoad& load, Coefficients& denominator,
                                    Coefficients& numerator) noexcept;

private:
    std::array<float, numControls> controls{0.5f, 0.5f, 0.5f, 0.5f};
    Variant variant;
    SpeakerLoad speakerLoad = defaultSpeakerLoad;
    Coefficients denominator{};
    Coefficients numerator{};
};

} // namespace Vantor
