#pragma once

#include "services/exchange/MirrexCurlTransport.h"
#include "services/exchange/juce/MirrexClient.h"
#include "testing/exchange/MirrexTestServer.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>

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

/** Hands every request the one answer it was given, bytes as they are: no network, no cap. */
class CannedTransport final : public MirrexHttpTransport
{
public:
    explicit CannedTransport(MirrexHttpResponse answer) : answer(std::move(answer)) {}
    MirrexHttpResponse perform(const MirrexHttpRequest&) override { return answer; }

private:
    MirrexHttpResponse answer;
};

/** A test server with the account "account-token" (user "user-7", service user "player1"), both sessions signed in
    with tokens minted for "user-7" and a client of the server; the sessions are cleared before and after. */
class MirrexServiceTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        server.addAccount("account-token", {"player@example.com", "user-7", std::string("player1"), false});
        registeredUserSession.setFromToken(server.mintToken("user-7"), "player@example.com", "player1");
        automaticSession.setFromToken(server.mintToken("user-7"), "player@example.com", "player1");
    }
    void TearDown() override
    {
        registeredUserSession.clear();
        automaticSession.clear();
    }

    /** The only request the server received (fails the test when there is another number). */
    MirrexRecordedRequest onlyRequest() const
    {
        const auto seen = server.requests();
        EXPECT_EQ(seen.size(), 1u);
        return seen.empty() ? MirrexRecordedRequest{} : seen.back();
    }

    MirrexTestServer server;
    MirrexClient client = makeMirrexTestClient(server.baseUrl());
};

/** An answer that replaces whatever the endpoint would say. */
inline MirrexTestFault mirrexAnswer(int status, std::string body)
{
    MirrexTestFault fault;
    fault.answer = MirrexTestAnswer{status, std::move(body), "application/json", {}};
    return fault;
}

} // namespace Vantor::testing
