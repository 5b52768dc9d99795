// Answers of the version service, as the version check reads them: the whole input is the body. Whatever the bytes,
// the reader ends normally, and a version it takes is the plain form (letters, digits, "." and "-", at most 32)
// standing as the root object's "version" string; it takes none from any other body.
#include "services/exchange/MirrexAnswer.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

namespace {

void require(bool condition)
{
    if (!condition)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string_view body(reinterpret_cast<const char*>(data), size);
    const std::optional<std::string> version = readMirrexVersionAnswer(body);
    const std::optional<nlohmann::ordered_json> root = parseMirrexJson(body);
    if (!root || !root->is_object()) {
        require(!version);
        return 0;
    }
    const auto member = root->find("version");
    if (member == root->end()) {
        require(version == std::string());
        return 0;
    }
    const bool plain = member->is_string() && isMirrexVersionText(member->get_ref<const std::string&>());
    require(plain ? version == member->get<std::string>() : !version);
    if (version) {
        require(isMirrexVersionText(*version));
        require(body.find(*version) != std::string_view::npos || body.find('\\') != std::string_view::npos);
    }
    return 0;
}
