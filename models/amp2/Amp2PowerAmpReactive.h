#pragma once

#include "dsp/PowerAmpFilter.h"

#include <array>

namespace Vantor {

/** The linear part of the Amp 2 power amplifier: master potentiometer, three-position damping switch and the
    loudspeaker's impedance, as H(s) = (Pn·Z + Qn)/(Pd·Z + Qd) with Z(s) the speaker load.

    Two positions are built (the inherited variantSelector): the pre-stage filter (order 8) between the triode
    pre-stage and the push-pull stage and the post-stage filter (order 7, Qn = 0) after it. Controls (0..1):
    0 master, 1 damping. The analog coefficients (ascending powers of s, in the inherited arrays) never depend on the
    sample rate; the speaker load is the inherited speakerLoad. The owner runs the filter inside a
    FilterFactorizerWrapper, which reads only the analog arrays.

    Speaker loads come from cabinet packages: a load whose elements are not finite and positive is refused, and so is
    any input that would give a non-finite or unstable denominator; the previous coefficients then stay in force.
*/
class Amp2PowerAmpReactive : public PowerAmpFilter<double, 8, 2, TDFII, 0>
{
public:
    static constexpr int order = 8;
    static constexpr int numControls = 2;
    using Coefficients = std::array<double, order + 1>;
    using SpeakerLoad = std::array<double, speakerLoadCount>;

    /** Where the filter sits around the push-pull stage. */
    enum class Position
    {
        preStage = 0,
        postStage = 2
    };

    /** Builds the filter at a position for the source resistance that drives the master pot (ohms; the processor
        passes 500000/13) and the rate (Hz), at master 0.1 and damping 0 with the default speaker load, and computes
        its coefficients. Allocates (the base's state and listener storage). */
    Amp2PowerAmpReactive(double sourceResistanceOhms, Position position, float sampleRateHz);

    /** recomputeFromNetwork(), for the base's control path. The publishing thread; no allocation. */
    void updateCoefficients() override { recomputeFromNetwork(); }

    /** The guarded recomputation of PowerAmpFilter::recomputeFromNetwork over this network. */
    bool recomputeCoefficients() noexcept override { return recomputeFromNetwork(); }

    /** Where the filter sits, fixed at construction. */
    Position getPosition() const noexcept { return static_cast<Position>(variantSelector); }

    /** Resistance chosen by the damping switch for a control value: 68 kOhm, 150 kOhm or 1.068 MOhm. */
    static double dampingResistance(float damping) noexcept;

    /** The four circuit polynomials Pd, Qd, Pn, Qn (ascending powers of s, five entries each, unused entries 0) for
        the upper and lower master legs and the damping resistance, in ohms. */
    static void circuitPolynomials(Position position, double upperLegOhms, double lowerLegOhms, double dampingOhms,
                                   double* pd, double* qd, double* pn, double* qn) noexcept;

    /** Writes the coefficients for the given inputs without any check; allocation-free. */
    static void computeCoefficients(Position position, float master, float damping, double sourceResistanceOhms,
                                    const SpeakerLoad& load, Coefficients& denominator,
                                    Coefficients& numerator) noexcept;

protected:
    /** computeCoefficients for the current controls, speaker load and variant. */
    void computeNetwork(AnalogCoefficients& denominator, AnalogCoefficients& numerator) const noexcept override;

private:
    double sourceResistance;
};

} // namespace Vantor
