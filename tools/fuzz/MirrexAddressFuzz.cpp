// Request addresses of the service client: plain http may only go to this machine. Whatever the bytes, an address
// the transport allows is https, or http whose host, as libcurl itself reads it, is a numeric 127.0.0.0/8 address,
// "localhost" or [::1].
#include "services/exchange/MirrexCurlTransport.h"

#include <arpa/inet.h>
#include <curl/curl.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

namespace {

void require(bool condition)
{
    if (!condition)
        std::abort();
}

bool isLoopback(const std::string& host)
{
    unsigned char address[4];
    if (inet_pton(AF_INET, host.c_str(), address) == 1)
        return address[0] == 127;
    return host == "localhost" || host == "[::1]";
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string url(reinterpret_cast<const char*>(data), size);
    if (url.find('\0') != std::string::npos || !MirrexCurlTransport::isAllowedAddress(url))
        return 0;
    std::unique_ptr<CURLU, decltype(&curl_url_cleanup)> parsed(curl_url(), curl_url_cleanup);
    require(parsed && curl_url_set(parsed.get(), CURLUPART_URL, url.c_str(), 0) == CURLUE_OK);
    char* scheme = nullptr;
    char* host = nullptr;
    require(curl_url_get(parsed.get(), CURLUPART_SCHEME, &scheme, 0) == CURLUE_OK);
    require(curl_url_get(parsed.get(), CURLUPART_HOST, &host, 0) == CURLUE_OK);
    const std::string s(scheme);
    const std::string h(host);
    curl_free(scheme);
    curl_free(host);
    require(s == "https" || (s == "http" && isLoopback(h)));
    return 0;
}
