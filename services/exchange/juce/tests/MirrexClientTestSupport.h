#pragma once

#include "services/exchange/MirrexCurlTransport.h"
#include "services/exchange/juce/MirrexClient.h"
#include "testing/exchange/MirrexTestServer.h"

#include <memory>
#include <string>

namespace Vantor::testing {

/** The largest answer the tests' clients accept. */
constexpr std::size_t mirrexTestCap = 4096;

inline MirrexServiceConfig makeMirrexTestConfig(const std::string& baseUrl)
{
    return MirrexServiceConfig("test_product", juce::String(baseUrl), "Test Product", "1.0.4", "3", juce::File(),
                               juce::File(), juce::File());
}

/** A client of `baseUrl` with short limits: 2 s to connect, `transferTimeoutMs` per request, a 4 KiB cap. */
inline MirrexClient makeMirrexTestClient(const std::string& baseUrl, const std::string& caFile = {},
                                         int transferTimeoutMs = 5000)
{
    MirrexServiceConfig config = makeMirrexTestConfig(baseUrl);
    config.timeoutMs = 2000;
    MirrexCurlTransport::Settings settings;
    settings.transferTimeoutMs = transferTimeoutMs;
    settings.maxResponseBytes = mirrexTestCap;
    settings.caFile = caFile;
    return MirrexClient(config, std::make_shared<MirrexCurlTransport>(settings));
}

} // namespace Vantor::testing
