// Names from outside (bank, preset, archive member names) become one entry of a folder or nothing: whatever the
// bytes, as given and as normalised, an accepted name must name a direct child of the folder with that very name.
#include "core/File.h"
#include "core/String.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

void check(const Vantor::String& name)
{
    static const Vantor::File folder(Vantor::String("/fuzz/banks"));
    const Vantor::File child = folder.getSafeChildFile(name);
    const bool accepted = Vantor::File::checkSafeFileName(name).wasOk();
    if (accepted != !child.getPath().isNull())
        std::abort();
    if (!accepted)
        return;
    if (!(child.getParentDirectory() == folder) || !(child.getFileName(true) == name))
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const char* bytes = reinterpret_cast<const char*>(data);
    check(Vantor::String(bytes, 0, static_cast<int64_t>(size)));
    const Vantor::String raw(bytes, 0, static_cast<int64_t>(size));
    check(Vantor::String(raw.toRawUTF8() != nullptr ? raw.toRawUTF8() : ""));
    return 0;
}
