#pragma once

#include "dsp/PowerAmpFilter.h"

#include <array>

namespace Vantor {

/** The order-9 network through which the Amp 3 power amplifier feels the loudspeaker: with Z(s) the speaker-load
    impedance, H(s) = (c·Z + d)/(a·Z + b) ahead of the push-pull stages and H(s) = c·Z/(a·Z + b) after them, where
    a, b, c and d depend on the presence control and a switched resistance.

    Controls (0..1): 0 channel-1 switch, 1 presence, 2 mode-2 switch, 3 master value (already mapped by the
    channel's master table). The variant is the inherited variantSelector, the speaker load the inherited
    speakerLoad. The analog coefficients (ascending powers of s, in the inherited arrays) never depend on the sample
    rate. The owner runs the filter inside a FilterFactorizerWrapper, which reads only the analog arrays.

    Speaker loads come from cabinet packages: a load whose elements are not finite and positive is refused, and so is
    any input that would give a non-finite or unstable denominator; the previous coefficients then stay in force.
*/
class Amp3PowerAmpReactive : public PowerAmpFilter<double, 9, 4, TDFII, 0>
{
public:
    static constexpr int order = 9;
    static constexpr int numControls = 4;
    using Coefficients = std::array<double, order + 1>;
    using SpeakerLoad = std::array<double, speakerLoadCount>;

    /** Where the filter sits around the push-pull stages. */
    enum class Variant
    {
        beforePushPull = 0,
        afterPushPull = 2
    };

    /** Derived circuit quantities of one update, in ohms: X and Y the master-scaled section resistances, G the
        switched resistance, E the presence leg. */
    struct Quantities
    {
        double x, y, g, e;
    };

    /** Builds a variant for the rate (Hz) with all controls at 0.5 and the default speaker load, and computes its
        coefficients. The construction value is stored only: its terms vanish at 0, the only value the amplifier
        builds, and are left out of the network. Allocates (the base's state and listener storage). */
    Amp3PowerAmpReactive(double constructionValue, Variant variant, float sampleRateHz);

    /** recomputeFromNetwork(), for the base's control path. The publishing thread; no allocation. */
    void updateCoefficients() override { recomputeFromNetwork(); }

    /** The guarded recomputation of PowerAmpFilter::recomputeFromNetwork over this network. */
    bool recomputeCoefficients() noexcept override { return recomputeFromNetwork(); }

    /** Where the filter sits, fixed at construction. */
    Variant getVariant() const noexcept { return static_cast<Variant>(variantSelector); }

    /** The construction value, fixed at construction. */
    double getConstructionValue() const noexcept { return constructionValue; }

    /** X, Y, G and E for a set of controls and the load's R2 and R3. */
    static Quantities quantitiesFor(const std::array<float, numControls>& controls, double r2, double r3) noexcept;

    /** The four circuit polynomials a, b, c, d of a variant (six entries each, ascending powers of s) for G and E. */
    static void circuitPolynomials(Variant variant, double g, double e, double* a, double* b, double* c,
                                   double* d) noexcept;

    /** Writes the coefficients for the given inputs without any check; allocation-free. */
    static void computeCoefficients(Variant variant, const std::array<float, numControls>& controls,
                                    const SpeakerLoad& load, Coefficients& denominator,
                                    Coefficients& numerator) noexcept;

protected:
    /** computeCoefficients for the current controls, speaker load and variant. */
    void computeNetwork(AnalogCoefficients& denominator, AnalogCoefficients& numerator) const noexcept override;

private:
    double constructionValue;
};

} // namespace Vantor
