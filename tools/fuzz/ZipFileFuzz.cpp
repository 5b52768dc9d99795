// Archives may come from downloads: opening any bytes as an archive must list only names that are well-formed and
// stay inside a folder, and extracting every listed member must answer a result without reading out of bounds.
#include "core/HeapBlock.h"
#include "core/MemoryOutputStream.h"
#include "core/Utf.h"
#include "core/ZipFile.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

bool staysInside(const std::string& name)
{
    if (name.empty() || name[0] == '/' || name[0] == '\\' || (name.size() > 1 && name[1] == ':'))
        return false;
    std::size_t start = 0;
    while (start <= name.size()) {
        const std::size_t end = name.find_first_of("/\\", start);
        const std::string component = name.substr(start, end == std::string::npos ? std::string::npos : end - start);
        if (component == "..")
            return false;
        if (end == std::string::npos)
            break;
        start = end + 1;
    }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Vantor::HeapBlock<unsigned char> bytes(static_cast<int64_t>(size));
    if (size > 0)
        std::memcpy(bytes.data(), data, size);
    // Small limits keep each run fast; what is refused for size answers "KO" like a damaged member.
    Vantor::ZipFile zip(bytes, Vantor::ZipFileLimits{1u << 20, 4u << 20});
    for (int i = 0; i < zip.getNumEntries(); ++i) {
        const Vantor::ZipFile::Entry* entry = zip.getEntry(i);
        const std::string name = entry->name.toStdString();
        int64_t codePoints = 0;
        if (Vantor::utf8EndIfWellFormed(name.c_str(), codePoints) == nullptr || !staysInside(name))
            std::abort();
        Vantor::HeapBlock<unsigned char> out;
        Vantor::MemoryOutputStream stream(out);
        const Vantor::Result result = zip.extract(entry->index, stream);
        if (result.wasOk() && static_cast<uint64_t>(out.size()) != entry->uncompressedSize)
            std::abort();
    }
    return 0;
}
