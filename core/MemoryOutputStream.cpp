#include "core/MemoryOutputStream.h"

#include <cerrno>
#include <cstring>

#include "core/File.h"

namespace Vantor {

MemoryOutputStream::MemoryOutputStream(HeapBlock<unsigned char>& destination) noexcept : block(&destination) {}

MemoryOutputStream::~MemoryOutputStream() = default;

bool MemoryOutputStream::write(const void* data, int64_t numBytes)
{
    if (numBytes < 0 || (numBytes > 0 && data == nullptr))
        return false;
    if (numBytes == 0)
        return true;
    if (block->size() < position + numBytes && !block->setSize(position + numBytes)) {
        setStatus(File::systemErrorResult(ENOMEM));
        return false;
    }
    std::memcpy(block->data() + position, data, static_cast<std::size_t>(numBytes));
    position += numBytes;
    return true;
}

bool MemoryOutputStream::flush()
{
    return true;
}

int64_t MemoryOutputStream::getPosition()
{
    return position;
}

bool MemoryOutputStream::setPosition(int64_t newPosition)
{
    if (newPosition < 0)
        return false;
    position = newPosition;
    return true;
}

} // namespace Vantor
