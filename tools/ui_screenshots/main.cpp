// The screenshot tool: photographs the toolkit's subjects on a real processor, with the product's look-and-feel and
// the archives this build generated, and writes them as PNG files at scales 1 and 2 (see usageText below).
//
// It needs a display (a virtual one will do).

#include "app_framework/PluginProperties.h"
#include "assembly/ZelvikProductAssembly.h"
#include "cabinet/ZelvikResourceFolders.h"
#include "core/SpecialLocations.h"
#include "product/ZelvikAudioApplication.h"
#include "testing/VirtualDisplay.h"
#include "tools/ui_screenshots/ScreenshotSubjects.h"

#include <cstdlib>
#include <cstring>
#include <iostream>
#include <optional>
#include <string>

namespace {

const char* const usageText =
    "usage: vantor_ui_screenshots [[--output] <folder>]\n"
    "       vantor_ui_screenshots --help\n"
    "\n"
    "Photographs the windows, panels and popups of the product with this build's archives and writes each as\n"
    "<name>.png and <name>@2x.png into <folder> (relative to the current folder; default: ui-screenshots).\n"
    "Needs an X display; a virtual one (xvfb-run) will do.\n"
    "\n"
    "  -o, --output <folder>   the folder to write into\n"
    "  -h, --help              show this text and write nothing\n";

// What the command line asks for: the output folder's text, or nothing for "show the usage". `error` is set for a
// command line that is not understood.
std::optional<std::string> parseOutputFolder(int argc, char* argv[], bool& error)
{
    error = false;
    std::optional<std::string> folder;
    for (int i = 1; i < argc; ++i) {
        const char* argument = argv[i];
        if (std::strcmp(argument, "-h") == 0 || std::strcmp(argument, "--help") == 0)
            return std::nullopt;
        if (std::strcmp(argument, "-o") == 0 || std::strcmp(argument, "--output") == 0) {
            if (i + 1 >= argc || folder) {
                error = true;
                return std::nullopt;
            }
            folder = argv[++i];
        } else if (std::strncmp(argument, "--output=", 9) == 0 && !folder && argument[9] != 0) {
            folder = argument + 9;
        } else if (argument[0] != '-' && !folder) {
            folder = argument;
        } else {
            // An unknown option, a second folder or an empty --output= value.
            error = true;
            return std::nullopt;
        }
    }
    if (folder && folder->empty()) {
        error = true;
        return std::nullopt;
    }
    return folder ? folder : std::optional<std::string>("ui-screenshots");
}

juce::File toJuce(const Vantor::File& file)
{
    return juce::File(juce::String::fromUTF8(file.getPath().toStdString().c_str()));
}

// Never called: with an application factory set, the processor takes the process for the standalone program and
// installs the standalone play head, so the top bar shows the tempo controls as the program does.
juce::JUCEApplicationBase* noApplication()
{
    return nullptr;
}

// A home folder of its own whose Resources folder holds this build's archives, so the tool sees neither the user's
// files nor installed archives. The build's resources folder also stands in for the built-in one, which is looked
// for beside the program's binary: the built-in cabinets live only there, and without them every cabinet box and
// the cabinet mix would show nothing.
bool useBuildArchives(const juce::File& home)
{
    if (!home.createDirectory())
        return false;
    ::setenv(Vantor::platform::homeOverrideVariable, home.getFullPathName().toRawUTF8(), 1);
    ::setenv(ZelvikResourceFolders::builtInOverrideVariable, VANTOR_BUILD_RESOURCES, 1);
    const juce::File resources = toJuce(PluginProperties::getInstance().getResourcesFolder());
    if (!resources.createDirectory())
        return false;
    for (const juce::File& archive :
         juce::File(VANTOR_BUILD_RESOURCES).findChildFiles(juce::File::findFiles, false, "*.rsc"))
        if (!archive.copyFileTo(resources.getChildFile(archive.getFileName())))
            return false;
    return true;
}

} // namespace

int main(int argc, char* argv[])
{
    bool badCommandLine = false;
    const std::optional<std::string> folder = parseOutputFolder(argc, argv, badCommandLine);
    if (badCommandLine) {
        std::cerr << "vantor_ui_screenshots: command line not understood\n\n" << usageText;
        return 2;
    }
    if (!folder) {
        std::cout << usageText;
        return 0;
    }
    const juce::File output =
        juce::File::getCurrentWorkingDirectory().getChildFile(juce::String::fromUTF8(folder->c_str()));
    // A random name, so that two runs side by side never share (and delete) one home.
    const juce::File home = juce::File::createTempFile("-vantor_ui_screenshots_home");
    if (!useBuildArchives(home)) {
        std::cerr << "vantor_ui_screenshots: cannot prepare " << home.getFullPathName() << "\n";
        return 1;
    }

    bool written = false;
    {
        const Vantor::testing::VirtualDisplay display;
        const juce::ScopedJuceInitialiser_GUI gui;
        juce::JUCEApplicationBase::createInstance = &noApplication;
        ZelvikAudioApplication application(ZelvikProductAssembly::get());
        written = ScreenshotSubjects::writeAll(output, application);
    }
    home.deleteRecursively();
    if (!written) {
        std::cerr << "vantor_ui_screenshots: cannot write into " << output.getFullPathName() << "\n";
        return 1;
    }
    std::cout << "vantor_ui_screenshots: wrote " << output.getFullPathName() << "\n";
    return 0;
}
