#include "core/Logger.h"

#include <cstdio>
#include <functional>
#include <thread>

#if defined(__linux__)
#include <sys/syscall.h>
#include <unistd.h>
#endif

namespace Vantor {

Logger::Logger(OutputStream* stream, int32_t minimumLevel, bool showLevel, bool showThreadId)
    : stream(stream), minimumLevel(minimumLevel), showLevel(showLevel), showThreadId(showThreadId)
{}

Logger::~Logger() = default;

const char* Logger::levelTag(int32_t level) noexcept
{
    static const char* const tags[] = {"[DEBUG]", "[INFO ]", "[WARN ]", "[ERROR]", "[FATAL]"};
    return level >= 0 && level < 5 ? tags[level] : "";
}

uint64_t Logger::currentThreadId() noexcept
{
#if defined(__linux__)
    // The kernel's thread id: small, unique among live threads and the number debuggers and tools show.
    return static_cast<uint64_t>(::syscall(SYS_gettid));
#else
    return static_cast<uint64_t>(std::hash<std::thread::id>()(std::this_thread::get_id()));
#endif
}

String Logger::threadPrefix(uint64_t threadId)
{
    char text[32];
    std::snprintf(text, sizeof(text), "[T:0x%016llX]", static_cast<unsigned long long>(threadId));
    return String(text);
}

void Logger::log(int32_t level, const String& message)
{
    if (level < minimumLevel)
        return;
    std::lock_guard<std::mutex> hold(lock);
    if (showLevel)
        *stream << levelTag(level) << " ";
    if (showThreadId)
        *stream << threadPrefix(currentThreadId()) << " ";
    *stream << message << "\r\n";
    stream->flush();
}

void Logger::log(int32_t level, const void* bytes, int64_t count)
{
    if (level < minimumLevel)
        return;
    std::lock_guard<std::mutex> hold(lock);
    if (showLevel) {
        stream->writeValue(levelTag(level));
        stream->writeValue(" ");
    }
    if (showThreadId) {
        stream->writeString(threadPrefix(currentThreadId()));
        stream->writeValue(" ");
    }
    stream->write(bytes, count);
    *stream << "\r\n";
    stream->flush();
}

} // namespace Vantor
