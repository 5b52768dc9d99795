#include "core/File.h"

#include "core/DirectoryIterator.h"
#include "core/FileOutputStream.h"
#include "core/FileSystemPlatform.h"
#include "core/PathSyntax.h"
#include "core/SpecialLocations.h"
#include "core/Utf.h"

#include <cerrno>
#include <cstring>
#include <string>

namespace Vantor {

namespace {

const char* rawPath(const String& path)
{
    return path.isNullOrEmpty() ? nullptr : path.toRawUTF8();
}

platform::PathStatus statusOf(const String& path)
{
    return platform::queryPath(rawPath(path));
}

String workingDirectoryText()
{
    return String(platform::currentWorkingDirectory());
}

bool isReservedDeviceName(const std::string& name)
{
    std::string stem = name.substr(0, name.find('.'));
    for (char& c : stem)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    if (stem == "CON" || stem == "PRN" || stem == "AUX" || stem == "NUL")
        return true;
    return stem.size() == 4 && (stem.rfind("COM", 0) == 0 || stem.rfind("LPT", 0) == 0) && stem[3] >= '1' &&
           stem[3] <= '9';
}

} // namespace

File::File(const String& text)
{
    const String expanded = expandPathVariables(text);
    if (expanded.isNull() && !text.isNull())
        return;
    path = makeAbsolutePath(expanded);
}

File File::getSpecialLocation(int32_t type)
{
    if (type < 0 || type > 15)
        return File();
    const std::string location = platform::specialLocationPath(type);
    if (location.empty())
        return File();
    return File(String(location));
}

int32_t File::getPathVariableType(const String& variable)
{
    static const char* const variables[] = {"${home}",
                                            "${documents}",
                                            "${desktop}",
                                            "${music}",
                                            "${videos}",
                                            "${pictures}",
                                            "${user_application_data}",
                                            "${common_application_data}",
                                            nullptr,
                                            "${programs}",
                                            "${temp}",
                                            "${current_executable_file}",
                                            "${current_application_file}",
                                            "${current_working_directory}",
                                            "${invoked_executable_file}",
                                            "${host_application_path}"};
    if (variable.isNull())
        return -1;
    for (int32_t type = 0; type < 16; ++type)
        if (variables[type] != nullptr && std::strcmp(variables[type], variable.toRawUTF8()) == 0)
            return type;
    return -1;
}

String File::expandPathVariables(const String& text)
{
    if (text.isNull())
        return text;
    const std::string t = text.toStdString();
    if (t.rfind("${", 0) != 0)
        return text;
    const auto close = t.find('}');
    if (close == std::string::npos)
        return text;
    const File location = getSpecialLocation(getPathVariableType(String(t.substr(0, close + 1))));
    // Text joined to a location that does not exist would name an unrelated path (often below the root), so the
    // whole text names nothing instead.
    if (location.getPath().isNullOrEmpty())
        return String();
    return String(location.getPath().toStdString() + t.substr(close + 1));
}

String File::makeAbsolutePath(const String& text)
{
    if (text.isNullOrEmpty())
        return String("");
    return PathSyntax::native().makeAbsolutePath(text, workingDirectoryText());
}

File File::getCurrentWorkingDirectory()
{
    return File(workingDirectoryText());
}

File File::getChildFile(const String& relativeText) const
{
    if (path.isNull())
        return File();
    return File(PathSyntax::native().childPath(path, relativeText, workingDirectoryText()));
}

File File::getSafeChildFile(const String& name) const
{
    if (path.isNull() || checkSafeFileName(name).failed())
        return File();
    File child;
    child.path = addTrailingSeparator(path) + name;
    return child;
}

Result File::checkSafeFileName(const String& name)
{
    if (name.isNullOrEmpty())
        return Result::failure("The name is empty");
    // A name is used as the text it normalises to; one whose bytes differ from that text (ill-formed UTF-8, such as
    // an overlong '.' or '/') would be judged in one form and used in another.
    int64_t codePoints = 0;
    if (utf8EndIfWellFormed(name.toRawUTF8(), codePoints) == nullptr)
        return Result::failure("The name is not valid UTF-8");
    const std::string bytes = name.toStdString();
    if (static_cast<int64_t>(bytes.size()) > maxSafeNameBytes)
        return Result::failure("The name is too long");
    if (bytes == "." || bytes == "..")
        return Result::failure("The name is not a file name");
    for (const char c : bytes) {
        const auto u = static_cast<unsigned char>(c);
        if (c == '/' || c == '\\')
            return Result::failure("The name contains a path separator");
        if (u < 0x20 || u == 0x7F)
            return Result::failure("The name contains a control character");
    }
    if (isReservedDeviceName(bytes))
        return Result::failure("The name is reserved by the system");
    return Result::success();
}

File File::getParentDirectory() const
{
    if (path.isNull())
        return File();
    return File(PathSyntax::native().parentPath(path, workingDirectoryText()));
}

String File::getFileName(bool withExtension) const
{
    return PathSyntax::native().fileName(path, withExtension);
}

String File::getFileExtension(bool withDot) const
{
    return PathSyntax::native().fileExtension(path, withDot);
}

bool File::isDotOrDotDot() const
{
    const String name = getFileName(true);
    return std::strcmp(name.toRawUTF8(), ".") == 0 || std::strcmp(name.toRawUTF8(), "..") == 0;
}

bool File::isAbsolutePath(const String& text)
{
    return PathSyntax::native().isAbsolutePath(text);
}

String File::addTrailingSeparator(const String& text)
{
    return PathSyntax::native().addTrailingSeparator(text);
}

bool File::exists() const
{
    return statusOf(path).exists;
}

bool File::existsAsFile() const
{
    const auto status = statusOf(path);
    return status.exists && !status.isDirectory;
}

bool File::isDirectory() const
{
    const auto status = statusOf(path);
    return status.exists && status.isDirectory;
}

bool File::isExistingFile() const
{
    return existsAsFile();
}

bool File::isExistingDirectory() const
{
    return isDirectory();
}

int64_t File::getSize() const
{
    return statusOf(path).sizeBytes;
}

Result File::createFile() const
{
    const auto status = statusOf(path);
    if (status.exists && status.isDirectory)
        return systemErrorResult(EISDIR);
    if (status.exists)
        return Result(true, String("File already exists"));
    const File parent = getParentDirectory();
    if (path.isNullOrEmpty() || parent.path.equalsIgnoreCase(path))
        return Result::failure("Cannot create parent directory");
    const Result parentCreated = parent.createDirectory();
    if (parentCreated.failed())
        return parentCreated;
    FileOutputStream stream(*this, 8);
    stream.close();
    return stream.getStatus();
}

Result File::createDirectory() const
{
    if (isDirectory())
        return Result(true, String("Directory already exists"));
    const File parent = getParentDirectory();
    if (path.isNullOrEmpty() || parent.path.equalsIgnoreCase(path))
        return Result::failure("Cannot create parent directory");
    const Result parentCreated = parent.createDirectory();
    if (parentCreated.failed())
        return parentCreated;
    // Names may end in spaces on this platform, so the path is used exactly as given.
    const int error = platform::makeDirectory(path.toRawUTF8());
    // Another thread or process may have made the folder meanwhile; the caller's wish is fulfilled all the same.
    if (error == EEXIST && isDirectory())
        return Result(true, String("Directory already exists"));
    return systemErrorResult(error);
}

Result File::deleteFile() const
{
    const auto status = statusOf(path);
    if (!status.exists)
        return Result::success();
    const char* raw = path.toRawUTF8();
    return systemErrorResult(status.isDirectory ? platform::removeDirectory(raw) : platform::removeFile(raw));
}

DirectoryIterator File::createDirectoryIterator() const
{
    return DirectoryIterator(isDirectory() ? *this : getParentDirectory());
}

Result File::systemErrorResult()
{
    return systemErrorResult(errno);
}

Result File::systemErrorResult(int errorNumber)
{
    if (errorNumber == 0)
        return Result::success();
    return Result::failure(String(platform::errorText(errorNumber)));
}

int File::CaseInsensitiveTypeAndNameComparator::compare(const File& a, const File& b) const
{
    if (a.existsAsFile() && b.isDirectory())
        return 1;
    if (b.existsAsFile() && a.isDirectory())
        return -1;
    const String nameA = a.getFileName(true).toLowerCase();
    const String nameB = b.getFileName(true).toLowerCase();
    const int order = std::strcmp(nameA.toRawUTF8() != nullptr ? nameA.toRawUTF8() : "",
                                  nameB.toRawUTF8() != nullptr ? nameB.toRawUTF8() : "");
    return order < 0 ? -1 : (order > 0 ? 1 : 0);
}

bool File::CaseInsensitiveTypeAndNameComparator::equals(const File& a, const File& b) const
{
    if ((a.existsAsFile() && b.isDirectory()) || (b.existsAsFile() && a.isDirectory()))
        return false;
    return a.getFileName(true).equalsIgnoreCase(b.getFileName(true));
}

} // namespace Vantor
