#pragma once

#include "testing/TempFolder.h"

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace httplib {
class Server;
struct Request;
struct Response;
class ContentReader;
} // namespace httplib

namespace Vantor::testing {

/** A certificate and its private key, both PEM. */
struct MirrexTestCertificate
{
    std::string certificatePem;
    std::string privateKeyPem;
};

/** The certificates a TLS test server can present. */
enum class MirrexTestCertificateKind
{
    /** Valid now, for the IP address 127.0.0.1. */
    forLoopbackAddress,
    /** Valid now, for the host name "other.invalid" only. */
    forOtherName,
    /** For 127.0.0.1, but expired a day ago. */
    expired
};

/** Makes a fresh self-signed certificate (P-256 key) of the given kind. Allocates; throws std::runtime_error when
    the TLS library fails. */
MirrexTestCertificate makeMirrexTestCertificate(MirrexTestCertificateKind kind);

/** One account the server knows by its account token. */
struct MirrexTestAccount
{
    std::string email;
    /** The claim "sub" of the service tokens minted for this account. */
    std::string userId;
    /** The registered service user name; none until registered. */
    std::optional<std::string> serviceUser;
    /** What "/v1/login_v2" answers as "anon". */
    bool anonymous = true;
};

/** One part of a multipart body, in wire order. */
struct MirrexRecordedFormPart
{
    std::string name;
    std::string fileName;
    std::string contentType;
    std::string content;
};

/** A preset as the server keeps it. */
struct MirrexTestPreset
{
    std::string name;
    std::string entityType;
    std::string hidden;
    /** The metadata as received: text of a form field, or the JSON value of a folder's item written compactly. */
    std::string entityMetadata;
    std::string fileName;
    std::string fileBytes;
};

/** A folder as the server keeps it. */
struct MirrexTestFolder
{
    std::string name;
    std::string hidden;
    std::string entityMetadata;
    std::vector<MirrexTestPreset> presets;
};

/** What the server saw of one request. */
struct MirrexRecordedRequest
{
    std::string method;
    std::string path;
    /** The raw text after "?" (empty when none). */
    std::string query;
    /** Header name and value pairs as received, in the order received. */
    std::vector<std::pair<std::string, std::string>> headers;
    std::string body;
    std::vector<MirrexRecordedFormPart> formParts;

    /** The value of the first header of that name (compared without case); empty when none. */
    std::string header(const std::string& name) const;
    /** True when a header of that name (compared without case) was received. */
    bool hasHeader(const std::string& name) const;
};

/** An answer of an endpoint. */
struct MirrexTestAnswer
{
    int status = 200;
    std::string body;
    std::string contentType = "application/json";
    std::vector<std::pair<std::string, std::string>> headers;
};

/** How the "authorization" header of a sign-in answer is written. */
enum class MirrexAuthorizationStyle
{
    standard,        ///< "authorization: Bearer <token>"
    missing,         ///< no such header
    capitalisedName, ///< "Authorization: Bearer <token>"
    lowerCaseBearer  ///< "authorization: bearer <token>"
};

/** Misbehaviour of one path; the fields combine. */
struct MirrexTestFault
{
    /** Waits this long before answering. */
    std::chrono::milliseconds delay{0};
    /** Answers nothing until releaseHeldRequests(), the server stops or 10 s have passed. */
    bool holdUntilReleased = false;
    /** Announces the whole body in Content-Length, sends half of it and closes the connection. */
    bool dropMidBody = false;
    /** Answers its first half only, as a whole answer with a matching Content-Length. */
    bool truncateBody = false;
    /** Replaces the endpoint's answer (status, body, content type) when set. */
    std::optional<MirrexTestAnswer> answer;
    /** When not 0, the answer body is this many bytes of blanks instead. */
    std::size_t oversizedBodyBytes = 0;
    /** Sends an oversized body in chunks, without Content-Length. */
    bool chunked = false;
    /** Replaces the content type of the answer when not empty. */
    std::string contentType;
    /** The "authorization" header of a sign-in answer. */
    MirrexAuthorizationStyle authorization = MirrexAuthorizationStyle::standard;
};

/** The stand-in for the preset-sharing service that the client's tests talk to: an in-memory server on 127.0.0.1 at
    a free port, plain or TLS, that checks the product headers and the bearer token, records every request and can
    misbehave per path. Started by the constructor and stopped by the destructor.

    Built in: "/v1/login", "/v1/login_v2" and "/v1/register"; POST and PUT "/v1/presets" (kept per user; a POST of
    a name the user has answers 409, a PUT replaces); POST "/v1/presets/folders_one_shot" (multipart, or url-encoded
    without files); GET and POST "/v1/user_info"; POST "/v1/usage_reports" (keeps the arrays); GET
    "/v1/user_announcements" (needs "product_type") and POST "/v1/user_announcements/seen"; "/v1/user_config_sync",
    which merges the namespaces sent into those stored for the token's user (the newer time stamp wins, a tie keeps
    the stored item) and answers the merged namespaces; and "/v1/usage_reports/popular", "/v1/downloadable_packs"
    and "/v1/product_data_broadcast", which answer what setContent() stored (404 until then). Every one checks the
    bearer token. Other endpoints are added with setEndpoint(). Apart from these, GET
    "/license_service/api/version/<product id>" is the public version service: it needs neither product headers nor
    a token and answers {"version": ...} as set with setLatestVersion() (404 until then).
*/
class MirrexTestServer
{
public:
    /** Serves plain http. */
    MirrexTestServer();
    /** Serves https with a certificate of `kind`. */
    explicit MirrexTestServer(MirrexTestCertificateKind kind);
    ~MirrexTestServer();

    MirrexTestServer(const MirrexTestServer&) = delete;
    MirrexTestServer& operator=(const MirrexTestServer&) = delete;

    /** The port the server listens on. */
    int port() const noexcept { return listeningPort; }
    /** "http://127.0.0.1:<port>" or "https://127.0.0.1:<port>". */
    std::string baseUrl() const;
    /** A PEM file holding the served certificate (empty for plain http). */
    std::string caFile() const { return caFilePath; }

    /** Adds or replaces the account of `accountToken`. */
    void addAccount(const std::string& accountToken, MirrexTestAccount account);
    /** The account of `accountToken` as it stands now (registration changes it). */
    std::optional<MirrexTestAccount> account(const std::string& accountToken) const;

    /** The claim "exp" (seconds since 1970) of the service tokens minted from now on. */
    void setTokenExpiry(std::int64_t expSeconds);
    /** Mints a three-part service token for `userId` with the current expiry and accepts it as a bearer token. */
    std::string mintToken(const std::string& userId);
    /** A three-part token whose middle part is `payloadJson` in unpadded URL-safe Base64. */
    static std::string encodeToken(const std::string& payloadJson);

    /** The body (JSON) that the built-in content endpoint at `path` answers with status 200. */
    void setContent(const std::string& path, std::string body);
    /** Stores the items (stored-form JSON text) of the namespace `name` of `userId`. */
    void setConfigItems(const std::string& userId, const std::string& name, const std::string& itemsJson);
    /** The stored items of the namespace `name` of `userId` (compact JSON text; empty when none). */
    std::string configItems(const std::string& userId, const std::string& name) const;

    /** The path of the version service for `productId`. */
    static std::string versionPath(const std::string& productId);
    /** Makes the version service answer {"version": `version`} for `productId`, with status 200. */
    void setLatestVersion(const std::string& productId, const std::string& version);

    /** Makes `path` misbehave as described (replacing an earlier fault). */
    void setFault(const std::string& path, MirrexTestFault fault);
    /** Lets every held request answer. */
    void releaseHeldRequests();
    /** Waits up to `timeout` until `count` requests are held; true when they are. */
    bool waitUntilHeld(int count, std::chrono::milliseconds timeout);

    /** An endpoint: gets the request as recorded and its bearer token (without "Bearer "). Runs on a server thread
        without the server's lock held. */
    using Endpoint = std::function<MirrexTestAnswer(const MirrexRecordedRequest& request, const std::string& token)>;
    /** Serves `method` at `path` (after the product-header and bearer checks). */
    void setEndpoint(const std::string& method, const std::string& path, Endpoint endpoint);

    /** Every request received so far, in order. */
    std::vector<MirrexRecordedRequest> requests() const;

    /** The presets kept for `userId`, in the order first posted. */
    std::vector<MirrexTestPreset> presets(const std::string& userId) const;
    /** The folders received from `userId`, in order. */
    std::vector<MirrexTestFolder> folders(const std::string& userId) const;
    /** The bodies of every accepted "/v1/usage_reports" request, in order. */
    std::vector<std::string> usageReports() const;
    /** The JSON array that "/v1/user_announcements" answers for `productType` (others get "[]"); an element whose
        "id" a user marked seen is answered with "seen" true for that user. */
    void setAnnouncements(const std::string& productType, const std::string& jsonArray);
    /** The ids `userId` marked seen, in order. */
    std::vector<std::string> seenAnnouncements(const std::string& userId) const;

    /** The name and value pairs of an url-encoded body in order ("+" is a blank; a name without "=" has an empty
        value). */
    static std::vector<std::pair<std::string, std::string>> decodeUrlEncoded(const std::string& body);

private:
    void start();
    void handle(const httplib::Request& request, httplib::Response& response, const httplib::ContentReader* reader);
    MirrexTestAnswer dispatch(const MirrexRecordedRequest& request, const std::string& token);
    MirrexTestAnswer signin(const std::string& token, bool version2);
    MirrexTestAnswer registerUser(const MirrexRecordedRequest& request, const std::string& token);
    void addDataEndpoints();
    std::string userOf(const std::string& token) const;
    MirrexTestAnswer putPreset(const MirrexRecordedRequest& request, const std::string& token, bool replace);
    MirrexTestAnswer postFolder(const MirrexRecordedRequest& request, const std::string& token);
    MirrexTestAnswer userInfo(const std::string& token);
    MirrexTestAnswer updateUserInfo(const MirrexRecordedRequest& request, const std::string& token);
    MirrexTestAnswer announcements(const MirrexRecordedRequest& request, const std::string& token);
    MirrexTestAnswer markSeen(const MirrexRecordedRequest& request, const std::string& token);
    MirrexTestAnswer syncUserConfig(const MirrexRecordedRequest& request, const std::string& token);

    TempFolder folder;
    std::unique_ptr<httplib::Server> server;
    std::thread listener;
    int listeningPort = 0;
    bool tls = false;
    std::string caFilePath;

    mutable std::mutex mutex;
    std::condition_variable heldChanged;
    int heldCount = 0;
    std::uint64_t releaseGeneration = 0;
    bool stopping = false;
    std::map<std::string, MirrexTestAccount> accounts;
    std::vector<std::string> serviceTokens;
    std::map<std::string, std::string> contents;
    std::map<std::string, std::string> latestVersions;
    std::map<std::pair<std::string, std::string>, std::string> configNamespaces;
    std::int64_t tokenExpiry = 0;
    std::map<std::string, MirrexTestFault> faults;
    std::map<std::pair<std::string, std::string>, Endpoint> endpoints;
    std::vector<MirrexRecordedRequest> recorded;
    std::map<std::string, std::string> tokenUsers;
    std::map<std::string, std::vector<MirrexTestPreset>> presetsByUser;
    std::map<std::string, std::vector<MirrexTestFolder>> foldersByUser;
    std::map<std::string, std::pair<std::string, std::string>> profiles; // bio and picture by user
    std::vector<std::string> reports;
    std::map<std::string, std::string> announcementsByProduct;
    std::map<std::string, std::vector<std::string>> seenByUser;
};

} // namespace Vantor::testing
