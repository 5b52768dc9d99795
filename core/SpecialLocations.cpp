#include "core/SpecialLocations.h"

#include "core/FileSystemPlatform.h"

#include <fstream>

namespace Vantor::platform {

namespace {

struct UserBase
{
    std::string home;
    bool redirected = false;
};

UserBase userBase()
{
    UserBase base;
    base.home = environmentVariable(homeOverrideVariable);
    if (!base.home.empty() && base.home[0] == '/') {
        base.redirected = true;
        return base;
    }
    base.home = environmentVariable("HOME");
    if (base.home.empty() || base.home[0] != '/')
        base.home = passwordDatabaseHome();
    return base;
}

// An XDG base folder: its variable counts only for the real session and only when absolute.
std::string xdgBase(const UserBase& base, const char* variable, const char* fallbackBelowHome)
{
    if (!base.redirected) {
        std::string value = environmentVariable(variable);
        if (!value.empty() && value[0] == '/')
            return value;
    }
    return base.home + "/" + fallbackBelowHome;
}

// One entry of the user's folder table (lines such as XDG_DOCUMENTS_DIR="$HOME/Documents"); a missing table, a
// missing entry or a value that is neither absolute nor below $HOME gives the usual folder below home.
std::string userFolder(const UserBase& base, const std::string& key, const char* fallbackBelowHome)
{
    std::ifstream table(xdgBase(base, "XDG_CONFIG_HOME", ".config") + "/user-dirs.dirs");
    std::string line;
    while (std::getline(table, line)) {
        if (line.rfind(key + "=", 0) != 0)
            continue;
        std::string value = line.substr(key.size() + 1);
        if (value.size() >= 2 && value.front() == '"' && value.back() == '"')
            value = value.substr(1, value.size() - 2);
        if (value == "$HOME")
            return base.home;
        if (value.rfind("$HOME/", 0) == 0)
            return base.home + value.substr(5);
        if (!value.empty() && value[0] == '/')
            return value;
        break;
    }
    return base.home + "/" + fallbackBelowHome;
}

} // namespace

std::string specialLocationPath(int type)
{
    if (type >= 10) {
        switch (type) {
        case 10:
            return temporaryDirectory();
        case 11:
        case 12:
        case 14:
        case 15:
            return executableFile();
        case 13:
            return currentWorkingDirectory();
        default:
            return {};
        }
    }
    const UserBase base = userBase();
    if (base.home.empty())
        return {};
    switch (type) {
    case 0:
        return base.home;
    case 1:
        return userFolder(base, "XDG_DOCUMENTS_DIR", "Documents");
    case 2:
        return userFolder(base, "XDG_DESKTOP_DIR", "Desktop");
    case 3:
        return userFolder(base, "XDG_MUSIC_DIR", "Music");
    case 4:
        return userFolder(base, "XDG_VIDEOS_DIR", "Videos");
    case 5:
        return userFolder(base, "XDG_PICTURES_DIR", "Pictures");
    case 6:
        return xdgBase(base, "XDG_CONFIG_HOME", ".config");
    case 7:
        // Data shared by every user of the program lives where this user can write it; the machine-wide folders
        // of this platform are writable by administrators only.
        return xdgBase(base, "XDG_DATA_HOME", ".local/share");
    case 8:
        return userFolder(base, "XDG_PUBLICSHARE_DIR", "Public");
    case 9:
        return "/usr";
    default:
        return {};
    }
}

} // namespace Vantor::platform
