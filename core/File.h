#pragma once

#include "core/AbstractComparator.h"
#include "core/Result.h"
#include "core/Singleton.h"
#include "core/String.h"
#include "core/Uncopyable.h"

#include <cstdint>

namespace Vantor {

class DirectoryIterator;

/** A file or folder named by one absolute path text; an immutable value, copied freely and usable from any thread.

    The path is normalised at construction (see PathSyntax: separator '/', no trailing separator except for the root
    "/"); a text may begin with a path variable such as "${documents}". A File with a null path names nothing and
    arises from a location that cannot be determined; every query on it answers false, and its children and parent
    are null too. Queries ask the file system anew each time; nothing is cached. Operations that build a path
    allocate.
*/
class File
{
public:
    /** Special location types, the values of the path variables. */
    enum class SpecialLocationType : int32_t
    {
        userHome = 0,
        userDocuments = 1,
        userDesktop = 2,
        userMusic = 3,
        userVideos = 4,
        userPictures = 5,
        userApplicationData = 6,
        commonApplicationData = 7,
        commonDocuments = 8,
        programs = 9,
        temporary = 10,
        currentExecutableFile = 11,
        currentApplicationFile = 12,
        currentWorkingDirectory = 13,
        invokedExecutableFile = 14,
        hostApplicationPath = 15
    };

    /** A File with a null path. */
    File() noexcept = default;

    /** The text through expandPathVariables and makeAbsolutePath. An empty or null text gives the empty path; a
        text whose leading variable cannot be resolved gives a null path. */
    explicit File(const String& text);

    /** Same path text, byte for byte (so case matters); two Files with null paths are equal. Allocates nothing.
        Containers of Files search with it. */
    bool operator==(const File& other) const noexcept
    {
        return path.isNull() ? other.path.isNull() : path == other.path;
    }

    /** The normalised path; null or empty for a File that names nothing. */
    const String& getPath() const noexcept { return path; }

    /** The folder or file of a location type (0..15, see SpecialLocationType); a null path for another type or a
        location that cannot be determined. On this platform the user's folders follow the XDG rules below the home
        folder, which the environment variable MIRELUNE_HOME redirects (see SpecialLocations.h). */
    static File getSpecialLocation(int32_t type);

    /** getSpecialLocation for a named type. */
    static File getSpecialLocation(SpecialLocationType type) { return getSpecialLocation(static_cast<int32_t>(type)); }

    /** The type of a path variable by exact, case-sensitive equality of the whole text ("${home}", "${documents}",
        "${desktop}", "${music}", "${videos}", "${pictures}", "${user_application_data}",
        "${common_application_data}", "${programs}", "${temp}", "${current_executable_file}",
        "${current_application_file}", "${current_working_directory}", "${invoked_executable_file}",
        "${host_application_path}"); -1 for any other text. */
    static int32_t getPathVariableType(const String& variable);

    /** A text beginning with a variable up to its first "}" becomes the location's path followed by the rest; any
        other text is returned as it is. Only one variable at the very beginning is expanded. A variable that is
        unknown or whose location cannot be determined gives a null String. */
    static String expandPathVariables(const String& text);

    /** The native absolute form of the text against the current working folder (PathSyntax::makeAbsolutePath). */
    static String makeAbsolutePath(const String& text);

    /** The process's current working folder; the empty path when it cannot be read. */
    static File getCurrentWorkingDirectory();

    /** The relative text joined to this path (PathSyntax::childPath). For trusted texts only: an absolute text or
        leading ".." leaves this folder. Names that come from outside (bank, preset, archive member, impulse response
        names) go through getSafeChildFile instead. */
    File getChildFile(const String& relativeText) const;

    /** The entry `name` directly inside this folder, or a null File when checkSafeFileName rejects the name, so the
        result can never lie outside this folder. */
    File getSafeChildFile(const String& name) const;

    /** Whether a name from outside may be used as one entry of a folder: it must be non-empty, well-formed UTF-8
        (its bytes are those of its normalised text, Utf.h), at most
        maxSafeNameBytes bytes of UTF-8, not "." or "..", without '/' or '\' or control characters (below U+0020 and
        U+007F), and not a device name reserved on other systems (CON, PRN, AUX, NUL, COM1..COM9, LPT1..LPT9, in any
        case, with or without an extension), so that files stay portable. Answers "OK" or a failure naming the
        problem. */
    static Result checkSafeFileName(const String& name);

    /** The longest name checkSafeFileName accepts, in bytes of UTF-8. */
    static constexpr int64_t maxSafeNameBytes = 255;

    /** The folder that holds this path (PathSyntax::parentPath); the root's parent is the root. */
    File getParentDirectory() const;

    /** The last component, with or without its extension; "<null>" for a null path. */
    String getFileName(bool withExtension) const;

    /** The extension of the last component, with or without its dot; empty when it has none. */
    String getFileExtension(bool withDot) const;

    /** The file name is "." or "..". */
    bool isDotOrDotDot() const;

    /** The text is an absolute native path; false for a null or empty text. */
    static bool isAbsolutePath(const String& text);

    /** The text ending with exactly the separators it had, plus one when it had none at the end. */
    static String addTrailingSeparator(const String& text);

    /** Something exists at the path. */
    bool exists() const;

    /** The path exists and is not a folder. */
    bool existsAsFile() const;

    /** The path exists and is a folder. */
    bool isDirectory() const;

    /** exists and existsAsFile. */
    bool isExistingFile() const;

    /** exists and isDirectory. */
    bool isExistingDirectory() const;

    /** Size of the file in bytes; 0 for a folder, a missing path or a path that names nothing. */
    int64_t getSize() const;

    /** Creates an empty file, making missing parent folders first. Success "File already exists" when a file is
        already there (left unchanged); a failure with the system's text when a folder is there; "Cannot create
        parent directory" at the root; otherwise the parent folder's failure, the system's text, or "OK". */
    Result createFile() const;

    /** Creates the folder and any missing parents, top down. Success "Directory already exists" when it exists,
        "Cannot create parent directory" at the root, the system's text when creation fails (for example because a
        file is at the path), otherwise "OK". */
    Result createDirectory() const;

    /** Removes a file or an empty folder. "OK" when it is gone or was never there, otherwise a failure with the
        system's text (for example for a folder that still holds entries). */
    Result deleteFile() const;

    /** An iterator over this folder, or over the folder holding this path when it is not an existing folder. */
    DirectoryIterator createDirectoryIterator() const;

    /** The outcome of the last system call on this thread: "OK" when it reported no error, else a failure whose
        message is the system's text for the error. Call directly after the failing call. */
    static Result systemErrorResult();

    /** "OK" for 0, else a failure whose message is the system's text for the error number. The code is 0. */
    static Result systemErrorResult(int errorNumber);

    /** Sorts folders before files, then by the lower-cased names with extensions in byte order. */
    class CaseInsensitiveTypeAndNameComparator;

private:
    String path;
};

class File::CaseInsensitiveTypeAndNameComparator final : public AbstractComparator<File>,
                                                         public Singleton<CaseInsensitiveTypeAndNameComparator>,
                                                         private Uncopyable
{
public:
    /** 1 when a is a file and b a folder, -1 the other way round, otherwise -1, 0 or 1 from the lower-cased names
        compared byte by byte. Asks the file system; allocates. */
    int compare(const File& a, const File& b) const override;

    /** False for a file and a folder, otherwise whether the names are equal ignoring case (false when either is
        null). Asks the file system; allocates. */
    bool equals(const File& a, const File& b) const override;

private:
    friend class Singleton<CaseInsensitiveTypeAndNameComparator>;
    CaseInsensitiveTypeAndNameComparator() = default;
};

} // namespace Vantor
