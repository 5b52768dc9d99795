#pragma once

#include "services/exchange/MirrexHttpTransport.h"

#include <cstddef>
#include <string>

/** The service client's transport over libcurl.

    Every request runs on its own handle, so one transport serves any number of threads at once. Only https is
    allowed, and http to a loopback host (a numeric address of 127.0.0.0/8, "localhost" or [::1]); peer and host
    name are always verified; redirects are not followed; no "Expect: 100-continue" is sent. An answer whose final
    status line is not UTF-8 text comes back with its status but without headers and body; bodies are otherwise
    handed on as the bytes that arrived.
*/
class MirrexCurlTransport final : public MirrexHttpTransport
{
public:
    /** Limits and trust of a transport; the defaults are the ones the product uses. */
    struct Settings
    {
        /** Connection time-out used when a request names none, in milliseconds. */
        int connectTimeoutMs = 10000;
        /** Limit on the whole request, connection to last byte, in milliseconds: a server that accepts and never
            answers cannot hold its caller longer. */
        int transferTimeoutMs = 60000;
        /** Largest answer body accepted, in bytes: checked against Content-Length before reading and again while
            reading. */
        std::size_t maxResponseBytes = 4u * 1024u * 1024u;
        /** PEM file of the certificates to trust; empty: the system's store. */
        std::string caFile;
    };

    /** Runs libcurl's process-wide initialisation the first time any transport is made. Any thread. */
    explicit MirrexCurlTransport(Settings settings);
    MirrexCurlTransport();

    /** The settings given at construction. */
    const Settings& getSettings() const noexcept { return settings; }

    MirrexHttpResponse perform(const MirrexHttpRequest& request) override;

    /** Whether perform sends a request to `url` at all: https anywhere, http to a loopback host only. Any thread;
        allocates. */
    static bool isAllowedAddress(const std::string& url);

private:
    Settings settings;
};
