#include "services/exchange/juce/MirrexSession.h"

#include "services/exchange/Base64.h"
#include "services/exchange/MirrexClock.h"
#include "services/exchange/MirrexJsonNesting.h"

#include <exception>

MirrexSession registeredUserSession;
MirrexSession automaticSession;

namespace {

bool isInteger(const juce::var& value)
{
    return value.isInt() || value.isInt64();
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
    const juce::var payload = decodeJwtPayload(newToken);
    if (!payload.isObject())
        return;
    const juce::var sub = payload.getProperty("sub", {});
    const juce::var exp = payload.getProperty("exp", {});
    if (!sub.isString() || !isInteger(exp))
        return;
    token = newToken;
    userId = sub.toString();
    userEmail = newUserEmail;
    userName = newUserName;
    expiryMs = static_cast<std::int64_t>(static_cast<juce::int64>(exp)) * 1000;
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
    if (isJsonNestedDeeperThan(text, mirrexMaxJsonDepth))
        return juce::Result::fail("JSON nested too deeply");
    return juce::JSON::parse(juce::String::fromUTF8(text.data(), static_cast<int>(text.size())), result);
}

juce::var decodeJwtPayload(const juce::String& token)
{
    if (token.isEmpty())
        return {};
    const juce::StringArray parts = juce::StringArray::fromTokens(token, ".", "");
    if (parts.size() != 3)
        return {};
    std::string middle = parts[1].toStdString();
    while (middle.size() % 4 != 0)
        middle += '=';
    std::string bytes;
    try {
        bytes = Base64::decode(middle);
    } catch (const std::exception&) {
        return {};
    }
    juce::var payload;
    if (parseMirrexAnswer(bytes, payload).failed())
        return {};
    return payload;
}

bool isTokenValidFor(const juce::String& token, unsigned minutes)
{
    const juce::var payload = decodeJwtPayload(token);
    if (!payload.isObject())
        return false;
    const juce::var exp = payload.getProperty("exp", {});
    if (!isInteger(exp))
        return false;
    return isExpiryValidFor(static_cast<std::int64_t>(static_cast<juce::int64>(exp)) * 1000, minutes);
}
