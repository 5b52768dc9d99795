#include "services/exchange/juce/tests/MirrexClientTestSupport.h"

#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>
#include <vector>

using namespace Vantor::testing;

namespace {

// ---- the profile form ----------------------------------------------------------------------------------------

struct ProfileFormCase
{
    const char* name;
    std::optional<juce::String> bio;
    std::optional<std::string> picture;
    // name, file name and content of each part in wire order
    std::vector<std::vector<std::string>> expectedParts;
};

void PrintTo(const ProfileFormCase& c, std::ostream* os)
{
    *os << c.name;
}

class MirrexProfileFormTest : public MirrexServiceTest, public ::testing::WithParamInterface<ProfileFormCase>
{};

TEST_P(MirrexProfileFormTest, SendsBioPlaceholderAndPictureInThatOrder)
{
    const ProfileFormCase& c = GetParam();
    MirrexClient::ProfileUpdate update;
    update.bio = c.bio;
    if (c.picture)
        update.profilePic = juce::MemoryBlock(c.picture->data(), c.picture->size());
    int status = -1;
    ASSERT_TRUE(client.updateUserProfile(update, &status).wasOk());
    EXPECT_EQ(status, 200);

    const MirrexRecordedRequest request = onlyRequest();
    EXPECT_EQ(request.method, "POST");
    EXPECT_EQ(request.path, "/v1/user_info");
    EXPECT_EQ(request.header("Content-Type").rfind("multipart/form-data; boundary=", 0), 0u);
    ASSERT_EQ(request.formParts.size(), c.expectedParts.size());
    for (size_t i = 0; i < c.expectedParts.size(); ++i) {
        SCOPED_TRACE(i);
        const MirrexRecordedFormPart& part = request.formParts[i];
        EXPECT_EQ(part.name, c.expectedParts[i][0]);
        EXPECT_EQ(part.fileName, c.expectedParts[i][1]);
        EXPECT_EQ(part.content, c.expectedParts[i][2]);
        EXPECT_EQ(part.contentType, part.fileName.empty() ? "" : "application/octet-stream");
    }
}

const std::string picture("\x89PNG\r\n\x1A\n\0\0", 10);

INSTANTIATE_TEST_SUITE_P(
    Parts, MirrexProfileFormTest,
    ::testing::Values(
        ProfileFormCase{"NothingButThePlaceholder", std::nullopt, std::nullopt, {{"placeholder", "placeholder", ""}}},
        ProfileFormCase{
            "EmptyBioStillSent", juce::String(), std::nullopt, {{"bio", "", ""}, {"placeholder", "placeholder", ""}}},
        ProfileFormCase{"PictureAfterThePlaceholder",
                        std::nullopt,
                        picture,
                        {{"placeholder", "placeholder", ""}, {"profile_pic", "profile_pic", picture}}},
        ProfileFormCase{"BioPlaceholderPicture",
                        juce::String::fromUTF8("Plays \"loud\"\r\nand l\xC3\xA4te"),
                        picture,
                        {{"bio", "", "Plays \"loud\"\r\nand l\xC3\xA4te"},
                         {"placeholder", "placeholder", ""},
                         {"profile_pic", "profile_pic", picture}}}),
    [](const ::testing::TestParamInfo<ProfileFormCase>& info) { return std::string(info.param.name); });

TEST_F(MirrexServiceTest, AProfileChangeIsReadBack)
{
    MirrexClient::ProfileUpdate update;
    update.bio = "Plays loud";
    update.profilePic = juce::MemoryBlock(picture.data(), picture.size());
    ASSERT_TRUE(client.updateUserProfile(update, nullptr).wasOk());

    MirrexUserInfo info;
    ASSERT_TRUE(client.getUserInfo(info).wasOk());
    EXPECT_EQ(info.statusCode, 200);
    EXPECT_EQ(info.name, "player1");
    EXPECT_EQ(info.bio, "Plays loud");
    EXPECT_EQ(info.imageUrl, "/img/user-7.png");
    EXPECT_FALSE(info.isFollowing.has_value());

    const auto seen = server.requests();
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[1].method, "GET");
    EXPECT_EQ(seen[1].query, "");
    EXPECT_EQ(seen[1].header("Content-Type"), "application/json");
    EXPECT_EQ(seen[1].header("authorization"), "Bearer " + registeredUserSession.token.toStdString());
}

// ---- profile answers -----------------------------------------------------------------------------------------

struct ProfileAnswerCase
{
    const char* name;
    int status;
    std::string body;
    juce::String expectedMessage; // empty: success
    std::string expectedName;
    std::string expectedBio;
    int expectedCheckmark;
    int expectedFollowers;
    int expectedFollowees;
    std::optional<bool> expectedFollowing;
};

void PrintTo(const ProfileAnswerCase& c, std::ostream* os)
{
    *os << c.name;
}

class MirrexProfileAnswerTest : public MirrexServiceTest, public ::testing::WithParamInterface<ProfileAnswerCase>
{};

TEST_P(MirrexProfileAnswerTest, ConvertsTheMembersLikeJuceValues)
{
    const ProfileAnswerCase& c = GetParam();
    server.setFault("/v1/user_info", mirrexAnswer(c.status, c.body));
    // A record filled before: a failure leaves it as it is, apart from the status.
    MirrexUserInfo info;
    info.name = "before";
    info.bio = "old bio";
    info.userCheckmark = 9;
    info.numFollowers = 5;
    info.numFollowees = 6;
    const juce::Result result = client.getUserInfo(info);
    EXPECT_EQ(result.getErrorMessage(), c.expectedMessage);
    EXPECT_EQ(result.wasOk(), c.expectedMessage.isEmpty());
    EXPECT_EQ(info.statusCode, c.status);
    EXPECT_EQ(info.name, c.expectedName);
    EXPECT_EQ(info.bio, c.expectedBio);
    EXPECT_EQ(info.userCheckmark, c.expectedCheckmark);
    EXPECT_EQ(info.numFollowers, c.expectedFollowers);
    EXPECT_EQ(info.numFollowees, c.expectedFollowees);
    EXPECT_EQ(info.isFollowing, c.expectedFollowing);
}

INSTANTIATE_TEST_SUITE_P(
    Answers, MirrexProfileAnswerTest,
    ::testing::Values(
        ProfileAnswerCase{
            "MissingCountsAndBio", 200, R"({"name":"p1","user_type":"pro"})", {}, "p1", "", 0, 0, 0, std::nullopt},
        ProfileAnswerCase{"AllMembers",
                          200,
                          R"({"name":"p1","bio":"hi","user_checkmark":2,"num_followers":30,"num_followees":4,)"
                          R"("is_following":true})",
                          {},
                          "p1",
                          "hi",
                          2,
                          30,
                          4,
                          true},
        ProfileAnswerCase{
            "FollowingNull", 200, R"({"name":"p1","is_following":null})", {}, "p1", "", 0, 0, 0, std::nullopt},
        ProfileAnswerCase{
            "FollowingString", 200, R"({"name":"p1","is_following":"true"})", {}, "p1", "", 0, 0, 0, std::nullopt},
        ProfileAnswerCase{"FollowingFalse", 200, R"({"name":"p1","is_following":false})", {}, "p1", "", 0, 0, 0, false},
        ProfileAnswerCase{"NumberAsName", 200, R"({"name":42,"bio":7})", {}, "42", "7", 0, 0, 0, std::nullopt},
        ProfileAnswerCase{"CountsOfOtherKinds",
                          200,
                          R"({"name":"p1","user_checkmark":true,"num_followers":"12","num_followees":3.9})",
                          {},
                          "p1",
                          "",
                          1,
                          12,
                          3,
                          std::nullopt},
        ProfileAnswerCase{"NotFoundWithDetail", 404, R"({"detail":"User not found"})", "User not found", "before",
                          "old bio", 9, 5, 6, std::nullopt},
        ProfileAnswerCase{"SuccessWithAnArray", 200, R"([{"name":"p1"}])", "Invalid response", "before", "old bio", 9,
                          5, 6, std::nullopt},
        ProfileAnswerCase{"SuccessWithoutJson", 200, "fine", "Invalid response", "before", "old bio", 9, 5, 6,
                          std::nullopt}),
    [](const ::testing::TestParamInfo<ProfileAnswerCase>& info) { return std::string(info.param.name); });

} // namespace
