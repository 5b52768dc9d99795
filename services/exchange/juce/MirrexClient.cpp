#include "services/exchange/juce/MirrexClient.h"

#include "services/exchange/MirrexAnswer.h"
#include "services/exchange/MirrexCurlTransport.h"
#include "services/exchange/MirrexFormBody.h"
#include "services/local/BoundedJson.h"

#include <optional>
#include <stdexcept>

const std::map<std::string, std::int32_t> packTypeMap = {{"tessary_pack", 0}, {"downloadable_pack", 1}};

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

// Request bodies built from JUCE values use JUCE's multi-line layout, as the service has always received them.
std::string toMultiLineJson(const juce::var& value)
{
    return juce::JSON::toString(value, false, 15).toStdString();
}

std::string bytesOf(const juce::MemoryBlock& block)
{
    return std::string(static_cast<const char*>(block.getData()), block.getSize());
}

MirrexFormBody::FilePart octetStreamPart(std::string name, const juce::String& fileName, std::string bytes)
{
    return {std::move(name), fileName.toStdString(), "application/octet-stream", std::move(bytes)};
}

const char* hiddenText(const std::optional<bool>& hidden)
{
    return hidden.value_or(false) ? "true" : "false";
}

// The answer's members by JUCE's var conversions: a missing member is void, which reads as "", 0 or false, and a
// member of another kind is converted, never rejected.
std::string textOf(const juce::DynamicObject& object, const char* name)
{
    return object.getProperty(name).toString().toStdString();
}

std::int32_t integerOf(const juce::DynamicObject& object, const char* name)
{
    return static_cast<int>(object.getProperty(name));
}

bool booleanOf(const juce::DynamicObject& object, const char* name)
{
    return static_cast<bool>(object.getProperty(name));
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
        const std::optional<std::string> token = mirrexBearerToken(response.headers);
        if (!token)
            return juce::Result::fail("Couldn't parse authorization header.");
        result.token = juce::String::fromUTF8(token->data(), static_cast<int>(token->size()));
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

    MirrexHttpResponse response = transport->perform(request);
    keepMirrexTextOnly(response);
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
    keepMirrexTextOnly(answer.response);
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

const juce::String& MirrexClient::endpointUrl(MirrexEndpoint endpoint) const
{
    return config.endpointUrls[static_cast<size_t>(endpoint)];
}

juce::Result MirrexClient::sendPreset(const PostPresetRequest& preset, const char* method, int* statusCode) const
{
    MirrexFormBody form;
    form.withParameter("product_type", config.productId.toStdString())
        .withParameter("entity_type", preset.entityType.toStdString())
        .withParameter("name", preset.name.toStdString())
        .withParameter("hidden", hiddenText(preset.hidden))
        .withParameter("entity_metadata", toMultiLineJson(preset.entityMetadata));
    if (preset.impersonateUserId)
        form.withParameter("impersonate_user_id", *preset.impersonateUserId);
    if (preset.presetFolderId.isNotEmpty())
        form.withParameter("preset_folder_id", preset.presetFolderId.toStdString());
    form.withFile(octetStreamPart("preset_file", preset.fileName, bytesOf(preset.fileData)));

    const juce::String& address = endpointUrl(mirrexPresets);
    MirrexHttpRequest request;
    request.method = method;
    form.applyTo(request, address.toStdString(), true);
    return checkResponse(juce::URL(address), std::move(request), nullptr, registeredUserSession, statusCode);
}

juce::Result MirrexClient::postPreset(const PostPresetRequest& request, int* statusCode) const
{
    return sendPreset(request, "POST", statusCode);
}

juce::Result MirrexClient::updatePreset(const PostPresetRequest& request, int* statusCode) const
{
    return sendPreset(request, "PUT", statusCode);
}

juce::Result MirrexClient::postPresetFolder(const PresetFolderRequest& folder, int* statusCode) const
{
    MirrexFormBody form;
    form.withParameter("product_type", config.productId.toStdString())
        .withParameter("name", folder.name.toStdString())
        .withParameter("hidden", hiddenText(folder.hidden))
        .withParameter("entity_metadata", toMultiLineJson(folder.entityMetadata));
    if (folder.impersonateUserId)
        form.withParameter("impersonate_user_id", *folder.impersonateUserId);

    juce::Array<juce::var> presets;
    for (int i = 0; i < folder.presets.size(); ++i) {
        const PresetFolderItem& item = folder.presets.getReference(i);
        const std::string partName = "fpn_" + std::to_string(i);
        auto entry = std::make_unique<juce::DynamicObject>();
        entry->setProperty("name", item.name);
        entry->setProperty("entity_type", item.entityType);
        entry->setProperty("entity_metadata", item.entityMetadata);
        entry->setProperty("file_parameter_name", juce::String(partName));
        presets.add(juce::var(entry.release()));
        form.withFile(octetStreamPart(partName, item.fileName, bytesOf(item.fileData)));
    }
    form.withParameter("presets", toMultiLineJson(juce::var(presets)));

    const juce::String& address = endpointUrl(mirrexPresetsFoldersOneShot);
    MirrexHttpRequest request;
    request.method = "POST";
    form.applyTo(request, address.toStdString(), true);
    return checkResponse(juce::URL(address), std::move(request), nullptr, registeredUserSession, statusCode);
}

juce::Result MirrexClient::getUserInfo(MirrexUserInfo& info) const
{
    const juce::String& address = endpointUrl(mirrexUserInfo);
    MirrexHttpRequest request;
    MirrexFormBody().applyTo(request, address.toStdString(), false);
    juce::var answer;
    int status = 0;
    const juce::Result result =
        checkResponse(juce::URL(address), std::move(request), &answer, registeredUserSession, &status);
    info.statusCode = status;
    if (result.failed())
        return result;
    const juce::DynamicObject* object = answer.getDynamicObject();
    if (object == nullptr)
        return juce::Result::fail(invalidResponseMessage);

    info.name = textOf(*object, "name");
    info.userType = textOf(*object, "user_type");
    info.userCheckmark = integerOf(*object, "user_checkmark");
    info.numFollowers = integerOf(*object, "num_followers");
    info.numFollowees = integerOf(*object, "num_followees");
    info.image = textOf(*object, "image");
    info.bio = textOf(*object, "bio");
    info.imageUrl = textOf(*object, "image_url");
    if (const juce::var& following = object->getProperty("is_following"); following.isBool())
        info.isFollowing = static_cast<bool>(following);
    return juce::Result::ok();
}

juce::Result MirrexClient::updateUserProfile(const ProfileUpdate& update, int* statusCode) const
{
    MirrexFormBody form;
    if (update.bio)
        form.withParameter("bio", update.bio->toStdString());
    // The empty part keeps the request a multipart form when no picture is sent.
    form.withFile(octetStreamPart("placeholder", "placeholder", {}));
    if (update.profilePic)
        form.withFile(octetStreamPart("profile_pic", "profile_pic", bytesOf(*update.profilePic)));

    const juce::String& address = endpointUrl(mirrexUserInfo);
    MirrexHttpRequest request;
    request.method = "POST";
    form.applyTo(request, address.toStdString(), true);
    return checkResponse(juce::URL(address), std::move(request), nullptr, registeredUserSession, statusCode);
}

juce::Result MirrexClient::postUsageReports(const juce::Array<UsageReport>& reports, int* statusCode) const
{
    juce::Array<juce::var> rows;
    for (const UsageReport& report : reports) {
        auto row = std::make_unique<juce::DynamicObject>();
        row->setProperty("product_type", config.productId);
        row->setProperty("pack_name", report.packName);
        row->setProperty("total_usec", static_cast<int>(report.totalUsec));
        row->setProperty("initial_tstamp", static_cast<juce::int64>(report.initialTstamp));
        row->setProperty("last_call_tstamp", static_cast<juce::int64>(report.lastCallTstamp));
        rows.add(juce::var(row.release()));
    }

    const juce::String& address = endpointUrl(mirrexUsageReports);
    MirrexHttpRequest request;
    MirrexFormBody().withPostData(toMultiLineJson(juce::var(rows))).applyTo(request, address.toStdString(), false);
    return checkResponse(juce::URL(address), std::move(request), nullptr, automaticSession, statusCode);
}

juce::Result MirrexClient::getNotifications(NotificationsResponse& response) const
{
    const juce::String& address = endpointUrl(mirrexUserAnnouncements);
    MirrexHttpRequest request;
    MirrexFormBody()
        .withParameter("product_type", config.productId.toStdString())
        .applyTo(request, address.toStdString(), false);
    juce::var answer;
    int status = 0;
    const juce::Result result =
        checkResponse(juce::URL(address), std::move(request), &answer, automaticSession, &status);
    response.statusCode = status;
    if (result.failed())
        return result;
    const juce::Array<juce::var>* elements = answer.getArray();
    if (elements == nullptr)
        return juce::Result::fail(invalidResponseMessage);

    for (const juce::var& element : *elements) {
        const juce::DynamicObject* object = element.getDynamicObject();
        if (object == nullptr)
            return juce::Result::fail(invalidResponseMessage);
        const auto type = packTypeMap.find(textOf(*object, "notification_type"));
        if (type == packTypeMap.end())
            return juce::Result::fail("Invalid notification type in response");

        Notification notification;
        notification.id = textOf(*object, "id");
        notification.title = textOf(*object, "title");
        notification.description = textOf(*object, "description");
        notification.releaseDate = textOf(*object, "release_date");
        notification.image = textOf(*object, "image");
        notification.imageUrl = textOf(*object, "image_url");
        notification.notificationType = type->second;
        notification.seen = booleanOf(*object, "seen");
        if (notification.notificationType == packTypeMap.at("downloadable_pack")) {
            notification.version = integerOf(*object, "version");
            nlohmann::json metadata =
                nlohmann::json::parse(toMultiLineJson(object->getProperty("entity_metadata")), nullptr, false);
            if (metadata.is_discarded())
                return juce::Result::fail(invalidResponseMessage);
            notification.entityMetadata = std::move(metadata);
            notification.filenameInBucket = textOf(*object, "filename_in_bucket");
        } else {
            const juce::DynamicObject* preset = object->getProperty("preset").getDynamicObject();
            if (preset == nullptr)
                return juce::Result::fail(invalidResponseMessage);
            PresetInfo info;
            parsePresetInfo(*preset, info);
            notification.preset = std::move(info);
        }
        response.notifications.push_back(std::move(notification));
    }
    return juce::Result::ok();
}

juce::Result MirrexClient::markNotificationsSeen(const std::vector<NotificationKey>& keys, int* statusCode) const
{
    nlohmann::json array = nlohmann::json::array();
    for (const NotificationKey& key : keys) {
        nlohmann::json entry = {{"id", key.id}};
        for (const auto& [name, value] : packTypeMap)
            if (value == key.notificationType)
                entry["notification_type"] = name;
        array.push_back(std::move(entry));
    }
    std::string body;
    try {
        // Compact, UTF-8 kept as it is, members in name order (the default object type sorts them).
        body = array.dump();
    } catch (const nlohmann::json::type_error&) {
        if (statusCode != nullptr)
            *statusCode = 0;
        return juce::Result::fail("Invalid notification id");
    }

    const juce::URL url = juce::URL(endpointUrl(mirrexUserAnnouncements)).getChildURL("seen");
    MirrexHttpRequest request;
    request.method = "POST";
    MirrexFormBody().withPostData(std::move(body)).applyTo(request, url.toString(true).toStdString(), false);
    return checkResponse(url, std::move(request), nullptr, automaticSession, statusCode);
}

juce::Result MirrexClient::parsePresetInfo(const juce::DynamicObject& object, PresetInfo& info)
{
    info.id = textOf(object, "id");
    info.name = textOf(object, "name");
    info.entityType = textOf(object, "entity_type");
    info.downloadCount = integerOf(object, "download_count");
    info.likeCount = integerOf(object, "like_count");
    info.entityMetadata = object.getProperty("entity_metadata");
    info.userName = textOf(object, "user_name");
    info.userType = textOf(object, "user_type");
    info.userCheckmark = integerOf(object, "user_checkmark");
    info.createdAt = textOf(object, "created_at");
    info.liked = booleanOf(object, "liked");
    info.downloaded = booleanOf(object, "downloaded");
    info.belongs = booleanOf(object, "belongs");
    info.bookmarked = booleanOf(object, "bookmarked");
    info.image = textOf(object, "image");
    info.imageUrl = textOf(object, "image_url");
    if (const juce::Array<juce::var>* children = object.getProperty("children_presets").getArray()) {
        for (const juce::var& child : *children) {
            // Children are one level deep: only their own three members are read.
            if (const juce::DynamicObject* childObject = child.getDynamicObject())
                info.children.push_back(
                    {textOf(*childObject, "id"), textOf(*childObject, "name"), textOf(*childObject, "entity_type")});
        }
    }
    return juce::Result::ok();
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
    const std::optional<int64_t> modified = truncatedInt64Of(lastModified);
    if (!modified)
        throw std::runtime_error("last_modified is not a number within signed 64 bits");
    data.lastModified = *modified;
    const nlohmann::json& expire = object.at("expire_in_seconds");
    const std::optional<int64_t> expireSeconds = truncatedInt64Of(expire);
    if (expire.is_boolean())
        data.expireInSeconds = expire.get<bool>() ? 1 : 0;
    else if (expireSeconds && *expireSeconds >= INT32_MIN && *expireSeconds <= INT32_MAX)
        data.expireInSeconds = static_cast<int32_t>(*expireSeconds);
    else
        throw std::runtime_error("expire_in_seconds is neither a 32-bit number nor a boolean");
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
