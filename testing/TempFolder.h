#pragma once

#include <filesystem>
#include <string>

namespace Vantor::testing {

/** A fresh, empty folder under the system's temporary folder, removed with everything in it when the object goes.

    Tests that need files use one of these and never touch the user's home or documents folder.
*/
class TempFolder
{
public:
    TempFolder();
    ~TempFolder();

    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    /** Absolute path of the folder. */
    const std::filesystem::path& path() const noexcept { return root; }

    /** Absolute path of a child of the folder, as text. */
    std::string child(const std::string& name) const { return (root / name).string(); }

private:
    std::filesystem::path root;
};

} // namespace Vantor::testing
