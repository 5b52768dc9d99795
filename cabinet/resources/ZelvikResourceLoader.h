#pragma once

#include "core/CriticalSection.h"
#include "core/File.h"
#include "core/HeapBlock.h"
#include "core/String.h"
#include "core/ZipFile.h"

#include <juce_graphics/juce_graphics.h>

#include <atomic>
#include <map>
#include <memory>
#include <string>
#include <vector>

/** The process-wide reader of the resource archives: one zip file "<name>.rsc" per model and "Commons", found in the
    user's resources folder or else in the deliverable's built-in one (ZelvikResourceFolders).

    An archive is opened on the first request for its name and kept for the rest of the process, also when its file
    is missing (then without entries, and the file is not looked for again). An entry's bytes are extracted on the
    first request for them and kept with their archive, also when they do not decode; an absent entry is looked for
    again on every request. Entry names are only keys: the complete stored name, compared exactly. Nothing is
    reported: every failure is a null image.

    An image is made once per entry and shared by every caller in the process. Its size and pixel format come from
    the picture's header, and its pixels are decoded from the kept bytes only when they are first read or drawn, so
    that a processor whose panels exist but are never shown holds the compressed bytes alone. A picture whose header
    is sound but whose pixels do not decode reads as transparent.

    Thread-safe: the loader's lock guards the archive table, each archive's lock its entries, the image lock the
    made images; no two are held together, and decoding runs under the image's own once-flag. Opening and
    extracting read the file system and allocate: never on the audio thread.
*/
class ZelvikResourceLoader
{
public:
    /** One opened archive with the bytes of every entry extracted so far. */
    class Archive
    {
    public:
        /** Opens the zip archive at `file` (a missing or unreadable file gives an archive without entries) with the
            core zip class's size caps; the file stays open until the archive goes. Allocates. */
        explicit Archive(const Vantor::File& file);

        Archive(const Archive&) = delete;
        Archive& operator=(const Archive&) = delete;

        /** The bytes of the entry named exactly `name`, extracted on the first request and kept (an entry that does
            not extract keeps an empty block); null when the archive has no such entry. Any thread; allocates on the
            first request. */
        const Vantor::HeapBlock<unsigned char>* getEntry(const Vantor::String& name);

        /** How many entries have been extracted so far. Any thread. */
        int getNumExtracted() const noexcept { return numExtracted.load(std::memory_order_relaxed); }

    private:
        Vantor::CriticalSection lock;
        Vantor::ZipFile zip;
        std::map<std::string, std::unique_ptr<Vantor::HeapBlock<unsigned char>>> entries;
        std::atomic<int> numExtracted{0};
    };

    ZelvikResourceLoader();
    ~ZelvikResourceLoader();
    ZelvikResourceLoader(const ZelvikResourceLoader&) = delete;
    ZelvikResourceLoader& operator=(const ZelvikResourceLoader&) = delete;

    /** The process-wide loader, made on first use (thread-safe) and destroyed at exit. */
    static ZelvikResourceLoader& getInstance();

    /** The picture of `entryName` in the archive `archiveName`, found in the user's resources folder first, then in
        the built-in one; a null image when the archive or the entry is missing or the bytes do not decode. Any
        thread but the audio thread. */
    juce::Image getImage(const Vantor::String& archiveName, const Vantor::String& entryName);

    /** getImage with the archive looked for in `folder` alone. An archive is kept under its name, so the first
        request for a name decides its file. Any thread but the audio thread. */
    juce::Image loadImage(const Vantor::File& folder, const Vantor::String& archiveName,
                          const Vantor::String& entryName);

    /** The pixels of `image` for a caller that reads them once and keeps only what it makes of them (a copy at
        the size a window draws it at): for a picture of this loader whose pixels have not been decoded yet, a fresh
        decode that the picture does not keep, so that it still holds its compressed bytes alone; any other image
        itself. Any thread but the audio thread; a fresh decode allocates the whole picture for the caller. */
    static juce::Image getPixelsForOneUse(const juce::Image& image);

    /** How many archive names have been opened (or found missing) so far, which is how often an archive file was
        looked for. Any thread. */
    int getNumArchivesOpened();

    /** How many entries have been extracted so far, over every archive. Any thread. */
    int getNumEntriesExtracted();

    /** How many of the images handed out so far have had their pixels decoded. Any thread. */
    int getNumImagesDecoded() const noexcept { return numDecoded.load(std::memory_order_relaxed); }

private:
    template <typename FileOf>
    Archive& archiveNamed(const Vantor::String& archiveName, FileOf fileOf);
    juce::Image imageOf(Archive& archive, const Vantor::String& entryName);

    Vantor::CriticalSection lock;
    std::map<std::string, Archive*> archives;
    std::vector<std::unique_ptr<Archive>> ownedArchives;
    Vantor::CriticalSection imageLock;
    // Keyed by the kept bytes, whose address never changes; a null image is kept for bytes that are no picture.
    std::map<const Vantor::HeapBlock<unsigned char>*, juce::Image> images;
    std::atomic<int> numDecoded{0};
};
