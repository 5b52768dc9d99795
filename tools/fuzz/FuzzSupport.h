// Shared by the fuzz targets: the program template the bank and state readers fill, and a scratch file for readers
// that take a file.
#pragma once

#include "app_framework/ApplicationDescriptor.h"
#include "app_framework/ParameterRange.h"
#include "app_framework/Program.h"
#include "core/File.h"
#include "core/String.h"
#include "core/Variant.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

namespace vantor_fuzz {

inline const Vantor::ApplicationDescriptor& application()
{
    static const Vantor::ApplicationDescriptor descriptor = [] {
        Vantor::ApplicationDescriptor d;
        d.setName("Tone");
        d.setVendor("Maker");
        d.setVersion("1.0.4");
        d.setNumParameters(3);
        return d;
    }();
    return descriptor;
}

/** Three parameters, a metadata value and a slot-like entry, so that every kind of member has a home. */
inline Vantor::Program templateProgram()
{
    Vantor::Program program("Default", 3, "Tone", Vantor::String());
    program.addParameter(0, "Gain", 0.25f, Vantor::ParameterRange<float>());
    program.addParameter(1, "Level", 0.75f, Vantor::ParameterRange<float>());
    program.addParameter(2, "Mix", 0.5f, Vantor::ParameterRange<float>());
    program.addMetadata("Routing", Vantor::Variant("Mono"));
    program.addMetadata("Stompbox 1", Vantor::Variant());
    return program;
}

/** The scratch folder of this process, removed again when the process exits. */
inline const std::string& scratchFolder()
{
    static const std::string folder = [] {
        char pattern[] = "/tmp/vantor-fuzz-XXXXXX";
        const char* made = mkdtemp(pattern);
        if (made == nullptr)
            std::abort();
        return std::string(made);
    }();
    static const bool removedAtExit = std::atexit([] { std::filesystem::remove_all(scratchFolder()); }) == 0;
    (void)removedAtExit;
    return folder;
}

/** A file of this process holding exactly the input bytes. */
inline Vantor::File scratchFile(const uint8_t* data, size_t size, const char* extension)
{
    const std::string& folder = scratchFolder();
    const std::string path = folder + "/input" + extension;
    std::ofstream(path, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    return Vantor::File(Vantor::String(path));
}

} // namespace vantor_fuzz
