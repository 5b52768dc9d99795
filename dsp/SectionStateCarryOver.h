#pragma once

#include "dsp/TBaseFilter.h"

namespace Vantor {

/** Gives the sections of a newly built cascade the history the previous cascade reached, so that the new cascade
    continues from where the previous one was instead of from rest.

    Walks the new sections in cascade order; for each, only the first previous section not yet passed on is looked
    at. Sections of the same order copy the history (copyState). Two first-order previous sections pass their input
    and output history to one second-order new section (inputs from the first, outputs from the second). One
    second-order previous section passes its history to two first-order new sections: the first takes the input
    history, the second the output history, and the signal between them is solved from both difference equations so
    the pair reproduces that history exactly. Such a split needs the two new sections adjacent, so the second one may
    be moved forward in newSections; a second-order new section whose state came from a second-order previous section
    further on may swap places with the next new section. After every move the walk starts again.

    When the split has no solution (the second section's zero coincides with the first one's pole, the divisor is 0)
    or gives a non-finite value, both sections of the pair keep a cleared history instead.

    oldSections: oldCount previous sections, histories only read. newSections: newCount sections with cleared
    histories on entry; histories written, entries possibly reordered. The sections are first- or second-order with
    input and output histories of at least three values (entry 1 the latest sample); a gain-only entry (order 0)
    never matches. At most 64 sections per cascade. Audio thread; no allocation.
*/
template <typename T>
void carrySectionState(TBaseFilter<T>* const* oldSections, int oldCount, TBaseFilter<T>** newSections,
                       int newCount) noexcept;

/** Keeps the carried history of a cascade that is about to be crossfaded in only where it agrees with the new
    sections, and clears the rest, so that the new cascade cannot start with a transient the crossfade would let
    through.

    History copied between sections is only consistent with the new coefficients when the two sections describe
    nearly the same function. When roots move far or the zeros are paired differently, the sections at a position
    may have unrelated poles, and every section's share of the overall gain changes with the pairing, so the
    signal levels between sections differ from the previous cascade's. This walks the new cascade from its start
    while section k has the order of the previous cascade's section k and each of its poles and zeros lies within
    rootTolerance (rad/s, the distance in the s-plane of the analog roots, paired by modulus) of that section's; the
    history of such a section is rescaled to the new signal levels (its input by the product of the gain ratios of
    the sections before it, its output by that product including its own ratio). From the first section that does
    not match to the end of the cascade every history is cleared, so no section receives a signal inconsistent with
    the history it holds.

    oldSections: oldCount previous sections, read only. newSections: newCount sections holding the history
    carrySectionState gave them; histories written. Sections as for carrySectionState. Audio thread; no allocation.
*/
template <typename T>
void keepMatchingCarriedState(TBaseFilter<T>* const* oldSections, int oldCount, TBaseFilter<T>* const* newSections,
                              int newCount, T rootTolerance) noexcept;

} // namespace Vantor
