#include "services/exchange/juce/TessaryProgram.h"

#include "services/exchange/juce/MirrexSession.h"

#include <stdexcept>
#include <utility>

TessaryProgram::TessaryProgram(nlohmann::json value) : json(std::move(value))
{
    if (json.is_null())
        json = nlohmann::json::object();
    if (!json.is_object())
        throw std::invalid_argument(std::string("a shared preset must be a JSON object, not ") + json.type_name());
    if (!json.contains("name"))
        json["name"] = "Untitled";
    setUserId(MirrexSession::getUserId(), false);
    setUserName(MirrexSession::getDisplayUserName());
}

std::string TessaryProgram::textMember(const char* key) const
{
    const auto found = json.find(key);
    return found != json.end() && found->is_string() ? found->get<std::string>() : std::string();
}

std::string TessaryProgram::getUserId() const
{
    return textMember("userId");
}

void TessaryProgram::setUserId(const std::string& userId, bool /*impersonated*/)
{
    json["userId"] = userId;
}

std::string TessaryProgram::getUserName() const
{
    return textMember("userName");
}

void TessaryProgram::setUserName(const std::string& userName)
{
    json["userName"] = userName;
}

std::string TessaryProgram::getIdFromQV() const
{
    return textMember("IdFromQV");
}

void TessaryProgram::setIdFromQV(const std::string& id)
{
    json["IdFromQV"] = id;
}

std::string TessaryProgram::getName() const
{
    const auto found = json.find("name");
    return found != json.end() && found->is_string() ? found->get<std::string>() : std::string("Untitled");
}
