#pragma once

#include "core/File.h"
#include "core/FileSystemPlatform.h"
#include "core/HeapBlock.h"
#include "core/OutputStream.h"
#include "core/Uncopyable.h"

#include <cstdint>
#include <string>

namespace Vantor {

/** A buffered writer of one file.

    In the default mode the file is opened at construction (created when missing, its contents kept) and the stream
    appends: the position starts at the end of the file. A replacing stream (Mode::replace, or eraseContents before
    anything was written) writes into a new hidden file beside the target instead and, when it closes with every
    step successful, syncs that file to storage and renames it over the target in one step; after any failure the
    new file is removed and the target keeps its old contents whole. So a crash, a full disk or a failed write never
    leaves a half-written file in place of a good one.

    Every failure of opening, writing, flushing, syncing, renaming or closing is reported: the writer answers false
    and the status holds the system's text. The destructor closes the stream. Other programs may read the file while
    it is written. Used by one thread at a time; never on the audio thread (it allocates and calls the system).
*/
class FileOutputStream : public OutputStream, private Uncopyable
{
public:
    /** How the stream treats the contents the target already has. */
    enum class Mode
    {
        /** Write after the existing contents. */
        append,
        /** Replace the contents as one step when the stream closes successfully. */
        replace
    };

    /** Opens `target` with a write buffer of `bufferSize` bytes (none for 0 or below). Allocates the buffer. When
        opening fails the status holds the system's text and every write fails. */
    FileOutputStream(const File& target, int64_t bufferSize, Mode mode = Mode::append);

    /** close. */
    ~FileOutputStream() override;

    using OutputStream::writeValue;

    /** The text made into a String and written with writeString, so line feeds become CR LF. */
    bool writeValue(const char* text) override;

    /** Writes through the buffer: when the waiting bytes and these would fill it, the waiting bytes go out first;
        writes of at least the buffer size go straight to the file, smaller ones are copied into the buffer.
        Answers false when the file is not open (nothing is accepted) or any bytes failed to reach the file. */
    bool write(const void* data, int64_t numBytes) override;

    /** Writes the waiting bytes and has the system put the file on storage; false when either failed. */
    bool flush() override;

    /** The position in the file, counting bytes still in the buffer. */
    int64_t getPosition() override;

    /** Writes the waiting bytes and moves to `position` from the start; answers whether the file now stands there.
        After a failed move the position is where the system left the file pointer. */
    bool setPosition(int64_t position) override;

    /** flush, then closes the file; a replacing stream then renames its new file over the target. Answers whether
        every step since construction succeeded. Further writes fail; a second close answers the same again. */
    bool close() override;

    /** Writes the waiting bytes and cuts the file at the position. With no open file, the stored status. */
    Result truncate();

    /** Empties the file. Before anything was written the stream becomes a replacing one (the old contents stay
        until close succeeds); where no new file can be made beside the target, or after writes, the file is cut to
        zero at once. */
    Result eraseContents();

    /** The file this stream writes. */
    const File& getFile() const noexcept { return file; }

private:
    bool emptyBuffer();
    bool writeToFile(const void* data, int64_t numBytes);
    int beginReplacement();
    void fail(int errorNumber);

    File file;
    platform::FileHandle fileHandle = platform::invalidFileHandle;
    HeapBlock<char> buffer;
    int64_t bufferSize;
    int64_t currentPosition = 0;
    int64_t bytesInBuffer = 0;
    std::string replacementPath;
    bool hasWritten = false;
    bool closed = false;
};

} // namespace Vantor
