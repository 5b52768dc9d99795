#include "services/exchange/juce/MirrexSession.h"

#include "services/exchange/MirrexAnswer.h"

#include <memory>
#include <optional>

MirrexSession registeredUserSession;
MirrexSession automaticSession;

namespace {

// A parsed answer as JUCE's parser would have given it: integers below 2^31 in magnitude as int, others as int64,
// texts up to a first NUL. Empty when an object has a member whose name is empty, which JUCE's parser refuses. The
// value's depth is bounded by the reader, so the recursion is too.
std::optional<juce::var> toVar(const nlohmann::ordered_json& value)
{
    switch (value.type()) {
    case nlohmann::ordered_json::value_t::boolean:
        return juce::var(value.get<bool>());
    case nlohmann::ordered_json::value_t::number_integer:
    case nlohmann::ordered_json::value_t::number_unsigned: {
        const juce::int64 number = value.is_number_unsigned() ? static_cast<juce::int64>(value.get<uint64_t>())
                                                              : static_cast<juce::int64>(value.get<int64_t>());
        const bool small = number > -(juce::int64{1} << 31) && number < (juce::int64{1} << 31);
        return small ? juce::var(static_cast<int>(number)) : juce::var(number);
    }
    case nlohmann::ordered_json::value_t::number_float:
        return juce::var(value.get<double>());
    case nlohmann::ordered_json::value_t::string:
        return juce::var(juce::String::fromUTF8(value.get_ref<const std::string&>().c_str()));
    case nlohmann::ordered_json::value_t::array: {
        juce::Array<juce::var> elements;
        for (const nlohmann::ordered_json& element : value) {
            std::optional<juce::var> converted = toVar(element);
            if (!converted)
                return std::nullopt;
            elements.add(std::move(*converted));
        }
        return juce::var(elements);
    }
    case nlohmann::ordered_json::value_t::object: {
        auto object = std::make_unique<juce::DynamicObject>();
        for (const auto& [name, member] : value.items()) {
            const juce::String propertyName = juce::String::fromUTF8(name.c_str());
            std::optional<juce::var> converted = toVar(member);
            if (propertyName.isEmpty() || !converted)
                return std::nullopt;
            object->setProperty(propertyName, std::move(*converted));
        }
        return juce::var(object.release());
    }
    default:
        return juce::var();
    }
}

std::string usableName(MirrexSession& session)
{
    const juce::ScopedLock scope(session.lock);
    if (session.userName.isEmpty() || session.userName.containsChar('#'))
        return {};
    return session.userName.toStdString();
}

} // namespace

void MirrexSession::clear()
{
    const juce::ScopedLock scope(lock);
    token = {};
    userId = {};
    userEmail = {};
    userName = {};
    productVersion = {};
    expiryMs = 0;
}

void MirrexSession::setFromToken(const juce::String& newToken, const juce::String& newUserEmail,
                                 const juce::String& newUserName)
{
    const juce::ScopedLock scope(lock);
    token = {};
    userId = {};
    expiryMs = 0;
    const std::optional<nlohmann::ordered_json> payload = decodeMirrexTokenPayload(newToken.toStdString());
    if (!payload || !payload->is_object())
        return;
    const auto sub = payload->find("sub");
    const std::optional<std::int64_t> expiry = mirrexExpiryMsOf(*payload);
    if (sub == payload->end() || !sub->is_string() || !expiry)
        return;
    token = newToken;
    userId = juce::String::fromUTF8(sub->get_ref<const std::string&>().c_str());
    userEmail = newUserEmail;
    userName = newUserName;
    expiryMs = *expiry;
}

std::string MirrexSession::getUserId()
{
    const juce::ScopedLock scope(automaticSession.lock);
    return automaticSession.userId.toStdString();
}

std::string MirrexSession::getUserEmail()
{
    const juce::ScopedLock scope(automaticSession.lock);
    return automaticSession.userEmail.toStdString();
}

std::string MirrexSession::getDisplayUserName()
{
    std::string name = usableName(registeredUserSession);
    return name.empty() ? usableName(automaticSession) : name;
}

juce::Result parseMirrexAnswer(const std::string& text, juce::var& result)
{
    result = juce::var();
    const std::optional<nlohmann::ordered_json> json = parseMirrexJson(text);
    std::optional<juce::var> converted = json ? toVar(*json) : std::nullopt;
    if (!converted)
        return juce::Result::fail("Not a JSON answer within the client's limits");
    result = std::move(*converted);
    return juce::Result::ok();
}

juce::var decodeJwtPayload(const juce::String& token)
{
    const std::optional<nlohmann::ordered_json> payload = decodeMirrexTokenPayload(token.toStdString());
    std::optional<juce::var> converted = payload ? toVar(*payload) : std::nullopt;
    return converted ? *converted : juce::var();
}

bool isTokenValidFor(const juce::String& token, unsigned minutes)
{
    return isMirrexTokenValidFor(token.toStdString(), minutes);
}
