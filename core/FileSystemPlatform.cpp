/*
 * Wraps POSIX and Linux calls so that failures come back as error numbers or, from the functions
 * that return text, mostly as an empty string. The file calls work on plain descriptors that the
 * caller owns and closes. Replacing a file takes several of them in order: createTemporarySibling
 * makes the new file, writeBytes and syncFile fill and store it, closeFile releases it, and
 * renameReplacing puts it under the final name. No state is shared between calls; only
 * DirectorySearch keeps something open, for its own lifetime.
 */
#include "core/FileSystemPlatform.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <link.h>
#include <pwd.h>
#include <random>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace Vantor::platform {

namespace {

// Answers EIO when errno is 0, so a failed call can never be reported as the success value 0.
int lastError() noexcept
{
    return errno != 0 ? errno : EIO;
}

// Gives "/a" for "/a/b", "/" for "/b" and "." for a bare "b", so the result can always be opened
// as a folder.
std::string folderOf(const std::string& path)
{
    const auto slash = path.find_last_of('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? std::string("/") : path.substr(0, slash);
}

int syncFolder(const std::string& folder) noexcept
{
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return lastError();
    // The error is read before the descriptor is closed, because close may overwrite errno.
    const int result = ::fsync(fd) == 0 ? 0 : lastError();
    ::close(fd);
    return result;
}

} // namespace

PathStatus queryPath(const char* path) noexcept
{
    PathStatus status;
    struct stat info;
    if (path == nullptr || *path == 0 || ::stat(path, &info) != 0)
        return status;
    status.exists = true;
    status.isDirectory = S_ISDIR(info.st_mode);
    status.sizeBytes = status.isDirectory ? 0 : static_cast<int64_t>(info.st_size);
    return status;
}

int openForWriting(const char* path, FileHandle& handle) noexcept
{
    // Without O_TRUNC the old contents stay. A failed open returns -1, which equals
    // invalidFileHandle.
    handle = ::open(path, O_WRONLY | O_CREAT | O_CLOEXEC, 0666);
    return handle >= 0 ? 0 : lastError();
}

// For "/music/a.wav" the candidates look like "/music/.a.wav.<16 hex digits>.tmp". Staying in the
// target's folder is what lets a later rename replace the target in one step.
int createTemporarySibling(const char* targetPath, FileHandle& handle, std::string& temporaryPath)
{
    const std::string target(targetPath);
    const auto slash = target.find_last_of('/');
    const std::string folder = slash == std::string::npos ? std::string() : target.substr(0, slash + 1);
    const std::string name = slash == std::string::npos ? target : target.substr(slash + 1);

    struct stat existing;
    const bool keepMode = ::stat(targetPath, &existing) == 0 && S_ISREG(existing.st_mode);

    std::random_device seed;
    std::mt19937_64 generator(seed());
    // The hidden name keeps listings of the folder free of half-written files.
    for (int attempt = 0; attempt < 64; ++attempt) {
        char suffix[32];
        std::snprintf(suffix, sizeof(suffix), ".%016llx.tmp", static_cast<unsigned long long>(generator()));
        std::string candidate = folder + "." + name + suffix;
        // O_EXCL refuses a name that already exists, so another file is never opened or
        // overwritten by chance.
        handle = ::open(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (handle >= 0) {
            // The mode given to open is reduced by the process's mask, so the target's bits are
            // set afterwards; 07777 drops the file-type part of st_mode.
            if (keepMode)
                ::fchmod(handle, existing.st_mode & 07777);
            temporaryPath = std::move(candidate);
            return 0;
        }
        // Only a name collision is worth another random name; other errors would most likely
        // repeat.
        if (errno != EEXIST)
            return lastError();
    }
    return EEXIST;
}

int openForReading(const char* path, FileHandle& handle) noexcept
{
    handle = ::open(path, O_RDONLY | O_CLOEXEC);
    if (handle < 0)
        return lastError();
    ::posix_fadvise(handle, 0, 0, POSIX_FADV_SEQUENTIAL);
    return 0;
}

int openRegularFileForReading(const char* path, FileHandle& handle, int64_t& sizeBytes) noexcept
{
    // Opened without waiting: a pipe with no writer would otherwise block here, before its type could be checked.
    handle = ::open(path, O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (handle < 0)
        return lastError();
    struct stat info;
    int error = 0;
    if (::fstat(handle, &info) != 0)
        error = lastError();
    else if (!S_ISREG(info.st_mode))
        error = S_ISDIR(info.st_mode) ? EISDIR : EINVAL;
    else {
        // Non-blocking mode was needed only for the open, so it is taken off again before the
        // caller reads.
        const int flags = ::fcntl(handle, F_GETFL);
        if (flags < 0 || ::fcntl(handle, F_SETFL, flags & ~O_NONBLOCK) < 0)
            error = lastError();
    }
    // The failed checks share this cleanup, so the caller gets either an open regular file or
    // invalidFileHandle.
    if (error != 0) {
        ::close(handle);
        handle = invalidFileHandle;
        return error;
    }
    sizeBytes = static_cast<int64_t>(info.st_size);
    ::posix_fadvise(handle, 0, 0, POSIX_FADV_SEQUENTIAL);
    return 0;
}

int seek(FileHandle handle, int64_t offset, SeekOrigin origin, int64_t& newPosition) noexcept
{
    const off_t result = ::lseek(handle, static_cast<off_t>(offset), origin == SeekOrigin::start ? SEEK_SET : SEEK_END);
    if (result < 0)
        return lastError();
    newPosition = static_cast<int64_t>(result);
    return 0;
}

// Loops because one call may accept only part: if 60 of 100 bytes are taken, the next call offers
// the remaining 40 from offset 60.
int writeBytes(FileHandle handle, const void* data, int64_t numBytes, int64_t& written) noexcept
{
    written = 0;
    const char* bytes = static_cast<const char*>(data);
    while (written < numBytes) {
        const ssize_t n = ::write(handle, bytes + written, static_cast<size_t>(numBytes - written));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return lastError();
        }
        // No progress without an error would otherwise keep the loop running forever.
        if (n == 0)
            return EIO;
        written += n;
    }
    return 0;
}

int readBytes(FileHandle handle, void* data, int64_t numBytes, int64_t& bytesRead) noexcept
{
    bytesRead = 0;
    char* bytes = static_cast<char*>(data);
    while (bytesRead < numBytes) {
        const ssize_t n = ::read(handle, bytes + bytesRead, static_cast<size_t>(numBytes - bytesRead));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return lastError();
        }
        // The end of the file is not an error: the answer is 0 and bytesRead stays below numBytes.
        if (n == 0)
            break;
        bytesRead += n;
    }
    return 0;
}

int syncFile(FileHandle handle) noexcept
{
    if (::fsync(handle) == 0)
        return 0;
    // Pipes and devices have nothing to put on storage; that is no failure of the data written to them.
    return errno == EINVAL || errno == EROFS ? 0 : lastError();
}

int truncateFile(FileHandle handle, int64_t lengthBytes) noexcept
{
    return ::ftruncate(handle, static_cast<off_t>(lengthBytes)) == 0 ? 0 : lastError();
}

int closeFile(FileHandle handle) noexcept
{
    // After an interrupted close the descriptor is already released on this system, so it is never retried.
    return ::close(handle) == 0 ? 0 : lastError();
}

int makeDirectory(const char* path) noexcept
{
    return ::mkdir(path, 0777) == 0 ? 0 : lastError();
}

int removeDirectory(const char* path) noexcept
{
    return ::rmdir(path) == 0 ? 0 : lastError();
}

int removeFile(const char* path) noexcept
{
    return ::unlink(path) == 0 ? 0 : lastError();
}

// The folder is synced only after the rename, so an error from that second step arrives when the
// new name is already in place.
int renameReplacing(const char* from, const char* to) noexcept
{
    if (::rename(from, to) != 0)
        return lastError();
    // Building the folder's name may allocate, and an exception leaving a noexcept function would
    // end the program.
    try {
        return syncFolder(folderOf(to));
    } catch (...) {
        return ENOMEM;
    }
}

std::string errorText(int errorNumber)
{
    char buffer[256] = {};
    // The GNU form may answer a static text instead of filling the buffer.
    const char* text = ::strerror_r(errorNumber, buffer, sizeof(buffer));
    return text != nullptr ? std::string(text) : std::string("Unknown error ") + std::to_string(errorNumber);
}

std::string currentWorkingDirectory()
{
    std::vector<char> buffer(1024);
    for (;;) {
        if (::getcwd(buffer.data(), buffer.size()) != nullptr)
            return std::string(buffer.data());
        if (errno != ERANGE)
            return {};
        // ERANGE means the path did not fit, so the buffer grows from 1024 to 5120 bytes and
        // onwards until it does.
        buffer.resize(buffer.size() + 4096);
    }
}

std::string temporaryDirectory()
{
    std::string folder = environmentVariable("TMPDIR");
    // A relative TMPDIR would change its meaning with the working folder, so it is treated like an
    // unset one.
    if (folder.empty() || folder[0] != '/')
        folder = "/tmp";
    return folder;
}

std::string executableFile()
{
    std::vector<char> buffer(PATH_MAX + 1);
    for (;;) {
        const ssize_t n = ::readlink("/proc/self/exe", buffer.data(), buffer.size());
        if (n < 0)
            return {};
        // readlink cuts a long path silently and adds no terminating zero. A result that fills the
        // buffer may therefore be cut, and is read again with twice the room.
        if (static_cast<size_t>(n) < buffer.size())
            return std::string(buffer.data(), static_cast<size_t>(n));
        buffer.resize(buffer.size() * 2);
    }
}

std::string ownBinaryFile()
{
    // The address of a function of this file names the loaded object that holds it, whichever binary loaded it.
    Dl_info info{};
    link_map* object = nullptr;
    if (::dladdr1(reinterpret_cast<const void*>(&ownBinaryFile), &info, reinterpret_cast<void**>(&object),
                  RTLD_DL_LINKMAP) == 0 ||
        object == nullptr)
        return {};
    // The main program's entry has no name of its own (the loader may give argv[0], which need not be a path).
    if (object->l_name == nullptr || object->l_name[0] == 0)
        return executableFile();
    // Given a null buffer, realpath allocates its result with malloc, hence the free; it also
    // resolves symbolic links and relative parts.
    if (char* resolved = ::realpath(object->l_name, nullptr)) {
        std::string path(resolved);
        std::free(resolved);
        return path;
    }
    return {};
}

std::string environmentVariable(const char* name)
{
    const char* value = std::getenv(name);
    return value != nullptr ? std::string(value) : std::string();
}

std::string passwordDatabaseHome()
{
    // sysconf may answer -1 for "no fixed limit", in which case 16384 bytes are the starting size.
    long suggested = ::sysconf(_SC_GETPW_R_SIZE_MAX);
    std::vector<char> buffer(suggested > 0 ? static_cast<size_t>(suggested) : 16384);
    struct passwd entry;
    struct passwd* found = nullptr;
    while (::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &found) == ERANGE)
        buffer.resize(buffer.size() * 2);
    // pw_dir points into the local buffer, so the text is copied out before that buffer goes away.
    return found != nullptr && found->pw_dir != nullptr ? std::string(found->pw_dir) : std::string();
}

DirectorySearch::DirectorySearch(const char* folder) : stream(::opendir(folder)) {}

DirectorySearch::~DirectorySearch()
{
    if (stream != nullptr)
        ::closedir(static_cast<DIR*>(stream));
}

// readdir also returns null on a read error, so false can mean that as well as the end. The name
// is copied because the next call may overwrite the entry.
bool DirectorySearch::nextName(std::string& name)
{
    if (stream == nullptr)
        return false;
    const dirent* entry = ::readdir(static_cast<DIR*>(stream));
    if (entry == nullptr)
        return false;
    name.assign(entry->d_name);
    return true;
}

} // namespace Vantor::platform
