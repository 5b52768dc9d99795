#pragma once

#include "core/File.h"
#include "core/String.h"

#include <juce_graphics/juce_graphics.h>

#include <map>
#include <memory>
#include <mutex>
#include <string>

/** The process-wide reader of the resource archives ("<name>.rsc" zip files in the product's Resources folder).

    An archive is opened on the first request for it and kept for the rest of the process, also when its file is
    missing (then without entries, and the file is not looked for again). An entry's bytes are extracted on the first
    request for them and kept with their archive; an absent entry is looked for again on every request. Images are
    decoded through JUCE's image cache from those kept bytes. Nothing is reported: every failure is a null image.

    Thread-safe: the loader's lock guards the archive table, each archive's lock its entries; the two are never held
    together. Opening and extracting read the file system and allocate: never on the audio thread.
*/
class ZelvikResourceLoader
{
public:
    /** The process-wide loader, made on first use (thread-safe) and destroyed at exit. */
    static ZelvikResourceLoader& getInstance();

    /** The picture of `entryName` in the archive `archiveName` of the product's Resources folder; a null image when
        the archive or the entry is missing or the bytes do not decode. Any thread but the audio thread. */
    juce::Image getImage(const Vantor::String& archiveName, const Vantor::String& entryName);

    /** getImage with the archives looked for in `folder`. An archive is kept under its name alone, so the first
        folder asked for a name is the one used for it. Any thread but the audio thread. */
    juce::Image loadImage(const Vantor::File& folder, const Vantor::String& archiveName,
                          const Vantor::String& entryName);

    /** How many archives have been opened (or found missing) so far; each name counts once. Any thread. */
    int getNumArchivesOpened();

    ZelvikResourceLoader();
    ~ZelvikResourceLoader();
    ZelvikResourceLoader(const ZelvikResourceLoader&) = delete;
    ZelvikResourceLoader& operator=(const ZelvikResourceLoader&) = delete;

    class Archive;

private:
    std::mutex lock;
    std::map<std::string, std::unique_ptr<Archive>> archives;
};
