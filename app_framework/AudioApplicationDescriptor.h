#pragma once

#include "app_framework/ApplicationDescriptor.h"
#include "core/File.h"

#include <cstdint>

namespace Vantor {

/** The descriptor of an audio application: channel counts, a flag word, and the folder and file type of its program
    banks. Same threading as ApplicationDescriptor. */
class AudioApplicationDescriptor : public ApplicationDescriptor
{
public:
    /** Two inputs, two outputs, flags 0, no banks folder chosen, bank file type "json". Allocates. */
    AudioApplicationDescriptor();

    virtual int32_t getNumInputChannels() const { return numInputChannels; }
    virtual int32_t getNumOutputChannels() const { return numOutputChannels; }
    /** A word for the application's own use; nothing in the framework reads it. */
    virtual int32_t getFlags() const { return flags; }
    /** The chosen folder when it is an existing folder; otherwise "${documents}/<vendor>/<name>/Banks", fixed once
        per process by the vendor and name of the first descriptor that asks (later calls from any descriptor get that
        same folder). Creates nothing. Any thread. */
    virtual const File& getProgramBanksFolder() const;
    virtual const String& getProgramBankFileType() const { return programBankFileType; }
    virtual void setNumInputChannels(int32_t count) { numInputChannels = count; }
    virtual void setNumOutputChannels(int32_t count) { numOutputChannels = count; }
    virtual void setFlags(int32_t newFlags) { flags = newFlags; }
    virtual void setProgramBanksFolder(const File& folder) { programBanksFolder = folder; }
    virtual void setProgramBankFileType(const String& type) { programBankFileType = type; }

private:
    int32_t numInputChannels = 2;
    int32_t numOutputChannels = 2;
    int32_t flags = 0;
    File programBanksFolder;
    String programBankFileType;
};

} // namespace Vantor
