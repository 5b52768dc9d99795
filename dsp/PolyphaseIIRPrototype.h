#pragma once

#include <cstdint>
#include <vector>

namespace Vantor {

/** Design record of one 2x half-band stage built from two parallel chains of first-order allpass sections.

    The stage filter at the higher rate is H(z) = (A(z^2) + z^-1 B(z^2)) / 2, A and B being products of sections
    (a + z^-2) / (1 + a z^-2). The elliptic half-band design places the pass-band edge at 0.25 - transitionBandwidth/2
    and the stop-band edge at 0.25 + transitionBandwidth/2 of the higher rate. Plain value; design calls allocate and
    belong to construction, not to the audio thread. Instantiated for double.
*/
template <typename T>
struct PolyphaseIIRPrototype
{
    /** Width of the transition band, normalised to the stage's higher sample rate (0 < width < 0.5). */
    T transitionBandwidth = T(0.05);

    /** Wanted stop-band attenuation in dB; read only when numCoefficients is 0. */
    T attenuationDb = T(0);

    /** Allpass sections in each of the two paths; 0 derives the count from attenuationDb. */
    std::int32_t numCoefficients = 0;

    /** The sections per path the design uses: numCoefficients, or the count derived from attenuationDb and the
        transition width when that is 0. Negative counts give 0 (a stage without sections). */
    std::int32_t getSectionCount() const noexcept;

    /** Designs both paths: pathA receives the odd-numbered and pathB the even-numbered coefficients of the elliptic
        half-band, getSectionCount () each, both increasing within (0, 1). Allocates. */
    void design(std::vector<T>& pathA, std::vector<T>& pathB) const;

    /** Field-by-field equality, which the containers' searches use. */
    bool operator==(const PolyphaseIIRPrototype&) const = default;
};

} // namespace Vantor
