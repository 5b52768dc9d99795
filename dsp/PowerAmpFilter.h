#pragma once

#include "dsp/ParametricIIRFilter.h"

#include <array>
#include <cstdint>

namespace Vantor {

/** Parametric filter of a power amplifier's reactive load: besides the controls it carries a variant selector that
    picks the model's formula set and the 11 speaker-load values its updateCoefficients() reads. The owning amplifier
    overwrites speakerLoad and then has the coefficients recomputed.
*/
template <typename T, int N, int P, template <typename> class S, int Reserved = 0>
class PowerAmpFilter : public ParametricIIRFilter<T, N, P, S, Reserved>
{
public:
    /** Number of speaker-load values. */
    static constexpr int speakerLoadCount = 11;

    /** Speaker-load values every instance starts with. */
    static constexpr std::array<double, speakerLoadCount> defaultSpeakerLoad{
        32.0, 0.9425, 63.685, 8.84, 3.75, 14382.0, 0.0105, 0.00044, 0.0004875, 0.00275, 0.003};

    /** Zeroed coefficients and state for the rate (Hz), controls at 0.5, the default speaker load. Allocates. */
    PowerAmpFilter(std::int32_t variant, float sampleRateHz)
        : ParametricIIRFilter<T, N, P, S, Reserved>(sampleRateHz), variantSelector(variant),
          speakerLoad(defaultSpeakerLoad)
    {}

    /** Chooses the model's formula set (the amplifiers build one filter with 0 and one with 2). */
    std::int32_t variantSelector;

    /** Speaker-load values read by updateCoefficients(). */
    std::array<double, speakerLoadCount> speakerLoad;
};

} // namespace Vantor
