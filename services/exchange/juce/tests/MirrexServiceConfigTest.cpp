#include "services/exchange/juce/tests/MirrexClientTestSupport.h"

#include <gtest/gtest.h>

#include <ostream>

using namespace Vantor::testing;

namespace {

TEST(MirrexServiceConfigTest, EndpointsAreTheBaseFollowedByTheirPaths)
{
    const MirrexServiceConfig config = makeMirrexTestConfig("https://service.test");
    EXPECT_EQ(config.endpointUrls.size(), 22u);
    EXPECT_EQ(config.endpointUrls[0], "https://service.test/v1/register");
    EXPECT_EQ(config.endpointUrls[1], "https://service.test/v1/login");
    EXPECT_EQ(config.endpointUrls[2], "https://service.test/v1/login_v2");
    EXPECT_EQ(config.endpointUrls[15], "https://service.test/v1/usage_reports");
    EXPECT_EQ(config.endpointUrls[21], "https://service.test/v1/product_data_broadcast");
    EXPECT_EQ(config.timeoutMs, 10000);
}

TEST(MirrexServiceConfigTest, ABaseEndingInASlashSendsADoubleSlash)
{
    MirrexTestServer server;
    const MirrexClient client = makeMirrexTestClient(server.baseUrl() + "/");
    EXPECT_EQ(client.getConfig().endpointUrls[1], juce::String(server.baseUrl() + "//v1/login"));
    MirrexLoginResult result;
    EXPECT_TRUE(client.login("unknown", result).failed());
    const auto seen = server.requests();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].path, "//v1/login");
}

TEST(MirrexServiceConfigTest, ProductHeadersAreFourLinesInOrderWithoutAFinalLineFeed)
{
    const MirrexClient client(makeMirrexTestConfig("https://service.test"));
    const juce::String& info = client.getConfig().systemInformation;
    EXPECT_EQ(client.getProductHeaders(), "Orvane-Product-Name: Test Product\nOrvane-Product-Version: 1.0.4\n"
                                          "Orvane-Preset-API-Version: 3\nOrvane-System-Information: " +
                                              info);

    // Wrapper type (none in a test program), operating system, host (none known here).
    EXPECT_EQ(info, "Undefined||" + juce::SystemStats::getOperatingSystemName() + "||Unknown");
}

struct AuthHeaderCase
{
    const char* name;
    const char* url;
    const char* token;
    bool json;
    const char* expectedTail;
};

void PrintTo(const AuthHeaderCase& c, std::ostream* os)
{
    *os << c.name;
}

class MirrexAuthHeadersTest : public ::testing::TestWithParam<AuthHeaderCase>
{};

TEST_P(MirrexAuthHeadersTest, AppendsTokenOriginAndContentType)
{
    const AuthHeaderCase& c = GetParam();
    EXPECT_EQ(MirrexClient::addAuthHeaders("P: 1", juce::URL(c.url), c.token, c.json),
              juce::String("P: 1") + c.expectedTail);
}

INSTANTIATE_TEST_SUITE_P(
    Lines, MirrexAuthHeadersTest,
    ::testing::Values(AuthHeaderCase{"EmptyTokenEndsAfterTheBlank", "https://service.test/v1/login", "", false,
                                     "\nauthorization: Bearer \norigin: https://service.test"},
                      AuthHeaderCase{"ExplicitPort", "https://service.test:8443/v1/login", "abc", false,
                                     "\nauthorization: Bearer abc\norigin: https://service.test:8443"},
                      AuthHeaderCase{
                          "JsonFlag", "http://127.0.0.1:9/v1/user_info?x=1", "t", true,
                          "\nauthorization: Bearer t\norigin: http://127.0.0.1:9\nContent-Type: application/json"}),
    [](const ::testing::TestParamInfo<AuthHeaderCase>& info) { return std::string(info.param.name); });

} // namespace
