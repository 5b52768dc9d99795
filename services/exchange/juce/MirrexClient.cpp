#include "services/exchange/juce/MirrexClient.h"

#include "services/exchange/MirrexCurlTransport.h"
#include "services/exchange/MirrexFormBody.h"

#include <optional>
#include <stdexcept>

namespace {

constexpr const char* unexpectedErrorMessage = "Unexpected error occurred.";
constexpr const char* loginFailedMessage = "Login failed";

// A failure of the transport as the caller sees it: no whole answer, or one too large to be read.
juce::Result transportFailure(const MirrexHttpResponse& response)
{
    return juce::Result::fail(response.failure == MirrexHttpFailure::responseTooLarge
                                  ? MirrexClient::unexpectedResponseMessage
                                  : MirrexClient::connectionErrorMessage);
}

juce::Result failWithDetail(const juce::var& answer)
{
    if (!answer.isObject())
        return juce::Result::fail(MirrexClient::unexpectedResponseMessage);
    const juce::String detail = answer.getProperty("detail", {}).toString();
    return juce::Result::fail(detail.isNotEmpty() ? detail : juce::String(MirrexClient::unexpectedResponseMessage));
}

} // namespace

struct MirrexClient::SigninAnswer
{
    /** Set when the request failed before its status could be looked at. */
    std::optional<juce::Result> failure;
    MirrexHttpResponse response;
    juce::var parsed;
    bool parsedOk = false;

    /** Takes the service token from the "authorization" header into `result`. */
    juce::Result takeToken(MirrexLoginResult& result) const
    {
        const auto header = response.headers.find("authorization");
        const std::string prefix = "Bearer ";
        if (header == response.headers.end() || header->second.rfind(prefix, 0) != 0)
            return juce::Result::fail("Couldn't parse authorization header.");
        result.token = juce::String::fromUTF8(header->second.c_str() + prefix.size());
        return juce::Result::ok();
    }
};

MirrexClient::MirrexClient(const MirrexServiceConfig& config)
    : MirrexClient(config, std::make_shared<MirrexCurlTransport>())
{}

MirrexClient::MirrexClient(const MirrexServiceConfig& config, std::shared_ptr<MirrexHttpTransport> transport)
    : config(config), transport(std::move(transport))
{
    productHeaders = "Orvane-Product-Name: " + config.productName +
                     "\nOrvane-Product-Version: " + config.productVersion +
                     "\nOrvane-Preset-API-Version: " + config.presetApiVersion +
                     "\nOrvane-System-Information: " + config.systemInformation;
}

juce::String MirrexClient::addAuthHeaders(const juce::String& headers, const juce::URL& url, const juce::String& token,
                                          bool jsonContent)
{
    juce::String text = headers;
    text << "\nauthorization: Bearer " << token;
    text << "\norigin: " << url.getScheme() << "://" << url.getDomain();
    if (url.getPort() != 0)
        text << ":" << url.getPort();
    if (jsonContent)
        text << "\nContent-Type: application/json";
    return text;
}

juce::Result MirrexClient::checkResponse(const juce::URL& url, MirrexHttpRequest request, juce::var* answer,
                                         MirrexSession& session, int* statusCode) const
{
    int localStatus = 0;
    int& status = statusCode != nullptr ? *statusCode : localStatus;

    juce::String token;
    {
        const juce::ScopedLock scope(session.lock);
        token = session.token;
    }
    if (request.url.empty())
        request.url = url.toString(true).toStdString();
    request.headers = addAuthHeaders(productHeaders, url, token, !request.parametersInBody).toStdString();
    request.connectTimeoutMs = config.timeoutMs;

    const MirrexHttpResponse response = transport->perform(request);
    status = response.statusCode;
    if (!response.isComplete())
        return transportFailure(response);

    juce::var localAnswer;
    juce::var& parsed = answer != nullptr ? *answer : localAnswer;
    const juce::Result parseResult = parseMirrexAnswer(response.body, parsed);

    if (status >= 200 && status <= 299)
        return juce::Result::ok();
    if (status == 500)
        return juce::Result::fail(serverErrorMessage);
    if (status == 401)
        session.clear();
    if (parseResult.failed())
        return juce::Result::fail(unexpectedResponseMessage);
    return failWithDetail(parsed);
}

MirrexClient::SigninAnswer MirrexClient::signin(MirrexEndpoint endpoint, const juce::String& accountToken,
                                                const std::string& postData, MirrexLoginResult& result) const
{
    const juce::String& address = config.endpointUrls[static_cast<size_t>(endpoint)];
    MirrexHttpRequest request;
    MirrexFormBody().withPostData(postData).applyTo(request, address.toStdString(), true);
    request.headers = addAuthHeaders(productHeaders, juce::URL(address), accountToken, false).toStdString();
    request.connectTimeoutMs = config.timeoutMs;

    SigninAnswer answer;
    answer.response = transport->perform(request);
    result.statusCode = answer.response.statusCode;
    if (!answer.response.isComplete()) {
        answer.failure = transportFailure(answer.response);
        return answer;
    }
    answer.parsedOk = parseMirrexAnswer(answer.response.body, answer.parsed).wasOk();
    return answer;
}

juce::Result MirrexClient::login(const juce::String& accountToken, MirrexLoginResult& result) const
{
    const SigninAnswer answer = signin(mirrexLogin, accountToken, {}, result);
    if (answer.failure)
        return *answer.failure;
    switch (result.statusCode) {
    case 201: {
        const juce::Result taken = answer.takeToken(result);
        if (taken.failed())
            return taken;
        if (answer.parsed.isObject())
            result.userName = answer.parsed.getProperty("username", {}).toString();
        return juce::Result::ok();
    }
    case 404:
        return juce::Result::fail("Please register user");
    case 401:
        return juce::Result::fail(loginFailedMessage);
    default:
        return juce::Result::fail(unexpectedErrorMessage);
    }
}

juce::Result MirrexClient::loginV2(const juce::String& accountToken, MirrexLoginResult& result) const
{
    const SigninAnswer answer = signin(mirrexLoginV2, accountToken, {}, result);
    if (answer.failure)
        return *answer.failure;
    switch (result.statusCode) {
    case 201: {
        const juce::Result taken = answer.takeToken(result);
        if (taken.failed())
            return taken;
        result.anon = true;
        if (answer.parsed.isObject()) {
            result.userName = answer.parsed.getProperty("username", {}).toString();
            result.anon = static_cast<bool>(answer.parsed.getProperty("anon", true));
        }
        return juce::Result::ok();
    }
    case 401:
        return juce::Result::fail(loginFailedMessage);
    default:
        return juce::Result::fail(unexpectedErrorMessage);
    }
}

juce::Result MirrexClient::registerUser(const MirrexRegisterRequest& request, MirrexLoginResult& result) const
{
    auto body = std::make_unique<juce::DynamicObject>();
    body->setProperty("username", request.userName);
    const juce::String json = juce::JSON::toString(juce::var(body.release()), false, 15);

    const SigninAnswer answer = signin(mirrexRegister, request.accountToken, json.toStdString(), result);
    if (answer.failure)
        return *answer.failure;
    if (result.statusCode == 500)
        return juce::Result::fail(serverErrorMessage);
    if (result.statusCode == 201) {
        const juce::Result taken = answer.takeToken(result);
        if (taken.failed())
            return taken;
        if (answer.parsedOk && answer.parsed.isObject())
            result.userName = answer.parsed.getProperty("username", {}).toString();
        return juce::Result::ok();
    }
    if (!answer.parsedOk)
        return juce::Result::fail(unexpectedResponseMessage);
    return failWithDetail(answer.parsed);
}

// ---- configuration sync and content ------------------------------------------------------------------------

namespace {

// A parsed answer value as the JSON library's value: written by JUCE's writer, then read back; a missing value is
// null. Throws when the text does not read back.
nlohmann::json toJson(const juce::var& value)
{
    if (value.isVoid() || value.isUndefined())
        return nullptr;
    return nlohmann::json::parse(juce::JSON::toString(value, false, 15).toStdString());
}

std::string text(const juce::var& object, const char* member)
{
    return object.getProperty(member, {}).toString().toStdString();
}

MirrexClient::CachedNamespace readCachedNamespace(const nlohmann::json& object)
{
    MirrexClient::CachedNamespace data;
    data.namespaceName = object.at("_namespace").get<std::string>();
    data.value = object.at("value");
    const nlohmann::json& lastModified = object.at("last_modified");
    if (!lastModified.is_number())
        throw std::runtime_error("last_modified is not a number");
    data.lastModified = lastModified.get<int64_t>();
    const nlohmann::json& expire = object.at("expire_in_seconds");
    if (expire.is_boolean())
        data.expireInSeconds = expire.get<bool>() ? 1 : 0;
    else if (expire.is_number())
        data.expireInSeconds = expire.get<int32_t>();
    else
        throw std::runtime_error("expire_in_seconds is neither a number nor a boolean");
    return data;
}

} // namespace

juce::Result MirrexClient::syncUserConfig(const juce::Array<ConfigNamespace>& namespaces,
                                          UserConfigSyncResponse& response) const
{
    nlohmann::json body = nlohmann::json::array();
    for (const ConfigNamespace& space : namespaces)
        body.push_back({{"name", space.getName()}, {"items", space.getItemsObject()}});

    MirrexHttpRequest request;
    request.method = "POST";
    request.body = body.dump();
    juce::var answer;
    const juce::URL url(config.endpointUrls[mirrexUserConfigSync]);
    if (const juce::Result result = checkResponse(url, request, &answer, automaticSession, &response.statusCode);
        result.failed())
        return result;

    if (!answer.isArray())
        return juce::Result::fail(invalidResponseMessage);
    juce::String userId;
    {
        const juce::ScopedLock scope(automaticSession.lock);
        userId = automaticSession.userId;
    }
    for (const juce::var& element : *answer.getArray()) {
        if (!element.isObject())
            return juce::Result::fail(invalidResponseMessage);
        ConfigNamespace space;
        space.setUserId(userId.toStdString());
        space.setName(text(element, "name"));
        try {
            space.setItemsJson(toJson(element.getProperty("items", {})).dump());
        } catch (const std::exception&) {
            return juce::Result::fail(invalidResponseMessage);
        }
        space.setDirty(false);
        space.setSyncEnabled(false);
        response.namespaces.add(std::move(space));
    }
    return juce::Result::ok();
}

juce::Result MirrexClient::getPopularPacks(PopularPacksResponse& response) const
{
    juce::var answer;
    const juce::URL url = juce::URL(config.endpointUrls[mirrexUsageReports])
                              .getChildURL("popular")
                              .withParameter("product_type", config.productId);
    if (const juce::Result result = checkResponse(url, {}, &answer, automaticSession, &response.statusCode);
        result.failed())
        return result;
    try {
        response.packs = toJson(answer);
    } catch (const std::exception&) {
        return juce::Result::fail(invalidResponseMessage);
    }
    return juce::Result::ok();
}

juce::Result MirrexClient::getDownloadablePacks(DownloadablePacksResponse& response) const
{
    juce::var answer;
    const juce::URL url =
        juce::URL(config.endpointUrls[mirrexDownloadablePacks]).withParameter("product_type", config.productId);
    if (const juce::Result result = checkResponse(url, {}, &answer, automaticSession, &response.statusCode);
        result.failed())
        return result;
    if (!answer.isArray())
        return juce::Result::fail(invalidResponseMessage);
    for (const juce::var& element : *answer.getArray()) {
        if (!element.isObject())
            return juce::Result::fail(invalidResponseMessage);
        DownloadablePack pack;
        pack.id = text(element, "id");
        pack.title = text(element, "title");
        pack.description = text(element, "description");
        pack.image = text(element, "image");
        pack.imageUrl = text(element, "image_url");
        pack.releaseDate = text(element, "release_date");
        pack.version = static_cast<int32_t>(static_cast<int>(element.getProperty("version", {})));
        try {
            pack.entityMetadata = toJson(element.getProperty("entity_metadata", {}));
        } catch (const std::exception&) {
            return juce::Result::fail(invalidResponseMessage);
        }
        pack.filenameInBucket = text(element, "_filename_in_bucket");
        response.packs.push_back(std::move(pack));
    }
    return juce::Result::ok();
}

juce::Result MirrexClient::getProductDataBroadcast(const std::string& namespaceName,
                                                   ProductDataResponse& response) const
{
    juce::var answer;
    const juce::URL url = juce::URL(config.endpointUrls[mirrexProductDataBroadcast])
                              .withParameter("product_type", config.productId)
                              .withParameter("namespace", juce::String::fromUTF8(namespaceName.c_str()));
    if (const juce::Result result = checkResponse(url, {}, &answer, automaticSession, &response.statusCode);
        result.failed())
        return result;
    try {
        nlohmann::json object = toJson(answer);
        if (!object.is_object())
            return juce::Result::fail(invalidResponseMessage);
        object["_namespace"] = object.contains("namespace") ? object["namespace"] : nlohmann::json();
        object.erase("namespace");
        response.data = readCachedNamespace(object);
    } catch (const std::exception&) {
        return juce::Result::fail(invalidResponseMessage);
    }
    return juce::Result::ok();
}

juce::Result MirrexClient::getAssistantBroadcastData(ProductDataResponse& response) const
{
    return getProductDataBroadcast("assistant", response);
}
