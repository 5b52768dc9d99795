/*
 * Sets the audio defaults and picks the banks folder anew on each call, since a chosen folder
 * counts only while it exists on disk.
 */
#include "app_framework/AudioApplicationDescriptor.h"

namespace Vantor {

AudioApplicationDescriptor::AudioApplicationDescriptor()
    : programBanksFolder(String::empty), programBankFileType("json")
{}

const File& AudioApplicationDescriptor::getProgramBanksFolder() const
{
    static const File fallback(String("${documents}/") + getVendor() + "/" + getName() + "/Banks");
    return programBanksFolder.isExistingDirectory() ? programBanksFolder : fallback;
}

} // namespace Vantor
