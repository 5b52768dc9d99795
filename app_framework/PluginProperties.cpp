/*
 * Supplies the descriptor values of the plug-in and the fixed paths and file extensions it works
 * with. The constructor fills the descriptor through inherited setters. Each path accessor hands
 * `below` a special folder and a fixed tail, and keeps the result in a function-local static whose
 * reference stays valid for later callers.
 */
#include "app_framework/PluginProperties.h"

namespace {

using Vantor::File;
using Vantor::String;

// The special folder followed by the text. An undeterminable folder must not turn the text into a path below the
// working folder, so it gives a File that names nothing.
File below(File::SpecialLocationType type, const char* text)
{
    const File folder = File::getSpecialLocation(type);
    if (folder.getPath().isNullOrEmpty())
        return File();
    // Nothing is inserted between the two parts, so `text` has to begin with its own slash.
    return File(folder.getPath() + text);
}

// Packs four characters into one integer, the first in the highest byte: "QRVX" is 0x51, 0x52,
// 0x56, 0x58 and gives 0x51525658. The array size counts the terminator, so a string literal of
// another length does not compile.
constexpr int32_t fourCharacterCode(const char (&code)[5])
{
    // Going through uint8_t keeps a character above 0x7F from being sign-extended over the higher
    // bytes.
    return (int32_t(uint8_t(code[0])) << 24) | (int32_t(uint8_t(code[1])) << 16) | (int32_t(uint8_t(code[2])) << 8) |
           int32_t(uint8_t(code[3]));
}

} // namespace

PluginProperties::PluginProperties()
{
    setPluginCode(fourCharacterCode("QRVX"));
    setName("Orvane Mirelune - Oskevar");
    setDescription("Orvane Mirelune - Oskevar");
    setVendor("Orvane");
    setVersion("1.0.4");
    setProductId("2");
    setProductVersion("1.0.4");
    setNumInputChannels(2);
    setNumOutputChannels(2);
    setFlags(0);
    setNumParameters(193);
}

const File& PluginProperties::getProgramBanksFolder() const
{
    // An empty result is kept like a found one; the folder is not looked up again on later calls.
    static const File folder = below(File::SpecialLocationType::userDocuments, "/Orvane/Mirelune/Oskevar/Banks");
    return folder;
}

const File& PluginProperties::getManualFile() const
{
    static const File file = below(File::SpecialLocationType::userDocuments,
                                   "/Orvane/Mirelune/Oskevar/Manual/Orvane Mirelune - Oskevar - User Manual.pdf");
    return file;
}

const File& PluginProperties::getResourcesFolder() const
{
    static const File folder =
        below(File::SpecialLocationType::commonApplicationData, "/Orvane/Mirelune/Oskevar/Resources");
    return folder;
}

const File& PluginProperties::getCabinetFolder() const
{
    static const File folder =
        below(File::SpecialLocationType::commonApplicationData, "/Orvane/Mirelune/Oskevar/Resources/Cabinet");
    return folder;
}

const File& PluginProperties::getGlobalMidiBindingsFile() const
{
    // The extension is written out here and again in getMidiBindingsFileExtension; the two must
    // change together.
    static const File file =
        below(File::SpecialLocationType::userDocuments, "/Orvane/Mirelune/Oskevar/GlobalMidiBindings.zvmb");
    return file;
}

String PluginProperties::getCabinetFileExtension() const
{
    return String("zvc");
}

String PluginProperties::getCabinetListFileExtension() const
{
    return String("zvl");
}

String PluginProperties::getResourceFileExtension() const
{
    return String("rsc");
}

String PluginProperties::getMidiBindingsFileExtension() const
{
    return String("zvmb");
}
