#include "core/FileInputStream.h"

#include <algorithm>
#include <cerrno>

namespace Vantor {

FileInputStream::FileInputStream(const File& source) : file(source), status(Result::success())
{
    const String& path = file.getPath();
    const int error = path.isNullOrEmpty() ? ENOENT : platform::openForReading(path.toRawUTF8(), fileHandle);
    if (error != 0) {
        fileHandle = platform::invalidFileHandle;
        status = File::systemErrorResult(error);
    }
}

FileInputStream::~FileInputStream()
{
    close();
}

int32_t FileInputStream::read(void* buffer, int32_t numBytes)
{
    if (fileHandle == platform::invalidFileHandle || numBytes <= 0 || buffer == nullptr)
        return 0;
    if (needToSeek) {
        int64_t reached = -1;
        if (const int error = platform::seek(fileHandle, currentPosition, platform::SeekOrigin::start, reached);
            error != 0) {
            status = File::systemErrorResult(error);
            return 0;
        }
        needToSeek = false;
    }
    int64_t bytesRead = 0;
    if (const int error = platform::readBytes(fileHandle, buffer, numBytes, bytesRead); error != 0)
        status = File::systemErrorResult(error);
    currentPosition += bytesRead;
    return static_cast<int32_t>(bytesRead);
}

int64_t FileInputStream::getPosition()
{
    return currentPosition;
}

bool FileInputStream::setPosition(int64_t position)
{
    if (position == currentPosition)
        return true;
    const int64_t clamped = std::clamp<int64_t>(position, 0, getTotalLength());
    if (clamped != currentPosition) {
        needToSeek = true;
        currentPosition = clamped;
    }
    return true;
}

int64_t FileInputStream::getTotalLength()
{
    return file.getSize();
}

void FileInputStream::close()
{
    if (fileHandle != platform::invalidFileHandle)
        platform::closeFile(fileHandle);
    fileHandle = platform::invalidFileHandle;
}

} // namespace Vantor
