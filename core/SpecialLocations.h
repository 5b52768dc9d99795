#pragma once

#include <string>

namespace Vantor::platform {

/** The environment variable that, when set to an absolute folder, stands in for the user's home folder: every
    folder of the user (documents, desktop, application data ...) is then found beneath it, and the XDG variables of
    the real session are ignored. Tests set it so they never touch the real home. */
inline constexpr const char* homeOverrideVariable = "MIRELUNE_HOME";

/** The single place where the folders of the user and the machine are resolved. `type` is one of File's special
    location types (0..15). Answers the absolute path of that folder or file, or an empty text when it cannot be
    determined (no home folder, an unknown type). Folders are not created. Allocates; any thread. */
std::string specialLocationPath(int type);

} // namespace Vantor::platform
