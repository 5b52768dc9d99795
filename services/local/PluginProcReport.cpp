#include "services/local/PluginProcReport.h"

#include <algorithm>

void PluginProcReport::setPackName(std::string_view name) noexcept
{
    std::size_t length = std::min(name.size(), packNameCapacity);
    // Cutting inside a multi-byte character would leave invalid UTF-8: back off to the character's lead byte.
    if (length < name.size())
        while (length > 0 && (static_cast<unsigned char>(name[length]) & 0xC0u) == 0x80u)
            --length;
    std::copy_n(name.data(), length, packName);
    packName[length] = 0;
    packNameLength = length;
}
