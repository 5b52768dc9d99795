/*
 * Moves whole byte blocks to and from files and text. Both filling functions resize the
 * destination before copying and return early when that fails, so a caller sees the outcome only
 * in the block itself.
 */
#include "core/ByteBlockFunctions.h"

#include "core/FileInputStream.h"
#include "core/FileOutputStream.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace Vantor {

Result writeBlockToFile(const File& file, const HeapBlock<unsigned char>& block, bool replace)
{
    FileOutputStream stream(file, 16384, replace ? FileOutputStream::Mode::replace : FileOutputStream::Mode::append);
    const bool written = stream.write(block.data(), block.size());
    // Closing is what moves a replacement into place, so its failure is a failed write too.
    const bool closed = stream.close();
    if (!written || !closed)
        return Result::failure(String("Error writing file: ") + file.getPath());
    return Result::success();
}

void readFileToBlock(const File& file, HeapBlock<unsigned char>& block)
{
    FileInputStream stream(file);
    // Dropping the old storage first keeps earlier contents out of the new size, so bytes the loop
    // cannot fill do not show stale data.
    block.setSize(0);
    if (!block.setSize(file.getSize()))
        return;
    int64_t done = 0;
    while (done < block.size()) {
        // The count passed to read is 32-bit, so a 2.5 GiB block asks for 1 GiB, 1 GiB, then the
        // rest.
        const int32_t chunk = static_cast<int32_t>(std::min<int64_t>(block.size() - done, 1 << 30));
        const int32_t read = stream.read(block.data() + done, chunk);
        // Stopping on zero as well as on an error prevents an endless loop when the file is
        // shorter than its reported size.
        if (read <= 0)
            break;
        done += read;
    }
}

String blockToString(const HeapBlock<unsigned char>& block)
{
    if (block.size() <= 0)
        return String::empty;
    // The explicit length matters because the block need not end in a zero byte.
    return String(std::string(reinterpret_cast<const char*>(block.data()), static_cast<std::size_t>(block.size())));
}

void stringToBlock(const String& text, HeapBlock<unsigned char>& block)
{
    const int64_t size = text.getNumBytes(false);
    if (!block.setSize(size))
        return;
    if (size > 0)
        std::memcpy(block.data(), text.toRawUTF8(), static_cast<std::size_t>(size));
}

} // namespace Vantor
