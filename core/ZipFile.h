#pragma once

#include "core/File.h"
#include "core/HeapBlock.h"
#include "core/OutputStream.h"
#include "core/OwnedPointersArray.h"
#include "core/Result.h"
#include "core/String.h"
#include "core/Uncopyable.h"

#include <cstdint>
#include <cstdio>

struct zip;

namespace Vantor {

/** Upper bounds on what a ZipFile may make the process allocate. */
struct ZipFileLimits
{
    /** Largest uncompressed member that extract takes; a larger one answers "KO". */
    uint64_t maxMemberBytes = uint64_t(256) << 20;
    /** Largest sum of the listed members' uncompressed sizes; an archive declaring more opens without entries. */
    uint64_t maxArchiveBytes = uint64_t(1) << 30;
};

/** A zip archive opened for reading, from a file or from bytes in memory, whose members are listed once when it is
    opened and can each be extracted whole into an output stream.

    Archives may come from downloads, so nothing in one is trusted: a member whose name could lead outside a folder
    (an absolute name, a drive letter, or a ".." component, with either slash) is not listed, nor is an empty name, nor
   is one whose name is not well-formed UTF-8 (its normalised text would be another name), and sizes are checked against
   the limits before anything is allocated. A damaged, unreadable or missing archive opens without entries. An archive
   is used by one thread at a time (extraction moves the reader's position); its users hold a lock of their own around
   it. Opening and extracting allocate and read the file system: never on the audio thread.
*/
class ZipFile : private Uncopyable
{
public:
    /** Upper bounds on what an archive may make the process allocate. */
    using Limits = ZipFileLimits;

    /** One listed member, as the archive's central directory describes it. Lives as long as its archive. */
    struct Entry
    {
        /** The archive it belongs to. */
        ZipFile* owner = nullptr;
        /** Position in the central directory, which extract by index takes. */
        uint32_t index = 0;
        /** The stored name, byte for byte as UTF-8 (forward slashes for folders, any case). */
        String name;
        /** The member's comment; empty when it has none. */
        String comment;
        uint64_t uncompressedSize = 0;
        uint64_t compressedSize = 0;
        /** The stored checksum of the uncompressed bytes. */
        uint32_t crc32 = 0;
        /** The stored compression method (0 stored, 8 deflated, ...). */
        uint16_t method = 0;
        /** Modification time in seconds since 1970, as the reader converts the stored local date and time. */
        int64_t time = 0;
    };

    /** Opens and lists the archive at the file's path. Never fails: a missing file or one that is no archive gives
        an archive without entries. */
    explicit ZipFile(const File& file, const Limits& limits = Limits());

    /** Opens and lists a whole archive held in `data`, which is copied, so the block may go afterwards. */
    explicit ZipFile(const HeapBlock<unsigned char>& data, const Limits& limits = Limits());

    /** Closes the reader and deletes the entries. */
    virtual ~ZipFile();

    /** The path of the archive file, or "IN_MEMORY_FILE" for an archive read from memory. */
    const String& getFileName() const noexcept { return file; }

    /** The number of listed members. */
    int32_t getNumEntries() const noexcept { return entries.count(); }

    /** The entry at a list position, 0 to getNumEntries() - 1; not range-checked. */
    const Entry* getEntry(int32_t position) const noexcept { return entries[position]; }

    /** The first listed entry whose name equals `name` byte for byte (so case matters), or null. */
    const Entry* getEntry(const String& name) const noexcept;

    /** Writes the whole uncompressed member at central-directory `index` to `destination` in one write and answers
        the stream's status after it. Answers "KO" (code 0), writing nothing, when the archive has no such listed
        member, the member is larger than the limit, its bytes cannot be read or inflated, or their length or
        CRC-32 differs from what the archive declares (an empty member's too). */
    Result extract(uint32_t index, OutputStream& destination);

    /** extract of the entry getEntry(name) finds; "File not found" (code 0) and nothing written when none. */
    Result extract(const String& name, OutputStream& destination);

private:
    void listEntries();

    String file;
    OwnedPointersArray<Entry> entries{16};
    Limits limits;
    zip* archive = nullptr;
};

/** A new temporary file holding `length` bytes from `data`, positioned at its start; null when no temporary file can
    be made or the bytes cannot be written. The caller closes it, which deletes it. Allocates; reads and writes the
    file system. */
std::FILE* openTemporaryFileWithData(const void* data, uint64_t length);

} // namespace Vantor
