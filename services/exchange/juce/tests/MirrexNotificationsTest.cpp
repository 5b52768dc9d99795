/*
 * Runs the client's usage reports, announcements and seen marks against a local test server, and
 * checks both the request the server recorded and what the client made of the answer. Requests are
 * compared down to member order and layout, as the two kinds of upload are written differently:
 * reports in JUCE's multi-line text, seen marks as compact JSON. Announcements are read element by
 * element, and what was read before a bad element stays in the response. The tests share the
 * fixture's client, server and global sessions, and clear the registered session where they must
 * show that the automatic one is used.
 */
#include "services/exchange/juce/tests/MirrexClientTestSupport.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <functional>
#include <initializer_list>
#include <ostream>
#include <string>
#include <vector>

using namespace Vantor::testing;

namespace {

// ---- usage reports -------------------------------------------------------------------------------------------

TEST_F(MirrexServiceTest, AnEmptyReportListPostsAnEmptyArrayAndReturnsTheVerdict)
{
    registeredUserSession.clear(); // usage reports go with the automatic session only
    // Starts at a value no HTTP answer has, so the check below proves that the call wrote the
    // status.
    int status = -1;
    ASSERT_TRUE(client.postUsageReports({}, &status).wasOk());
    EXPECT_EQ(status, 201);
    const MirrexRecordedRequest request = onlyRequest();
    EXPECT_EQ(request.method, "POST");
    EXPECT_EQ(request.path, "/v1/usage_reports");
    EXPECT_EQ(request.body, "[]");
    EXPECT_EQ(request.header("Content-Type"), "application/json");
    // With the registered session cleared above, this token can come from the automatic session
    // alone.
    EXPECT_EQ(request.header("authorization"), "Bearer " + automaticSession.token.toStdString());
    // The server keeps each report body as text, so an empty list still counts as one report,
    // "[]".
    EXPECT_EQ(server.usageReports(), std::vector<std::string>{"[]"});

    // From here on the path answers 503. The client must pass on the "detail" text as its message
    // and replace the earlier 201 in status.
    server.setFault("/v1/usage_reports", mirrexAnswer(503, R"({"detail":"Reports are paused"})"));
    EXPECT_EQ(client.postUsageReports({}, &status).getErrorMessage(), "Reports are paused");
    EXPECT_EQ(status, 503);
}

// Checks the text first for layout and digits, then the parsed rows for values and member order.
TEST_F(MirrexServiceTest, ReportRowsKeepTheirMemberOrderAndSixtyFourBitTimes)
{
    // 2^40 is 1099511627776, a value that would be lost if a time passed through a 32-bit integer.
    const std::int64_t beyond32Bits = std::int64_t(1) << 40;
    juce::Array<MirrexClient::UsageReport> rows;
    rows.add({"Lead", 2'000'000'000, beyond32Bits, beyond32Bits + 1});
    rows.add({juce::String::fromUTF8("Cr\xC3\xA8me"), 0, 1, 2});
    // The status pointer is optional; null is passed where the caller doesn't want it.
    ASSERT_TRUE(client.postUsageReports(rows, nullptr).wasOk());

    const std::string body = onlyRequest().body;
    EXPECT_NE(body.find("\r\n"), std::string::npos) << "JUCE's multi-line layout";
    // The time must be written as plain digits: neither in exponent form nor as a quoted string.
    EXPECT_NE(body.find("\"initial_tstamp\": 1099511627776"), std::string::npos) << body;
    // With exceptions off, unreadable text gives a discarded value instead of a throw, and the
    // comparison below then fails normally.
    const nlohmann::ordered_json sent = nlohmann::ordered_json::parse(body, nullptr, false);
    // ordered_json keeps members in the order they were added, while plain nlohmann::json sorts
    // them by name and would hide a wrong order. The explicit array() keeps the outer braces from
    // being read as an object.
    const nlohmann::ordered_json expected = nlohmann::ordered_json::array({{{"product_type", "test_product"},
                                                                            {"pack_name", "Lead"},
                                                                            {"total_usec", 2'000'000'000},
                                                                            {"initial_tstamp", beyond32Bits},
                                                                            {"last_call_tstamp", beyond32Bits + 1}},
                                                                           {{"product_type", "test_product"},
                                                                            {"pack_name", "Cr\xC3\xA8me"},
                                                                            {"total_usec", 0},
                                                                            {"initial_tstamp", 1},
                                                                            {"last_call_tstamp", 2}}});
    EXPECT_EQ(sent.dump(), expected.dump()); // member order included
}

// ---- announcements -------------------------------------------------------------------------------------------

using Notifications = std::vector<MirrexClient::Notification>;

// One server answer and what must come of it. The message and the count are independent: a failed
// read can still leave elements behind.
struct AnnouncementCase
{
    const char* name;
    std::string answer;
    juce::String expectedMessage; // empty: success
    // Elements expected in the response, also after a failure: a good element followed by a bad
    // one gives 1.
    size_t expectedCount;
    // May be null where the message and the count say enough.
    std::function<void(const Notifications&)> check;
};

// Lets GoogleTest name the row in its messages instead of dumping the struct's bytes.
void PrintTo(const AnnouncementCase& c, std::ostream* os)
{
    *os << c.name;
}

// MirrexServiceTest already brings in ::testing::Test, so the parameter is added through
// WithParamInterface; TestWithParam would bring in a second Test base.
class MirrexAnnouncementTest : public MirrexServiceTest, public ::testing::WithParamInterface<AnnouncementCase>
{};

// Serves the row's text as the product's announcements, reads it through the client and compares
// message, status and count before the row's own check.
TEST_P(MirrexAnnouncementTest, ReadsTheAnswerElementByElement)
{
    const AnnouncementCase& c = GetParam();
    server.setAnnouncements("test_product", c.answer);
    MirrexClient::NotificationsResponse response;
    const juce::Result result = client.getNotifications(response);
    EXPECT_EQ(result.getErrorMessage(), c.expectedMessage);
    EXPECT_EQ(result.wasOk(), c.expectedMessage.isEmpty());
    // The status is that of the HTTP answer, so it is 200 even for rows whose body can't be read.
    EXPECT_EQ(response.statusCode, 200);
    // Must stop the test on a mismatch, because the checks that follow index n[0].
    ASSERT_EQ(response.notifications.size(), c.expectedCount);
    if (c.check)
        c.check(response.notifications);
}

// Leaves out version, entity_metadata and filename_in_bucket on purpose of the first row, which
// checks what stands in for them. It also serves as the good element in front of a bad one.
const std::string downloadable =
    R"({"id":"d1","title":"Pack","description":"New","release_date":"2026-01-02","image":"i.png",)"
    R"("image_url":"/i.png","notification_type":"downloadable_pack","seen":true})";

// The elements joined into one JSON array text.
std::string arrayOf(std::initializer_list<std::string> elements)
{
    std::string out = "[";
    // The text starts as "[", so its length is 1 before the first element and a comma goes in
    // front of the later ones: "[", "[a", "[a,b", then "]".
    for (const std::string& element : elements)
        out.append(out.size() > 1 ? "," : "").append(element);
    return out.append("]");
}

// The preset is pasted in as raw JSON, so a row can pass an object, or a string with its quotes
// included.
std::string tessary(const std::string& preset)
{
    return R"({"id":"t1","notification_type":"tessary_pack","preset":)" + preset + "}";
}

// Mixes the JSON types: download_count is a string, liked a number and bookmarked a word, next to
// members of the expected type. The row that uses it shows how each is read.
const std::string fullPreset =
    R"({"id":"p1","name":"Lead","entity_type":"amp_preset","download_count":"7","like_count":3,)"
    R"("entity_metadata":{"gain":[1,2.5]},"user_name":"player1","user_type":"pro","user_checkmark":1,)"
    R"("created_at":"2026-01-01","liked":1,"downloaded":false,"belongs":true,"bookmarked":"yes",)"
    R"("image":"p.png","image_url":"/p.png"})";

// Two messages tell the failures apart: a missing, unknown or non-text type has its own, while a
// wrong shape (no array, an element that is no object, a preset that is no object) gives the
// general one. In both cases reading stops at the bad element: the downloadable followed by a
// "sale" leaves 1 element, while a bad first element leaves 0.
INSTANTIATE_TEST_SUITE_P(
    Answers, MirrexAnnouncementTest,
    ::testing::Values(
        AnnouncementCase{"DownloadableWithoutItsOwnMembers",
                         arrayOf({downloadable}),
                         {},
                         1,
                         [](const Notifications& n) {
                             EXPECT_EQ(n[0].id, "d1");
                             EXPECT_EQ(n[0].releaseDate, "2026-01-02");
                             EXPECT_EQ(n[0].imageUrl, "/i.png");
                             // The type name becomes a number: downloadable_pack is 1 and, in the
                             // preset row below, tessary_pack is 0.
                             EXPECT_EQ(n[0].notificationType, 1);
                             EXPECT_TRUE(n[0].seen);
                             // For this type a missing version is a present 0, not an empty
                             // optional; the metadata (JSON null) and the file name (empty text)
                             // follow the same rule.
                             EXPECT_EQ(n[0].version, std::optional<std::int32_t>(0));
                             // Guards the dereference on the next line. An ASSERT in here leaves
                             // just the lambda.
                             ASSERT_TRUE(n[0].entityMetadata.has_value());
                             EXPECT_TRUE(n[0].entityMetadata->is_null());
                             EXPECT_EQ(n[0].filenameInBucket, std::optional<std::string>(""));
                             EXPECT_FALSE(n[0].preset.has_value());
                         }},
        AnnouncementCase{"DownloadableWithItsMembers",
                         R"([{"notification_type":"downloadable_pack","version":3,"entity_metadata":{"a":[1,2.5,"x"]},)"
                         R"("filename_in_bucket":"pack.zip","_filename_in_bucket":"other.zip"}])",
                         {},
                         1,
                         [](const Notifications& n) {
                             EXPECT_EQ(n[0].version, std::optional<std::int32_t>(3));
                             EXPECT_EQ(n[0].entityMetadata, nlohmann::json::parse(R"({"a":[1,2.5,"x"]})"));
                             // The answer also holds "_filename_in_bucket" with another value; the
                             // member without the underscore must win.
                             EXPECT_EQ(n[0].filenameInBucket, std::optional<std::string>("pack.zip"));
                             // The answer has no "seen" member, which reads as false.
                             EXPECT_FALSE(n[0].seen);
                         }},
        AnnouncementCase{"TessaryPresetIsAString", arrayOf({downloadable, tessary(R"("p1")")}), "Invalid response", 1,
                         [](const Notifications& n) { EXPECT_EQ(n[0].id, "d1"); }},
        AnnouncementCase{"TessaryWithoutPreset", R"([{"notification_type":"tessary_pack"}])", "Invalid response", 0,
                         nullptr},
        AnnouncementCase{"UnknownType", arrayOf({downloadable, R"({"notification_type":"sale"})"}),
                         "Invalid notification type in response", 1, nullptr},
        AnnouncementCase{"MissingType", R"([{"id":"x"}])", "Invalid notification type in response", 0, nullptr},
        AnnouncementCase{"TypeAsNumber", R"([{"notification_type":1}])", "Invalid notification type in response", 0,
                         nullptr},
        AnnouncementCase{"NotAnArray", R"({"notifications":[]})", "Invalid response", 0, nullptr},
        AnnouncementCase{"ElementNotAnObject", arrayOf({downloadable, "3"}), "Invalid response", 1, nullptr},
        AnnouncementCase{"EmptyArray", "[]", {}, 0, nullptr},
        AnnouncementCase{"PresetWithoutChildren",
                         arrayOf({tessary(fullPreset)}),
                         {},
                         1,
                         [](const Notifications& n) {
                             // Guards the dereference that follows.
                             ASSERT_TRUE(n[0].preset.has_value());
                             const MirrexClient::PresetInfo& p = *n[0].preset;
                             EXPECT_EQ(n[0].notificationType, 0);
                             // The members that belong to downloadable packs stay empty optionals
                             // here, unlike the present defaults of a downloadable that lacks
                             // them.
                             EXPECT_FALSE(n[0].version.has_value());
                             EXPECT_FALSE(n[0].entityMetadata.has_value());
                             EXPECT_FALSE(n[0].filenameInBucket.has_value());
                             EXPECT_EQ(p.id, "p1");
                             EXPECT_EQ(p.entityType, "amp_preset");
                             // Sent as the string "7" and read as a number.
                             EXPECT_EQ(p.downloadCount, 7);
                             EXPECT_EQ(p.likeCount, 3);
                             // A preset's metadata is a juce::var, so the array member is reached
                             // by property name and index; [1] is its second value, 2.5.
                             EXPECT_EQ(p.entityMetadata.getProperty("gain", {})[1], juce::var(2.5));
                             EXPECT_EQ(p.userName, "player1");
                             EXPECT_EQ(p.userCheckmark, 1);
                             EXPECT_EQ(p.createdAt, "2026-01-01");
                             // Sent as the number 1.
                             EXPECT_TRUE(p.liked);
                             EXPECT_FALSE(p.downloaded);
                             EXPECT_TRUE(p.belongs);
                             // Sent as the string "yes", which counts as true.
                             EXPECT_TRUE(p.bookmarked);
                             EXPECT_EQ(p.imageUrl, "/p.png");
                             EXPECT_TRUE(p.children.empty());
                         }},
        AnnouncementCase{"ChildrenAsAnObject",
                         arrayOf({tessary(R"({"children_presets":{"id":"c1"}})")}),
                         {},
                         1,
                         [](const Notifications& n) { EXPECT_TRUE(n[0].preset->children.empty()); }},
        AnnouncementCase{
            "ChildrenObjectAndNumber",
            arrayOf({tessary(R"({"children_presets":[{"id":"c1","name":"Clean","entity_type":"amp_preset",)"
                             R"("children_presets":[{"id":"c2"}]},3]})")}),
            {},
            1,
            [](const Notifications& n) {
                // The list holds an object and the number 3. The number is skipped without failing
                // the answer, unlike a number in the outer announcement array.
                const auto& children = n[0].preset->children;
                ASSERT_EQ(children.size(), 1u);
                EXPECT_EQ(children[0].id, "c1");
                EXPECT_EQ(children[0].name, "Clean");
                EXPECT_EQ(children[0].entityType, "amp_preset");
            }}),
    [](const ::testing::TestParamInfo<AnnouncementCase>& info) { return std::string(info.param.name); });

TEST_F(MirrexServiceTest, AnnouncementsAreAskedForTheProductWithTheAutomaticSession)
{
    // Leaves the automatic session as the one source for the token checked below.
    registeredUserSession.clear();
    server.setAnnouncements("test_product", arrayOf({downloadable}));
    MirrexClient::NotificationsResponse response;
    response.notifications.resize(1); // appended to, not replaced
    ASSERT_TRUE(client.getNotifications(response).wasOk());
    // One element was there before the call and one was read, so the two together prove the
    // append.
    EXPECT_EQ(response.notifications.size(), 2u);
    const MirrexRecordedRequest request = onlyRequest();
    EXPECT_EQ(request.method, "GET");
    EXPECT_EQ(request.query, "product_type=test_product");
    EXPECT_EQ(request.header("authorization"), "Bearer " + automaticSession.token.toStdString());

    server.setFault("/v1/user_announcements", mirrexAnswer(404, R"({"detail":"No announcements"})"));
    // A fresh response, so its status can't be left over from the successful call.
    MirrexClient::NotificationsResponse failed;
    EXPECT_EQ(client.getNotifications(failed).getErrorMessage(), "No announcements");
    EXPECT_EQ(failed.statusCode, 404);
}

// ---- marking seen --------------------------------------------------------------------------------------------

struct SeenCase
{
    const char* name;
    // Each key is an id and a type number, where 0 and 1 are the numbers the announcement reader
    // gives.
    std::vector<MirrexClient::NotificationKey> keys;
    // The exact text of the request body, compared byte by byte.
    std::string expectedBody;
};

void PrintTo(const SeenCase& c, std::ostream* os)
{
    *os << c.name;
}

// Joins the server fixture and the row in the same way as the announcement test above.
class MirrexSeenTest : public MirrexServiceTest, public ::testing::WithParamInterface<SeenCase>
{};

// Marks the row's keys as seen and checks the recorded request, from method and path to token and
// body.
TEST_P(MirrexSeenTest, PostsCompactKeysInNameOrder)
{
    const SeenCase& c = GetParam();
    int status = -1;
    ASSERT_TRUE(client.markNotificationsSeen(c.keys, &status).wasOk());
    EXPECT_EQ(status, 200);
    const MirrexRecordedRequest request = onlyRequest();
    EXPECT_EQ(request.method, "POST");
    EXPECT_EQ(request.path, "/v1/user_announcements/seen");
    EXPECT_EQ(request.header("Content-Type"), "application/json");
    EXPECT_EQ(request.header("authorization"), "Bearer " + automaticSession.token.toStdString());
    // A comparison of the whole text: any space or line break would fail it, and so would
    // "notification_type" in front of "id".
    EXPECT_EQ(request.body, c.expectedBody);
}

INSTANTIATE_TEST_SUITE_P(
    Keys, MirrexSeenTest,
    ::testing::Values(SeenCase{"Empty", {}, "[]"},
                      SeenCase{"Downloadable", {{"n1", 1}}, R"([{"id":"n1","notification_type":"downloadable_pack"}])"},
                      SeenCase{"TypeWithoutName", {{"n9", 9}}, R"([{"id":"n9"}])"},
                      SeenCase{"SeveralInOrderWithUtf8",
                               {{"\xC3\xA9t\xC3\xA9", 0}, {"a\"b", 1}},
                               "[{\"id\":\"\xC3\xA9t\xC3\xA9\",\"notification_type\":\"tessary_pack\"},"
                               R"({"id":"a\"b","notification_type":"downloadable_pack"}])"}),
    [](const ::testing::TestParamInfo<SeenCase>& info) { return std::string(info.param.name); });

TEST_F(MirrexServiceTest, SeenAnnouncementsComeBackSeen)
{
    server.setAnnouncements("test_product", R"([{"id":"n1","notification_type":"downloadable_pack","seen":false},)"
                                            R"({"id":"n2","notification_type":"downloadable_pack","seen":false}])");
    // Marks one of the two announcements, so the check below also catches a call that marks too
    // many.
    ASSERT_TRUE(client.markNotificationsSeen({{"n1", 1}}, nullptr).wasOk());
    // The server files seen marks by user, and user-7 is the one the token names.
    EXPECT_EQ(server.seenAnnouncements("user-7"), std::vector<std::string>{"n1"});
    MirrexClient::NotificationsResponse response;
    ASSERT_TRUE(client.getNotifications(response).wasOk());
    // Stops before the indexing below if an announcement went missing.
    ASSERT_EQ(response.notifications.size(), 2u);
    EXPECT_TRUE(response.notifications[0].seen);
    EXPECT_FALSE(response.notifications[1].seen);
}

TEST_F(MirrexServiceTest, AnIdThatIsNotUtf8FailsWithoutSending)
{
    int status = -1;
    // The byte FF never occurs in UTF-8. The key before it is fine, but one bad id refuses the
    // whole list, so no part of it is marked.
    const juce::Result result = client.markNotificationsSeen({{"ok", 0}, {"bad\xFF", 1}}, &status);
    EXPECT_EQ(result.getErrorMessage(), "Invalid notification id");
    // Not the -1 from above: the call resets the status to 0 although no answer ever came.
    EXPECT_EQ(status, 0);
    EXPECT_TRUE(server.requests().empty());
}

} // namespace
