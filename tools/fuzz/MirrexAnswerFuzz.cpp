// Answers of the preset-sharing service, as every client call takes them before JUCE sees a byte: an input is
// [call] [status high] [status low] header lines "name: value" up to an empty line, then the body. Whatever the
// bytes, what the reader hands on must be text within the client's limits, and a sign-in token must be text.
#include "services/exchange/MirrexAnswer.h"
#include "services/exchange/MirrexJsonNesting.h"
#include "services/local/BoundedJson.h"
#include "services/local/ConfigNamespace.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <exception>
#include <string>
#include <string_view>

namespace {

enum class Call
{
    login,
    loginV2,
    registerUser,
    userInfo,
    notifications,
    syncUserConfig,
    popularPacks,
    downloadablePacks,
    productData,
    count
};

void require(bool condition)
{
    if (!condition)
        std::abort();
}

MirrexHttpResponse responseOf(std::string_view input)
{
    MirrexHttpResponse response;
    response.statusCode = input.size() >= 2
                              ? (static_cast<unsigned char>(input[0]) << 8 | static_cast<unsigned char>(input[1])) % 600
                              : 0;
    input.remove_prefix(std::min<size_t>(2, input.size()));
    while (!input.empty()) {
        const size_t end = input.find('\n');
        const std::string_view line = input.substr(0, end);
        input.remove_prefix(end == std::string_view::npos ? input.size() : end + 1);
        if (line.empty())
            break;
        const size_t colon = line.find(':');
        if (colon == std::string_view::npos)
            continue;
        std::string_view value = line.substr(colon + 1);
        while (!value.empty() && value.front() == ' ')
            value.remove_prefix(1);
        auto [it, inserted] = response.headers.emplace(std::string(line.substr(0, colon)), std::string(value));
        if (!inserted)
            it->second.append(",").append(value);
    }
    response.body = std::string(input);
    return response;
}

// Text apart from the NULs that "\u0000" escapes may put into a string.
bool isTextApartFromNul(std::string text)
{
    std::erase(text, '\0');
    return isMirrexText(text);
}

// Every value the reader hands on is within its limits: depth, 64-bit integers, text strings.
void checkValue(const nlohmann::ordered_json& value, int depth)
{
    require(depth <= mirrexMaxJsonDepth);
    switch (value.type()) {
    case nlohmann::ordered_json::value_t::number_unsigned:
        require(value.get<uint64_t>() <= static_cast<uint64_t>(INT64_MAX));
        break;
    case nlohmann::ordered_json::value_t::string:
        require(isTextApartFromNul(value.get_ref<const std::string&>()));
        break;
    case nlohmann::ordered_json::value_t::array:
        for (const auto& element : value)
            checkValue(element, depth + 1);
        break;
    case nlohmann::ordered_json::value_t::object:
        for (const auto& [name, member] : value.items()) {
            require(isTextApartFromNul(name));
            checkValue(member, depth + 1);
        }
        break;
    default:
        break;
    }
}

void takeToken(const MirrexHttpResponse& response)
{
    const std::optional<std::string> token = mirrexBearerToken(response.headers);
    if (!token)
        return;
    require(isMirrexText(*token));
    if (const std::optional<nlohmann::ordered_json> payload = decodeMirrexTokenPayload(*token)) {
        checkValue(*payload, 1);
        if (const std::optional<int64_t> expiry = mirrexExpiryMsOf(*payload))
            require(*expiry % 1000 == 0);
    }
    (void)isMirrexTokenValidFor(*token, 5);
}

// The sync answer's items go through the configuration namespace's reader, as the client hands them on.
void readSyncAnswer(const nlohmann::ordered_json& answer)
{
    if (!answer.is_array())
        return;
    for (const auto& element : answer) {
        if (!element.is_object() || !element.contains("items"))
            continue;
        ConfigNamespace space;
        const std::string items = nlohmann::json(element["items"]).dump();
        try {
            space.setItemsJson(items);
        } catch (const std::exception&) {
            require(space.getItems().empty());
            continue;
        }
        ConfigNamespace again;
        again.setItemsJson(space.getItemsJson());
        require(again.getItems() == space.getItems());
    }
}

void readProductData(const nlohmann::ordered_json& answer)
{
    if (!answer.is_object())
        return;
    for (const char* member : {"last_modified", "expire_in_seconds"})
        if (answer.contains(member))
            (void)truncatedInt64Of(nlohmann::json(answer[member]));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    const auto call = static_cast<Call>(data[0] % static_cast<uint8_t>(Call::count));
    MirrexHttpResponse response = responseOf(std::string_view(reinterpret_cast<const char*>(data) + 1, size - 1));
    discardMirrexAnswerUnlessText(response);
    require(isMirrexText(response.body));
    for (const auto& [name, value] : response.headers)
        require(isMirrexText(name) && isMirrexText(value));

    const std::optional<nlohmann::ordered_json> answer = parseMirrexJson(response.body);
    if (answer)
        checkValue(*answer, 0);
    switch (call) {
    case Call::login:
    case Call::loginV2:
    case Call::registerUser:
        if (response.statusCode == 201)
            takeToken(response);
        break;
    case Call::syncUserConfig:
        if (answer)
            readSyncAnswer(*answer);
        break;
    case Call::productData:
        if (answer)
            readProductData(*answer);
        break;
    default:
        break;
    }
    return 0;
}
