// The screenshot tool: photographs the toolkit's subjects on a real processor, with the product's look-and-feel and
// the archives this build generated, and writes them as PNG files at scales 1 and 2.
//
//   vantor_ui_screenshots [output folder]       (default: ui-screenshots)
//
// It needs a display (a virtual one will do).

#include "app_framework/PluginProperties.h"
#include "assembly/ZelvikProductAssembly.h"
#include "core/SpecialLocations.h"
#include "product/ZelvikAudioApplication.h"
#include "testing/VirtualDisplay.h"
#include "tools/ui_screenshots/ScreenshotSubjects.h"

#include <cstdlib>
#include <iostream>
#include <string>

namespace {

juce::File toJuce(const Vantor::File& file)
{
    return juce::File(juce::String::fromUTF8(file.getPath().toStdString().c_str()));
}

// A home folder of its own whose Resources folder holds this build's archives, so the tool sees neither the user's
// files nor installed archives.
bool useBuildArchives(const juce::File& home)
{
    if (!home.createDirectory())
        return false;
    ::setenv(Vantor::platform::homeOverrideVariable, home.getFullPathName().toRawUTF8(), 1);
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
    const juce::File output = juce::File::getCurrentWorkingDirectory().getChildFile(
        argc > 1 ? juce::String::fromUTF8(argv[1]) : juce::String("ui-screenshots"));
    // Made by mkdtemp, so that two runs at the same time never share (and remove) one home.
    std::string pattern = juce::File::getSpecialLocation(juce::File::tempDirectory)
                              .getChildFile("vantor_ui_screenshots_home-XXXXXX")
                              .getFullPathName()
                              .toStdString();
    const juce::File home(juce::String::fromUTF8(::mkdtemp(pattern.data()) != nullptr ? pattern.c_str() : ""));
    if (home == juce::File() || !useBuildArchives(home)) {
        std::cerr << "vantor_ui_screenshots: cannot prepare " << home.getFullPathName() << "\n";
        return 1;
    }

    bool written = false;
    {
        const Vantor::testing::VirtualDisplay display;
        const juce::ScopedJuceInitialiser_GUI gui;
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
