#pragma once

#include "services/exchange/MirrexHttpTransport.h"
#include "services/exchange/juce/MirrexServiceConfig.h"
#include "services/exchange/juce/MirrexSession.h"
#include "services/local/ConfigNamespace.h"

#include <juce_core/juce_core.h>
#include <nlohmann/json.hpp>

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

/** What a sign-in or registration request reports; the caller creates it. */
struct MirrexLoginResult
{
    /** HTTP status of the answer; 0 when no whole answer arrived. */
    int statusCode = 0;
    /** The service bearer token without "Bearer "; set only on success. */
    juce::String token;
    /** The answer's "username"; set only on success with a JSON object answer. */
    juce::String userName;
    /** loginV2 only: the answer's "anon", true when missing or when the answer is not a JSON object. */
    bool anon = false;
};

/** The argument of MirrexClient::registerUser. */
struct MirrexRegisterRequest
{
    /** The bearer token of the user's maker account. */
    juce::String accountToken;
    /** The service user name the user chose. */
    juce::String userName;
};

/** The signed-in user's profile, filled by MirrexClient::getUserInfo; the caller creates it (empty texts, zeros,
    `isFollowing` absent) and must not read it from another thread while it is filled. */
struct MirrexUserInfo
{
    /** "name" as text (UTF-8); a number reads as its decimal text, a missing member as empty. */
    std::string name;
    /** "user_type" as text. */
    std::string userType;
    /** "user_checkmark" as an integer; missing gives 0. */
    std::int32_t userCheckmark = 0;
    /** "num_followers" as an integer. */
    std::int32_t numFollowers = 0;
    /** "num_followees" as an integer. */
    std::int32_t numFollowees = 0;
    /** "image" as text. */
    std::string image;
    /** "bio" as text. */
    std::string bio;
    /** "image_url" as text. */
    std::string imageUrl;
    /** "is_following", set only when the answer holds a JSON boolean there; otherwise left as it was. */
    std::optional<bool> isFollowing;
    /** HTTP status of the last getUserInfo; 0 when no whole answer arrived. */
    std::int32_t statusCode = 0;
};

/** The announcement types by their names: "tessary_pack" is 0 and "downloadable_pack" 1. Constant; read from any
    thread without a lock. */
extern const std::map<std::string, std::int32_t> packTypeMap;

/** The HTTP client of the preset-sharing service. Every request blocks its calling thread until the answer is read
    or the request fails; nothing changes the client after construction, so one client serves several threads at
    once. Nothing is retried and nothing is thrown.
*/
class MirrexClient
{
public:
    /** The failure text when no whole answer arrived. */
    static constexpr const char* connectionErrorMessage =
        "An error has occurred while trying to connect to the Orvane Exchange Server.\n"
        "Please check your internet connection and try again.";
    /** The failure text of an answer that is not the JSON object expected, or too large. */
    static constexpr const char* unexpectedResponseMessage = "Unexpected response from server";
    /** The failure text of status 500. */
    static constexpr const char* serverErrorMessage = "Unexpected server error. Please try again later.";

    /** The failure text of an answer that is not of the kind a request expects. */
    static constexpr const char* invalidResponseMessage = "Invalid response";

    /** One preset to upload. */
    struct PostPresetRequest
    {
        /** Entity type of the preset, sent as "entity_type". */
        juce::String entityType;
        /** Name shown on the service, sent as "name". */
        juce::String name;
        /** Metadata object, sent as "entity_metadata" in JUCE's multi-line JSON. */
        juce::var entityMetadata;
        /** The serialised preset, sent as the file part "preset_file". */
        juce::MemoryBlock fileData;
        /** File name of the file part. */
        juce::String fileName;
        /** Folder on the service, sent as "preset_folder_id"; empty sends nothing. */
        juce::String presetFolderId;
        /** Sent as "hidden": "true" only when present and true, otherwise "false". */
        std::optional<bool> hidden;
        /** Sent as "impersonate_user_id" only when present, even when empty. */
        std::optional<std::string> impersonateUserId;
    };

    /** One preset of a folder upload: the first five fields of PostPresetRequest. */
    struct PresetFolderItem
    {
        juce::String entityType;
        juce::String name;
        juce::var entityMetadata;
        juce::MemoryBlock fileData;
        juce::String fileName;
    };

    /** A whole folder to upload in one request. */
    struct PresetFolderRequest
    {
        /** Folder name, sent as "name". */
        juce::String name;
        /** Folder metadata, sent as "entity_metadata" in JUCE's multi-line JSON text. */
        juce::var entityMetadata;
        /** The presets in upload order. */
        juce::Array<PresetFolderItem> presets;
        /** As in PostPresetRequest. */
        std::optional<bool> hidden;
        /** As in PostPresetRequest. */
        std::optional<std::string> impersonateUserId;
    };

    /** A change of the signed-in user's profile. */
    struct ProfileUpdate
    {
        /** New bio, sent as "bio" when present (even when empty). */
        std::optional<juce::String> bio;
        /** Encoded picture, sent as the file part "profile_pic" when present. */
        std::optional<juce::MemoryBlock> profilePic;
    };

    /** One row of usage statistics. */
    struct UsageReport
    {
        /** "pack_name": the amplifier model in use. */
        juce::String packName;
        /** "total_usec": microseconds of audio processed. */
        std::int32_t totalUsec = 0;
        /** "initial_tstamp": first processed block, ms since 1970-01-01 UTC. */
        std::int64_t initialTstamp = 0;
        /** "last_call_tstamp": last processed block, ms since 1970-01-01 UTC. */
        std::int64_t lastCallTstamp = 0;
    };

    /** One child of a preset entity: "id", "name" and "entity_type"; its own members are not read. */
    struct ChildPresetInfo
    {
        std::string id;
        std::string name;
        std::string entityType;
    };

    /** A preset entity of the service, read by parsePresetInfo. Each field holds the member of its name in snake case
        ("entityType" from "entity_type", "children" from "children_presets"). */
    struct PresetInfo
    {
        std::string id;
        std::string name;
        std::string entityType;
        std::int32_t downloadCount = 0;
        std::int32_t likeCount = 0;
        /** "entity_metadata" as parsed, unchanged. */
        juce::var entityMetadata;
        std::string userName;
        std::string userType;
        std::int32_t userCheckmark = 0;
        std::string createdAt;
        bool liked = false;
        bool downloaded = false;
        bool belongs = false;
        bool bookmarked = false;
        std::string image;
        std::string imageUrl;
        /** The objects of "children_presets", in order. */
        std::vector<ChildPresetInfo> children;
    };

    /** One announcement. Each field holds the member of its name in snake case ("releaseDate" from "release_date");
        copies copy the optional parts only when present. */
    struct Notification
    {
        std::string id;
        std::string title;
        std::string description;
        std::string releaseDate;
        std::string image;
        std::string imageUrl;
        /** A value of packTypeMap. */
        std::int32_t notificationType = 0;
        bool seen = false;
        /** Type 0 only: the announced preset. */
        std::optional<PresetInfo> preset;
        /** Type 1 only: "version" (0 when missing). */
        std::optional<std::int32_t> version;
        /** Type 1 only: "entity_metadata" (JSON null when missing). */
        std::optional<nlohmann::json> entityMetadata;
        /** Type 1 only: "filename_in_bucket" (empty when missing). */
        std::optional<std::string> filenameInBucket;
    };

    /** One announcement to mark as seen. */
    struct NotificationKey
    {
        std::string id;
        /** A value of packTypeMap; another value sends the id alone. */
        std::int32_t notificationType = 0;
    };

    /** What getNotifications fills. */
    struct NotificationsResponse
    {
        /** HTTP status of the answer; 0 when no whole answer arrived. */
        std::int32_t statusCode = 0;
        /** Appended to in answer order, also before a failure. */
        std::vector<Notification> notifications;
    };

    /** Copies the configuration and builds the product headers; requests go through a libcurl transport with the
        product's limits. Any thread; allocates. */
    explicit MirrexClient(const MirrexServiceConfig& config);

    /** Like the other constructor, with the given transport (shared, used from any thread). */
    MirrexClient(const MirrexServiceConfig& config, std::shared_ptr<MirrexHttpTransport> transport);

    /** The configuration copied at construction. */
    const MirrexServiceConfig& getConfig() const noexcept { return config; }
    /** The transport every request goes through (shared, safe from any thread). */
    const std::shared_ptr<MirrexHttpTransport>& getTransport() const noexcept { return transport; }
    /** The four product header lines joined by line feeds, without a final line feed. */
    const juce::String& getProductHeaders() const noexcept { return productHeaders; }

    /** `headers` followed, each after a line feed, by "authorization: Bearer " + `token` (even when empty), the
        "origin" of `url` (scheme, host and an explicit port only) and, when `jsonContent` is set,
        "Content-Type: application/json". Any thread; allocates. */
    static juce::String addAuthHeaders(const juce::String& headers, const juce::URL& url, const juce::String& token,
                                       bool jsonContent);

    /** Sends `request` (its own `url`, or `url` when it names none) with the product headers, the token of `session`
        (copied under its lock), the connection time-out of the configuration and a JSON content type unless the
        request carries its parameters in the body; any header lines the request held are replaced. The answer is
        parsed into `answer` when given. Succeeds for 200 to 299; fails with the texts of the common response check
        otherwise, and clears `session` on 401. `statusCode`, when given, receives the status (0 without an answer).
        Any thread; blocks; allocates. */
    juce::Result checkResponse(const juce::URL& url, MirrexHttpRequest request, juce::var* answer,
                               MirrexSession& session, int* statusCode = nullptr) const;

    /** The interactive sign-in ("/v1/login"): exchanges the account token for a service session. Success only for
        201 with a "Bearer " authorization header; 404 "Please register user", 401 "Login failed", any other status
        "Unexpected error occurred.". Touches no session. Any thread; blocks; allocates. */
    juce::Result login(const juce::String& accountToken, MirrexLoginResult& result) const;

    /** The automatic sign-in ("/v1/login_v2"): as login, and reports "anon"; 404 is "Unexpected error occurred.".
        Any thread; blocks; allocates. */
    juce::Result loginV2(const juce::String& accountToken, MirrexLoginResult& result) const;

    /** Registers `request.userName` ("/v1/register"), sending {"username"} as JUCE's multi-line JSON without a JSON
        content type. 500 fails with the server-error text; another status than 201 with the answer's "detail".
        Touches no session. Any thread (the sign-up flow calls it on the message thread); blocks; allocates. */
    juce::Result registerUser(const MirrexRegisterRequest& request, MirrexLoginResult& result) const;

    /** Uploads one new preset ("/v1/presets", POST) as a multipart form, every field before the file part, with the
        registered user's token. The answer's body is not read. `statusCode`, when given, receives the status. Fails as
        checkResponse does; a clash of names fails with the service's "... already exists for your user". Any thread;
        blocks; allocates. */
    juce::Result postPreset(const PostPresetRequest& request, int* statusCode) const;

    /** Sends the form of postPreset with PUT, replacing the user's preset of that name. Any thread; blocks;
        allocates. */
    juce::Result updatePreset(const PostPresetRequest& request, int* statusCode) const;

    /** Uploads a folder ("/v1/presets/folders_one_shot", POST): its fields, then "presets" (a JSON array naming the
        file part "fpn_<i>" of each item), then one file part per item; a folder without presets is sent url-encoded.
        Registered user's token. Any thread; blocks; allocates. */
    juce::Result postPresetFolder(const PresetFolderRequest& request, int* statusCode) const;

    /** Fetches the profile ("/v1/user_info", GET) into `info` with the registered user's token; `info.statusCode`
        receives the status. On failure `info` keeps its other content; a 2xx answer that is not a JSON object fails
        with "Invalid response". Any thread; blocks; allocates. */
    juce::Result getUserInfo(MirrexUserInfo& info) const;

    /** Sends "bio" when present, the empty file part "placeholder" and "profile_pic" when present, in that order, as
        a multipart POST to "/v1/user_info" with the registered user's token. Any thread; blocks; allocates. */
    juce::Result updateUserProfile(const ProfileUpdate& update, int* statusCode) const;

    /** Posts the rows as a JUCE multi-line JSON array ("/v1/usage_reports") with the automatic session's token; an
        empty list posts "[]". Any thread (the usage-report upload thread); blocks; allocates. */
    juce::Result postUsageReports(const juce::Array<UsageReport>& reports, int* statusCode) const;

    /** Fetches the product's announcements ("/v1/user_announcements?product_type=…") with the automatic session's
        token, appending them to `response.notifications` in answer order; `response.statusCode` receives the status.
        An answer that is not an array, an element that is not an object, a "tessary_pack" without an object
        "preset" or unreadable "entity_metadata" fail with "Invalid response", a type that packTypeMap does not know
        with "Invalid notification type in response"; the elements before the failing one stay appended. Any thread;
        blocks; allocates. */
    juce::Result getNotifications(NotificationsResponse& response) const;

    /** Posts the keys as compact JSON, members in name order ({"id":…,"notification_type":…}), to
        "/v1/user_announcements/seen" with the automatic session's token; a type that packTypeMap does not hold sends
        the id alone. An id that is not valid UTF-8 fails with "Invalid notification id" and sends nothing. Any
        thread; blocks; allocates. */
    juce::Result markNotificationsSeen(const std::vector<NotificationKey>& keys, int* statusCode) const;

    /** Fills `info` from the members of one preset object by JUCE's conversions (missing texts empty, integers 0,
        booleans false), and appends a child for each object in an array "children_presets". Always succeeds. Any
        thread; allocates. */
    static juce::Result parsePresetInfo(const juce::DynamicObject& object, PresetInfo& info);
    /** One downloadable pack of the service's list. */
    struct DownloadablePack
    {
        std::string id;
        std::string title;
        std::string description;
        std::string image;
        std::string imageUrl;
        std::string releaseDate;
        int32_t version = 0;
        nlohmann::json entityMetadata;
        std::string filenameInBucket;
    };

    /** One namespace of product data. */
    struct CachedNamespace
    {
        std::string namespaceName;
        nlohmann::json value;
        int64_t lastModified = 0;
        int32_t expireInSeconds = 0;
    };

    /** The answer of syncUserConfig: the status (0 without an answer) and the service's namespaces in answer order,
        each carrying the automatic session's user id, neither dirty nor sync-enabled. */
    struct UserConfigSyncResponse
    {
        int statusCode = 0;
        juce::Array<ConfigNamespace> namespaces;
    };

    /** The answer of getPopularPacks: the status and the whole answer (null when empty). */
    struct PopularPacksResponse
    {
        int statusCode = 0;
        nlohmann::json packs;
    };

    /** The answer of getDownloadablePacks: the status and the packs read so far, in answer order. */
    struct DownloadablePacksResponse
    {
        int statusCode = 0;
        std::vector<DownloadablePack> packs;
    };

    /** The answer of getProductDataBroadcast. */
    struct ProductDataResponse
    {
        int statusCode = 0;
        CachedNamespace data;
    };

    /** Sends the names and items of `namespaces` ("/v1/user_config_sync", POST, one compact JSON array) and reads
        the service's versions into `response`. Uses the automatic session. Any thread; blocks; allocates. */
    juce::Result syncUserConfig(const juce::Array<ConfigNamespace>& namespaces, UserConfigSyncResponse& response) const;
    /** Fetches the popular packs of the product ("/v1/usage_reports/popular"); any JSON shape is kept whole. Uses
        the automatic session. Any thread; blocks; allocates. */
    juce::Result getPopularPacks(PopularPacksResponse& response) const;
    /** Fetches the product's downloadable packs ("/v1/downloadable_packs"), a JSON array of objects. Uses the
        automatic session. Any thread; blocks; allocates. */
    juce::Result getDownloadablePacks(DownloadablePacksResponse& response) const;
    /** Fetches the product data of `namespaceName` ("/v1/product_data_broadcast"). Uses the automatic session. Any
        thread; blocks; allocates. */
    juce::Result getProductDataBroadcast(const std::string& namespaceName, ProductDataResponse& response) const;
    /** getProductDataBroadcast for the namespace "assistant". */
    juce::Result getAssistantBroadcastData(ProductDataResponse& response) const;

private:
    struct SigninAnswer;
    juce::Result sendPreset(const PostPresetRequest& request, const char* method, int* statusCode) const;
    const juce::String& endpointUrl(MirrexEndpoint endpoint) const;
    SigninAnswer signin(MirrexEndpoint endpoint, const juce::String& accountToken, const std::string& postData,
                        MirrexLoginResult& result) const;

    MirrexServiceConfig config;
    juce::String productHeaders;
    std::shared_ptr<MirrexHttpTransport> transport;
};
