#include "testing/exchange/MirrexTestServer.h"

#include <httplib.h>
#include <nlohmann/json.hpp>
#include <openssl/bio.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <fstream>
#include <random>
#include <stdexcept>

#if defined(__SANITIZE_THREAD__)
// The server library is a prebuilt, uninstrumented shared library: the thread sanitizer cannot see the guards of its
// function-local statics (the regular expressions its parser builds on first use) and reports their first use on two
// worker threads as a race. Only reports with a frame inside that library are silenced; the client's transport,
// which runs on the tests' own threads, stays fully checked.
extern "C" const char* __tsan_default_suppressions()
{
    return "race:libcpp-httplib.so\n";
}
#endif

namespace Vantor::testing {

namespace {

// The sizes are compared first because this form of std::equal reads as many characters from b as
// a has. The lambda takes unsigned char since std::tolower is undefined for negative values.
bool equalsIgnoringCase(const std::string& a, const std::string& b)
{
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](unsigned char x, unsigned char y) {
               return std::tolower(x) == std::tolower(y);
           });
}

// Encodes with the URL-safe alphabet and without '=' padding, as the parts of a JWT are written.
// Three bytes give four characters, and one or two left-over bytes give two or three: "Man"
// becomes "TWFu", "Ma" becomes "TWE" and "M" becomes "TQ".
std::string base64Url(const std::string& bytes)
{
    static constexpr char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";
    std::string out;
    size_t i = 0;
    // Written as i + 2 < size, because size - 2 would wrap around for inputs shorter than two
    // bytes.
    for (; i + 2 < bytes.size(); i += 3) {
        // The casts keep bytes above 127 from being sign-extended into the bits of their
        // neighbours.
        const unsigned v = static_cast<unsigned char>(bytes[i]) << 16 | static_cast<unsigned char>(bytes[i + 1]) << 8 |
                           static_cast<unsigned char>(bytes[i + 2]);
        out += alphabet[v >> 18 & 63];
        out += alphabet[v >> 12 & 63];
        out += alphabet[v >> 6 & 63];
        out += alphabet[v & 63];
    }
    if (i + 1 == bytes.size()) {
        const unsigned v = static_cast<unsigned char>(bytes[i]) << 16;
        out += alphabet[v >> 18 & 63];
        out += alphabet[v >> 12 & 63];
    } else if (i + 2 == bytes.size()) {
        const unsigned v = static_cast<unsigned char>(bytes[i]) << 16 | static_cast<unsigned char>(bytes[i + 1]) << 8;
        out += alphabet[v >> 18 & 63];
        out += alphabet[v >> 12 & 63];
        out += alphabet[v >> 6 & 63];
    }
    return out;
}

// Builds an error answer whose body is {"detail": text}, with no extra headers. Building it
// through the JSON library escapes quotes in the text.
MirrexTestAnswer detail(int status, const std::string& text)
{
    return {status, nlohmann::json{{"detail", text}}.dump(), "application/json", {}};
}

// Turns a failed OpenSSL step into an exception that names the step; the Owned objects built so
// far free their handles as it unwinds.
void check(bool ok, const char* what)
{
    if (!ok)
        throw std::runtime_error(std::string("test certificate: ") + what);
}

// Frees an OpenSSL object at the end of the scope. It may hold null, which OpenSSL's free
// functions accept, so the check can follow the construction. Build it in place and do not copy
// it: both copies would free the same pointer.
template <typename T, void (*Free)(T*)>
struct Owned
{
    T* p;
    ~Owned() { Free(p); }
};

// The pointer refers to memory the BIO still owns and has no terminating zero, so the text is
// copied by its length before the BIO is freed.
std::string pemOf(BIO* bio)
{
    char* data = nullptr;
    const long length = BIO_get_mem_data(bio, &data);
    return std::string(data, static_cast<size_t>(length));
}

// dispatch only asks whether these headers are present, not what they hold, and names the first
// one missing in this order.
constexpr const char* productHeaderNames[] = {"Orvane-Product-Name", "Orvane-Product-Version",
                                              "Orvane-Preset-API-Version", "Orvane-System-Information"};

} // namespace

// Makes a fresh P-256 key and a certificate signed with that same key, and returns both as PEM
// text. The expired kind differs only in its dates and forOtherName only in its names, so a client
// test can tell which check refused the connection. Everything the certificate states must be set
// before X509_sign, because the signature covers it.
MirrexTestCertificate makeMirrexTestCertificate(MirrexTestCertificateKind kind)
{
    Owned<EVP_PKEY, EVP_PKEY_free> key{EVP_EC_gen("P-256")};
    check(key.p != nullptr, "key");
    Owned<X509, X509_free> cert{X509_new()};
    check(cert.p != nullptr, "certificate");
    // The version field counts from zero, so 2 means X.509 version 3, the one that allows the
    // extensions added below.
    X509_set_version(cert.p, 2);
    static std::atomic<long> serial{1};
    // Each certificate of the process gets its own serial number, even when several threads make
    // one, so that two with the same issuer name stay distinguishable.
    ASN1_INTEGER_set(X509_get_serialNumber(cert.p), serial++);
    // The command-line tool refuses a negative validity, so the expired certificate's dates are set here directly.
    const long day = 24L * 3600L;
    const bool expired = kind == MirrexTestCertificateKind::expired;
    // The start lies an hour back so that it is already valid at first use. The expired kind runs
    // from two days ago to one day ago: a well-formed period that is wholly in the past.
    X509_gmtime_adj(X509_getm_notBefore(cert.p), expired ? -2 * day : -3600);
    X509_gmtime_adj(X509_getm_notAfter(cert.p), expired ? -day : day);
    X509_set_pubkey(cert.p, key.p);

    X509_NAME* name = X509_get_subject_name(cert.p);
    const std::string commonName = kind == MirrexTestCertificateKind::forOtherName ? "other.invalid" : "127.0.0.1";
    // The first -1 takes the length from the terminated string; the second -1 and the 0 append the
    // entry as a new name component.
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>(commonName.c_str()), -1,
                               -1, 0);
    // Issuer and subject are the same name, which makes the certificate self-signed and lets a
    // client verify it with itself as the authority.
    X509_set_issuer_name(cert.p, name);

    X509V3_CTX context;
    X509V3_set_ctx_nodb(&context);
    // The certificate is given as both issuer and subject of the extensions, in keeping with its
    // own signature.
    X509V3_set_ctx(&context, cert.p, cert.p, nullptr, nullptr, 0);
    const std::string altName = kind == MirrexTestCertificateKind::forOtherName ? "DNS:other.invalid" : "IP:127.0.0.1";
    // The alternative name is what a client compares with the host it connected to. An address
    // needs an IP entry, since a DNS entry holding the same digits would not match it. CA:TRUE
    // lets the certificate serve as its own trust anchor.
    for (const auto& [nid, value] : {std::pair{NID_basic_constraints, std::string("critical,CA:TRUE")},
                                     std::pair{NID_subject_alt_name, altName}}) {
        X509_EXTENSION* extension = X509V3_EXT_conf_nid(nullptr, &context, nid, value.c_str());
        check(extension != nullptr, "extension");
        X509_add_ext(cert.p, extension, -1);
        // X509_add_ext stores a copy, so this one still has to be freed here.
        X509_EXTENSION_free(extension);
    }
    // X509_sign returns the size of the signature on success, hence the comparison with zero
    // rather than one.
    check(X509_sign(cert.p, key.p, EVP_sha256()) > 0, "signature");

    Owned<BIO, BIO_free_all> certificateBio{BIO_new(BIO_s_mem())};
    Owned<BIO, BIO_free_all> keyBio{BIO_new(BIO_s_mem())};
    check(PEM_write_bio_X509(certificateBio.p, cert.p) == 1, "certificate PEM");
    // No cipher is given, so the key is written unencrypted and can be read back without a
    // password.
    check(PEM_write_bio_PrivateKey(keyBio.p, key.p, nullptr, nullptr, 0, nullptr, nullptr) == 1, "key PEM");
    return {pemOf(certificateBio.p), pemOf(keyBio.p)};
}

// Returns the first header of that name in recorded order, ignoring case. An absent header and an
// empty one both give an empty string; hasHeader tells them apart.
std::string MirrexRecordedRequest::header(const std::string& name) const
{
    for (const auto& [key, value] : headers)
        if (equalsIgnoringCase(key, name))
            return value;
    return {};
}

bool MirrexRecordedRequest::hasHeader(const std::string& name) const
{
    return std::any_of(headers.begin(), headers.end(),
                       [&](const auto& h) { return equalsIgnoringCase(h.first, name); });
}

MirrexTestServer::MirrexTestServer()
{
    server = std::make_unique<httplib::Server>();
    start();
}

// Serves HTTPS with a certificate made for this server alone. The certificate, without its key, is
// also written to a file in the server's temporary folder, which a client can load as its only
// trusted authority.
MirrexTestServer::MirrexTestServer(MirrexTestCertificateKind kind) : tls(true)
{
    const MirrexTestCertificate certificate = makeMirrexTestCertificate(kind);
    caFilePath = folder.child("served-certificate.pem");
    // The temporary stream closes at the end of this statement, so the file is complete before the
    // server accepts a connection.
    std::ofstream(caFilePath, std::ios::binary) << certificate.certificatePem;

    // These BIOs read the PEM strings in place, and -1 means up to the terminating zero. The
    // strings must therefore outlive them, which they do because certificate is declared first.
    Owned<BIO, BIO_free_all> certificateBio{BIO_new_mem_buf(certificate.certificatePem.data(), -1)};
    Owned<BIO, BIO_free_all> keyBio{BIO_new_mem_buf(certificate.privateKeyPem.data(), -1)};
    Owned<X509, X509_free> cert{PEM_read_bio_X509(certificateBio.p, nullptr, nullptr, nullptr)};
    Owned<EVP_PKEY, EVP_PKEY_free> key{PEM_read_bio_PrivateKey(keyBio.p, nullptr, nullptr, nullptr)};
    check(cert.p != nullptr && key.p != nullptr, "reading back");
    server = std::make_unique<httplib::SSLServer>(cert.p, key.p);
    start();
}

// Shared by both constructors, after they have created the server object. The endpoints and routes
// are registered before the port is bound and the thread starts, so the first request already
// finds all of them.
void MirrexTestServer::start()
{
    // Seconds since the epoch, one hour from now, as the exp field of a JWT counts them.
    tokenExpiry = std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch() +
                                                                   std::chrono::hours(1))
                      .count();
    setEndpoint("POST", "/v1/login",
                [this](const MirrexRecordedRequest&, const std::string& token) { return signin(token, false); });
    setEndpoint("POST", "/v1/login_v2",
                [this](const MirrexRecordedRequest&, const std::string& token) { return signin(token, true); });
    setEndpoint("POST", "/v1/register", [this](const MirrexRecordedRequest& request, const std::string& token) {
        return registerUser(request, token);
    });
    addDataEndpoints();
    setEndpoint("POST", "/v1/user_config_sync", [this](const MirrexRecordedRequest& request, const std::string& token) {
        return syncUserConfig(request, token);
    });
    // The body is looked up at each request, so a test may set or change it while the server runs.
    // Until setContent has been called for the path, the answer is 404.
    for (const char* path : {"/v1/usage_reports/popular", "/v1/downloadable_packs", "/v1/product_data_broadcast"})
        setEndpoint("GET", path, [this, path = std::string(path)](const MirrexRecordedRequest&, const std::string&) {
            std::lock_guard lock(mutex);
            const auto it = contents.find(path);
            return it == contents.end() ? detail(404, "Not found")
                                        : MirrexTestAnswer{200, it->second, "application/json", {}};
        });

    // Every method and path reaches one handler, so that unusual paths (a doubled slash) are recorded as sent.
    // Bodies are read through a content reader, which keeps multipart parts in wire order.
    const auto plain = [this](const httplib::Request& req, httplib::Response& res) { handle(req, res, nullptr); };
    const auto withBody = [this](const httplib::Request& req, httplib::Response& res,
                                 const httplib::ContentReader& reader) { handle(req, res, &reader); };
    server->Get(".*", plain);
    server->Delete(".*", plain);
    server->Post(".*", withBody);
    server->Put(".*", withBody);
    // Closes a kept-alive connection after one idle second, so that it does not occupy a worker
    // thread for longer.
    server->set_keep_alive_timeout(1);
    // Binding happens here rather than on the thread, so the port is known, and a failure can be
    // thrown to the caller, before any thread exists.
    listeningPort = server->bind_to_any_port("127.0.0.1");
    if (listeningPort <= 0)
        throw std::runtime_error("test server: no free port");
    listener = std::thread([this] { server->listen_after_bind(); });
    // Waits until the server runs, so that a destructor called right after construction has a
    // running server to stop, and its join can return.
    while (!server->is_running())
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

// Held requests are let go first, then the server is stopped and its thread joined. Without the
// first step a held request would keep its worker busy until its ten-second limit.
MirrexTestServer::~MirrexTestServer()
{
    {
        // Set under the mutex so that a handler cannot check the flag, miss the notification and
        // only then start to wait.
        std::lock_guard lock(mutex);
        stopping = true;
    }
    heldChanged.notify_all();
    server->stop();
    listener.join();
}

std::string MirrexTestServer::baseUrl() const
{
    return std::string(tls ? "https" : "http") + "://127.0.0.1:" + std::to_string(listeningPort);
}

// The key is the token a client signs in with; adding the same token again replaces the account.
// Two tokens may carry the same user id and then share presets, configuration and profile.
void MirrexTestServer::addAccount(const std::string& accountToken, MirrexTestAccount newAccount)
{
    std::lock_guard lock(mutex);
    accounts[accountToken] = std::move(newAccount);
}

// Returns a copy, so a test can see what registerUser changed while the server goes on working.
std::optional<MirrexTestAccount> MirrexTestServer::account(const std::string& accountToken) const
{
    std::lock_guard lock(mutex);
    const auto it = accounts.find(accountToken);
    return it == accounts.end() ? std::nullopt : std::optional(it->second);
}

// Applies to tokens minted from now on. A time in the past gives a client an expired token, but
// dispatch still accepts it, because it looks tokens up in a list and does not read their exp
// field.
void MirrexTestServer::setTokenExpiry(std::int64_t expSeconds)
{
    std::lock_guard lock(mutex);
    tokenExpiry = expSeconds;
}

// Joins header, payload and signature in the three-part form of a JWT. The signature is fixed
// text, not an HMAC of the rest, so this suits clients that read the payload without verifying it.
// Equal payloads give equal tokens.
std::string MirrexTestServer::encodeToken(const std::string& payloadJson)
{
    return base64Url(R"({"alg":"HS256","typ":"JWT"})") + "." + base64Url(payloadJson) + "." +
           base64Url("test-signature");
}

// Creates a service token and records whose it is, so that dispatch accepts it and userOf finds
// the user. It takes the mutex itself, so callers must have released theirs. Minting twice for one
// user with the same expiry gives the same text, which the lookups tolerate.
std::string MirrexTestServer::mintToken(const std::string& userId)
{
    std::lock_guard lock(mutex);
    const std::string token = encodeToken(nlohmann::json{{"sub", userId}, {"exp", tokenExpiry}}.dump());
    serviceTokens.push_back(token);
    tokenUsers[token] = userId;
    return token;
}

// With an empty id this is the prefix by which dispatch recognises version requests.
std::string MirrexTestServer::versionPath(const std::string& productId)
{
    return "/license_service/api/version/" + productId;
}

void MirrexTestServer::setLatestVersion(const std::string& productId, const std::string& version)
{
    std::lock_guard lock(mutex);
    latestVersions[productId] = version;
}

// Only the three content paths registered in start read this map. A body set for another path is
// stored, but is not served unless an endpoint for that path reads it.
void MirrexTestServer::setContent(const std::string& path, std::string body)
{
    std::lock_guard lock(mutex);
    contents[path] = std::move(body);
}

// The text is stored unparsed and replaces the whole namespace without comparing time stamps;
// syncUserConfig parses it at the next sync that names it.
void MirrexTestServer::setConfigItems(const std::string& userId, const std::string& name, const std::string& itemsJson)
{
    std::lock_guard lock(mutex);
    configNamespaces[{userId, name}] = itemsJson;
}

// Gives an empty string for a namespace that was neither set nor synced, which differs from "{}",
// the text of a synced namespace without items.
std::string MirrexTestServer::configItems(const std::string& userId, const std::string& name) const
{
    std::lock_guard lock(mutex);
    const auto it = configNamespaces.find({userId, name});
    return it == configNamespaces.end() ? std::string() : it->second;
}

// Merges each namespace sent into the stored one of the token's user and answers with the merged
// whole. With stored time stamps a=10 and b=10, sending a=12 and b=9 replaces a, keeps b and
// returns both. Namespaces are handled in order, so those before a refused one stay merged.
MirrexTestAnswer MirrexTestServer::syncUserConfig(const MirrexRecordedRequest& request, const std::string& token)
{
    // With exceptions switched off, malformed JSON gives a discarded value, which is not an array,
    // and so ends in the same 422.
    const nlohmann::json sent = nlohmann::json::parse(request.body, nullptr, false);
    if (!sent.is_array())
        return detail(422, "Expected an array");
    std::lock_guard lock(mutex);
    const auto user = tokenUsers.find(token);
    const std::string userId = user == tokenUsers.end() ? std::string() : user->second;
    nlohmann::json answer = nlohmann::json::array();
    for (const nlohmann::json& space : sent) {
        if (!space.is_object() || !space.contains("name") || !space["name"].is_string() || !space.contains("items") ||
            !space["items"].is_object())
            return detail(422, "Expected {name, items}");
        const std::string name = space["name"].get<std::string>();
        // The reference is to the map's own entry, created empty for a new namespace; an empty
        // text then counts as an object without items.
        std::string& storedText = configNamespaces[{userId, name}];
        nlohmann::json stored = nlohmann::json::parse(storedText.empty() ? "{}" : storedText, nullptr, false);
        // A missing or non-numeric time stamp makes at or get throw, and the request is refused
        // before storedText is rewritten. A key that is not stored yet is taken over without a
        // look at its time stamp.
        try {
            for (const auto& [key, item] : space["items"].items()) {
                // The newer time stamp wins; on a tie the stored item stays.
                if (!stored.contains(key) ||
                    item.at("timestamp").get<std::int64_t>() > stored[key].at("timestamp").get<std::int64_t>())
                    stored[key] = item;
            }
        } catch (const nlohmann::json::exception&) {
            return detail(422, "Expected items of {value, timestamp}");
        }
        storedText = stored.dump();
        answer.push_back({{"name", name}, {"items", stored}});
    }
    return {200, answer.dump(), "application/json", {}};
}

// Applies to every later request for this path, whatever its method, until another fault is set
// for it.
void MirrexTestServer::setFault(const std::string& path, MirrexTestFault fault)
{
    std::lock_guard lock(mutex);
    faults[path] = std::move(fault);
}

// Counts releases instead of setting a flag: each held request remembers the number at its arrival
// and leaves when it changes. A release so frees the requests held now, and one that arrives later
// is held again.
void MirrexTestServer::releaseHeldRequests()
{
    {
        std::lock_guard lock(mutex);
        ++releaseGeneration;
    }
    heldChanged.notify_all();
}

// Counts the requests held at this moment, not all that ever were. It returns at once when enough
// are held already, and false when the time runs out.
bool MirrexTestServer::waitUntilHeld(int count, std::chrono::milliseconds timeout)
{
    std::unique_lock lock(mutex);
    return heldChanged.wait_for(lock, timeout, [&] { return heldCount >= count; });
}

// Replaces any endpoint for the same method and exact path, so a test can override a built-in one,
// even while the server runs. The endpoint is called without the mutex, possibly on several
// threads at once.
void MirrexTestServer::setEndpoint(const std::string& method, const std::string& path, Endpoint endpoint)
{
    std::lock_guard lock(mutex);
    endpoints[{method, path}] = std::move(endpoint);
}

// Returns a copy, because the server's threads may append to the list while the test reads it.
std::vector<MirrexRecordedRequest> MirrexTestServer::requests() const
{
    std::lock_guard lock(mutex);
    return recorded;
}

// Copies the request into a record, stores it, holds or delays it if asked, gets an answer, and
// then spoils and sends that answer. Recording comes before holding and answering, so once a test
// sees a request held or answered, requests() already contains it.
void MirrexTestServer::handle(const httplib::Request& req, httplib::Response& res, const httplib::ContentReader* reader)
{
    MirrexRecordedRequest request;
    request.method = req.method;
    request.path = req.path;
    // Taken from the raw target, so the query stays percent-encoded as the client sent it.
    const size_t question = req.target.find('?');
    if (question != std::string::npos)
        request.query = req.target.substr(question + 1);
    for (const auto& [name, value] : req.headers)
        request.headers.emplace_back(name, value);
    // For multipart bodies the first callback opens a part and the second appends to the latest
    // one. Content can arrive in several pieces, so it must be appended rather than assigned.
    if (reader != nullptr) {
        if (req.is_multipart_form_data()) {
            (*reader)(
                [&](const httplib::MultipartFormData& part) {
                    request.formParts.push_back({part.name, part.filename, part.content_type, {}});
                    return true;
                },
                [&](const char* data, size_t length) {
                    request.formParts.back().content.append(data, length);
                    return true;
                });
        } else {
            (*reader)([&](const char* data, size_t length) {
                request.body.append(data, length);
                return true;
            });
        }
    }

    // Copied out of the map so that it can be used after the mutex is released, even if the test
    // changes the fault meanwhile.
    MirrexTestFault fault;
    {
        std::unique_lock lock(mutex);
        recorded.push_back(request);
        if (const auto it = faults.find(request.path); it != faults.end())
            fault = it->second;
        if (fault.holdUntilReleased) {
            ++heldCount;
            heldChanged.notify_all();
            // Read under the same lock that counted the request as held, so a release that follows
            // waitUntilHeld is sure to change this number. Waiting gives the mutex up, so other
            // requests go on.
            const std::uint64_t generation = releaseGeneration;
            // Bounded, so that a client that fails to give up makes its test fail instead of hanging it.
            heldChanged.wait_for(lock, std::chrono::seconds(10),
                                 [&] { return stopping || releaseGeneration != generation; });
            --heldCount;
        }
    }
    // Slept without the mutex, so only this request is slow.
    if (fault.delay.count() > 0)
        std::this_thread::sleep_for(fault.delay);

    // Only the exact spelling "Bearer " counts, and its seven characters are cut off. A missing
    // header or another scheme gives an empty token.
    const std::string authorization = request.header("authorization");
    const std::string token = authorization.rfind("Bearer ", 0) == 0 ? authorization.substr(7) : std::string();
    // A fixed answer replaces dispatch altogether: neither headers nor token are checked, and no
    // endpoint changes the stored state.
    MirrexTestAnswer answer = fault.answer ? *fault.answer : dispatch(request, token);

    // Respells the header that carries the service token, to test that a client accepts any case.
    // For example, "Bearer abc" becomes "bearer abc"; the min keeps substr from throwing on a
    // value shorter than seven characters.
    for (auto& [name, value] : answer.headers) {
        if (!equalsIgnoringCase(name, "authorization"))
            continue;
        if (fault.authorization == MirrexAuthorizationStyle::capitalisedName)
            name = "Authorization";
        else if (fault.authorization == MirrexAuthorizationStyle::lowerCaseBearer)
            value = "bearer " + value.substr(std::min<size_t>(7, value.size()));
    }
    if (fault.authorization == MirrexAuthorizationStyle::missing)
        answer.headers.erase(std::remove_if(answer.headers.begin(), answer.headers.end(),
                                            [](const auto& h) { return equalsIgnoringCase(h.first, "authorization"); }),
                             answer.headers.end());
    // The body faults apply in this order, so with both set the client gets half of the oversized
    // body.
    if (fault.oversizedBodyBytes > 0)
        answer.body.assign(fault.oversizedBodyBytes, ' ');
    // Cut before the length is announced, so the response is complete as HTTP but its JSON breaks
    // off: 101 bytes become 50. dropMidBody below breaks the transfer itself instead.
    if (fault.truncateBody)
        answer.body.resize(answer.body.size() / 2);
    if (!fault.contentType.empty())
        answer.contentType = fault.contentType;

    res.status = answer.status;
    for (const auto& [name, value] : answer.headers)
        res.set_header(name, value);
    // Announces the full length but writes only the first half. When the library asks for the
    // rest, with an offset above zero, returning false ends the transfer early.
    if (fault.dropMidBody) {
        // The library calls the provider after this method has returned, so the body is kept alive
        // by the shared pointer in the lambda.
        const auto body = std::make_shared<std::string>(answer.body);
        res.set_content_provider(body->size(), answer.contentType,
                                 [body](size_t offset, size_t, httplib::DataSink& sink) {
                                     if (offset > 0)
                                         return false;
                                     sink.write(body->data(), body->size() / 2);
                                     return true;
                                 });
    } else if (fault.chunked) {
        // Sent without an announced length in pieces of at most 65536 bytes: 150000 bytes go out
        // as 65536, 65536 and 18928. The call after the last piece finds nothing left and ends the
        // stream.
        const auto body = std::make_shared<std::string>(answer.body);
        res.set_chunked_content_provider(answer.contentType, [body](size_t offset, httplib::DataSink& sink) {
            if (offset >= body->size()) {
                sink.done();
                return true;
            }
            const size_t length = std::min<size_t>(64 * 1024, body->size() - offset);
            sink.write(body->data() + offset, length);
            return true;
        });
    } else {
        res.set_content(answer.body, answer.contentType);
    }
}

// The order of the checks decides the status: a missing product header gives 400 before an unknown
// token gives 401, and only then does an unknown method or path give 404. The endpoint is copied
// and called after the mutex is released, because the endpoints lock it themselves.
MirrexTestAnswer MirrexTestServer::dispatch(const MirrexRecordedRequest& request, const std::string& token)
{
    Endpoint endpoint;
    {
        std::lock_guard lock(mutex);
        // The version service is public: the product asks it before any sign-in and sends no product headers.
        const std::string versionPrefix = versionPath("");
        // rfind with position 0 matches only at the start of the path. What follows the prefix is
        // the product id, so ".../version/abc" looks up "abc".
        if (request.method == "GET" && request.path.rfind(versionPrefix, 0) == 0) {
            const auto it = latestVersions.find(request.path.substr(versionPrefix.size()));
            return it == latestVersions.end()
                       ? detail(404, "Not found")
                       : MirrexTestAnswer{200, nlohmann::json{{"version", it->second}}.dump(), "application/json", {}};
        }
        for (const char* name : productHeaderNames)
            if (!request.hasHeader(name))
                return detail(400, std::string("Missing header ") + name);
        // Account tokens and minted service tokens are both let through here; an endpoint that
        // needs one kind in particular has to check it itself, as signin does.
        const bool known = accounts.count(token) > 0 ||
                           std::find(serviceTokens.begin(), serviceTokens.end(), token) != serviceTokens.end();
        if (!known)
            return detail(401, "Invalid token");
        const auto it = endpoints.find({request.method, request.path});
        if (it == endpoints.end())
            return detail(404, "Not found");
        endpoint = it->second;
    }
    return endpoint(request, token);
}

// Exchanges an account token for a service token. An account without a service user gets 404 from
// the first version, while the second signs it in, leaves out the user name and reports the
// anonymous flag.
MirrexTestAnswer MirrexTestServer::signin(const std::string& token, bool version2)
{
    std::unique_lock lock(mutex);
    const auto it = accounts.find(token);
    if (it == accounts.end())
        return detail(401, "Invalid token");
    // Copied so that the mutex can be released before mintToken takes it again.
    const MirrexTestAccount found = it->second;
    lock.unlock();
    if (!version2 && !found.serviceUser)
        return detail(404, "User not found");
    nlohmann::json body = nlohmann::json::object();
    if (found.serviceUser)
        body["username"] = *found.serviceUser;
    if (version2)
        body["anon"] = found.anonymous;
    // The service token travels in the response's authorization header, not in the body, which is
    // why the authorization faults in handle can alter it.
    return {201, body.dump(), "application/json", {{"authorization", "Bearer " + mintToken(found.userId)}}};
}

// Gives the account behind the token a service user name and signs it in. The name is checked
// before the token, so a short or taken name gives 400 or 409 even with a token that belongs to no
// account.
MirrexTestAnswer MirrexTestServer::registerUser(const MirrexRecordedRequest& request, const std::string& token)
{
    const nlohmann::json body = nlohmann::json::parse(request.body, nullptr, false);
    if (!body.is_object() || !body.contains("username") || !body["username"].is_string())
        return detail(400, "A user name is required");
    const std::string name = body["username"].get<std::string>();
    // Counts bytes: "abcde" is refused and "abcdef" is accepted.
    if (name.size() < 6)
        return detail(400, "The user name must have at least 6 characters");
    std::unique_lock lock(mutex);
    // The caller's own account is compared too, so registering the same name twice gives 409 the
    // second time. An account without a name never matches, since an empty optional does not equal
    // a string.
    for (const auto& [key, other] : accounts)
        if (other.serviceUser == name)
            return detail(409, "This user name is already taken");
    auto it = accounts.find(token);
    if (it == accounts.end())
        return detail(401, "Invalid token");
    it->second.serviceUser = name;
    it->second.anonymous = false;
    const std::string userId = it->second.userId;
    // Released before the return statement, where mintToken locks the mutex again.
    lock.unlock();
    return {201,
            nlohmann::json{{"username", name}}.dump(),
            "application/json",
            {{"authorization", "Bearer " + mintToken(userId)}}};
}

// Splits at '&' and at the first '=' before decoding, so encoded separators stay part of their
// value. Order and repeated names are kept: "a=1%2B2&b" gives ("a", "1+2") and ("b", "").
std::vector<std::pair<std::string, std::string>> MirrexTestServer::decodeUrlEncoded(const std::string& body)
{
    const auto decode = [](const std::string& text) {
        std::string out;
        for (size_t i = 0; i < text.size(); ++i) {
            if (text[i] == '+') {
                out += ' ';
            } else if (text[i] == '%' && i + 2 < text.size() &&
                       std::isxdigit(static_cast<unsigned char>(text[i + 1])) &&
                       std::isxdigit(static_cast<unsigned char>(text[i + 2]))) {
                // Both characters were checked to be hexadecimal digits, so stoi cannot throw. A
                // '%' without two such digits after it is kept as it stands.
                out += static_cast<char>(std::stoi(text.substr(i + 1, 2), nullptr, 16));
                i += 2;
            } else {
                out += text[i];
            }
        }
        return out;
    };
    std::vector<std::pair<std::string, std::string>> fields;
    size_t start = 0;
    while (start < body.size()) {
        size_t end = body.find('&', start);
        if (end == std::string::npos)
            end = body.size();
        const std::string item = body.substr(start, end - start);
        const size_t equals = item.find('=');
        if (equals == std::string::npos)
            fields.emplace_back(decode(item), std::string());
        else
            fields.emplace_back(decode(item.substr(0, equals)), decode(item.substr(equals + 1)));
        // Moves past the '&', or past the end after the last field, which ends the loop. A
        // trailing '&' therefore adds no empty field.
        start = end + 1;
    }
    return fields;
}

namespace {

// The fields of a form request by name (the last one wins) and its file parts by part name, multipart or not.
struct ReceivedForm
{
    std::map<std::string, std::string> fields;
    std::map<std::string, MirrexRecordedFormPart> files;

    explicit ReceivedForm(const MirrexRecordedRequest& request)
    {
        // Only the start is compared, because the header goes on with the boundary parameter.
        if (request.header("Content-Type").rfind("multipart/form-data", 0) == 0) {
            for (const MirrexRecordedFormPart& part : request.formParts) {
                // A part with neither a file name nor a content type is a plain field; either of
                // the two makes it a file.
                if (part.fileName.empty() && part.contentType.empty())
                    fields[part.name] = part.content;
                else
                    files[part.name] = part;
            }
        } else {
            for (auto& [name, value] : MirrexTestServer::decodeUrlEncoded(request.body))
                fields[name] = value;
        }
    }

    bool has(const std::string& name) const { return fields.count(name) > 0; }
};

} // namespace

// Accepts both kinds of token, account tokens first, and gives an empty string for one it does not
// know. It locks the mutex itself, so the endpoints below call it before they take their own lock.
std::string MirrexTestServer::userOf(const std::string& token) const
{
    std::lock_guard lock(mutex);
    if (const auto it = accounts.find(token); it != accounts.end())
        return it->second.userId;
    const auto it = tokenUsers.find(token);
    return it == tokenUsers.end() ? std::string() : it->second;
}

void MirrexTestServer::addDataEndpoints()
{
    // Wraps a member function as an endpoint. The extra arguments are stored by value and passed
    // after the token, which is how POST and PUT share putPreset and differ only in its replace
    // argument.
    const auto bind = [this](auto member, auto... extra) {
        return [this, member, extra...](const MirrexRecordedRequest& request, const std::string& token) {
            return (this->*member)(request, token, extra...);
        };
    };
    setEndpoint("POST", "/v1/presets", bind(&MirrexTestServer::putPreset, false));
    setEndpoint("PUT", "/v1/presets", bind(&MirrexTestServer::putPreset, true));
    setEndpoint("POST", "/v1/presets/folders_one_shot", bind(&MirrexTestServer::postFolder));
    setEndpoint("GET", "/v1/user_info",
                [this](const MirrexRecordedRequest&, const std::string& token) { return userInfo(token); });
    setEndpoint("POST", "/v1/user_info", bind(&MirrexTestServer::updateUserInfo));
    setEndpoint("POST", "/v1/usage_reports", [this](const MirrexRecordedRequest& request, const std::string&) {
        const nlohmann::json body = nlohmann::json::parse(request.body, nullptr, false);
        if (!body.is_array())
            return detail(400, "A JSON array of reports is required");
        std::lock_guard lock(mutex);
        // The body is kept as sent, so that a test can compare it exactly. Only its being an array
        // is checked, and the answer counts its elements.
        reports.push_back(request.body);
        return MirrexTestAnswer{201, nlohmann::json{{"received", body.size()}}.dump(), "application/json", {}};
    });
    setEndpoint("GET", "/v1/user_announcements", bind(&MirrexTestServer::announcements));
    setEndpoint("POST", "/v1/user_announcements/seen", bind(&MirrexTestServer::markSeen));
}

// Stores one preset for the token's user, where names are unique. Without replace an existing name
// gives 409 and changes nothing; with it the preset is overwritten in place, or added when the
// name is new, and the status is 200 either way.
MirrexTestAnswer MirrexTestServer::putPreset(const MirrexRecordedRequest& request, const std::string& token,
                                             bool replace)
{
    const ReceivedForm form(request);
    const auto file = form.files.find("preset_file");
    if (!form.has("name") || !form.has("entity_type") || file == form.files.end())
        return detail(422, "A name, an entity type and a preset file are required");
    // Optional fields that were not sent are stored as empty strings, so a test cannot tell them
    // from fields sent empty.
    const MirrexTestPreset preset{form.fields.at("name"),
                                  form.fields.at("entity_type"),
                                  form.has("hidden") ? form.fields.at("hidden") : "",
                                  form.has("entity_metadata") ? form.fields.at("entity_metadata") : "",
                                  file->second.fileName,
                                  file->second.content};
    const std::string user = userOf(token);
    std::lock_guard lock(mutex);
    std::vector<MirrexTestPreset>& kept = presetsByUser[user];
    const auto same = std::find_if(kept.begin(), kept.end(), [&](const auto& p) { return p.name == preset.name; });
    if (same != kept.end() && !replace)
        return detail(409, "Preset '" + preset.name + "' already exists for your user");
    if (same != kept.end())
        *same = preset;
    else
        kept.push_back(preset);
    return {replace ? 200 : 201, nlohmann::json{{"name", preset.name}}.dump(), "application/json", {}};
}

// Takes a whole folder in one request: the "presets" field is a JSON array, and each element names
// the form part that holds its file. The folder is built completely before it is stored, so one
// missing file refuses all of it. Folders with the same name are kept side by side.
MirrexTestAnswer MirrexTestServer::postFolder(const MirrexRecordedRequest& request, const std::string& token)
{
    const ReceivedForm form(request);
    if (!form.has("name") || !form.has("presets"))
        return detail(422, "A name and the presets are required");
    const nlohmann::json list = nlohmann::json::parse(form.fields.at("presets"), nullptr, false);
    if (!list.is_array())
        return detail(422, "The presets must be a JSON array");
    MirrexTestFolder folder{form.fields.at("name"),
                            form.has("hidden") ? form.fields.at("hidden") : "",
                            form.has("entity_metadata") ? form.fields.at("entity_metadata") : "",
                            {}};
    for (const nlohmann::json& item : list) {
        if (!item.is_object() || !item.contains("file_parameter_name") || !item["file_parameter_name"].is_string())
            return detail(422, "Each preset needs a file parameter name");
        const auto file = form.files.find(item["file_parameter_name"].get<std::string>());
        if (file == form.files.end())
            return detail(422, "A preset file is missing");
        // The metadata is written out again from the parsed JSON, so compare it by content, not by
        // spacing or key order. The hidden flag stays empty here, as only the folder carries one.
        folder.presets.push_back({item.value("name", ""), item.value("entity_type", ""), "",
                                  item.contains("entity_metadata") ? item["entity_metadata"].dump() : "",
                                  file->second.fileName, file->second.content});
    }
    const std::string user = userOf(token);
    std::lock_guard lock(mutex);
    foldersByUser[user].push_back(std::move(folder));
    return {201, nlohmann::json{{"name", form.fields.at("name")}}.dump(), "application/json", {}};
}

// Answers with the user's registered name, or the user id as long as no account of that user has
// one, and with the bio and picture that updateUserInfo stored. The other fields are constants.
MirrexTestAnswer MirrexTestServer::userInfo(const std::string& token)
{
    const std::string user = userOf(token);
    std::lock_guard lock(mutex);
    std::string name = user;
    for (const auto& [key, account] : accounts)
        if (account.userId == user && account.serviceUser)
            name = *account.serviceUser;
    const auto profile = profiles.find(user);
    // An uploaded picture without bytes counts as none, so sending an empty one removes the
    // picture.
    const bool hasPicture = profile != profiles.end() && !profile->second.second.empty();
    const nlohmann::json body = {{"name", name},
                                 {"user_type", "standard"},
                                 {"user_checkmark", 0},
                                 {"num_followers", 0},
                                 {"num_followees", 0},
                                 {"image", hasPicture ? user + ".png" : ""},
                                 {"bio", profile != profiles.end() ? profile->second.first : ""},
                                 {"image_url", hasPicture ? "/img/" + user + ".png" : ""}};
    return {200, body.dump(), "application/json", {}};
}

// Changes only what the form contains: a bio or picture left out keeps its old value. The
// placeholder must arrive as a file part, with a file name or a content type, since a plain field
// is not found among the files.
MirrexTestAnswer MirrexTestServer::updateUserInfo(const MirrexRecordedRequest& request, const std::string& token)
{
    const ReceivedForm form(request);
    if (form.files.count("placeholder") == 0)
        return detail(422, "The placeholder part is required");
    const std::string user = userOf(token);
    std::lock_guard lock(mutex);
    auto& profile = profiles[user];
    if (form.has("bio"))
        profile.first = form.fields.at("bio");
    if (const auto picture = form.files.find("profile_pic"); picture != form.files.end())
        profile.second = picture->second.content;
    return {200, "{}", "application/json", {}};
}

// Sends the announcements set for a product, with "seen" set to true on those the user has marked.
// The marks go into a parsed copy, so the stored text stays as the test set it and each user gets
// their own marks.
MirrexTestAnswer MirrexTestServer::announcements(const MirrexRecordedRequest& request, const std::string& token)
{
    std::string productType;
    // Tells a missing product_type, which is refused, from an empty one, which is looked up like
    // any other.
    bool named = false;
    for (const auto& [name, value] : decodeUrlEncoded(request.query))
        if (name == "product_type") {
            productType = value;
            named = true;
        }
    if (!named)
        return detail(422, "A product type is required");
    const std::string user = userOf(token);
    std::lock_guard lock(mutex);
    const auto found = announcementsByProduct.find(productType);
    if (found == announcementsByProduct.end())
        return {200, "[]", "application/json", {}};
    nlohmann::json list = nlohmann::json::parse(found->second, nullptr, false);
    const std::vector<std::string>& seen = seenByUser[user];
    if (list.is_array())
        for (nlohmann::json& element : list)
            if (element.is_object() && element.contains("id") && element["id"].is_string() &&
                std::find(seen.begin(), seen.end(), element["id"].get<std::string>()) != seen.end())
                element["seen"] = true;
    // Kept as set when it is not an array, so that tests can send any answer.
    return {200, list.is_discarded() ? found->second : list.dump(), "application/json", {}};
}

// Adds the ids to the user's seen list, which announcements reads. All keys are checked before the
// first is stored, so a bad one leaves the list unchanged.
MirrexTestAnswer MirrexTestServer::markSeen(const MirrexRecordedRequest& request, const std::string& token)
{
    const nlohmann::json keys = nlohmann::json::parse(request.body, nullptr, false);
    if (!keys.is_array())
        return detail(422, "A JSON array of keys is required");
    std::vector<std::string> ids;
    for (const nlohmann::json& key : keys) {
        if (!key.is_object() || !key.contains("id") || !key["id"].is_string())
            return detail(422, "Each key needs an id");
        ids.push_back(key["id"].get<std::string>());
    }
    const std::string user = userOf(token);
    std::lock_guard lock(mutex);
    auto& seen = seenByUser[user];
    // Ids are neither matched against existing announcements nor freed of duplicates, so the list
    // shows exactly what the client sent, in order.
    seen.insert(seen.end(), ids.begin(), ids.end());
    return {200, "{}", "application/json", {}};
}

// Looked up with find, because operator[] would add an entry and cannot be used in a const method.
// An unknown user gives an empty list.
std::vector<MirrexTestPreset> MirrexTestServer::presets(const std::string& userId) const
{
    std::lock_guard lock(mutex);
    const auto it = presetsByUser.find(userId);
    return it == presetsByUser.end() ? std::vector<MirrexTestPreset>() : it->second;
}

std::vector<MirrexTestFolder> MirrexTestServer::folders(const std::string& userId) const
{
    std::lock_guard lock(mutex);
    const auto it = foldersByUser.find(userId);
    return it == foldersByUser.end() ? std::vector<MirrexTestFolder>() : it->second;
}

// One element per accepted request, in the order they were stored, each holding the whole array as
// sent.
std::vector<std::string> MirrexTestServer::usageReports() const
{
    std::lock_guard lock(mutex);
    return reports;
}

// Stored without a check, so a test can also set text that is not an array or not JSON at all.
void MirrexTestServer::setAnnouncements(const std::string& productType, const std::string& jsonArray)
{
    std::lock_guard lock(mutex);
    announcementsByProduct[productType] = jsonArray;
}

std::vector<std::string> MirrexTestServer::seenAnnouncements(const std::string& userId) const
{
    std::lock_guard lock(mutex);
    const auto it = seenByUser.find(userId);
    return it == seenByUser.end() ? std::vector<std::string>() : it->second;
}

} // namespace Vantor::testing
