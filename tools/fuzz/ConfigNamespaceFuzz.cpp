// Stored items of a configuration namespace (a database row, or the items of a sync answer): the input is two
// stored texts separated by the first line feed. A text is read whole or refused with the items unchanged; items
// read back from their own stored form unchanged; a merge keeps for every key the newer time stamp and never loses
// a key.
#include "services/local/ConfigNamespace.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <exception>
#include <string>
#include <string_view>

namespace {

void require(bool condition)
{
    if (!condition)
        std::abort();
}

bool read(ConfigNamespace& space, const std::string& text)
{
    const ConfigNamespace::Items before = space.getItems();
    try {
        space.setItemsJson(text);
    } catch (const std::exception&) {
        require(space.getItems() == before);
        return false;
    }
    ConfigNamespace again;
    again.setItemsJson(space.getItemsJson());
    require(again.getItems() == space.getItems());
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const size_t split = input.find('\n');
    const std::string first(input.substr(0, split));
    const std::string second(split == std::string_view::npos ? std::string_view() : input.substr(split + 1));

    ConfigNamespace local;
    local.setUserId("user-7");
    local.setItem("kept", 1, 5);
    ConfigNamespace remote;
    remote.setUserId("user-7");
    if (!read(local, first) || !read(remote, second))
        return 0;

    const ConfigNamespace::Items before = local.getItems();
    local.mergeFrom(remote);
    for (const auto& [key, item] : before)
        require(local.getItems().count(key) == 1 && local.getItems().at(key).timestamp >= item.timestamp);
    for (const auto& [key, item] : remote.getItems()) {
        const ConfigNamespace::Item& merged = local.getItems().at(key);
        require(merged.timestamp >= item.timestamp);
        if (before.count(key) == 0 || item.timestamp > before.at(key).timestamp)
            require(merged == item);
    }
    return 0;
}
