#pragma once

#include "tools/ui_assets/ZelvikArtArchives.h"

#include <vector>

/** The shared art of the main editor's footer and tuner: the input level listener's gear icon, the six module
    buttons (two frames of 180 x 120: unlit, and lit with a glyph), the tuner popup's backdrop (1500 x 497), its mute
    button (two frames of 84 x 84) and its knob (111 frames of 120 x 120). Deterministic; any thread; allocates. */
namespace ZelvikFooterArt {

/** The members above, in a fixed order, for the "Commons" archive. */
std::vector<ZelvikArtArchives::Entry> entries();

} // namespace ZelvikFooterArt
