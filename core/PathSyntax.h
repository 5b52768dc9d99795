#pragma once

#include "core/String.h"

namespace Vantor {

/** The text rules of absolute paths, child paths, parents, names and extensions, as pure string logic.

    Two syntaxes exist: the drive-letter form (separator '\', absolute when a text begins with two separators or has
    ':' as its second character, a single leading separator rooted on the working folder's drive) and the POSIX form
    of this platform (separator '/', absolute when a text begins with '/'). The working folder is passed in, so the
    rules never read process state. Texts are UTF-8; every character the rules look at is ASCII. Any thread may use
    a syntax. Every operation that builds text allocates.

    No "." or ".." in the middle of a text is resolved, and doubled separators inside a text stay.
*/
class PathSyntax
{
public:
    /** The drive-letter syntax. */
    static const PathSyntax& drives() noexcept;

    /** The POSIX syntax. */
    static const PathSyntax& posix() noexcept;

    /** The syntax of the platform the program runs on (POSIX here). */
    static const PathSyntax& native() noexcept { return posix(); }

    /** The separator character. */
    char separator() const noexcept { return separatorChar; }

    /** Whether the text is absolute by itself; false for a null or empty text. */
    bool isAbsolutePath(const String& text) const;

    /** The text itself when it ends with the separator, else the text followed by one separator. */
    String addTrailingSeparator(const String& text) const;

    /** The absolute form of `text`: null or empty gives "", in the drive syntax '/' becomes '\', a relative text
        becomes the child of `workingDirectory`, and trailing separators go unless the whole text is one separator. */
    String makeAbsolutePath(const String& text, const String& workingDirectory) const;

    /** `relative` joined to `base`: an absolute `relative` stands alone; leading "./" is dropped and each leading
        ".." removes the last component of `base` (never climbing above the root or drive); the joined text is made
        absolute against `workingDirectory`. */
    String childPath(const String& base, const String& relative, const String& workingDirectory) const;

    /** The text before the last separator made absolute; the path itself when it has no separator; the root (or,
        in the drive syntax, the working folder's drive) when its only separator is the first character. */
    String parentPath(const String& path, const String& workingDirectory) const;

    /** The text after the last separator; without the extension unless `withExtension` (a name that is "." or "..",
        or whose only dot is its first character, stays whole). A null path gives "<null>". */
    String fileName(const String& path, bool withExtension) const;

    /** From the last '.' after the last separator to the end, with or without the dot; else the empty text. */
    String fileExtension(const String& path, bool withDot) const;

private:
    constexpr PathSyntax(char separatorCharacter, bool driveLetters) noexcept
        : separatorChar(separatorCharacter), usesDrives(driveLetters)
    {}

    char separatorChar;
    bool usesDrives;
};

} // namespace Vantor
