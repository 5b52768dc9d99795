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

} // namespace Vantor
