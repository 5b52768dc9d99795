/*
 * Builds coloured log lines piece by piece on the shared console stream. Both log overloads filter
 * by level, take the lock, write the prefix, then the message and line end. Colour attributes
 * become escape sequences in colourSequence, and each coloured piece is followed by a reset so
 * that the message itself keeps the normal colours.
 */
#include "core/ConsoleLogger.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <unistd.h>

namespace Vantor {
namespace {

constexpr int32_t normalAttribute = 7;

int32_t levelAttribute(int32_t level)
{
    // Indexed by level, 0 to 4; other levels get the normal attribute.
    static const int32_t attributes[] = {11, 10, 14, 12, 207};
    return level >= 0 && level < 5 ? attributes[level] : normalAttribute;
}

// A four-bit console colour (1 blue, 2 green, 4 red) as the terminal's colour number (1 red, 2 green, 4 blue).
int terminalColour(int32_t bits)
{
    // Red and blue swap places: 3 (blue and green) becomes 6, and 4 (red) becomes 1.
    return ((bits & 4) != 0 ? 1 : 0) | ((bits & 2) != 0 ? 2 : 0) | ((bits & 1) != 0 ? 4 : 0);
}

} // namespace

ConsoleLogger::ConsoleLogger(int32_t minimumLevel, bool showLevel, bool showThreadId, bool useColours)
    : Logger(&ConsoleOutputStream::getInstance(), minimumLevel, showLevel, showThreadId), useColours(useColours)
{}

bool ConsoleLogger::standardOutputIsTerminal() noexcept
{
    const char* terminal = std::getenv("TERM");
    // An unset TERM does not rule out colours; the value "dumb" does.
    return ::isatty(STDOUT_FILENO) == 1 && !(terminal != nullptr && std::strcmp(terminal, "dumb") == 0);
}

String ConsoleLogger::colourSequence(int32_t attribute)
{
    if (attribute == normalAttribute)
        return String("\x1b[0m");
    // Attribute 207 splits into text 15 and background 12, giving 97 and 101; attribute 11 has
    // background 0, so just 96 is sent and the terminal's background stays.
    const int32_t text = attribute & 15;
    const int32_t background = (attribute >> 4) & 15;
    char sequence[24];
    if (background == 0)
        std::snprintf(sequence, sizeof(sequence), "\x1b[%dm", ((text & 8) != 0 ? 90 : 30) + terminalColour(text));
    else
        std::snprintf(sequence, sizeof(sequence), "\x1b[%d;%dm", ((text & 8) != 0 ? 90 : 30) + terminalColour(text),
                      ((background & 8) != 0 ? 100 : 40) + terminalColour(background));
    return String(sequence);
}

// Takes no lock itself; the caller must hold it, or another thread's output could land between a
// colour change and its reset.
void ConsoleLogger::writeLinePrefix(int32_t level)
{
    ConsoleOutputStream& console = ConsoleOutputStream::getInstance();
    if (showLevel) {
        if (useColours && level >= 0 && level < 5)
            console << colourSequence(levelAttribute(level));
        console << levelTag(level) << " ";
        if (useColours)
            console << colourSequence(normalAttribute);
    }
    if (showThreadId) {
        const uint64_t threadId = currentThreadId();
        // The result stays within 1 to 14, so black and bright white text do not occur. Id 20
        // gives 7, which is the reset sequence, so that prefix appears in normal colours.
        if (useColours)
            console << colourSequence(static_cast<int32_t>(threadId % 14) + 1);
        console << threadPrefix(threadId) << " ";
        if (useColours)
            console << colourSequence(normalAttribute);
    }
}

void ConsoleLogger::log(int32_t level, const String& message)
{
    if (level < minimumLevel)
        return;
    // Held until the line end is written, which keeps prefix and message together.
    std::lock_guard<std::mutex> hold(lock);
    writeLinePrefix(level);
    ConsoleOutputStream::getInstance() << message << "\r\n";
}

void ConsoleLogger::log(int32_t level, const void* bytes, int64_t count)
{
    if (level < minimumLevel)
        return;
    std::lock_guard<std::mutex> hold(lock);
    writeLinePrefix(level);
    ConsoleOutputStream& console = ConsoleOutputStream::getInstance();
    console.write(bytes, count);
    console << "\r\n";
}

} // namespace Vantor
