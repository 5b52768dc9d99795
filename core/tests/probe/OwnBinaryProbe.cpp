// A stand-in for a plug-in: a shared object with its own copy of the platform layer, loaded by the core tests to see
// which binary the layer names from inside it.
#include "core/FileSystemPlatform.h"

#include <string>

extern "C" __attribute__((visibility("default"))) const char* vantorOwnBinaryFile()
{
    static const std::string path = Vantor::platform::ownBinaryFile();
    return path.c_str();
}
