#pragma once

#include "core/File.h"
#include "core/String.h"

/** Where the product finds its resource archives and its cabinet files: the user's folders first (PluginProperties),
    then the built-in folders that every deliverable carries beside its own binary.

    The built-in resources folder is "Contents/Resources" of the bundle when the binary lies in a bundle's
    "Contents/<platform>" folder (the VST3 plug-in), otherwise the folder "Resources" beside the binary (the standalone
    program); the built-in cabinet folder is its subfolder "Cabinet". The environment variable
    builtInOverrideVariable, when it holds an absolute folder, stands in for the built-in resources folder, so tests
    can point it at a build's output or at nothing.

    Nothing is cached and nothing is created; every call asks the file system and the environment. Any thread but
    the audio thread; allocates.
*/
class ZelvikResourceFolders
{
public:
    /** The environment variable that redirects the built-in resources folder. */
    static constexpr const char* builtInOverrideVariable = "MIRELUNE_BUILTIN_RESOURCES";

    /** The name of the built-in cabinet folder inside the built-in resources folder. */
    static constexpr const char* cabinetFolderName = "Cabinet";

    /** The built-in resources folder of the deliverable that holds this code; a File that names nothing when neither
        the override nor the binary's location is known. */
    static Vantor::File getBuiltInResourcesFolder();

    /** The built-in resources folder for a binary at `binary`: its bundle's "Contents/Resources" when the binary's
        folder lies directly in a folder named "Contents", otherwise "Resources" beside it. */
    static Vantor::File builtInResourcesFolderFor(const Vantor::File& binary);

    /** getBuiltInResourcesFolder's "Cabinet" subfolder (or a File that names nothing). */
    static Vantor::File getBuiltInCabinetFolder();

    /** The archive file `<archiveName>.<resource extension>`: the user's resources folder's file when it exists as a
        file, else the built-in folder's, else a File that names nothing. A name that could leave a folder finds
        nothing. */
    static Vantor::File findResourceArchive(const Vantor::String& archiveName);

    /** findResourceArchive with the two folders given. */
    static Vantor::File findResourceArchive(const Vantor::String& archiveName, const Vantor::File& userFolder,
                                            const Vantor::File& builtInFolder);

    ZelvikResourceFolders() = delete;
};
