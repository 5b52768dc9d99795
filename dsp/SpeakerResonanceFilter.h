#pragma once

#include "dsp/IIRFilter.h"

namespace Vantor {

/** Fixed fourth-order loudspeaker resonance curve: about -1.45 dB at 0 Hz, a peak of about +6.7 dB near 71 Hz, close
    to 0 dB between 300 and 500 Hz and rising towards +5.96 dB at high frequencies (before the bilinear warping).
    No controls; setSampleRate re-derives the digital coefficients. The cabinet stage uses the float instance.

    Run the float instance through a factorization into low-order sections, not through its own processSample: its
    poles sit within about 0.01 of z = 1, and rounding the direct-form denominator to single precision pushes one of
    them outside the unit circle at 44.1 kHz. The analog arrays are exact to single precision and are what a
    factorization reads. The double instance is stable in direct form.
*/
template <typename T>
class SpeakerResonanceFilter : public IIRFilter<T, 4, TDFII, 0>
{
public:
    /** Builds the analog prototype and its transform for the rate (Hz). Allocates. */
    explicit SpeakerResonanceFilter(float sampleRateHz);
};

} // namespace Vantor
