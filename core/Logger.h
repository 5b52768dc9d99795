#pragma once

#include "core/OutputStream.h"
#include "core/String.h"
#include "core/Uncopyable.h"

#include <cstdint>
#include <mutex>

namespace Vantor {

/** Writes one line per message to an output stream: an optional level tag, an optional thread prefix, the message
    and CR LF, then flushes the stream.

    Levels are 0 "[DEBUG]", 1 "[INFO ]", 2 "[WARN ]", 3 "[ERROR]", 4 "[FATAL]"; any other level has the empty tag.
    A line reads "[INFO ] [T:0x000000000000ABCD] message\r\n" with both flags set. Any thread may log: each line is
    written whole under the logger's lock, so lines of different threads never interleave. Logging allocates, locks
    and writes: never on the audio thread. Failures of the stream are not reported.
*/
class Logger : private Uncopyable
{
public:
    /** A logger writing to `stream` (not owned; it must outlive the logger) that drops messages of a level below
        `minimumLevel`, writes the level tag when `showLevel` and the thread prefix when `showThreadId`. */
    Logger(OutputStream* stream, int32_t minimumLevel, bool showLevel, bool showThreadId = false);

    virtual ~Logger();

    /** Writes the line for `message` at `level`, or nothing when the level is below the minimum. */
    virtual void log(int32_t level, const String& message);

    /** Writes the line for `count` bytes of text at `level`, the bytes as they are. */
    virtual void log(int32_t level, const void* bytes, int64_t count);

    /** The seven-character tag of a level 0..4; the empty text for any other level. */
    static const char* levelTag(int32_t level) noexcept;

    /** The system's identifier of the calling thread, as the prefix shows it. */
    static uint64_t currentThreadId() noexcept;

    /** "[T:0x", the identifier as 16 upper-case hexadecimal digits, and "]". */
    static String threadPrefix(uint64_t threadId);

protected:
    OutputStream* stream;
    int32_t minimumLevel;
    bool showLevel;
    bool showThreadId;
    std::mutex lock;
};

} // namespace Vantor
