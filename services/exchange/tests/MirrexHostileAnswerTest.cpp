#include "services/exchange/MirrexAnswer.h"
#include "services/exchange/MirrexCurlTransport.h"
#include "services/local/ConfigNamespace.h"
#include "testing/exchange/MirrexTestServer.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace {

std::string repeated(const std::string& piece, int count)
{
    std::string text;
    for (int i = 0; i < count; ++i)
        text += piece;
    return text;
}

std::string syncAnswerWithStamp(const std::string& stamp)
{
    return R"([{"name":"favourites","items":{"tone":{"value":1,"timestamp":)" + stamp + "}}}]";
}

std::string itemsWithStamp(const std::string& stamp)
{
    return R"({"tone":{"value":1,"timestamp":)" + stamp + "}}";
}

const std::string overlongNul = "a\xC0\x80"
                                "bcdefghij";

/** Where a hostile input enters. */
enum class Entry
{
    /** The "authorization" header of a sign-in answer. */
    bearerHeader,
    /** A whole answer body. */
    answerBody,
    /** The payload of a bearer token. */
    tokenPayload,
    /** A sync answer, whose items go on to the configuration namespace. */
    syncAnswer,
    /** The stored items of a configuration namespace. */
    storedItems,
    /** The line of the stored login. */
    storedLogin,
    /** A request address of the transport. */
    address,
    /** The answer of the version service. */
    versionAnswer
};

struct HostileInput
{
    const char* name;
    Entry entry;
    std::function<std::string()> input;
};

class MirrexHostileAnswerTest : public ::testing::TestWithParam<HostileInput>
{};

TEST_P(MirrexHostileAnswerTest, FailsClearlyAndStoresNothing)
{
    const HostileInput& row = GetParam();
    const std::string input = row.input();
    switch (row.entry) {
    case Entry::bearerHeader: {
        MirrexHttpResponse response;
        response.statusCode = 201;
        response.headers.emplace("Authorization", "Bearer " + input);
        response.body = R"({"username":"player1","anon":false})";
        keepMirrexTextOnly(response);
        EXPECT_FALSE(mirrexBearerToken(response.headers));
        EXPECT_TRUE(response.headers.empty());
        // The body is sound; only the token is refused, so the sign-in fails for a missing token.
        EXPECT_TRUE(parseMirrexJson(response.body));
        break;
    }
    case Entry::answerBody: {
        EXPECT_FALSE(parseMirrexJson(input));
        MirrexHttpResponse response;
        response.statusCode = 200;
        response.body = input;
        response.headers.emplace("authorization", "Bearer a.b.c");
        keepMirrexTextOnly(response);
        EXPECT_FALSE(parseMirrexJson(response.body));
        EXPECT_EQ(mirrexBearerToken(response.headers), "a.b.c");
        break;
    }
    case Entry::tokenPayload: {
        const std::string token = Vantor::testing::MirrexTestServer::encodeToken(input);
        const std::optional<nlohmann::ordered_json> payload = decodeMirrexTokenPayload(token);
        EXPECT_FALSE(payload && mirrexExpiryMsOf(*payload));
        EXPECT_FALSE(isMirrexTokenValidFor(token, 0));
        break;
    }
    case Entry::syncAnswer: {
        // Either the answer is not read at all, or its items are refused: the client fails "Invalid response".
        const std::optional<nlohmann::ordered_json> answer = parseMirrexJson(input);
        if (answer) {
            ASSERT_TRUE(answer->is_array() && answer->size() == 1);
            EXPECT_ANY_THROW(ConfigNamespace::parseItems(nlohmann::json((*answer)[0]["items"])));
        }
        break;
    }
    case Entry::storedItems: {
        ConfigNamespace space;
        space.setItem("kept", "value", 42);
        const ConfigNamespace::Items before = space.getItems();
        EXPECT_ANY_THROW(space.setItemsJson(input));
        EXPECT_EQ(space.getItems(), before);
        break;
    }
    case Entry::storedLogin:
        EXPECT_FALSE(readMirrexStoredLogin(input));
        break;
    case Entry::address: {
        EXPECT_FALSE(MirrexCurlTransport::isAllowedAddress(input));
        MirrexCurlTransport transport;
        MirrexHttpRequest request;
        request.url = input;
        const MirrexHttpResponse response = transport.perform(request);
        EXPECT_EQ(response.failure, MirrexHttpFailure::connection);
        EXPECT_EQ(response.errorText.rfind("Address not allowed", 0), 0u) << response.errorText;
        EXPECT_EQ(response.statusCode, 0);
        break;
    }
    case Entry::versionAnswer:
        EXPECT_FALSE(readMirrexVersionAnswer(input));
        break;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Inputs, MirrexHostileAnswerTest,
    ::testing::Values(
        HostileInput{"OverlongNulBearer", Entry::bearerHeader, [] { return overlongNul; }},
        HostileInput{"OverlongNulBearerTenMore", Entry::bearerHeader, [] { return overlongNul + "0123456789"; }},
        HostileInput{"OverlongNulBearerThousandMore", Entry::bearerHeader,
                     [] { return overlongNul + std::string(1000, 'x'); }},
        HostileInput{"OverlongNulBearerHundredThousandMore", Entry::bearerHeader,
                     [] { return overlongNul + std::string(100000, 'x'); }},
        HostileInput{"SurrogateInBearer", Entry::bearerHeader, [] { return std::string("ab\xED\xA0\x80"); }},
        HostileInput{"SingleQuoteHidesBrackets", Entry::answerBody, [] { return "['\"'," + std::string(60000, '['); }},
        HostileInput{"NestedOneBeyondTheLimit", Entry::answerBody,
                     [] { return std::string(65, '[') + std::string(65, ']'); }},
        HostileInput{"OverlongBrackets", Entry::answerBody, [] { return repeated("\xC1\x9B", 100000); }},
        HostileInput{"StrayContinuationDigits", Entry::answerBody, [] { return "[" + std::string(40, '\xB5') + "]"; }},
        HostileInput{"OverlongQuoteInString", Entry::answerBody, [] { return std::string("[\"a\xC0\xA2\"]"); }},
        HostileInput{"IntegerBeyondSigned64", Entry::answerBody, [] { return std::string("[99999999999999999999]"); }},
        HostileInput{"IntegerWrappingToOne", Entry::answerBody, [] { return std::string("[18446744073709551617]"); }},
        HostileInput{"IntegerJustBeyondSigned64", Entry::answerBody,
                     [] { return std::string(R"({"num_followers":9223372036854775808})"); }},
        HostileInput{"NegativeIntegerBeyondSigned64", Entry::answerBody,
                     [] { return std::string("[-9223372036854775809]"); }},
        HostileInput{"ExpiryOverflowsMilliseconds", Entry::tokenPayload,
                     [] { return std::string(R"({"sub":"user-7","exp":10000000000000000})"); }},
        HostileInput{"ExpiryBelowMilliseconds", Entry::tokenPayload,
                     [] { return std::string(R"({"sub":"user-7","exp":-10000000000000000})"); }},
        HostileInput{"ExpiryUnsignedMaximum", Entry::tokenPayload,
                     [] { return std::string(R"({"sub":"user-7","exp":18446744073709551615})"); }},
        HostileInput{"PayloadOverlongNul", Entry::tokenPayload,
                     [] { return R"({"sub":")" + overlongNul + R"(","exp":1900000000})"; }},
        HostileInput{"SyncStampUnsignedMaximum", Entry::syncAnswer,
                     [] { return syncAnswerWithStamp("18446744073709551615"); }},
        HostileInput{"SyncStampFloatBeyond", Entry::syncAnswer, [] { return syncAnswerWithStamp("2e40"); }},
        HostileInput{"SyncStampFloatBelow", Entry::syncAnswer, [] { return syncAnswerWithStamp("-1e30"); }},
        HostileInput{"StoredStampUnsignedMaximum", Entry::storedItems,
                     [] { return itemsWithStamp("18446744073709551615"); }},
        HostileInput{"StoredStampFloatBeyond", Entry::storedItems, [] { return itemsWithStamp("2e40"); }},
        HostileInput{"StoredStampTwoToTheSixtyThree", Entry::storedItems,
                     [] { return itemsWithStamp("9223372036854775808.0"); }},
        HostileInput{"StoredStampFloatBelow", Entry::storedItems, [] { return itemsWithStamp("-9.3e18"); }},
        HostileInput{"StoredValueNestedBeyondTheLimit", Entry::storedItems,
                     [] {
                         return R"({"tone":{"value":)" + std::string(100000, '[') + std::string(100000, ']') +
                                R"(,"timestamp":1}})";
                     }},
        HostileInput{"StoredLoginOverlongNul", Entry::storedLogin,
                     [] { return overlongNul + std::string(1000, 'x') + "|player@example.com|1.0.4"; }},
        HostileInput{"HostBeginningWithLoopbackDigits", Entry::address,
                     [] { return std::string("http://127.evil.invalid/v1/login"); }},
        HostileInput{"LoopbackAddressFollowedByName", Entry::address,
                     [] { return std::string("http://127.0.0.1.evil.invalid/v1/login"); }},
        HostileInput{"LocalhostFollowedByName", Entry::address,
                     [] { return std::string("http://localhost.evil.invalid/v1/login"); }},
        HostileInput{"OtherAddressOverHttp", Entry::address, [] { return std::string("http://128.0.0.1/v1/login"); }},
        HostileInput{"VersionNestedToTheAnswerLimit", Entry::versionAnswer, [] { return std::string(65000, '['); }},
        HostileInput{"VersionDigitNotUtf8", Entry::versionAnswer,
                     [] { return std::string("{\"version\":\"\xB5.0\"}"); }},
        HostileInput{"VersionIntegerBeyondSigned64", Entry::versionAnswer,
                     [] { return std::string(R"({"version":99999999999999999999})"); }},
        HostileInput{"VersionNumber", Entry::versionAnswer, [] { return std::string(R"({"version":105})"); }},
        HostileInput{"VersionNull", Entry::versionAnswer, [] { return std::string(R"({"version":null})"); }},
        HostileInput{"VersionEmptyText", Entry::versionAnswer, [] { return std::string(R"({"version":""})"); }},
        HostileInput{"VersionWithBlank", Entry::versionAnswer, [] { return std::string(R"({"version":"1.0 5"})"); }},
        HostileInput{"VersionBesideNestingBeyondTheLimit", Entry::versionAnswer,
                     [] {
                         return std::string(R"({"version":"1.0.5","x":)") + std::string(100, '[') +
                                std::string(100, ']') + "}";
                     }},
        HostileInput{"VersionInAnArray", Entry::versionAnswer, [] { return std::string(R"([{"version":"1.0.5"}])"); }}),
    [](const ::testing::TestParamInfo<HostileInput>& info) { return std::string(info.param.name); });

// The sound inputs beside the hostile ones: the checks refuse exactly what they must.
TEST(MirrexAnswerTest, SoundAnswersAreReadWhole)
{
    const std::string token = Vantor::testing::MirrexTestServer::encodeToken(R"({"sub":"user-7","exp":1900000000})");
    MirrexHttpResponse response;
    response.headers.emplace("Authorization", "Bearer " + token);
    response.body = R"({"username":"spieler-ü","anon":false})";
    keepMirrexTextOnly(response);
    EXPECT_EQ(mirrexBearerToken(response.headers), token);
    const std::optional<nlohmann::ordered_json> answer = parseMirrexJson(response.body);
    ASSERT_TRUE(answer);
    EXPECT_EQ((*answer)["username"], "spieler-ü");

    const std::optional<nlohmann::ordered_json> payload = decodeMirrexTokenPayload(token);
    ASSERT_TRUE(payload);
    EXPECT_EQ(mirrexExpiryMsOf(*payload), int64_t{1900000000000});
    EXPECT_TRUE(isMirrexTokenValidFor(token, 0));

    EXPECT_TRUE(parseMirrexJson(std::string(64, '[') + std::string(64, ']')));
    EXPECT_EQ(parseMirrexJson("[9223372036854775807,-9223372036854775808]"),
              nlohmann::ordered_json::parse("[9223372036854775807,-9223372036854775808]"));
    EXPECT_EQ(parseMirrexJson(R"({"b":1,"a":2})")->begin().key(), "b");
    EXPECT_EQ(mirrexExpiryMsOf(nlohmann::ordered_json{{"exp", 9223372036854775}}), int64_t{9223372036854775000});
    EXPECT_FALSE(mirrexExpiryMsOf(nlohmann::ordered_json{{"exp", 1.7e9}}));
    EXPECT_FALSE(parseMirrexJson("[1] trailing"));
    EXPECT_FALSE(parseMirrexJson(""));

    EXPECT_TRUE(MirrexCurlTransport::isAllowedAddress("http://127.0.0.1:8080/v1/login"));
    EXPECT_TRUE(MirrexCurlTransport::isAllowedAddress("http://127.255.3.4/v1/login"));
    EXPECT_TRUE(MirrexCurlTransport::isAllowedAddress("http://localhost:8080/v1/login"));
    EXPECT_TRUE(MirrexCurlTransport::isAllowedAddress("http://[::1]:8080/v1/login"));
    EXPECT_TRUE(MirrexCurlTransport::isAllowedAddress("https://127.evil.invalid/v1/login"));
}

TEST(MirrexAnswerTest, VersionAnswersGiveTheirVersionOrNoneWhenTheyNameNone)
{
    EXPECT_EQ(readMirrexVersionAnswer(R"({"version":"1.0.5"})"), "1.0.5");
    EXPECT_EQ(readMirrexVersionAnswer(R"({"notes":{"a":[1,2.5,"\u00fc"]},"version":"2.0-beta"})"), "2.0-beta");
    EXPECT_EQ(readMirrexVersionAnswer(R"({"version":")" + std::string(32, '9') + R"("})"), std::string(32, '9'));
    EXPECT_FALSE(readMirrexVersionAnswer(R"({"version":")" + std::string(33, '9') + R"("})"));
    EXPECT_EQ(readMirrexVersionAnswer("{}"), "");
    EXPECT_EQ(readMirrexVersionAnswer(R"({"v":99999})"), "");
}

TEST(MirrexAnswerTest, StampsWithAFractionAreCutAndStampsWithinRangeKept)
{
    ConfigNamespace space;
    space.setItemsJson(R"({"a":{"value":1,"timestamp":1700000000000.75},"b":{"value":2,"timestamp":-2.5},)"
                       R"("c":{"value":3,"timestamp":9223372036854775807},"d":{"value":4,"timestamp":-9.2e18}})");
    EXPECT_EQ(space.getItems().at("a").timestamp, 1700000000000);
    EXPECT_EQ(space.getItems().at("b").timestamp, -2);
    EXPECT_EQ(space.getItems().at("c").timestamp, INT64_MAX);
    EXPECT_EQ(space.getItems().at("d").timestamp, -9200000000000000000);
}

TEST(MirrexAnswerTest, StoredLoginLineSplitsAtEveryBar)
{
    const std::optional<MirrexStoredLogin> full = readMirrexStoredLogin("t.p.s|me@example.com|1.0.4|player1|false");
    ASSERT_TRUE(full);
    EXPECT_EQ(full->token, "t.p.s");
    EXPECT_EQ(full->userEmail, "me@example.com");
    EXPECT_EQ(full->productVersion, "1.0.4");
    EXPECT_EQ(full->userName, "player1");
    EXPECT_FALSE(full->anonymous);

    const std::optional<MirrexStoredLogin> shortLine = readMirrexStoredLogin("t.p.s|");
    ASSERT_TRUE(shortLine);
    EXPECT_EQ(shortLine->userEmail, "");
    EXPECT_FALSE(shortLine->productVersion);
    EXPECT_TRUE(shortLine->anonymous);
    EXPECT_FALSE(readMirrexStoredLogin("no bar at all"));
}

} // namespace
