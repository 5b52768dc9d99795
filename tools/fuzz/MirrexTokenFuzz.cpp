// Bearer tokens of the preset-sharing service, from a sign-in answer or the stored login: the first byte chooses
// whether the rest is the whole token or the bytes of its payload (then wrapped as "header.<Base64>.signature").
// A payload read is within the client's limits, and an expiry is exactly "exp" × 1000 without overflow.
#include "services/exchange/MirrexAnswer.h"
#include "services/exchange/MirrexJsonNesting.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

namespace {

void require(bool condition)
{
    if (!condition)
        std::abort();
}

// Unpadded URL-safe Base64, as tokens carry their payload.
std::string base64Url(std::string_view bytes)
{
    static constexpr char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";
    std::string text;
    for (size_t i = 0; i < bytes.size(); i += 3) {
        const size_t count = std::min<size_t>(3, bytes.size() - i);
        uint32_t group = 0;
        for (size_t j = 0; j < 3; ++j)
            group = group << 8 | (j < count ? static_cast<unsigned char>(bytes[i + j]) : 0u);
        for (size_t j = 0; j < count + 1; ++j)
            text += alphabet[(group >> (18 - 6 * j)) & 63];
    }
    return text;
}

int depthOf(const nlohmann::ordered_json& value)
{
    int deepest = 0;
    if (value.is_structured())
        for (const auto& element : value)
            deepest = std::max(deepest, depthOf(element));
    return value.is_structured() ? deepest + 1 : 0;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    const std::string_view rest(reinterpret_cast<const char*>(data) + 1, size - 1);
    const std::string token =
        data[0] % 2 == 0 ? std::string(rest) : "eyJhbGciOiJIUzI1NiJ9." + base64Url(rest) + ".c2ln";

    const std::optional<nlohmann::ordered_json> payload = decodeMirrexTokenPayload(token);
    if (!payload) {
        require(!isMirrexTokenValidFor(token, 0));
        return 0;
    }
    require(isMirrexText(token));
    require(depthOf(*payload) <= mirrexMaxJsonDepth);
    const std::optional<int64_t> expiry = mirrexExpiryMsOf(*payload);
    if (!expiry) {
        require(!isMirrexTokenValidFor(token, 0));
        return 0;
    }
    const nlohmann::ordered_json& exp = payload->at("exp");
    require(exp.is_number_integer());
    const int64_t seconds = exp.is_number_unsigned() ? static_cast<int64_t>(exp.get<uint64_t>()) : exp.get<int64_t>();
    require(*expiry / 1000 == seconds && *expiry % 1000 == 0);
    return 0;
}
