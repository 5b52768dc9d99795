/*
 * Carries bytes from a caller to one file through a memory buffer, and can put a finished new file
 * in place of the old one. Small writes collect in the buffer, and emptyBuffer hands them to the
 * system before a seek, a cut or a sync, which depend on the file's real contents. currentPosition
 * counts buffered bytes as soon as they are accepted, so it runs ahead of the file pointer by
 * bytesInBuffer. A non-empty replacementPath marks a replacing stream, and close decides by the
 * status whether that file is renamed or removed.
 */
#include "core/FileOutputStream.h"

#include <cerrno>
#include <cstring>

namespace Vantor {

FileOutputStream::FileOutputStream(const File& target, int64_t bufferSizeBytes, Mode mode)
    : file(target), buffer(bufferSizeBytes > 0 ? bufferSizeBytes : 0), bufferSize(bufferSizeBytes)
{
    const String& path = file.getPath();
    if (path.isNullOrEmpty()) {
        fail(ENOENT);
        return;
    }
    if (mode == Mode::replace) {
        if (const int error = beginReplacement(); error != 0)
            fail(error);
        return;
    }
    int error = platform::openForWriting(path.toRawUTF8(), fileHandle);
    // Seeking to the end also sets currentPosition to the existing size: a 500-byte file is
    // continued from 500.
    if (error == 0)
        error = platform::seek(fileHandle, 0, platform::SeekOrigin::end, currentPosition);
    if (error != 0) {
        fail(error);
        if (fileHandle != platform::invalidFileHandle)
            platform::closeFile(fileHandle);
        fileHandle = platform::invalidFileHandle;
    }
}

FileOutputStream::~FileOutputStream()
{
    // A virtual call in a destructor runs this class's own close; a stream closed earlier returns
    // from it at once.
    close();
}

void FileOutputStream::fail(int errorNumber)
{
    setStatus(File::systemErrorResult(errorNumber));
}

// Creates the new file before giving up the old handle, so a failure leaves the stream as it was
// and eraseContents can still cut the open file.
int FileOutputStream::beginReplacement()
{
    platform::FileHandle handle = platform::invalidFileHandle;
    std::string temporaryPath;
    int error = 0;
    try {
        error = platform::createTemporarySibling(file.getPath().toRawUTF8(), handle, temporaryPath);
    } catch (...) {
        error = ENOMEM;
    }
    if (error != 0)
        return error;
    if (fileHandle != platform::invalidFileHandle)
        platform::closeFile(fileHandle);
    fileHandle = handle;
    replacementPath = std::move(temporaryPath);
    currentPosition = 0;
    bytesInBuffer = 0;
    return 0;
}

bool FileOutputStream::writeValue(const char* text)
{
    return writeString(String(text));
}

bool FileOutputStream::emptyBuffer()
{
    if (bytesInBuffer == 0)
        return true;
    int64_t written = 0;
    const int error = platform::writeBytes(fileHandle, buffer.data(), bytesInBuffer, written);
    bytesInBuffer = 0;
    if (error != 0)
        fail(error);
    return error == 0;
}

bool FileOutputStream::writeToFile(const void* data, int64_t numBytes)
{
    int64_t written = 0;
    const int error = platform::writeBytes(fileHandle, data, numBytes, written);
    currentPosition += written;
    if (error != 0)
        fail(error);
    return error == 0;
}

bool FileOutputStream::write(const void* data, int64_t numBytes)
{
    if (numBytes < 0 || (numBytes > 0 && data == nullptr))
        return false;
    if (fileHandle == platform::invalidFileHandle) {
        if (numBytes == 0)
            return true;
        // The failure that left the stream without a file is the one worth showing.
        if (getStatus().wasOk())
            fail(EBADF);
        return false;
    }
    if (numBytes > 0)
        hasWritten = true;
    // With a 16-byte buffer and 10 bytes waiting, 6 more make 16, so the 10 go out first and the 6
    // are then copied. Emptying before a direct write keeps the bytes in order. A buffer size of 0
    // or below sends everything direct.
    if (bytesInBuffer + numBytes >= bufferSize && !emptyBuffer())
        return false;
    if (numBytes >= bufferSize)
        return numBytes == 0 || writeToFile(data, numBytes);
    std::memcpy(buffer.data() + bytesInBuffer, data, static_cast<std::size_t>(numBytes));
    bytesInBuffer += numBytes;
    currentPosition += numBytes;
    return true;
}

bool FileOutputStream::flush()
{
    if (fileHandle == platform::invalidFileHandle)
        return false;
    if (!emptyBuffer())
        return false;
    const int error = platform::syncFile(fileHandle);
    if (error != 0)
        fail(error);
    return error == 0;
}

int64_t FileOutputStream::getPosition()
{
    return currentPosition;
}

bool FileOutputStream::setPosition(int64_t position)
{
    if (position == currentPosition)
        return true;
    if (fileHandle == platform::invalidFileHandle)
        return false;
    // The waiting bytes belong at the old position, so they go out before the file pointer moves.
    emptyBuffer();
    int64_t reached = currentPosition;
    const int error = platform::seek(fileHandle, position, platform::SeekOrigin::start, reached);
    if (error != 0) {
        fail(error);
        return false;
    }
    currentPosition = reached;
    return reached == position;
}

bool FileOutputStream::close()
{
    if (closed)
        return getStatus().wasOk();
    closed = true;
    if (fileHandle != platform::invalidFileHandle) {
        flush();
        const int error = platform::closeFile(fileHandle);
        fileHandle = platform::invalidFileHandle;
        if (error != 0)
            fail(error);
    }
    if (!replacementPath.empty()) {
        const char* temporary = replacementPath.c_str();
        // A write, sync or close that failed earlier leads to removal here, so the file has to be
        // closed before this check.
        if (getStatus().wasOk()) {
            const int error = platform::renameReplacing(temporary, file.getPath().toRawUTF8());
            if (error != 0) {
                fail(error);
                platform::removeFile(temporary);
            }
        } else {
            platform::removeFile(temporary);
        }
        replacementPath.clear();
    }
    return getStatus().wasOk();
}

Result FileOutputStream::truncate()
{
    if (fileHandle == platform::invalidFileHandle)
        return getStatus();
    // With 10 bytes waiting at position 100, an appended file ends at 90; writing them first lets
    // the cut at 100 keep them.
    if (!emptyBuffer())
        return getStatus();
    const int error = platform::truncateFile(fileHandle, currentPosition);
    if (error != 0)
        fail(error);
    return File::systemErrorResult(error);
}

Result FileOutputStream::eraseContents()
{
    // A folder that refuses new files may still allow rewriting the file itself, so when no new file can be made
    // the file is cut in place, and that attempt does not count as the stream's failure.
    if (!hasWritten && replacementPath.empty() && fileHandle != platform::invalidFileHandle && beginReplacement() == 0)
        return Result::success();
    // truncate cuts at currentPosition, so moving to 0 first is what empties the file.
    setPosition(0);
    return truncate();
}

} // namespace Vantor
