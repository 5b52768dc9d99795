#include "services/exchange/juce/TessaryProgram.h"
#include "services/exchange/juce/MirrexSession.h"
#include "testing/exchange/MirrexTestServer.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

namespace {

class TessaryProgramTest : public ::testing::Test
{
protected:
    void TearDown() override
    {
        automaticSession.clear();
        registeredUserSession.clear();
    }

    static void signIn()
    {
        const std::string token =
            Vantor::testing::MirrexTestServer::encodeToken(R"({"sub":"user-42","exp":4000000000})");
        automaticSession.setFromToken(token, "player@example.com", "auto#1");
        registeredUserSession.setFromToken(token, "player@example.com", "player1");
    }
};

struct MadeFromCase
{
    const char* name;
    const char* json;
    bool signedIn;
    const char* expected;
};

class TessaryProgramMadeFromTest : public TessaryProgramTest, public ::testing::WithParamInterface<MadeFromCase>
{};

TEST_P(TessaryProgramMadeFromTest, HoldsTheNameAndTheCreatorsIds)
{
    const MadeFromCase& c = GetParam();
    if (c.signedIn)
        signIn();
    const TessaryProgram record(nlohmann::json::parse(c.json));
    EXPECT_EQ(record.json.dump(), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TessaryProgramMadeFromTest,
    ::testing::Values(MadeFromCase{"EmptyObject", "{}", false, R"({"name":"Untitled","userId":"","userName":""})"},
                      MadeFromCase{"Null", "null", false, R"({"name":"Untitled","userId":"","userName":""})"},
                      MadeFromCase{"NamedReplacesCarriedIds", R"({"name":"Lead","userId":"x","userName":"y","Gain":3})",
                                   true, R"({"Gain":3,"name":"Lead","userId":"user-42","userName":"player1"})"},
                      MadeFromCase{"NameThatIsNoTextIsKept", R"({"name":7})", false,
                                   R"({"name":7,"userId":"","userName":""})"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(TessaryProgramTest, RefusesValuesThatAreNeitherObjectNorNull)
{
    for (const char* text : {"[1]", "\"Lead\"", "3", "true"})
        EXPECT_THROW(TessaryProgram(nlohmann::json::parse(text)), std::invalid_argument) << text;
}

TEST_F(TessaryProgramTest, SettersRoundTripAndIgnoreTheImpersonatedFlag)
{
    TessaryProgram record(nlohmann::json::object());
    EXPECT_EQ(record.getIdFromQV(), "");
    record.setIdFromQV("preset-9");
    EXPECT_EQ(record.getIdFromQV(), "preset-9");
    record.setUserId("u1", true);
    EXPECT_EQ(record.getUserId(), "u1");
    record.setUserId("u2", false);
    EXPECT_EQ(record.getUserId(), "u2");
    record.setUserName("Someone");
    EXPECT_EQ(record.getUserName(), "Someone");
}

TEST_F(TessaryProgramTest, MembersThatAreNoTextReadEmpty)
{
    TessaryProgram record(nlohmann::json::object());
    record.json["userId"] = 5;
    record.json["userName"] = nlohmann::json::array();
    record.json["IdFromQV"] = nullptr;
    record.json["name"] = false;
    EXPECT_EQ(record.getUserId(), "");
    EXPECT_EQ(record.getUserName(), "");
    EXPECT_EQ(record.getIdFromQV(), "");
    EXPECT_EQ(record.getName(), "Untitled");
}

} // namespace
