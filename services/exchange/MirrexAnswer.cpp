/*
 * Turns untrusted bytes from the service and from a stored login into checked values. Text passes
 * the UTF-8 check first, then the nesting and number limits, and only then the JSON parser; the
 * version and token readers build on that path. A token's payload goes from splitting through
 * Base64 to the same JSON reader, and its expiry is then compared with the clock. Input that does
 * not fit gives an empty result instead of an exception.
 */
#include "services/exchange/MirrexAnswer.h"

#include "core/Utf.h"
#include "services/exchange/Base64.h"
#include "services/exchange/MirrexClock.h"
#include "services/exchange/MirrexJsonNesting.h"
#include "services/local/BoundedJson.h"

#include <algorithm>
#include <exception>
#include <limits>
#include <vector>

namespace {

// Keeps empty parts, so n separators give n + 1 parts: "a||b" gives "a", "" and "b", and an empty
// text gives one empty part. The parts are views into `text` and must not outlive it.
std::vector<std::string_view> splitAt(std::string_view text, char separator)
{
    std::vector<std::string_view> parts;
    for (size_t start = 0;;) {
        const size_t end = text.find(separator, start);
        if (end == std::string_view::npos) {
            parts.push_back(text.substr(start));
            return parts;
        }
        parts.push_back(text.substr(start, end - start));
        start = end + 1;
    }
}

} // namespace

bool isMirrexText(std::string_view bytes) noexcept
{
    // NUL is valid UTF-8, so it needs a test of its own; it would end the text early wherever a C
    // string is expected.
    if (bytes.find('\0') != std::string_view::npos)
        return false;
    if (!Vantor::isValidUtf8(bytes.data(), static_cast<int64_t>(bytes.size()), false))
        return false;
    // The shared check takes encoded surrogates (ED A0..BF xx) as code points; network text may not hold them.
    for (size_t i = 0; i + 1 < bytes.size(); ++i)
        if (static_cast<unsigned char>(bytes[i]) == 0xED && static_cast<unsigned char>(bytes[i + 1]) >= 0xA0)
            return false;
    return true;
}

void keepMirrexTextOnly(MirrexHttpResponse& response) noexcept
{
    std::erase_if(response.headers,
                  [](const auto& header) { return !isMirrexText(header.first) || !isMirrexText(header.second); });
    if (!isMirrexText(response.body))
        response.body.clear();
}

std::optional<nlohmann::ordered_json> parseMirrexJson(std::string_view body)
{
    // The bounded check comes before the parser, so a deeply nested body is turned down before a
    // value tree is built from it.
    if (!isMirrexText(body) || checkBoundedJson(body, mirrexMaxJsonDepth, true) != BoundedJsonCheck::ok)
        return std::nullopt;
    // With exceptions switched off, the parser reports bad input as a discarded value, tested
    // next.
    nlohmann::ordered_json value = nlohmann::ordered_json::parse(body.begin(), body.end(), nullptr, false);
    if (value.is_discarded())
        return std::nullopt;
    return value;
}

bool isMirrexVersionText(std::string_view text) noexcept
{
    if (text.empty() || text.size() > mirrexMaxVersionLength)
        return false;
    // The ranges are spelled out so that the result does not depend on the locale and bytes above
    // 127 are refused.
    return std::all_of(text.begin(), text.end(), [](char c) {
        return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '.' || c == '-';
    });
}

std::optional<std::string> readMirrexVersionAnswer(std::string_view body)
{
    const std::optional<nlohmann::ordered_json> root = parseMirrexJson(body);
    if (!root || !root->is_object())
        return std::nullopt;
    const auto version = root->find("version");
    // A missing member and a bad one are told apart: {} gives an empty string, {"version":null}
    // gives no value, and {"version":"1.2"} gives "1.2".
    if (version == root->end())
        return std::string();
    if (!version->is_string() || !isMirrexVersionText(version->get_ref<const std::string&>()))
        return std::nullopt;
    return version->get<std::string>();
}

std::optional<std::string> mirrexBearerToken(const MirrexHttpHeaders& headers)
{
    const auto header = headers.find("authorization");
    constexpr std::string_view prefix = "Bearer ";
    // Searching backwards from position 0 can match only at the start, so this is a prefix test. A
    // header of just the prefix passes and gives an empty token, not an empty optional.
    if (header == headers.end() || !isMirrexText(header->second) || header->second.rfind(prefix, 0) != 0)
        return std::nullopt;
    return header->second.substr(prefix.size());
}

std::optional<nlohmann::ordered_json> decodeMirrexTokenPayload(std::string_view token)
{
    if (token.empty() || !isMirrexText(token))
        return std::nullopt;
    const std::vector<std::string_view> parts = splitAt(token, '.');
    if (parts.size() != 3)
        return std::nullopt;
    std::string middle(parts[1]);
    // Tokens usually leave the padding out, while `decode` insists on a multiple of 4. A part of 6
    // characters gets two "=" and decodes to 4 bytes.
    while (middle.size() % 4 != 0)
        middle += '=';
    std::string bytes;
    try {
        // The decoder throws one type for a bad length and another for a bad character; both end
        // here as an empty result.
        bytes = Base64::decode(middle);
    } catch (const std::exception&) {
        return std::nullopt;
    }
    return parseMirrexJson(bytes);
}

std::optional<int64_t> mirrexExpiryMsOf(const nlohmann::ordered_json& payload) noexcept
{
    if (!payload.is_object())
        return std::nullopt;
    const auto exp = payload.find("exp");
    if (exp == payload.end() || !exp->is_number_integer())
        return std::nullopt;
    // The parser stores non-negative integers as unsigned, so the range must be checked before the
    // cast below, or a huge value would turn negative.
    if (exp->is_number_unsigned() && exp->get<uint64_t>() > static_cast<uint64_t>(std::numeric_limits<int64_t>::max()))
        return std::nullopt;
    const int64_t seconds =
        exp->is_number_unsigned() ? static_cast<int64_t>(exp->get<uint64_t>()) : exp->get<int64_t>();
    int64_t milliseconds = 0;
    // 1700000000 seconds become 1700000000000 ms; anything above 9223372036854775 seconds does not
    // fit and gives no value.
    if (__builtin_mul_overflow(seconds, int64_t{1000}, &milliseconds))
        return std::nullopt;
    return milliseconds;
}

bool isMirrexTokenValidFor(std::string_view token, unsigned minutes)
{
    const std::optional<nlohmann::ordered_json> payload = decodeMirrexTokenPayload(token);
    const std::optional<int64_t> expiry = payload ? mirrexExpiryMsOf(*payload) : std::nullopt;
    return expiry && isExpiryValidFor(*expiry, minutes);
}

std::optional<MirrexStoredLogin> readMirrexStoredLogin(std::string_view line)
{
    // At least one separator means at least two fields, which makes the unconditional reads of
    // fields 0 and 1 below valid.
    if (line.find('|') == std::string_view::npos || !isMirrexText(line))
        return std::nullopt;
    const std::vector<std::string_view> fields = splitAt(line, '|');
    MirrexStoredLogin login;
    login.token = fields[0];
    login.userEmail = fields[1];
    if (fields.size() >= 3)
        login.productVersion = std::string(fields[2]);
    if (fields.size() >= 4)
        login.userName = fields[3];
    // "t|e" gives true because fields are missing, and "t|e|1.0|n|false" gives false. The size
    // test must come first, as it guards the read of the fifth field; further fields are ignored.
    login.anonymous = fields.size() < 5 || fields[4] == "true";
    return login;
}
