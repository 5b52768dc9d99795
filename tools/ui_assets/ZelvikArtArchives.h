#pragma once

#include <juce_core/juce_core.h>
#include <juce_graphics/juce_graphics.h>

#include "tools/ui_assets/ZelvikArt.h"

#include <vector>

/** The generated art, archive by archive: what the build packs into each resource archive, and the logo compiled
    into the program. Deterministic: two runs write identical files. Any thread; allocates.
*/
namespace ZelvikArtArchives {

/** One generated archive member. */
struct Entry
{
    /** The member's file name, e.g. "KnobDefault.png". */
    juce::String fileName;
    /** Frames stacked vertically in the image (1 for a still image). */
    int frames = 1;
    juce::Image image;
};

/** The members generated for the archive `archiveName` ("Commons" or a model's display name); empty for an archive
    that has no generated art yet. */
std::vector<Entry> entriesFor(const juce::String& archiveName);

/** The logo "OrvaneLogo.png", 256 x 256. */
juce::Image logoImage();

/** The PNG bytes of `image`. */
juce::MemoryBlock encodePng(const juce::Image& image);

/** Writes every member of `archiveName` as a PNG file into `folder` (created when missing); false when a file cannot
    be written. Files already there under other names are left alone. With `captionRecord` set, also writes there the
    record of every caption the members carry: a header line, then one line per caption of tab-separated fields
    archive, text, font height in design pixels, text colour and local background colour (both as AARRGGBB hex). */
bool writeArchive(const juce::String& archiveName, const juce::File& folder, const juce::File& captionRecord = {});

/** One line of the caption record: the fields of `record` for archive `archiveName`, tab-separated, no newline. */
juce::String captionRecordLine(const juce::String& archiveName, const ZelvikArt::CaptionRecord& record);

/** Writes the logo to `file`; false when it cannot be written. */
bool writeLogo(const juce::File& file);

} // namespace ZelvikArtArchives
