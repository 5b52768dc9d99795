#pragma once

#include "dsp/IIRFilter.h"

namespace Vantor {

/** The green overdrive's fixed input network as an order-3 analog transfer function run in direct form I: a
    second-order high-pass with corners near 0.31 Hz and 15.9 Hz (poles at -1.957, -10 and -100 rad/s, zeros at 0
    twice and -10 rad/s) and a pass-band gain of 0.00051 / 0.000511 (-0.017 dB), so DC never reaches the clipper.

    The analog coefficients (ascending powers of s, in the inherited arrays) are fixed at construction; only a
    sample-rate change re-derives the digital ones. Allocates at construction only.
*/
class OstrovelInputBuffer : public IIRFilter<double, 3, DFI, 0>
{
public:
    static constexpr int order = 3;

    /** Fixes the analog coefficients and transforms them at the rate (Hz). Allocates (the base's storage). */
    explicit OstrovelInputBuffer(float sampleRateHz);
};

} // namespace Vantor
