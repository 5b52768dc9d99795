/*
 * Sorts a path text into accepted, refused or missing, with text rules first and one file system
 * query last. check runs textIsAcceptable, expands the text through File if it passed, and looks
 * up the expanded path. The verdict starts as refused, so the early returns need not set it.
 */
#include "cabinet/ImpulseResponsePath.h"

#include "core/File.h"
#include "core/FileSystemPlatform.h"

#include <algorithm>
#include <cctype>
#include <string>

namespace Vantor {

namespace {

bool startsWithKnownVariable(const std::string& text)
{
    if (text.rfind("${", 0) != 0)
        return false;
    const size_t close = text.find('}');
    // The name is passed on with its braces: "${documents}/a.wav" is looked up as "${documents}".
    // An unclosed brace counts as unknown.
    return close != std::string::npos && File::getPathVariableType(String(text.substr(0, close + 1).c_str())) >= 0;
}

bool looksLikeUrl(const std::string& text)
{
    if (text.empty() || std::isalpha(static_cast<unsigned char>(text[0])) == 0)
        return false;
    for (const char c : text) {
        if (c == ':')
            return true;
        if (std::isalnum(static_cast<unsigned char>(c)) == 0 && c != '+' && c != '-' && c != '.')
            return false;
    }
    return false;
}

bool isSeparator(char c) noexcept
{
    return c == '/' || c == '\\';
}

bool hasControlCharacter(const std::string& text)
{
    return std::any_of(text.begin(), text.end(), [](char c) {
        const auto byte = static_cast<unsigned char>(c);
        return byte < 0x20 || byte == 0x7F;
    });
}

// Compares whole components, so "/a/../b.wav" is caught while "a..b.wav" is not. Both kinds of
// separator split the text on every platform.
bool hasDotComponent(const std::string& text)
{
    size_t start = 0;
    while (start <= text.size()) {
        size_t end = start;
        while (end < text.size() && !isSeparator(text[end]))
            ++end;
        const std::string component = text.substr(start, end - start);
        if (component == "." || component == "..")
            return true;
        start = end + 1;
    }
    return false;
}

bool hasAudioExtension(const std::string& text)
{
    const size_t slash = text.find_last_of("/\\");
    const size_t dot = text.rfind('.');
    // A dot before the last separator belongs to a folder name: "/kit.wav/take" has no extension.
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash))
        return false;
    std::string extension = text.substr(dot + 1);
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](char c) { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); });
    return extension == "wav" || extension == "aif" || extension == "aiff" || extension == "aifc";
}

// Runs on the text as given, before any variable in it is expanded.
bool textIsAcceptable(const std::string& text)
{
    if (text.size() >= 2 && isSeparator(text[0]) && isSeparator(text[1]))
        return false;
    if (looksLikeUrl(text))
        return false;
    if (!startsWithKnownVariable(text) && !File::isAbsolutePath(String(text.c_str())))
        return false;
    return !hasControlCharacter(text) && !hasDotComponent(text) && hasAudioExtension(text);
}

} // namespace

ImpulseResponsePath ImpulseResponsePath::check(const String& text)
{
    ImpulseResponsePath result;
    result.path = text;
    if (!textIsAcceptable(text.toStdString()))
        return result;
    const File file(text);
    if (file.getPath().isEmpty())
        return result;
    // From here on path holds the expanded form, for a missing file as well as an accepted one.
    result.path = file.getPath();
    const platform::PathStatus status = platform::queryPath(result.path.toRawUTF8());
    result.verdict = status.exists && !status.isDirectory ? Verdict::accepted : Verdict::missing;
    return result;
}

} // namespace Vantor
