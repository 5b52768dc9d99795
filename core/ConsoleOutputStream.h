#pragma once

#include "core/OutputStream.h"
#include "core/Singleton.h"
#include "core/Uncopyable.h"

namespace Vantor {

/** The process's standard output as an OutputStream: every value goes to std::cout, formatted as that stream
    formats it (default precision for numbers, bool as 1 or 0), and every writer answers whether std::cout is still
    good. There is no position: getPosition answers 0 and setPosition changes nothing.

    The operators of this class format like std::cout; called through an OutputStream reference, the base's
    operators format the text and this stream writes it. Shared by the whole process; callers that need whole lines
    from several threads write through a Logger. Allocates nothing of its own; never on the audio thread.
*/
class ConsoleOutputStream final : public OutputStream, public Singleton<ConsoleOutputStream>, private Uncopyable
{
public:
    bool writeValue(const char* text) override;
    /** The character as UTF-8 (mixing wide and narrow writes on one C stream would break the narrow ones). */
    bool writeValue(wchar_t value) override;
    bool writeValue(char value) override;
    bool writeValue(unsigned char value) override;
    bool writeValue(double value) override;
    bool writeValue(float value) override;
    bool writeValue(uint64_t value) override;
    bool writeValue(int64_t value) override;
    bool writeValue(uint32_t value) override;
    bool writeValue(int32_t value) override;
    bool writeValue(uint16_t value) override;
    bool writeValue(int16_t value) override;
    bool writeValue(bool value) override;
    /** The UTF-8 bytes as they are, line ends unchanged. */
    bool writeString(const String& text) override;
    bool write(const void* data, int64_t numBytes) override;
    bool flush() override;
    int64_t getPosition() override { return 0; }
    bool setPosition(int64_t) override { return true; }

    ConsoleOutputStream& operator<<(const String& text);
    ConsoleOutputStream& operator<<(const char* text);
    ConsoleOutputStream& operator<<(wchar_t value);
    ConsoleOutputStream& operator<<(char value);
    ConsoleOutputStream& operator<<(unsigned char value);
    ConsoleOutputStream& operator<<(double value);
    ConsoleOutputStream& operator<<(float value);
    ConsoleOutputStream& operator<<(uint64_t value);
    ConsoleOutputStream& operator<<(int64_t value);
    ConsoleOutputStream& operator<<(uint32_t value);
    ConsoleOutputStream& operator<<(int32_t value);
    ConsoleOutputStream& operator<<(uint16_t value);
    ConsoleOutputStream& operator<<(int16_t value);
    ConsoleOutputStream& operator<<(bool value);

private:
    friend class Singleton<ConsoleOutputStream>;
    ConsoleOutputStream() = default;
};

} // namespace Vantor
