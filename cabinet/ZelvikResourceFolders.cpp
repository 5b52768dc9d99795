/*
 * Resolves the folders that resource archives and cabinet files come from, and looks up one
 * archive by name. The built-in folder comes from the environment override when that is absolute,
 * otherwise from the location of the running binary. An archive is tried in the user's folder
 * first and in the built-in folder second. A File with an empty path stands for "nothing found"
 * throughout, so each step tests the path before building on it.
 */
#include "cabinet/ZelvikResourceFolders.h"

#include "app_framework/PluginProperties.h"
#include "core/FileSystemPlatform.h"

namespace {

Vantor::File existingArchiveIn(const Vantor::File& folder, const Vantor::String& fileName)
{
    if (folder.getPath().isNullOrEmpty())
        return Vantor::File();
    // The safe child has an empty path when the name would leave the folder, so such a name ends
    // in the same empty result as an absent file.
    const Vantor::File file = folder.getSafeChildFile(fileName);
    if (file.getPath().isNullOrEmpty() || !file.existsAsFile())
        return Vantor::File();
    return file;
}

} // namespace

Vantor::File ZelvikResourceFolders::getBuiltInResourcesFolder()
{
    const std::string redirected = Vantor::platform::environmentVariable(builtInOverrideVariable);
    // A relative value is ignored and the binary's location decides, so the result does not depend
    // on the working directory.
    if (!redirected.empty() && redirected[0] == '/')
        return Vantor::File(Vantor::String(redirected));
    const std::string binary = Vantor::platform::ownBinaryFile();
    if (binary.empty())
        return Vantor::File();
    return builtInResourcesFolderFor(Vantor::File(Vantor::String(binary)));
}

Vantor::File ZelvikResourceFolders::builtInResourcesFolderFor(const Vantor::File& binary)
{
    if (binary.getPath().isNullOrEmpty())
        return Vantor::File();
    const Vantor::File folder = binary.getParentDirectory();
    const Vantor::File above = folder.getParentDirectory();
    // For Contents/x86_64-linux/plugin.so the parent of the binary's folder is Contents, which
    // gives Contents/Resources.
    if (above.getFileName(true) == Vantor::String("Contents"))
        return above.getChildFile("Resources");
    return folder.getChildFile("Resources");
}

Vantor::File ZelvikResourceFolders::getBuiltInCabinetFolder()
{
    const Vantor::File resources = getBuiltInResourcesFolder();
    if (resources.getPath().isNullOrEmpty())
        return Vantor::File();
    return resources.getChildFile(cabinetFolderName);
}

Vantor::File ZelvikResourceFolders::findResourceArchive(const Vantor::String& archiveName)
{
    return findResourceArchive(archiveName, PluginProperties::getInstance().getResourcesFolder(),
                               getBuiltInResourcesFolder());
}

Vantor::File ZelvikResourceFolders::findResourceArchive(const Vantor::String& archiveName,
                                                        const Vantor::File& userFolder,
                                                        const Vantor::File& builtInFolder)
{
    const Vantor::String fileName = archiveName + "." + PluginProperties::getInstance().getResourceFileExtension();
    const Vantor::File user = existingArchiveIn(userFolder, fileName);
    if (!user.getPath().isNullOrEmpty())
        return user;
    return existingArchiveIn(builtInFolder, fileName);
}
