/*
 * Moves a program bank between a file and memory through a JSON value. Loading goes from bounded
 * bytes to parsed value to ProgramBank::fromJSON, and the bank is handed over only in that last
 * step, so an oversized file or a parse error leaves it unchanged.
 */
#include "app_framework/JSONProgramBankPersistenceManager.h"

#include "app_framework/ProgramBank.h"
#include "core/FileInputStream.h"
#include "core/FileOutputStream.h"
#include "core/JSON.h"
#include "core/Variant.h"

#include <cstring>
#include <string>

namespace Vantor {

namespace {

// Reads at most limit + 1 bytes, so a file that grows between the size test and the read is still caught.
bool readBounded(const File& file, int64_t limit, std::string& text)
{
    FileInputStream in(file);
    char chunk[65536];
    for (;;) {
        const int32_t numRead = in.read(chunk, static_cast<int32_t>(sizeof(chunk)));
        if (numRead <= 0)
            break;
        text.append(chunk, static_cast<size_t>(numRead));
        if (static_cast<int64_t>(text.size()) > limit)
            return false;
    }
    // The cut comes after the size checks, so bytes behind a zero byte still count towards the
    // limit.
    if (const size_t zero = text.find('\0'); zero != std::string::npos)
        text.resize(zero);
    return true;
}

} // namespace

Result JSONProgramBankPersistenceManager::load(const File& file, ProgramBank& bank,
                                               ProgramBackwardCompatibilityHandler* handler)
{
    std::string bytes;
    if (file.getSize() > maxFileBytes || !readBounded(file, maxFileBytes, bytes))
        return Result::failure("Bank file too large.");
    Variant value;
    const Result parsed = JSON::parse(String(bytes), value);
    if (parsed.failed())
        return parsed;
    return bank.fromJSON(value, handler);
}

Result JSONProgramBankPersistenceManager::save(const File& file, const ProgramBank& bank)
{
    // The whole text is built before the output is opened, so no file work begins until
    // serialising is done.
    Variant object(Variant::Type::Object);
    bank.toJSON(object);
    const String text = JSON::toString(object);

    FileOutputStream out(file, 16384, FileOutputStream::Mode::replace);
    if (out.getStatus().failed())
        return out.getStatus();
    const bool written = out.writeString(text);
    // Close runs even after a failed write, and its result is kept apart so that the write error
    // is reported first.
    const bool closed = out.close();
    if (!written)
        return Result::failure("Error writing file");
    if (!closed)
        return out.getStatus();
    return Result::success();
}

} // namespace Vantor
