/*
 * Performs one HTTP request with libcurl and blocks until it is finished, failed or cancelled. The
 * address is checked before any handle is made; then the request is translated into curl options
 * and driven by a loop that also watches the cancel flag. While curl runs, its callbacks collect
 * headers and body in a `Transfer` on the stack of `perform` and stop the transfer when the size
 * limit is passed. At the end, curl's result and the flags in that `Transfer` decide between a
 * failure and an answer.
 */
#include "services/exchange/MirrexCurlTransport.h"

#include "services/exchange/MirrexAnswer.h"

#include <arpa/inet.h>
#include <curl/curl.h>

#include <charconv>
#include <memory>
#include <mutex>
#include <string_view>

namespace {

constexpr const char* defaultBodyContentType = "application/x-www-form-urlencoded";
// How often a running request looks at its cancel flag while it waits for the network.
constexpr int cancelPollMs = 10;

// Reached from the constructor, so curl's global state is ready before any transport can make a
// handle, and is set up once even when several threads construct transports.
void initialiseCurlOnce()
{
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

bool startsWithIgnoringCase(std::string_view text, std::string_view prefix)
{
    if (text.size() < prefix.size())
        return false;
    const MirrexHeaderNameLess less;
    const std::string head(text.substr(0, prefix.size()));
    const std::string wanted(prefix);
    // Neither being less than the other means equal under the ordering `MirrexHeaderNameLess`
    // defines.
    return !less(head, wanted) && !less(wanted, head);
}

std::string_view trim(std::string_view text)
{
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r' || text.back() == '\n'))
        text.remove_suffix(1);
    return text;
}

// Loopback is a numeric address of 127.0.0.0/8, "localhost" or ::1; a name that only begins with "127." could
// resolve anywhere.
bool isLoopbackHost(const std::string& host)
{
    in_addr address{};
    if (inet_pton(AF_INET, host.c_str(), &address) == 1)
        return (ntohl(address.s_addr) >> 24) == 127;
    return host == "localhost" || host == "[::1]" || host == "::1";
}

// Shared by `perform` and the curl callbacks, which run inside curl's calls on the same thread.
// Only the cancel flag may be changed by another thread, hence the atomic.
struct Transfer
{
    std::size_t maxResponseBytes = 0;
    // Not owned; null means the request cannot be cancelled.
    const std::atomic<bool>* cancel = nullptr;
    // Tells a stop at the size limit from other write errors, since curl reports both with the
    // same code when a callback returns too little.
    bool tooLarge = false;
    /** False when the final answer's status line is not text. */
    bool statusLineIsText = true;
    MirrexHttpHeaders headers;
    std::string body;
};

// Curl calls this once per header line. Returning anything but the full length aborts the
// transfer, so lines that are skipped still answer `length`.
size_t onHeaderLine(char* data, size_t size, size_t count, void* user)
{
    auto& transfer = *static_cast<Transfer*>(user);
    const size_t length = size * count;
    const std::string_view line = trim(std::string_view(data, length));
    // Each status line starts a new answer (an interim one may come first); only the final answer's headers stay.
    if (line.substr(0, 5) == "HTTP/") {
        transfer.headers.clear();
        transfer.statusLineIsText = isMirrexText(line);
        return length;
    }
    const size_t colon = line.find(':');
    // The blank line that ends the headers has no colon and leaves here.
    if (colon == std::string_view::npos)
        return length;
    const std::string name(trim(line.substr(0, colon)));
    const std::string_view value = trim(line.substr(colon + 1));
    // The length test turns the prefix match into a match of the whole name, which has 14
    // characters. A declared size above the limit stops the transfer before the body arrives; a
    // missing or unreadable one passes, and `onBodyBytes` counts the real bytes.
    if (startsWithIgnoringCase(name, "content-length") && name.size() == 14) {
        unsigned long long declared = 0;
        const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), declared);
        if (error == std::errc() && declared > transfer.maxResponseBytes) {
            transfer.tooLarge = true;
            return 0;
        }
    }
    // Repeated headers are joined in order of arrival: values "a" and "b" become "a,b".
    auto [it, inserted] = transfer.headers.emplace(name, std::string(value));
    if (!inserted)
        it->second.append(",").append(value);
    return length;
}

size_t onBodyBytes(char* data, size_t size, size_t count, void* user)
{
    auto& transfer = *static_cast<Transfer*>(user);
    const size_t length = size * count;
    // Tested before appending, so the body never grows past the limit; an answer of exactly the
    // limit is accepted.
    if (transfer.body.size() + length > transfer.maxResponseBytes) {
        transfer.tooLarge = true;
        return 0;
    }
    transfer.body.append(data, length);
    return length;
}

// A non-zero result makes curl stop with CURLE_ABORTED_BY_CALLBACK, which `perform` reports as a
// cancellation.
int onProgress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t)
{
    const auto& transfer = *static_cast<const Transfer*>(user);
    return transfer.cancel != nullptr && transfer.cancel->load(std::memory_order_relaxed) ? 1 : 0;
}

MirrexHttpResponse failed(MirrexHttpFailure failure, std::string text)
{
    MirrexHttpResponse response;
    response.failure = failure;
    response.errorText = std::move(text);
    return response;
}

// Owns the header lines. Curl keeps only the pointer to the list, so this object must live until
// the transfer is over; the lines themselves are copied on append, so `add` may be given a
// temporary.
struct HeaderList
{
    curl_slist* list = nullptr;
    ~HeaderList() { curl_slist_free_all(list); }
    void add(const std::string& line) { list = curl_slist_append(list, line.c_str()); }
};

} // namespace

// Only https leaves the machine; plain http is for a server on this machine.
bool MirrexCurlTransport::isAllowedAddress(const std::string& url)
{
    // Curl's own parser is used, so the host judged here is read by the same rules as for the
    // transfer. Text without a scheme fails to parse, as no default scheme is asked for.
    std::unique_ptr<CURLU, decltype(&curl_url_cleanup)> parsed(curl_url(), curl_url_cleanup);
    if (!parsed || curl_url_set(parsed.get(), CURLUPART_URL, url.c_str(), 0) != CURLUE_OK)
        return false;
    char* scheme = nullptr;
    char* host = nullptr;
    bool allowed = false;
    if (curl_url_get(parsed.get(), CURLUPART_SCHEME, &scheme, 0) == CURLUE_OK &&
        curl_url_get(parsed.get(), CURLUPART_HOST, &host, 0) == CURLUE_OK) {
        const std::string_view s(scheme);
        allowed = s == "https" || (s == "http" && isLoopbackHost(std::string(host)));
    }
    // Freed on every path after parsing; a part that was never fetched is still null, which
    // `curl_free` accepts.
    curl_free(scheme);
    curl_free(host);
    return allowed;
}

MirrexCurlTransport::MirrexCurlTransport(Settings settings) : settings(std::move(settings))
{
    initialiseCurlOnce();
}

MirrexCurlTransport::MirrexCurlTransport() : MirrexCurlTransport(Settings{}) {}

MirrexHttpResponse MirrexCurlTransport::perform(const MirrexHttpRequest& request)
{
    if (!isAllowedAddress(request.url))
        return failed(MirrexHttpFailure::connection, "Address not allowed: only https, or http to this machine");

    std::unique_ptr<CURL, decltype(&curl_easy_cleanup)> easy(curl_easy_init(), curl_easy_cleanup);
    std::unique_ptr<CURLM, decltype(&curl_multi_cleanup)> multi(curl_multi_init(), curl_multi_cleanup);
    if (!easy || !multi)
        return failed(MirrexHttpFailure::connection, "Could not create a network request");
    CURL* handle = easy.get();

    Transfer transfer;
    transfer.maxResponseBytes = settings.maxResponseBytes;
    transfer.cancel = request.cancel;

    const bool isGet = request.method.empty() || request.method == "GET";
    HeaderList headers;
    bool namesContentType = false;
    // The headers come as one text with a line break between them. The last line needs none: `end`
    // is then the text's size, and the next start lies beyond it and ends the loop.
    for (size_t start = 0; start < request.headers.size();) {
        size_t end = request.headers.find('\n', start);
        if (end == std::string::npos)
            end = request.headers.size();
        const std::string_view line = trim(std::string_view(request.headers).substr(start, end - start));
        if (!line.empty()) {
            namesContentType = namesContentType || startsWithIgnoringCase(line, "content-type:");
            headers.add(std::string(line));
        }
        start = end + 1;
    }
    if (!isGet && !namesContentType)
        headers.add(std::string("Content-Type: ") +
                    (request.contentType.empty() ? defaultBodyContentType : request.contentType));
    // A name with no value removes the header. Otherwise curl may add "Expect: 100-continue" to
    // larger bodies and wait for an interim answer before sending them.
    headers.add("Expect:");

    curl_easy_setopt(handle, CURLOPT_URL, request.url.c_str());
    curl_easy_setopt(handle, CURLOPT_PROTOCOLS_STR, "http,https");
    // Keeps curl from using signals for timeouts, which would disturb a process with several
    // threads.
    curl_easy_setopt(handle, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(handle, CURLOPT_VERBOSE, 0L);
    // A redirect is handed back as the answer, so a request does not move on to an address that
    // `isAllowedAddress` has not seen.
    curl_easy_setopt(handle, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(handle, CURLOPT_SSL_VERIFYPEER, 1L);
    // The value 2 requires the certificate to match the host name.
    curl_easy_setopt(handle, CURLOPT_SSL_VERIFYHOST, 2L);
    if (!settings.caFile.empty())
        curl_easy_setopt(handle, CURLOPT_CAINFO, settings.caFile.c_str());
    curl_easy_setopt(
        handle, CURLOPT_CONNECTTIMEOUT_MS,
        static_cast<long>(request.connectTimeoutMs > 0 ? request.connectTimeoutMs : settings.connectTimeoutMs));
    curl_easy_setopt(handle, CURLOPT_TIMEOUT_MS, static_cast<long>(settings.transferTimeoutMs));
    // Curl applies this to sizes it learns in advance and answers CURLE_FILESIZE_EXCEEDED, which
    // is treated below like the callbacks' own limit.
    curl_easy_setopt(handle, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(settings.maxResponseBytes));
    curl_easy_setopt(handle, CURLOPT_HTTPHEADER, headers.list);
    curl_easy_setopt(handle, CURLOPT_HEADERFUNCTION, onHeaderLine);
    curl_easy_setopt(handle, CURLOPT_HEADERDATA, &transfer);
    curl_easy_setopt(handle, CURLOPT_WRITEFUNCTION, onBodyBytes);
    curl_easy_setopt(handle, CURLOPT_WRITEDATA, &transfer);
    // Progress calls are off by default; without this line `onProgress` would not run.
    curl_easy_setopt(handle, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(handle, CURLOPT_XFERINFOFUNCTION, onProgress);
    curl_easy_setopt(handle, CURLOPT_XFERINFODATA, &transfer);
    if (isGet) {
        curl_easy_setopt(handle, CURLOPT_HTTPGET, 1L);
    } else {
        // The explicit size lets a body hold zero bytes. Curl does not copy the body, so the
        // request must stay unchanged until this call returns.
        curl_easy_setopt(handle, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(request.body.size()));
        curl_easy_setopt(handle, CURLOPT_POSTFIELDS, request.body.data());
        // Setting the post fields already makes it a POST; for other methods only the verb is
        // replaced and the body is still sent.
        if (request.method != "POST")
            curl_easy_setopt(handle, CURLOPT_CUSTOMREQUEST, request.method.c_str());
    }

    // The multi interface lets the wait for the network wake up often enough to honour the cancel flag at once.
    curl_multi_add_handle(multi.get(), handle);
    int running = 1;
    bool cancelled = false;
    while (running > 0) {
        if (curl_multi_perform(multi.get(), &running) != CURLM_OK)
            break;
        // Leaving before the flag is read means that a transfer which has just finished is kept,
        // even if cancelling was asked for at that moment.
        if (running == 0)
            break;
        if (request.cancel != nullptr && request.cancel->load(std::memory_order_relaxed)) {
            cancelled = true;
            break;
        }
        // Wakes on network activity or after `cancelPollMs`, whichever comes first, so a silent
        // server cannot delay the next look at the flag.
        curl_multi_poll(multi.get(), nullptr, 0, cancelPollMs, nullptr);
    }
    // Stays in place when the loop ends without a finished message, so that case is reported as a
    // connection failure.
    CURLcode code = CURLE_FAILED_INIT;
    int pending = 0;
    while (CURLMsg* message = curl_multi_info_read(multi.get(), &pending))
        if (message->msg == CURLMSG_DONE && message->easy_handle == handle)
            code = message->data.result;
    curl_multi_remove_handle(multi.get(), handle);

    if (cancelled || code == CURLE_ABORTED_BY_CALLBACK)
        return failed(MirrexHttpFailure::connection, "Request cancelled");
    // Must come before the general error test: a callback that hit the limit makes curl report a
    // plain write error, which would otherwise read as a connection failure.
    if (transfer.tooLarge || code == CURLE_FILESIZE_EXCEEDED)
        return failed(MirrexHttpFailure::responseTooLarge, "Answer larger than the response limit");
    if (code != CURLE_OK)
        return failed(MirrexHttpFailure::connection, curl_easy_strerror(code));

    // Any HTTP status counts as an answer here, so a 404 reaches the caller in `statusCode` and
    // not as a failure.
    MirrexHttpResponse response;
    long status = 0;
    curl_easy_getinfo(handle, CURLINFO_RESPONSE_CODE, &status);
    response.statusCode = static_cast<int>(status);
    response.headers = std::move(transfer.headers);
    response.body = std::move(transfer.body);
    // Only curl reads the status line; an answer whose status line is not text is a bad answer as a whole. Bodies
    // stay bytes here (pictures come through this transport too): the service client checks its own text.
    if (!transfer.statusLineIsText) {
        response.headers.clear();
        response.body.clear();
    }
    return response;
}
