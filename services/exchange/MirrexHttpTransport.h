#pragma once

#include <atomic>
#include <map>
#include <string>

/** Orders header names without regard to case, so that "Authorization" and "authorization" are one key. */
struct MirrexHeaderNameLess
{
    bool operator()(const std::string& a, const std::string& b) const noexcept;
};

/** Response headers by name, compared without regard to case. A header sent more than once keeps its values joined
    by ",". */
using MirrexHttpHeaders = std::map<std::string, std::string, MirrexHeaderNameLess>;

/** One request of the service client. A plain value; the caller fills it and hands it to a transport. */
struct MirrexHttpRequest
{
    /** "GET", "POST", "PUT" or another method name; empty means "GET". */
    std::string method;
    /** Absolute address, "https://…" (or "http://" to a loopback host only). */
    std::string url;
    /** Header lines "Name: value" separated by line feeds (a final line feed is allowed). */
    std::string headers;
    /** The bytes sent as the request body; sent for every method except GET. */
    std::string body;
    /** Content type of the body when no header line names one (set by the form builder). Empty: the transport's
        default for a body, "application/x-www-form-urlencoded". */
    std::string contentType;
    /** True when the body carries the request's form parameters (url-encoded or multipart). */
    bool parametersInBody = false;
    /** Connection time-out in milliseconds (0: the transport's default). */
    int connectTimeoutMs = 0;
    /** When not null and set to true by any thread, the request ends as soon as possible with a connection failure.
        The flag must outlive the request. */
    const std::atomic<bool>* cancel = nullptr;
};

/** How a request ended. */
enum class MirrexHttpFailure
{
    /** A whole answer arrived; `statusCode`, `headers` and `body` hold it, whatever the status. */
    none,
    /** No whole answer: refused, not resolved, TLS not trusted, timed out, cut short, cancelled or refused before
        sending (scheme or host not allowed). */
    connection,
    /** The answer was larger than the transport's response cap. */
    responseTooLarge
};

/** The outcome of one request: a whole answer, or a failure with a readable text that never holds a header. */
struct MirrexHttpResponse
{
    MirrexHttpFailure failure = MirrexHttpFailure::none;
    /** The transport's description of a failure (empty on success). */
    std::string errorText;
    /** HTTP status of the answer; 0 on failure. */
    int statusCode = 0;
    /** Headers of the final answer. */
    MirrexHttpHeaders headers;
    /** The whole body. */
    std::string body;

    /** True when a whole answer arrived. */
    bool isComplete() const noexcept { return failure == MirrexHttpFailure::none; }
};

/** Sends one request and waits for its whole answer. Implementations are safe to call from several threads at once
    and follow no redirect: a 3xx is an answer like any other.
*/
class MirrexHttpTransport
{
public:
    virtual ~MirrexHttpTransport() = default;

    /** Blocks the calling thread until the answer is read, the request fails or it is cancelled. Any thread;
        allocates. */
    virtual MirrexHttpResponse perform(const MirrexHttpRequest& request) = 0;
};
