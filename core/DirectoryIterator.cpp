#include "core/DirectoryIterator.h"

#include "core/FileSystemPlatform.h"
#include "core/Utf.h"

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
    // An entry whose name is not well-formed UTF-8 would be listed under its normalised text, which names another
    // path (an overlong "../" becomes one), so it is left out.
    int64_t codePoints = 0;
    do
        hasNextEntry = findHandle != nullptr && findHandle->nextName(name);
    while (hasNextEntry && utf8EndIfWellFormed(name.c_str(), codePoints) == nullptr);
    nextEntryPath = hasNextEntry ? File::addTrailingSeparator(directory.getPath()) + String(name) : String();
}

} // namespace Vantor
