#pragma once

#include "core/File.h"
#include "core/FileSystemPlatform.h"
#include "core/InputStream.h"
#include "core/Result.h"
#include "core/Uncopyable.h"

#include <cstdint>

namespace Vantor {

/** An unbuffered reader of one file, opened at construction and kept open until close or destruction.

    A file that cannot be opened reads as empty: every read delivers nothing, though getTotalLength still reports
    the size on disk, and the status holds the system's text. Other programs may read the file meanwhile. Used by
    one thread at a time; never on the audio thread.
*/
class FileInputStream : public InputStream, private Uncopyable
{
public:
    /** Opens `source` for reading. */
    explicit FileInputStream(const File& source);

    /** Closes the file. */
    ~FileInputStream() override;

    /** "OK", or the last failure of opening or reading. */
    const Result& getStatus() const noexcept { return status; }

    /** The file this stream reads. */
    const File& getFile() const noexcept { return file; }

    /** Reads up to `numBytes` at the position; 0 with no open file, at the end, or after a failure. */
    int32_t read(void* buffer, int32_t numBytes) override;

    /** The position. */
    int64_t getPosition() override;

    /** Moves to `position` clamped to 0..getTotalLength(); always true. */
    bool setPosition(int64_t position) override;

    /** The size of the file on disk, asked anew each time; 0 when it cannot be read. */
    int64_t getTotalLength() override;

    /** Closes the file; later reads deliver nothing. */
    void close() override;

private:
    File file;
    platform::FileHandle fileHandle = platform::invalidFileHandle;
    int64_t currentPosition = 0;
    bool needToSeek = true;
    Result status;
};

} // namespace Vantor
