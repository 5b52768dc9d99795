#pragma once

#include "services/exchange/juce/MirrexPluginInterface.h"

#include <nlohmann/json.hpp>

#include <string>

/** The product's shared preset record: the preset's whole JSON object, with the members the service needs ("name",
    "userId", "userName" and, once the service named it, "IdFromQV"). Members are kept in the JSON library's key
    order (ascending bytes), so a written record lists them sorted. No lock; one thread at a time.
*/
class TessaryProgram final : public MirrexPluginInterface::ProgramInterface
{
public:
    /** Takes over `value`, which must be an object or null (null becomes an empty object); sets "name" to "Untitled"
        when it has none, then stamps the automatic session's user id and the display user name of the sessions
        (both empty when nobody is signed in), replacing what the preset carried. Throws std::invalid_argument for
        any other kind of value. Any thread; takes the sessions' locks one at a time; allocates. */
    explicit TessaryProgram(nlohmann::json value);

    /** "userId" when it is a text, otherwise empty. */
    std::string getUserId() const override;
    /** Sets "userId"; the impersonated flag does not change what is stored. */
    void setUserId(const std::string& userId, bool impersonated) override;
    /** "userName" when it is a text, otherwise empty. */
    std::string getUserName() const override;
    /** Sets "userName". */
    void setUserName(const std::string& userName) override;
    /** "IdFromQV" when it is a text, otherwise empty. */
    std::string getIdFromQV() const override;
    /** Sets "IdFromQV". */
    void setIdFromQV(const std::string& id) override;

    /** "name" when it is a text, otherwise "Untitled". */
    std::string getName() const;

    /** The whole preset; always an object. The product binding reads and writes it directly. */
    nlohmann::json json;

private:
    std::string textMember(const char* key) const;
};
