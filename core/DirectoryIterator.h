#pragma once

#include "core/File.h"
#include "core/String.h"

#include <memory>

namespace Vantor {

namespace platform {
class DirectorySearch;
}

/** A forward-only listing of one folder's entries, in the order the file system returns them, "." and ".."
    included (callers skip them with File::isDotOrDotDot). Entries whose names are not well-formed UTF-8 are skipped:
    their normalised text would name another path. No sorting, no descent into subfolders. The search stays
    open from construction to destruction; the iterator belongs to one thread and can be moved but not copied.
    Allocates while it advances.
*/
class DirectoryIterator
{
public:
    /** Lists `folder`; when it cannot be opened (missing, not a folder, no permission) nothing waits. */
    explicit DirectoryIterator(const File& folder);

    DirectoryIterator(DirectoryIterator&& other) noexcept;
    DirectoryIterator& operator=(DirectoryIterator&& other) noexcept;
    DirectoryIterator(const DirectoryIterator&) = delete;
    DirectoryIterator& operator=(const DirectoryIterator&) = delete;

    /** Closes the search. */
    ~DirectoryIterator();

    /** The folder that is listed. */
    const File& getDirectory() const noexcept { return directory; }

    /** An entry is waiting. */
    bool hasNext() const noexcept { return hasNextEntry; }

    /** The waiting entry (folder path, separator, entry name), then advances; a File with a null path when nothing
        waits. */
    File next();

private:
    void advance();

    File directory;
    std::unique_ptr<platform::DirectorySearch> findHandle;
    bool hasNextEntry = false;
    String nextEntryPath;
};

} // namespace Vantor
