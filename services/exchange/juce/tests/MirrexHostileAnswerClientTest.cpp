/*
 * Feeds the client answers with broken text, deep nesting or out-of-range numbers and checks that
 * the call fails with a fixed message and leaves its output empty. A table of rows drives one
 * parameterised test, which builds each answer in memory and hands it to the client through a
 * canned transport. A second test sends similar bytes through a local raw server, and a last one
 * checks that sound answers still succeed. The tests share the two global sessions, so the fixture
 * resets them before and after each test and signs the automatic one in as user-7.
 */
#include "services/exchange/juce/MirrexClient.h"
#include "services/exchange/juce/tests/MirrexClientTestSupport.h"
#include "testing/exchange/MirrexRawAnswerServer.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <ostream>
#include <string>

using Vantor::testing::CannedTransport;
using Vantor::testing::makeMirrexTestClient;
using Vantor::testing::makeMirrexTestConfig;
using Vantor::testing::MirrexTestServer;

namespace {

// Selects the client method a row drives, and with it the output struct that is checked;
// productData stands for getAssistantBroadcastData.
enum class Call
{
    login,
    loginV2,
    registerUser,
    userInfo,
    downloadablePacks,
    syncUserConfig,
    productData
};

// One row: the answer to give, the call that receives it and the exact message the call must fail
// with.
struct HostileAnswer
{
    const char* name;
    Call call;
    int status;
    // Empty means the answer carries no header at all; headerValue is then ignored.
    std::string headerName;
    std::string headerValue;
    // Called when the test runs, so a row holds a small callable instead of a body that can reach
    // 200,000 bytes.
    std::function<std::string()> body;
    const char* failure;
};

// GoogleTest finds this by argument-dependent lookup and shows the row's name in its messages;
// without it the struct would be printed as raw bytes.
void PrintTo(const HostileAnswer& row, std::ostream* os)
{
    *os << row.name;
}

// C0 80 is a two-byte spelling of U+0000, which UTF-8 forbids. The literal is split because a hex
// escape takes in every hex digit that follows: joined, the b of "bcdefghij" would become part of
// the escape.
const std::string overlongNul = "a\xC0\x80"
                                "bcdefghij";
const std::string signinBody = R"({"username":"player1","anon":false})";

std::string bodyOf(const std::string& text)
{
    return text;
}

// Also serves the TEST_F cases below; those have no row and must not call GetParam().
class MirrexHostileAnswerClientTest : public ::testing::TestWithParam<HostileAnswer>
{
protected:
    void SetUp() override
    {
        // The sessions outlive a single test, so what an earlier one left behind is dropped before
        // the sign-in.
        registeredUserSession.clear();
        automaticSession.clear();
        // The token's subject is what the tests later expect as userId. Its expiry, read as
        // seconds since 1970, lies in the year 2096, so the session doesn't run out during a test.
        automaticSession.setFromToken(MirrexTestServer::encodeToken(R"({"sub":"user-7","exp":4000000000})"),
                                      "player@example.com", "player1");
    }
    void TearDown() override
    {
        registeredUserSession.clear();
        automaticSession.clear();
    }
};

// Makes the one call the row names, checks that call's output inside its case, then checks the
// message and the automatic session for all rows alike.
TEST_P(MirrexHostileAnswerClientTest, FailsWithItsPartsMessageAndStoresNothing)
{
    const HostileAnswer& row = GetParam();
    MirrexHttpResponse answer;
    answer.statusCode = row.status;
    if (!row.headerName.empty())
        answer.headers.emplace(row.headerName, row.headerValue);
    answer.body = row.body();
    const MirrexClient client(makeMirrexTestConfig("http://127.0.0.1:9"), std::make_shared<CannedTransport>(answer));

    // Starts as a success, so a row whose call matched no case would fail the check for failure
    // below.
    juce::Result result = juce::Result::ok();
    switch (row.call) {
    case Call::login:
    case Call::loginV2:
    // The three sign-in calls fill the same result type, so they share one block and one set of
    // checks.
    case Call::registerUser: {
        MirrexLoginResult login;
        result = row.call == Call::login     ? client.login("account-token", login)
                 : row.call == Call::loginV2 ? client.loginV2("account-token", login)
                                             : client.registerUser({"account-token", "player1"}, login);
        // The status is reported even though the call fails: a 201 with an unreadable token still
        // shows 201 here.
        EXPECT_EQ(login.statusCode, row.status);
        EXPECT_TRUE(login.token.isEmpty());
        EXPECT_TRUE(login.userName.isEmpty());
        break;
    }
    case Call::userInfo: {
        MirrexUserInfo info;
        // A marker set before the call: if it is still there afterwards, the failed call has not
        // written to the caller's struct.
        info.name = "unchanged";
        result = client.getUserInfo(info);
        EXPECT_EQ(info.name, "unchanged");
        EXPECT_EQ(info.numFollowers, 0);
        break;
    }
    case Call::downloadablePacks: {
        MirrexClient::DownloadablePacksResponse packs;
        result = client.getDownloadablePacks(packs);
        EXPECT_TRUE(packs.packs.empty());
        break;
    }
    case Call::syncUserConfig: {
        MirrexClient::UserConfigSyncResponse sync;
        result = client.syncUserConfig({}, sync);
        EXPECT_TRUE(sync.namespaces.isEmpty());
        break;
    }
    case Call::productData: {
        MirrexClient::ProductDataResponse data;
        result = client.getAssistantBroadcastData(data);
        // Both numbers must stay 0, even the one that was fine in the answer. In the row with
        // last_modified 1 and expire_in_seconds 1e20, a 1 here would mean the struct had been
        // filled halfway.
        EXPECT_EQ(data.data.lastModified, 0);
        EXPECT_EQ(data.data.expireInSeconds, 0);
        break;
    }
    }
    EXPECT_TRUE(result.failed());
    EXPECT_EQ(result.getErrorMessage(), juce::String(row.failure));
    // No answer ever signs the automatic session out or into another user.
    const juce::ScopedLock lock(automaticSession.lock);
    // Read under the session's own lock; user-7 is the subject of the token set in SetUp.
    EXPECT_EQ(automaticSession.userId, "user-7");
}

// Expected where a sign-in answer has status 201 but yields no usable bearer token.
constexpr const char* noToken = "Couldn't parse authorization header.";
// The rows expect this for a 200 whose body can't be read or holds a number out of range, and the
// next message for a refusal (404 or 409) whose detail can't be read.
constexpr const char* invalid = MirrexClient::invalidResponseMessage;
constexpr const char* unexpected = MirrexClient::unexpectedResponseMessage;

// The stamp is pasted in without quotes, so it must be the text of a JSON number. The three braces
// after it close "tone", "items" and the namespace object.
std::string syncWithStamp(const std::string& stamp)
{
    return R"([{"name":"favourites","items":{"tone":{"value":1,"timestamp":)" + stamp + "}}}]";
}

// C1 9B is an overlong spelling of 0x5B, the opening bracket: 0x01 shifted left by six plus 0x1B.
// A lenient decoder would see count nested arrays in 2 * count bytes, while a strict one refuses
// the first byte.
std::string repeatedPair(int count)
{
    std::string text;
    for (int i = 0; i < count; ++i)
        text += "\xC1\x9B";
    return text;
}

// Some bytes turn into syntax if decoded leniently: C0 A2 gives a double quote, and the low six
// bits of B5 give 0x35, the digit 5. In the single-quote row, a bracket count that knows double
// quotes alone would take the 60000 brackets for string content. The integers sit at the edges:
// 18446744073709551617 is 2^64 + 1 and would wrap to 1, while 18446744073709551615 is 2^64 - 1,
// which fits an unsigned 64-bit value but not a signed one.
INSTANTIATE_TEST_SUITE_P(
    Answers, MirrexHostileAnswerClientTest,
    ::testing::Values(
        HostileAnswer{"LoginOverlongNulBearer", Call::login, 201, "authorization", "Bearer " + overlongNul,
                      [] { return signinBody; }, noToken},
        HostileAnswer{"LoginOverlongNulBearerTenMore", Call::login, 201, "authorization",
                      "Bearer " + overlongNul + "0123456789", [] { return signinBody; }, noToken},
        HostileAnswer{"LoginV2OverlongNulBearerThousandMore", Call::loginV2, 201, "Authorization",
                      "Bearer " + overlongNul + std::string(1000, 'x'), [] { return signinBody; }, noToken},
        HostileAnswer{"RegisterOverlongNulBearerHundredThousandMore", Call::registerUser, 201, "authorization",
                      "Bearer " + overlongNul + std::string(100000, 'x'), [] { return signinBody; }, noToken},
        HostileAnswer{"LoginOtherHeaderNotText", Call::login, 201, "x-\xFF", "1", [] { return signinBody; },
                      noToken},
        HostileAnswer{"LoginBodyNotText", Call::loginV2, 201, "x-other", "1",
                      [] { return std::string("{\"username\":\"a\xC0\xA2\"}"); }, noToken},
        HostileAnswer{"RegisterRefusalWithOverlongDetail", Call::registerUser, 409, "", "",
                      [] { return "{\"detail\":\"" + overlongNul + "\"}"; }, unexpected},
        HostileAnswer{"UserInfoSingleQuoteHidesBrackets", Call::userInfo, 200, "", "",
                      [] { return "['\"'," + std::string(60000, '['); }, invalid},
        HostileAnswer{"UserInfoOverlongBrackets", Call::userInfo, 200, "", "", [] { return repeatedPair(100000); },
                      invalid},
        HostileAnswer{"UserInfoStrayContinuationDigits", Call::userInfo, 200, "", "",
                      [] { return "{\"num_followers\":" + std::string(10, '\xB5') + "}"; }, invalid},
        HostileAnswer{"UserInfoIntegerWrapping", Call::userInfo, 200, "", "",
                      [] { return bodyOf(R"({"name":"x","num_followers":18446744073709551617})"); }, invalid},
        HostileAnswer{"UserInfoRefusalOverlongBrackets", Call::userInfo, 404, "", "",
                      [] { return repeatedPair(1000); }, unexpected},
        HostileAnswer{"PacksIntegerBeyondSigned64", Call::downloadablePacks, 200, "", "",
                      [] { return bodyOf(R"([{"id":"p","version":99999999999999999999}])"); }, invalid},
        HostileAnswer{"SyncStampUnsignedMaximum", Call::syncUserConfig, 200, "", "",
                      [] { return syncWithStamp("18446744073709551615"); }, invalid},
        HostileAnswer{"SyncStampFloatBeyond", Call::syncUserConfig, 200, "", "",
                      [] { return syncWithStamp("2e40"); }, invalid},
        HostileAnswer{"SyncStampFloatBelow", Call::syncUserConfig, 200, "", "",
                      [] { return syncWithStamp("-1e30"); }, invalid},
        HostileAnswer{"ProductDataExpiryBeyond32Bits", Call::productData, 200, "", "",
                      [] {
                          // Here last_modified is valid and the expiry alone is too large, so the
                          // failure must come from the range check on the expiry.
                          return bodyOf(R"({"namespace":"assistant","value":{},"last_modified":1,)"
                                        R"("expire_in_seconds":1e20})");
                      },
                      invalid},
        HostileAnswer{"ProductDataModifiedBeyond64Bits", Call::productData, 200, "", "",
                      [] {
                          // The reverse case: 1e300 is a finite double but far beyond a signed
                          // 64-bit integer, while the expiry of 60 is valid.
                          return bodyOf(R"({"namespace":"assistant","value":{},"last_modified":1e300,)"
                                        R"("expire_in_seconds":60})");
                      },
                      invalid}),
    [](const ::testing::TestParamInfo<HostileAnswer>& info) { return std::string(info.param.name); });

// The bytes as they come over the network: curl hands the header on, the client refuses it.
TEST_F(MirrexHostileAnswerClientTest, SignInOverTheNetworkRefusesAHeaderThatIsNotText)
{
    // Content-Length is taken from the body's real size, so the answer is complete and the header
    // value is its one defect.
    const Vantor::testing::MirrexRawAnswerServer server(
        "HTTP/1.1 201 Created\r\nauthorization: Bearer " + overlongNul + std::string(1000, 'x') +
        "\r\nContent-Length: " + std::to_string(signinBody.size()) + "\r\n\r\n" + signinBody);
    // Both sign-in calls must refuse the same answer in the same way, each with a fresh client and
    // a fresh result.
    for (const bool automatic : {false, true}) {
        MirrexLoginResult login;
        const MirrexClient client = makeMirrexTestClient(server.baseUrl());
        const juce::Result result =
            automatic ? client.loginV2("account-token", login) : client.login("account-token", login);
        EXPECT_EQ(result.getErrorMessage(), juce::String(noToken));
        // The server did say 201; the failure comes from the token alone.
        EXPECT_EQ(login.statusCode, 201);
        EXPECT_TRUE(login.token.isEmpty());
        EXPECT_TRUE(login.userName.isEmpty());
    }
}

// The same client with sound answers: the checks take what they must.
TEST_F(MirrexHostileAnswerClientTest, SoundAnswersStillSucceed)
{
    const std::string token = MirrexTestServer::encodeToken(R"({"sub":"user-7","exp":4000000000})");
    MirrexHttpResponse signin;
    signin.statusCode = 201;
    signin.headers.emplace("Authorization", "Bearer " + token);
    signin.body = R"({"username":"spieler-ü","anon":false})";
    MirrexLoginResult login;
    ASSERT_TRUE(MirrexClient(makeMirrexTestConfig("http://127.0.0.1:9"), std::make_shared<CannedTransport>(signin))
                    .loginV2("account-token", login)
                    .wasOk());
    EXPECT_EQ(login.token, juce::String(token));
    // fromUTF8 is needed because juce::String's plain char constructor expects ASCII, and the name
    // holds a two-byte letter.
    EXPECT_EQ(login.userName, juce::String::fromUTF8("spieler-ü"));
    EXPECT_FALSE(login.anon);

    // A header or a body that is not text is dropped on its own: the token still counts, the body reads as none.
    signin.headers.emplace("x-\xFF", "1");
    // C0 A2 is the overlong double quote again, this time next to a token that is sound.
    signin.body = "{\"username\":\"a\xC0\xA2\"}";
    MirrexLoginResult withoutBody;
    ASSERT_TRUE(MirrexClient(makeMirrexTestConfig("http://127.0.0.1:9"), std::make_shared<CannedTransport>(signin))
                    .loginV2("account-token", withoutBody)
                    .wasOk());
    EXPECT_EQ(withoutBody.token, juce::String(token));
    EXPECT_TRUE(withoutBody.userName.isEmpty());
    // The body that could be read above gave false; without a readable body the result must say
    // true.
    EXPECT_TRUE(withoutBody.anon);

    MirrexHttpResponse sync;
    sync.statusCode = 200;
    // A stamp with a fraction is accepted and cut to its whole part, 1700000000000, as checked
    // below.
    sync.body = syncWithStamp("1700000000000.75");
    MirrexClient::UserConfigSyncResponse response;
    ASSERT_TRUE(MirrexClient(makeMirrexTestConfig("http://127.0.0.1:9"), std::make_shared<CannedTransport>(sync))
                    .syncUserConfig({}, response)
                    .wasOk());
    // ASSERT rather than EXPECT, because the next line indexes element 0.
    ASSERT_EQ(response.namespaces.size(), 1);
    EXPECT_EQ(response.namespaces[0].getItems().at("tone").timestamp, 1700000000000);

    MirrexHttpResponse info;
    info.statusCode = 200;
    // 2147483648 is one above the 32-bit maximum and must not make the call fail. -2147483648 is
    // the 32-bit minimum and must arrive unchanged.
    info.body = R"({"name":"n","num_followers":2147483648,"user_checkmark":-2147483648,"is_following":true})";
    MirrexUserInfo user;
    ASSERT_TRUE(MirrexClient(makeMirrexTestConfig("http://127.0.0.1:9"), std::make_shared<CannedTransport>(info))
                    .getUserInfo(user)
                    .wasOk());
    EXPECT_EQ(user.name, "n");
    EXPECT_EQ(user.isFollowing, true);
    EXPECT_EQ(user.userCheckmark, INT32_MIN);
}

} // namespace
