// The build-time art generator: writes the generated members of one resource archive, or the logo compiled into
// the program, as PNG files. It draws on software images only and needs no display.
//
//   vantor_ui_assets --archive <archive name> <folder> [<caption record file>]
//   vantor_ui_assets --logo <file.png>

#include "tools/ui_assets/ZelvikArtArchives.h"

#include <juce_events/juce_events.h>

#include <iostream>

int main(int argc, char* argv[])
{
    const juce::ScopedJuceInitialiser_GUI juce;
    const juce::String mode = argc > 1 ? juce::String::fromUTF8(argv[1]) : juce::String();

    if (mode == "--archive" && (argc == 4 || argc == 5)) {
        const juce::File here = juce::File::getCurrentWorkingDirectory();
        const juce::File folder = here.getChildFile(juce::String::fromUTF8(argv[3]));
        const juce::File record = argc == 5 ? here.getChildFile(juce::String::fromUTF8(argv[4])) : juce::File();
        if (ZelvikArtArchives::writeArchive(juce::String::fromUTF8(argv[2]), folder, record))
            return 0;
        std::cerr << "vantor_ui_assets: cannot write into " << folder.getFullPathName() << "\n";
        return 1;
    }
    if (mode == "--logo" && argc == 3) {
        const juce::File file = juce::File::getCurrentWorkingDirectory().getChildFile(juce::String::fromUTF8(argv[2]));
        if (ZelvikArtArchives::writeLogo(file))
            return 0;
        std::cerr << "vantor_ui_assets: cannot write " << file.getFullPathName() << "\n";
        return 1;
    }
    std::cerr << "usage: vantor_ui_assets --archive <archive name> <folder> [<caption record>] | --logo <file.png>\n";
    return 2;
}
