#pragma once

#include <array>

namespace Vantor {

/** Analog model of the linear part of the Amp 2 power amplifier: master potentiometer, three-position damping
    switch and the loudspeaker's impedance, as H(s) = (Pn·Z + Qn)/(Pd·Z + Qd) with Z(s) the speaker load.

    Two positions are built: the pre-stage filter (order 8) between the triode pre-stage and the push-pull stage and
    the post-stage filter (order 7, Qn = 0) after it. Controls (0..1): 0 master, 1 damping. The coefficients are
    stored in ascending powers of s, nine of each; they never depend on a sample rate. Every member is allocation-free
    and runs on the thread that changes a control or the speaker load.

    Speaker loads come from cabinet packages: a load whose elements are not finite and positive is refused, and so is
    any input that would give a non-finite or unstable denominator; the previous coefficients then stay in force.
*/
class Amp2PowerAmpReactive
{
public:
    static constexpr int order = 8;
    static constexpr int numControls = 2;
    using Coefficients = std::array<double, order + 1>;
    using SpeakerLoad = std::array<double, 11>;

    /** Where the filter sits around the push-pull stage. */
    enum class Position
    {
        preStage = 0,
        postStage = 2
    };

    /** Load of a cabinet built from a package before its configuration is read; the filter starts with it. */
    static constexpr SpeakerLoad defaultSpeakerLoad{32.0,   0.9425,  63.685,    8.84,    3.75, 14382.0,
                                                    0.0105, 0.00044, 0.0004875, 0.00275, 0.003};

    /** Builds the filter at master 0.1 and damping 0 with the default speaker load. The processor passes
        500000/13 ohms as the source resistance. */
    Amp2PowerAmpReactive(double sourceResistanceOhms, Position position) noexcept;

    /** Stores control index (0 master, 1 damping; other indices are ignored); with update set the coefficients are
        recomputed, even when the value is unchanged. Returns false when the recomputation was refused (the
        previous coefficients stay). */
    bool setParameter(int index, float value, bool update) noexcept;

    /** The stored control value, 0 for an index out of range. */
    float getParameter(int index) const noexcept;

    /** Recomputes the coefficients from the controls and the speaker load. Returns false, keeping the previous
        coefficients, when the result would not be a finite, stable filter. */
    bool updateCoefficients() noexcept;

    /** Replaces the speaker load and recomputes. A load whose read elements (entries 1 to 4 and 7 to 10) are not all
        finite and positive, or that gives no stable filter, is refused: load and coefficients stay as they were and
        the call returns false. */
    [[nodiscard]] bool setSpeakerLoad(const SpeakerLoad& load) noexcept;

    /** The speaker load in use. */
    const SpeakerLoad& getSpeakerLoad() const noexcept { return speakerLoad; }

    /** Analog denominator, entry k the coefficient of s^k. */
    const Coefficients& getAnalogDenominator() const noexcept { return denominator; }

    /** Analog numerator, entry k the coefficient of s^k. */
    const Coefficients& getAnalogNumerator() const noexcept { return numerator; }

    /** Where the filter sits, fixed at construction. */
    Position getPosition() const noexcept { return position; }

    /** Resistance chosen by the damping switch for a control value: 68 kOhm, 150 kOhm or 1.068 MOhm. */
    static double dampingResistance(float damping) noexcept;

    /** True when every element of the load network (entries 1 to 4 and 7 to 10) is finite and positive. */
    static bool isUsableSpeakerLoad(const SpeakerLoad& load) noexcept;

    /** The four circuit polynomials Pd, Qd, Pn, Qn (ascending powers of s, five entries each, unused entries 0) for
        the upper and lower master legs and the damping resistance, in ohms. */
    static void circuitPolynomials(Position position, double upperLegOhms, double lowerLegOhms, double dampingOhms,
                                   double* pd, double* qd, double* pn, double* qn) noexcept;

    /** Writes the coefficients for the given inputs without any check; allocation-free. */
    static void computeCoefficients(Position position, float master, float damping, double sourceResistanceOhms,
                                    const SpeakerLoad& load, Coefficients& denominator,
                                    Coefficients& numerator) noexcept;

private:
    std::array<float, numControls> controls{0.1f, 0.0f};
    Position position;
    SpeakerLoad speakerLoad = defaultSpeakerLoad;
    double sourceResistance;
    Coefficients denominator{};
    Coefficients numerator{};
};

} // namespace Vantor
