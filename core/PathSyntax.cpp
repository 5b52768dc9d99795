#include "core/PathSyntax.h"

#include <string>

namespace Vantor {

namespace {

bool beginsWith(const std::string& text, const char* prefix)
{
    return text.rfind(prefix, 0) == 0;
}

} // namespace

const PathSyntax& PathSyntax::drives() noexcept
{
    static constexpr PathSyntax syntax('\\', true);
    return syntax;
}

const PathSyntax& PathSyntax::posix() noexcept
{
    static constexpr PathSyntax syntax('/', false);
    return syntax;
}

bool PathSyntax::isAbsolutePath(const String& text) const
{
    const std::string t = text.toStdString();
    if (t.empty())
        return false;
    if (!usesDrives)
        return t[0] == '/';
    return (t.size() >= 2 && t[0] == '\\' && t[1] == '\\') || (t.size() >= 2 && t[1] == ':');
}

String PathSyntax::addTrailingSeparator(const String& text) const
{
    std::string t = text.toStdString();
    if (!t.empty() && t.back() == separatorChar)
        return text;
    t.push_back(separatorChar);
    return String(t);
}

namespace {

struct Rules
{
    char separator;
    bool usesDrives;
    const PathSyntax& syntax;

    // A relative text is joined to the working folder only at the outermost level: when the working folder is not
    // absolute itself the joined text would be relative again, and resolving it once more would never end.
    std::string absolute(std::string t, const std::string& workingDirectory, bool resolveRelative) const
    {
        if (t.empty())
            return t;
        if (usesDrives) {
            for (char& c : t)
                if (c == '/')
                    c = '\\';
            if (beginsWith(t, "\\\\")) {
                // A network path is absolute as it stands.
            } else if (t[0] == '\\') {
                const auto colon = workingDirectory.find(':');
                t = (colon == std::string::npos ? workingDirectory : workingDirectory.substr(0, colon + 1)) + t;
            } else if (t.find(':') == std::string::npos && resolveRelative) {
                t = child(workingDirectory, t, workingDirectory, false);
            }
        } else if (t[0] != '/' && resolveRelative) {
            t = child(workingDirectory, t, workingDirectory, false);
        }
        while (t.size() > 1 && t.back() == separator)
            t.pop_back();
        return t;
    }

    std::string child(std::string base, std::string relative, const std::string& workingDirectory,
                      bool resolveRelative) const
    {
        if (syntax.isAbsolutePath(String(relative)))
            return absolute(relative, workingDirectory, resolveRelative);
        if (!relative.empty() && relative[0] == '.') {
            if (usesDrives)
                for (char& c : relative)
                    if (c == '/')
                        c = '\\';
            const std::string here = std::string(".") + separator;
            const std::string up = std::string("..") + separator;
            for (;;) {
                if (beginsWith(relative, here.c_str())) {
                    relative.erase(0, 2);
                } else if (beginsWith(relative, up.c_str()) || relative == "..") {
                    const auto last = base.find_last_of(separator);
                    if (last != std::string::npos)
                        base.erase(last);
                    relative.erase(0, relative.size() > 2 ? 3 : 2);
                } else {
                    break;
                }
            }
        }
        if (base.empty() || base.back() != separator)
            base.push_back(separator);
        return absolute(base + relative, workingDirectory, resolveRelative);
    }
};

Rules rulesOf(const PathSyntax& syntax, bool usesDrives)
{
    return Rules{syntax.separator(), usesDrives, syntax};
}

} // namespace

String PathSyntax::makeAbsolutePath(const String& text, const String& workingDirectory) const
{
    if (text.isNullOrEmpty())
        return String("");
    return String(rulesOf(*this, usesDrives).absolute(text.toStdString(), workingDirectory.toStdString(), true));
}

String PathSyntax::childPath(const String& base, const String& relative, const String& workingDirectory) const
{
    return String(rulesOf(*this, usesDrives)
                      .child(base.toStdString(), relative.toStdString(), workingDirectory.toStdString(), true));
}

String PathSyntax::parentPath(const String& path, const String& workingDirectory) const
{
    const std::string p = path.toStdString();
    const auto last = p.find_last_of(separatorChar);
    if (last == std::string::npos)
        return makeAbsolutePath(path, workingDirectory);
    if (last == 0)
        return makeAbsolutePath(String(std::string(1, separatorChar)), workingDirectory);
    return makeAbsolutePath(String(p.substr(0, last)), workingDirectory);
}

String PathSyntax::fileName(const String& path, bool withExtension) const
{
    if (path.isNull())
        return String("<null>");
    const std::string p = path.toStdString();
    const auto last = p.find_last_of(separatorChar);
    const std::string name = last == std::string::npos ? p : p.substr(last + 1);
    if (withExtension || name == "." || name == "..")
        return String(name);
    const auto dot = name.find_last_of('.');
    return String(dot == std::string::npos || dot == 0 ? name : name.substr(0, dot));
}

String PathSyntax::fileExtension(const String& path, bool withDot) const
{
    const std::string p = path.toStdString();
    const auto last = p.find_last_of(separatorChar);
    const auto dot = p.find_last_of('.');
    if (dot == std::string::npos || (last != std::string::npos && dot < last))
        return String("");
    return String(p.substr(withDot ? dot : dot + 1));
}

} // namespace Vantor
