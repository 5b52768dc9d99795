#pragma once

#include "services/exchange/MirrexHttpTransport.h"
#include "services/exchange/juce/MirrexServiceConfig.h"
#include "services/exchange/juce/MirrexSession.h"
#include "services/local/ConfigNamespace.h"

#include <juce_core/juce_core.h>
#include <nlohmann/json.hpp>

#include <cstdint>
#include <memory>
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

    /** Copies the configuration and builds the product headers; requests go through a libcurl transport with the
        product's limits. Any thread; allocates. */
    explicit MirrexClient(const MirrexServiceConfig& config);

    /** Like the other constructor, with the given transport (shared, used from any thread). */
    MirrexClient(const MirrexServiceConfig& config, std::shared_ptr<MirrexHttpTransport> transport);

    /** The configuration copied at construction. */
    const MirrexServiceConfig& getConfig() const noexcept { return config; }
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

    /** The failure text of an answer of the data requests below that does not have the expected form. */
    static constexpr const char* invalidResponseMessage = "Invalid response";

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
    SigninAnswer signin(MirrexEndpoint endpoint, const juce::String& accountToken, const std::string& postData,
                        MirrexLoginResult& result) const;

    MirrexServiceConfig config;
    juce::String productHeaders;
    std::shared_ptr<MirrexHttpTransport> transport;
};
