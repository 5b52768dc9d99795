#pragma once

#include "core/ConsoleOutputStream.h"
#include "core/Logger.h"
#include "core/Singleton.h"

namespace Vantor {

/** The process-wide logger: lines go to the standard output through the ConsoleOutputStream, with the level tag
    and thread prefix coloured when the standard output is a terminal, and are not flushed (the standard output
    flushes as it does by itself).

    Colours are console attributes (low four bits the text colour, next four the background; bit values 1 blue,
    2 green, 4 red, 8 bright) sent as terminal escape sequences: 11 bright cyan for debug, 10 bright green for info,
    14 bright yellow for warnings, 12 bright red for errors, 207 bright white on bright red for fatal messages,
    (thread id mod 14) + 1 for the thread prefix, and 7, the terminal's normal colours, after each. The singleton
    logs every level with its tag and no thread prefix. Any thread may log; lines stay whole, colour changes
    included. Never on the audio thread.
*/
class ConsoleLogger : public Logger, public Singleton<ConsoleLogger>
{
public:
    /** A logger on the ConsoleOutputStream singleton (created on first use). By default it colours only when the
        standard output is a terminal. */
    explicit ConsoleLogger(int32_t minimumLevel = 0, bool showLevel = true, bool showThreadId = false,
                           bool useColours = standardOutputIsTerminal());

    void log(int32_t level, const String& message) override;
    void log(int32_t level, const void* bytes, int64_t count) override;

    /** Whether the process's standard output is a terminal that shows colours. */
    static bool standardOutputIsTerminal() noexcept;

    /** The escape sequence that sets a console attribute: 7 restores the normal colours. */
    static String colourSequence(int32_t attribute);

private:
    void writeLinePrefix(int32_t level);

    bool useColours;
};

} // namespace Vantor
