#include "services/exchange/MirrexCurlTransport.h"
#include "services/exchange/MirrexAnswer.h"
#include "services/exchange/MirrexFormBody.h"
#include "testing/exchange/MirrexRawAnswerServer.h"
#include "testing/exchange/MirrexTestServer.h"

#include <gtest/gtest.h>

#include <ostream>

#include <atomic>
#include <memory>
#include <thread>

using Vantor::testing::MirrexAuthorizationStyle;
using Vantor::testing::MirrexTestAnswer;
using Vantor::testing::MirrexTestCertificateKind;
using Vantor::testing::MirrexTestFault;
using Vantor::testing::MirrexTestServer;

namespace {

constexpr std::size_t testCap = 4096;

MirrexCurlTransport::Settings shortSettings(const std::string& caFile = {})
{
    MirrexCurlTransport::Settings settings;
    settings.connectTimeoutMs = 2000;
    settings.transferTimeoutMs = 5000;
    settings.maxResponseBytes = testCap;
    settings.caFile = caFile;
    return settings;
}

MirrexHttpRequest signinRequest(const std::string& baseUrl, const std::string& token = "account-token")
{
    MirrexHttpRequest request;
    request.method = "POST";
    request.url = baseUrl + "/v1/login";
    request.headers = "Orvane-Product-Name: Test\nOrvane-Product-Version: 1.0.4\nOrvane-Preset-API-Version: 1\n"
                      "Orvane-System-Information: a||b||c\nauthorization: Bearer " +
                      token;
    return request;
}

void addAccount(MirrexTestServer& server)
{
    server.addAccount("account-token", {"player@example.com", "user-7", std::string("player1"), false});
}

TEST(MirrexCurlTransportTest, WholeAnswerKeepsStatusBodyAndHeadersFoundWithoutCase)
{
    MirrexTestServer server;
    addAccount(server);
    MirrexCurlTransport transport(shortSettings());
    const MirrexHttpResponse response = transport.perform(signinRequest(server.baseUrl()));
    ASSERT_TRUE(response.isComplete()) << response.errorText;
    EXPECT_EQ(response.statusCode, 201);
    EXPECT_EQ(response.body, R"({"username":"player1"})");
    const auto found = response.headers.find("AUTHORIZATION");
    ASSERT_NE(found, response.headers.end());
    EXPECT_EQ(found->second.rfind("Bearer ", 0), 0u);
}

TEST(MirrexCurlTransportTest, SendsTheBodyWithoutExpectAndWithTheDefaultContentType)
{
    MirrexTestServer server;
    addAccount(server);
    MirrexCurlTransport transport(shortSettings());
    MirrexHttpRequest request = signinRequest(server.baseUrl());
    // Large enough that a client asking for "100-continue" would ask for it.
    request.body.assign(200000, 'x');
    ASSERT_TRUE(transport.perform(request).isComplete());

    request.headers += "\nContent-Type: application/json";
    request.body = "{}";
    ASSERT_TRUE(transport.perform(request).isComplete());

    const auto seen = server.requests();
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_FALSE(seen[0].hasHeader("Expect"));
    EXPECT_EQ(seen[0].body.size(), 200000u);
    EXPECT_EQ(seen[0].header("Content-Type"), "application/x-www-form-urlencoded");
    EXPECT_EQ(seen[1].header("Content-Type"), "application/json");
    EXPECT_EQ(seen[1].body, "{}");
}

struct FaultCase
{
    const char* name;
    MirrexTestFault fault;
    int transferTimeoutMs;
    MirrexHttpFailure expectedFailure;
    int expectedStatus;
};

void PrintTo(const FaultCase& c, std::ostream* os)
{
    *os << c.name;
}

class MirrexCurlTransportFaultTest : public ::testing::TestWithParam<FaultCase>
{};

TEST_P(MirrexCurlTransportFaultTest, EndsAsExpected)
{
    const FaultCase& c = GetParam();
    MirrexTestServer server;
    addAccount(server);
    server.setFault("/v1/login", c.fault);
    MirrexCurlTransport::Settings settings = shortSettings();
    settings.transferTimeoutMs = c.transferTimeoutMs;
    MirrexCurlTransport transport(settings);
    const MirrexHttpResponse response = transport.perform(signinRequest(server.baseUrl()));
    server.releaseHeldRequests();
    EXPECT_EQ(response.failure, c.expectedFailure) << response.errorText;
    EXPECT_EQ(response.statusCode, c.expectedStatus);
    if (!response.isComplete()) {
        EXPECT_FALSE(response.errorText.empty());
        EXPECT_TRUE(response.body.empty());
    }
}

MirrexTestFault answerWith(int status, std::string body, std::vector<std::pair<std::string, std::string>> headers = {})
{
    MirrexTestFault fault;
    fault.answer = MirrexTestAnswer{status, std::move(body), "application/json", std::move(headers)};
    return fault;
}

MirrexTestFault cutMidBody()
{
    MirrexTestFault fault = answerWith(201, std::string(1000, 'a'));
    fault.dropMidBody = true;
    return fault;
}

MirrexTestFault oversized(std::size_t bytes, bool chunked)
{
    MirrexTestFault fault;
    fault.oversizedBodyBytes = bytes;
    fault.chunked = chunked;
    return fault;
}

MirrexTestFault held()
{
    MirrexTestFault fault;
    fault.holdUntilReleased = true;
    return fault;
}

INSTANTIATE_TEST_SUITE_P(
    Faults, MirrexCurlTransportFaultTest,
    ::testing::Values(FaultCase{"ServerErrorIsAnAnswer", answerWith(500, "oops"), 5000, MirrexHttpFailure::none, 500},
                      FaultCase{"RedirectIsNotFollowed", answerWith(302, "", {{"Location", "/v1/login_v2"}}), 5000,
                                MirrexHttpFailure::none, 302},
                      FaultCase{"CutMidBody", cutMidBody(), 5000, MirrexHttpFailure::connection, 0},
                      FaultCase{"BodyAtTheCap", oversized(testCap, false), 5000, MirrexHttpFailure::none, 201},
                      FaultCase{"DeclaredLengthOverTheCap", oversized(testCap + 1, false), 5000,
                                MirrexHttpFailure::responseTooLarge, 0},
                      FaultCase{"ChunkedBodyOverTheCap", oversized(20 * testCap, true), 5000,
                                MirrexHttpFailure::responseTooLarge, 0},
                      FaultCase{"NoAnswerWithinTheTransferLimit", held(), 300, MirrexHttpFailure::connection, 0}),
    [](const ::testing::TestParamInfo<FaultCase>& info) { return std::string(info.param.name); });

TEST(MirrexCurlTransportTest, ClosedPortIsAConnectionFailure)
{
    int port = 0;
    {
        MirrexTestServer server;
        port = server.port();
    }
    MirrexCurlTransport transport(shortSettings());
    const MirrexHttpResponse response = transport.perform(signinRequest("http://127.0.0.1:" + std::to_string(port)));
    EXPECT_EQ(response.failure, MirrexHttpFailure::connection);
    EXPECT_EQ(response.statusCode, 0);
}

TEST(MirrexCurlTransportTest, RefusesAddressesOtherThanHttpsOrLoopbackHttp)
{
    MirrexTestServer server;
    addAccount(server);
    const std::string port = std::to_string(server.port());
    MirrexCurlTransport transport(shortSettings());
    for (const std::string& url : {"ftp://127.0.0.1:" + port + "/v1/login", std::string("file:///etc/hostname"),
                                   "http://192.0.2.1:" + port + "/v1/login", "127.0.0.1:" + port + "/v1/login"}) {
        MirrexHttpRequest request = signinRequest("");
        request.url = url;
        const MirrexHttpResponse response = transport.perform(request);
        EXPECT_EQ(response.failure, MirrexHttpFailure::connection) << url;
        EXPECT_NE(response.errorText.find("not allowed"), std::string::npos) << url;
    }
    EXPECT_TRUE(server.requests().empty());
    EXPECT_TRUE(transport.perform(signinRequest("http://localhost:" + port)).isComplete());
}

TEST(MirrexCurlTransportTest, CancellingAHeldRequestEndsItWhileTheServerStillHoldsIt)
{
    MirrexTestServer server;
    addAccount(server);
    server.setFault("/v1/login", held());
    MirrexCurlTransport::Settings settings = shortSettings();
    settings.transferTimeoutMs = 30000;
    MirrexCurlTransport transport(settings);
    std::atomic<bool> cancel{false};
    MirrexHttpResponse response;
    std::thread caller([&] {
        MirrexHttpRequest request = signinRequest(server.baseUrl());
        request.cancel = &cancel;
        response = transport.perform(request);
    });
    ASSERT_TRUE(server.waitUntilHeld(1, std::chrono::seconds(10)));
    cancel.store(true, std::memory_order_relaxed);
    caller.join();
    EXPECT_TRUE(server.waitUntilHeld(1, std::chrono::milliseconds(0)));
    server.releaseHeldRequests();
    EXPECT_EQ(response.failure, MirrexHttpFailure::connection);
    EXPECT_EQ(response.statusCode, 0);
}

TEST(MirrexCurlTransportTest, TwoThreadsShareOneTransport)
{
    MirrexTestServer server;
    addAccount(server);
    MirrexCurlTransport transport(shortSettings());
    MirrexHttpResponse responses[2];
    std::thread first([&] { responses[0] = transport.perform(signinRequest(server.baseUrl())); });
    std::thread second([&] { responses[1] = transport.perform(signinRequest(server.baseUrl())); });
    first.join();
    second.join();
    for (const MirrexHttpResponse& response : responses) {
        EXPECT_TRUE(response.isComplete()) << response.errorText;
        EXPECT_EQ(response.statusCode, 201);
    }
    EXPECT_EQ(server.requests().size(), 2u);
}

struct TlsCase
{
    const char* name;
    MirrexTestCertificateKind served;
    bool trustAnotherCertificate;
    MirrexHttpFailure expectedFailure;
};

void PrintTo(const TlsCase& c, std::ostream* os)
{
    *os << c.name;
}

class MirrexCurlTransportTlsTest : public ::testing::TestWithParam<TlsCase>
{};

TEST_P(MirrexCurlTransportTlsTest, VerifiesPeerAndHost)
{
    const TlsCase& c = GetParam();
    MirrexTestServer server(c.served);
    addAccount(server);
    std::string caFile = server.caFile();
    std::unique_ptr<MirrexTestServer> other;
    if (c.trustAnotherCertificate) {
        other = std::make_unique<MirrexTestServer>(MirrexTestCertificateKind::forLoopbackAddress);
        caFile = other->caFile();
    }
    MirrexCurlTransport transport(shortSettings(caFile));
    const MirrexHttpResponse response = transport.perform(signinRequest(server.baseUrl()));
    EXPECT_EQ(response.failure, c.expectedFailure) << response.errorText;
    EXPECT_EQ(server.requests().size(), c.expectedFailure == MirrexHttpFailure::none ? 1u : 0u);
}

INSTANTIATE_TEST_SUITE_P(
    Certificates, MirrexCurlTransportTlsTest,
    ::testing::Values(
        TlsCase{"Trusted", MirrexTestCertificateKind::forLoopbackAddress, false, MirrexHttpFailure::none},
        TlsCase{"Untrusted", MirrexTestCertificateKind::forLoopbackAddress, true, MirrexHttpFailure::connection},
        TlsCase{"WrongName", MirrexTestCertificateKind::forOtherName, false, MirrexHttpFailure::connection},
        TlsCase{"Expired", MirrexTestCertificateKind::expired, false, MirrexHttpFailure::connection}),
    [](const ::testing::TestParamInfo<TlsCase>& info) { return std::string(info.param.name); });

TEST(MirrexCurlTransportTest, MultipartPartsArriveInTheOrderTheyWereAdded)
{
    MirrexTestServer server;
    addAccount(server);
    MirrexCurlTransport transport(shortSettings());
    MirrexHttpRequest request = signinRequest(server.baseUrl());
    MirrexFormBody()
        .withParameter("zeta", "last name first")
        .withParameter("alpha", "1")
        .withFile({"preset", "My Preset.json", "application/json", "{\"a\": 1}"})
        .applyTo(request, server.baseUrl() + "/v1/presets", true);
    ASSERT_TRUE(transport.perform(request).isComplete());
    const auto seen = server.requests();
    ASSERT_EQ(seen.size(), 1u);
    ASSERT_EQ(seen[0].formParts.size(), 3u);
    EXPECT_EQ(seen[0].formParts[0].name, "zeta");
    EXPECT_EQ(seen[0].formParts[0].content, "last name first");
    EXPECT_EQ(seen[0].formParts[1].name, "alpha");
    EXPECT_EQ(seen[0].formParts[2].name, "preset");
    EXPECT_EQ(seen[0].formParts[2].fileName, "My Preset.json");
    EXPECT_EQ(seen[0].formParts[2].contentType, "application/json");
    EXPECT_EQ(seen[0].formParts[2].content, "{\"a\": 1}");
}

} // namespace

namespace {

struct RawAnswer
{
    const char* name;
    std::string bytes;
    int status;
    /** What the transport hands on: whether "authorization" is there, and the body. */
    bool authorizationArrives;
    std::string bodyArrives;
    /** What is left after the client's check. */
    bool authorizationKept;
    std::string bodyKept;
};

void PrintTo(const RawAnswer& row, std::ostream* os)
{
    *os << row.name;
}

class MirrexCurlTransportRawAnswerTest : public ::testing::TestWithParam<RawAnswer>
{};

// Answers that are not text: only the status line is the transport's to judge; header and body bytes reach the
// client, whose check drops each piece that is not text.
TEST_P(MirrexCurlTransportRawAnswerTest, HandsOnWhatItMayAndTheClientCheckDropsWhatIsNotText)
{
    const RawAnswer& row = GetParam();
    Vantor::testing::MirrexRawAnswerServer server(row.bytes);
    MirrexCurlTransport transport(shortSettings());
    MirrexHttpRequest request;
    request.url = server.baseUrl() + "/v1/user_info";
    MirrexHttpResponse response = transport.perform(request);
    ASSERT_TRUE(response.isComplete()) << response.errorText;
    EXPECT_EQ(response.statusCode, row.status);
    EXPECT_EQ(response.headers.count("authorization"), row.authorizationArrives ? 1u : 0u);
    EXPECT_EQ(response.body, row.bodyArrives);

    keepMirrexTextOnly(response);
    EXPECT_EQ(response.statusCode, row.status);
    EXPECT_EQ(response.headers.count("authorization"), row.authorizationKept ? 1u : 0u);
    EXPECT_EQ(response.body, row.bodyKept);
    for (const auto& [name, value] : response.headers)
        EXPECT_TRUE(isMirrexText(name) && isMirrexText(value)) << name;
}

INSTANTIATE_TEST_SUITE_P(
    Answers, MirrexCurlTransportRawAnswerTest,
    ::testing::Values(
        RawAnswer{"StatusLineNotText",
                  "HTTP/1.1 201 Cr\xC0\x80"
                  "eated\r\nauthorization: Bearer abc\r\nContent-Length: 2\r\n\r\n{}",
                  201, false, "", false, ""},
        RawAnswer{"AuthorizationNotText",
                  "HTTP/1.1 201 Created\r\nauthorization: Bearer a\xC0\x80"
                  "bcdefghij\r\nContent-Length: 2\r\n\r\n{}",
                  201, true, "{}", false, "{}"},
        RawAnswer{"OtherHeaderNameNotText",
                  "HTTP/1.1 201 Created\r\nx-\xFF: 1\r\nauthorization: Bearer abc\r\nContent-Length: 2\r\n\r\n{}", 201,
                  true, "{}", true, "{}"},
        RawAnswer{"BodyNotText", "HTTP/1.1 200 OK\r\nauthorization: Bearer abc\r\nContent-Length: 4\r\n\r\n{}\xC1\x9B",
                  200, true, "{}\xC1\x9B", true, ""}),
    [](const ::testing::TestParamInfo<RawAnswer>& info) { return std::string(info.param.name); });

} // namespace
