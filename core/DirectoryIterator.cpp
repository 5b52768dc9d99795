#include "core/DirectoryIterator.h"

#include "core/FileSystemPlatform.h"

#include <string>

namespace Vantor {

DirectoryIterator::DirectoryIterator(const File& folder)
    : directory(folder), findHandle(std::make_unique<platform::DirectorySearch>(
                             folder.getPath().toRawUTF8() != nullptr ? folder.getPath().toRawUTF8() : ""))
{
    advance();
}

DirectoryIterator::DirectoryIterator(DirectoryIterator&& other) noexcept = default;
DirectoryIterator& DirectoryIterator::operator=(DirectoryIterator&& other) noexcept = default;
DirectoryIterator::~DirectoryIterator() = default;

File DirectoryIterator::next()
{
    if (!hasNextEntry)
        return File();
    File entry(nextEntryPath);
    advance();
    return entry;
}

void DirectoryIterator::advance()
{
    std::string name;
    hasNextEntry = findHandle != nullptr && findHandle->nextName(name);
    nextEntryPath = hasNextEntry ? File::addTrailingSeparator(directory.getPath()) + String(name) : String();
}

} // namespace Vantor
