// Answers of the preset-sharing service, as every client call takes them before JUCE sees a byte: an input is
// [call] [status high] [status low] header lines "name: value" up to an empty line, then the body. Whatever the
// bytes, what the reader hands on must be text within the client's limits, and a sign-in token must be text.
#include "services/exchange/MirrexAnswer.h"
#include "services/exchange/MirrexJsonNesting.h"
#include "services/local/BoundedJson.h"
#include "services/local/ConfigNamespace.h"
#include "testing/exchange/MirrexAnswerInput.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <exception>
#include <string>
#include <string_view>

namespace {

using Call = Vantor::testing::MirrexAnswerCall;

void require(bool condition)
{
    if (!condition)
        std::abort();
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
    Vantor::testing::MirrexAnswerInput input =
        Vantor::testing::MirrexAnswerInput::read(std::string_view(reinterpret_cast<const char*>(data), size));
    const Call call = input.call;
    MirrexHttpResponse& response = input.response;
    keepMirrexTextOnly(response);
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
