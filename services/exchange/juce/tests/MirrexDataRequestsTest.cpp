/*
 * Checks the client calls that fetch or synchronise data: user configuration, downloadable packs,
 * product data and popular packs. Each test prepares an answer on the MirrexTestServer, makes the
 * call as user-7 through automaticSession, then compares the filled response and often the request
 * the server recorded. Answers of the wrong shape must end in "Invalid response" even with status
 * 200, whereas failure statuses keep the texts of the common response check. The fixture signs the
 * session in before each test and clears it afterwards, because it outlives the fixture.
 */
#include "services/exchange/juce/tests/MirrexClientTestSupport.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <string>

using namespace Vantor::testing;
using json = nlohmann::json;

namespace {

MirrexTestFault answerWith(int status, std::string body)
{
    MirrexTestFault fault;
    MirrexTestAnswer answer;
    answer.status = status;
    answer.body = std::move(body);
    fault.answer = std::move(answer);
    return fault;
}

// Stamps the items 100, 101, 102 in the order listed, not in key order: {z, m, a} gives z=100,
// m=101 and a=102. The merge test relies on these numbers.
ConfigNamespace namespaceRecord(const std::string& name, const std::vector<std::pair<std::string, json>>& items)
{
    ConfigNamespace space;
    space.setName(name);
    // Differs from the session's user on purpose, so the sync test can tell that the returned
    // namespace gets its user from the session.
    space.setUserId("someone");
    int64_t timestamp = 100;
    for (const auto& [key, value] : items)
        space.setItem(key, value, timestamp++);
    return space;
}

class MirrexDataRequestsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        automaticSession.clear();
        automaticSession.setFromToken(server.mintToken("user-7"), "player@example.com", "player1");
    }
    void TearDown() override { automaticSession.clear(); }

    // Needs at least one recorded request, since back() on an empty list is undefined; call it
    // after the client call has returned.
    std::string lastBody() const { return server.requests().back().body; }
    // Joins method, path and query into one comparable string and leaves out the question mark
    // when the query is empty.
    std::string lastTarget() const
    {
        const MirrexRecordedRequest request = server.requests().back();
        return request.method + " " + request.path + (request.query.empty() ? "" : "?" + request.query);
    }

    MirrexTestServer server;
    // Must stay declared after server: members are initialised in declaration order, and this one
    // reads the server's address.
    MirrexClient client = makeMirrexTestClient(server.baseUrl());
};

TEST_F(MirrexDataRequestsTest, EmptySyncPostsAnEmptyArrayAndAcceptsOne)
{
    MirrexClient::UserConfigSyncResponse response;
    // An empty list is still sent, as an empty JSON array, rather than being skipped.
    ASSERT_TRUE(client.syncUserConfig({}, response).wasOk());
    EXPECT_EQ(lastTarget(), "POST /v1/user_config_sync");
    EXPECT_EQ(lastBody(), "[]");
    EXPECT_EQ(server.requests().back().header("Content-Type"), "application/json");
    EXPECT_EQ(response.statusCode, 200);
    EXPECT_TRUE(response.namespaces.isEmpty());
}

TEST_F(MirrexDataRequestsTest, SyncSendsItemsSortedAndReadsMergedNamespacesAsTheSessionUser)
{
    // Set up so that both sides win once. For "a" the client's 102 beats the server's 50, for "m"
    // the server's 999 beats the client's 101, and "z" exists on the client alone and is added.
    server.setConfigItems("user-7", "favourites",
                          R"({"a":{"timestamp":50,"value":"server"},"m":{"timestamp":999,"value":"server"}})");
    juce::Array<ConfigNamespace> sent;
    sent.add(namespaceRecord("favourites", {{"z", 1}, {"m", "mine"}, {"a", json{{"k", "é"}}}}));

    MirrexClient::UserConfigSyncResponse response;
    ASSERT_TRUE(client.syncUserConfig(sent, response).wasOk());
    // The comparison is byte for byte: keys come out sorted although they were added as z, m, a,
    // and the accented letter is sent as its two UTF-8 bytes, not as an escape. The user id is not
    // part of the body.
    EXPECT_EQ(lastBody(), "[{\"items\":{\"a\":{\"timestamp\":102,\"value\":{\"k\":\"\xC3\xA9\"}},"
                          "\"m\":{\"timestamp\":101,\"value\":\"mine\"},\"z\":{\"timestamp\":100,\"value\":1}},"
                          "\"name\":\"favourites\"}]");
    ASSERT_EQ(response.namespaces.size(), 1);
    const ConfigNamespace& back = response.namespaces.getReference(0);
    EXPECT_EQ(back.getName(), "favourites");
    EXPECT_EQ(back.getUserId(), "user-7");
    // A namespace read from the server has no local changes to send, and the caller has to enable
    // synchronisation itself.
    EXPECT_FALSE(back.isDirty());
    EXPECT_FALSE(back.isSyncEnabled());
    EXPECT_EQ(back.getItemsJson(),
              "{\"a\":{\"timestamp\":102,\"value\":{\"k\":\"\xC3\xA9\"}},"
              "\"m\":{\"timestamp\":999,\"value\":\"server\"},\"z\":{\"timestamp\":100,\"value\":1}}");
}

struct InvalidAnswerCase
{
    const char* name;
    // Selects both where the bad answer is installed and which client call the test makes.
    const char* path;
    const char* body;
};

class MirrexInvalidAnswerTest : public MirrexDataRequestsTest, public ::testing::WithParamInterface<InvalidAnswerCase>
{};

TEST_P(MirrexInvalidAnswerTest, FailsWithInvalidResponse)
{
    server.setFault(GetParam().path, answerWith(200, GetParam().body));
    const std::string path = GetParam().path;
    juce::Result result = juce::Result::ok();
    if (path == "/v1/user_config_sync") {
        MirrexClient::UserConfigSyncResponse response;
        result = client.syncUserConfig({}, response);
        // Nothing half-read may be left in the response after a failure.
        EXPECT_TRUE(response.namespaces.isEmpty());
    } else if (path == "/v1/downloadable_packs") {
        MirrexClient::DownloadablePacksResponse response;
        result = client.getDownloadablePacks(response);
    } else {
        // Takes all remaining paths, so a case for a further endpoint needs its own branch above.
        MirrexClient::ProductDataResponse response;
        result = client.getProductDataBroadcast("assistant", response);
    }
    EXPECT_EQ(result.getErrorMessage(), "Invalid response");
}

// The status is 200 throughout, so the shape of the body alone causes the failure. Numbers sent as
// text are refused, for example a timestamp of "1", and "_namespace" does not stand in for a
// missing "namespace".
INSTANTIATE_TEST_SUITE_P(
    Answers, MirrexInvalidAnswerTest,
    ::testing::Values(
        InvalidAnswerCase{"SyncNotAnArray", "/v1/user_config_sync", R"({"name":"a","items":{}})"},
        InvalidAnswerCase{"SyncElementNotAnObject", "/v1/user_config_sync", R"([1])"},
        InvalidAnswerCase{"SyncWithoutItems", "/v1/user_config_sync", R"([{"name":"a"}])"},
        InvalidAnswerCase{"SyncItemWithoutValue", "/v1/user_config_sync",
                          R"([{"name":"a","items":{"k":{"timestamp":1}}}])"},
        InvalidAnswerCase{"SyncTextTimestamp", "/v1/user_config_sync",
                          R"([{"name":"a","items":{"k":{"value":1,"timestamp":"1"}}}])"},
        InvalidAnswerCase{"PacksNotAnArray", "/v1/downloadable_packs", R"({"id":"a"})"},
        InvalidAnswerCase{"PackNotAnObject", "/v1/downloadable_packs", R"(["a"])"},
        InvalidAnswerCase{"ProductDataNotAnObject", "/v1/product_data_broadcast", R"([])"},
        InvalidAnswerCase{"ProductDataUnderscoreNamespaceOnly", "/v1/product_data_broadcast",
                          R"({"_namespace":"assistant","value":1,"last_modified":2,"expire_in_seconds":3})"},
        InvalidAnswerCase{"ProductDataWithoutValue", "/v1/product_data_broadcast",
                          R"({"namespace":"assistant","last_modified":2,"expire_in_seconds":3})"},
        InvalidAnswerCase{"ProductDataTextLastModified", "/v1/product_data_broadcast",
                          R"({"namespace":"assistant","value":1,"last_modified":"2","expire_in_seconds":3})"},
        InvalidAnswerCase{"ProductDataTextExpiry", "/v1/product_data_broadcast",
                          R"({"namespace":"assistant","value":1,"last_modified":2,"expire_in_seconds":"3"})"}),
    [](const ::testing::TestParamInfo<InvalidAnswerCase>& info) { return std::string(info.param.name); });

TEST_F(MirrexDataRequestsTest, DownloadablePacksReadMissingMembersAsEmpty)
{
    server.setContent("/v1/downloadable_packs",
                      R"([{"id":"p1","title":"T","description":"D","image":"i","image_url":"u","release_date":"r",)"
                      R"("version":3,"entity_metadata":{"b":[1,2.5],"a":"x"},"_filename_in_bucket":"f.zip"},)"
                      R"({"id":"p2","filename_in_bucket":"other.zip"}])");
    MirrexClient::DownloadablePacksResponse response;
    ASSERT_TRUE(client.getDownloadablePacks(response).wasOk());
    EXPECT_EQ(lastTarget(), "GET /v1/downloadable_packs?product_type=test_product");
    ASSERT_EQ(response.packs.size(), 2u);
    const MirrexClient::DownloadablePack& full = response.packs[0];
    // Joining the fields checks six at once and shows up any swap: p1, T, D, i, u and r give
    // "p1TDiur".
    EXPECT_EQ(full.id + full.title + full.description + full.image + full.imageUrl + full.releaseDate, "p1TDiur");
    EXPECT_EQ(full.version, 3);
    EXPECT_EQ(full.entityMetadata, json::parse(R"({"a":"x","b":[1,2.5]})"));
    EXPECT_EQ(full.filenameInBucket, "f.zip");
    const MirrexClient::DownloadablePack& sparse = response.packs[1];
    // The name is read from "_filename_in_bucket". The second pack has the key without the
    // underscore, which is ignored, so the field stays empty and the call still succeeds.
    EXPECT_EQ(sparse.filenameInBucket, "");
    EXPECT_EQ(sparse.version, 0);
    // Missing metadata is a JSON null, distinct from an empty object.
    EXPECT_TRUE(sparse.entityMetadata.is_null());
}

struct ProductDataCase
{
    const char* name;
    const char* body;
    std::string expectedNamespace;
    json expectedValue;
    int64_t expectedLastModified;
    int32_t expectedExpiry;
};

class MirrexProductDataTest : public MirrexDataRequestsTest, public ::testing::WithParamInterface<ProductDataCase>
{};

TEST_P(MirrexProductDataTest, ReadsTheNamespaceRecord)
{
    server.setContent("/v1/product_data_broadcast", GetParam().body);
    MirrexClient::ProductDataResponse response;
    // The caller passes no namespace; the request checked below shows that the method asks for
    // "assistant" itself.
    ASSERT_TRUE(client.getAssistantBroadcastData(response).wasOk());
    EXPECT_EQ(lastTarget(), "GET /v1/product_data_broadcast?product_type=test_product&namespace=assistant");
    // Taken from the answer and not from the request: two of the cases return "x" although
    // "assistant" was asked for.
    EXPECT_EQ(response.data.namespaceName, GetParam().expectedNamespace);
    EXPECT_EQ(response.data.value, GetParam().expectedValue);
    EXPECT_EQ(response.data.lastModified, GetParam().expectedLastModified);
    EXPECT_EQ(response.data.expireInSeconds, GetParam().expectedExpiry);
}

// Numbers are converted by dropping the fraction: 5.9 becomes 5 and 7.8 becomes 7, while an expiry
// of true counts as 1. The time 1700000000123 does not fit 32 bits, hence the int64_t field. A
// null value is valid as long as the member is present.
INSTANTIATE_TEST_SUITE_P(
    Answers, MirrexProductDataTest,
    ::testing::Values(ProductDataCase{"Plain",
                                      R"({"namespace":"assistant","value":{"tips":[1]},"last_modified":1700000000123,)"
                                      R"("expire_in_seconds":3600})",
                                      "assistant", json{{"tips", {1}}}, 1700000000123, 3600},
                      ProductDataCase{"TrueExpiryAndFraction",
                                      R"({"namespace":"x","value":null,"last_modified":5.9,"expire_in_seconds":true})",
                                      "x", nullptr, 5, 1},
                      ProductDataCase{"FractionalExpiry",
                                      R"({"namespace":"x","value":"v","last_modified":0,"expire_in_seconds":7.8})", "x",
                                      "v", 0, 7}),
    [](const ::testing::TestParamInfo<ProductDataCase>& info) { return std::string(info.param.name); });

struct PopularCase
{
    const char* name;
    const char* body;
    json expected;
};

class MirrexPopularPacksTest : public MirrexDataRequestsTest, public ::testing::WithParamInterface<PopularCase>
{};

// The body is handed over whole, without a check of its shape, unlike the other data calls.
TEST_P(MirrexPopularPacksTest, KeepsTheWholeAnswer)
{
    server.setContent("/v1/usage_reports/popular", GetParam().body);
    MirrexClient::PopularPacksResponse response;
    ASSERT_TRUE(client.getPopularPacks(response).wasOk());
    EXPECT_EQ(lastTarget(), "GET /v1/usage_reports/popular?product_type=test_product");
    EXPECT_EQ(response.packs, GetParam().expected);
}

// An object and an array both pass through unchanged, and an empty body is a success that yields a
// JSON null.
INSTANTIATE_TEST_SUITE_P(Answers, MirrexPopularPacksTest,
                         ::testing::Values(PopularCase{"Object", R"({"packs":["a","b"]})", json{{"packs", {"a", "b"}}}},
                                           PopularCase{"Array", R"([{"n":1},2])", json::parse(R"([{"n":1},2])")},
                                           PopularCase{"Empty", "", nullptr}),
                         [](const ::testing::TestParamInfo<PopularCase>& info) {
                             return std::string(info.param.name);
                         });

TEST_F(MirrexDataRequestsTest, FailedStatusKeepsTheCommonCheckTextsAndTheStatus)
{
    server.setFault("/v1/user_config_sync", answerWith(500, "{}"));
    MirrexClient::UserConfigSyncResponse response;
    EXPECT_EQ(client.syncUserConfig({}, response).getErrorMessage(), MirrexClient::serverErrorMessage);
    // The status is stored in the response even though the call failed.
    EXPECT_EQ(response.statusCode, 500);

    server.setFault("/v1/downloadable_packs", answerWith(401, R"({"detail":"Invalid token"})"));
    MirrexClient::DownloadablePacksResponse packs;
    EXPECT_EQ(client.getDownloadablePacks(packs).getErrorMessage(), "Invalid token");
    EXPECT_EQ(packs.statusCode, 401);
    // The 401 also signs out the session that was used, so any request needing that token has to
    // come before this step.
    EXPECT_EQ(automaticSession.token, "");
}

} // namespace
