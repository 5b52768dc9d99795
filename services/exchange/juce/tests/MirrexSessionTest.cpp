#include "services/exchange/juce/MirrexSession.h"
#include "services/exchange/MirrexClock.h"
#include "testing/exchange/MirrexTestServer.h"

#include <gtest/gtest.h>

#include <ostream>

using Vantor::testing::MirrexTestServer;

namespace {

constexpr std::int64_t fixedNowMs = 1'800'000'000'000;

std::int64_t fixedNow()
{
    return fixedNowMs;
}

std::string token(const std::string& payload)
{
    return MirrexTestServer::encodeToken(payload);
}

class MirrexSessionTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        registeredUserSession.clear();
        automaticSession.clear();
        MirrexClock::setSource(fixedNow);
    }
    void TearDown() override
    {
        registeredUserSession.clear();
        automaticSession.clear();
        MirrexClock::setSource(nullptr);
    }
};

TEST_F(MirrexSessionTest, ValidTokenFillsTheSessionAndClearEmptiesIt)
{
    MirrexSession session;
    const juce::String valid = token(R"({"sub":"user-7","exp":1800000600})");
    session.setFromToken(valid, "player@example.com", "player1");
    EXPECT_EQ(session.token, valid);
    EXPECT_EQ(session.userId, "user-7");
    EXPECT_EQ(session.userEmail, "player@example.com");
    EXPECT_EQ(session.userName, "player1");
    EXPECT_EQ(session.expiryMs, 1'800'000'600'000);

    session.productVersion = "1.0.4";
    session.clear();
    EXPECT_TRUE(session.token.isEmpty() && session.userId.isEmpty() && session.userEmail.isEmpty() &&
                session.userName.isEmpty() && session.productVersion.isEmpty());
    EXPECT_EQ(session.expiryMs, 0);
}

struct RejectedCase
{
    const char* name;
    std::string token;
    /** Whether the expiry check alone, which needs no "sub", still accepts it. */
    bool expiryStillValid = false;
};

void PrintTo(const RejectedCase& c, std::ostream* os)
{
    *os << c.name;
}

class MirrexRejectedTokenTest : public MirrexSessionTest, public ::testing::WithParamInterface<RejectedCase>
{};

TEST_P(MirrexRejectedTokenTest, LeavesNoTokenUserIdOrExpiry)
{
    const RejectedCase& c = GetParam();
    MirrexSession session;
    session.setFromToken(token(R"({"sub":"old","exp":1800000600})"), "old@example.com", "old");
    session.setFromToken(c.token, "new@example.com", "new");
    EXPECT_TRUE(session.token.isEmpty());
    EXPECT_TRUE(session.userId.isEmpty());
    EXPECT_EQ(session.expiryMs, 0);
    // The other fields are only replaced together with a usable token.
    EXPECT_EQ(session.userEmail, "old@example.com");
    EXPECT_EQ(isTokenValidFor(c.token, 0), c.expiryStillValid);
}

INSTANTIATE_TEST_SUITE_P(
    Tokens, MirrexRejectedTokenTest,
    ::testing::Values(RejectedCase{"Empty", ""},
                      RejectedCase{"OneDot", "eyJhbGciOiJIUzI1NiJ9.eyJzdWIiOiJ1IiwiZXhwIjoxODAwMDAwNjAwfQ"},
                      RejectedCase{"ThreeDots", token(R"({"sub":"u","exp":1800000600})") + ".extra"},
                      RejectedCase{"ExpWithFraction", token(R"({"sub":"u","exp":1.7e9})")},
                      RejectedCase{"ExpAsText", token(R"({"sub":"u","exp":"1800000600"})")},
                      RejectedCase{"SubNotText", token(R"({"sub":7,"exp":1800000600})"), true},
                      RejectedCase{"PayloadArray", token(R"([{"sub":"u","exp":1800000600}])")},
                      RejectedCase{"PayloadNotJson", token("not json")},
                      RejectedCase{"PayloadTooDeep", token(std::string(65, '[') + std::string(65, ']'))},
                      RejectedCase{"ForeignCharacter", "eyJ.eyJzdWIiOiJ1Ii*iZXhwIjoxODAwMDAwNjAwfQ.c2ln"},
                      RejectedCase{"ExpMillisecondsOverflow", token(R"({"sub":"u","exp":10000000000000000})")},
                      RejectedCase{"ExpMillisecondsUnderflow", token(R"({"sub":"u","exp":-10000000000000000})")},
                      RejectedCase{"ExpBeyondSigned64", token(R"({"sub":"u","exp":18446744073709551615})")},
                      RejectedCase{"PayloadSingleQuoteHidesNesting", token("['\"'," + std::string(60000, '['))},
                      RejectedCase{"PayloadOverlongNul", token("{\"sub\":\"a\xC0\x80"
                                                               "b\",\"exp\":1800000600}")},
                      RejectedCase{"PayloadStrayContinuation", token("{\"sub\":\"u\",\"exp\":18\xB5}")}),
    [](const ::testing::TestParamInfo<RejectedCase>& info) { return std::string(info.param.name); });

TEST_F(MirrexSessionTest, PayloadIsPaddedAndReadInEitherAlphabet)
{
    // 16 bytes of JSON give a 22-character middle part, which needs "==" before it decodes.
    const std::string padded = token(R"({"sub":"abcdef"})");
    ASSERT_EQ(padded.substr(padded.find('.') + 1, padded.rfind('.') - padded.find('.') - 1).size(), 22u);
    EXPECT_EQ(decodeJwtPayload(padded).getProperty("sub", {}).toString(), "abcdef");

    const std::string urlSafe = token(R"({"sub":"???>>>~~~","exp":1800000600})");
    std::string standard = urlSafe;
    for (char& c : standard)
        c = c == '-' ? '+' : c == '_' ? '/' : c;
    ASSERT_NE(standard, urlSafe);
    EXPECT_EQ(decodeJwtPayload(urlSafe).getProperty("sub", {}).toString(), "??"
                                                                           "?>>>~~~");
    EXPECT_EQ(decodeJwtPayload(standard).getProperty("sub", {}).toString(), "??"
                                                                            "?>>>~~~");
}

TEST_F(MirrexSessionTest, TokenValidityIsStrictAgainstTheClock)
{
    // "exp" is in seconds: now + 180 s is not valid for 3 minutes, now + 181 s is.
    EXPECT_FALSE(isTokenValidFor(token(R"({"sub":"u","exp":1800000180})"), 3));
    EXPECT_TRUE(isTokenValidFor(token(R"({"sub":"u","exp":1800000181})"), 3));
    EXPECT_FALSE(isTokenValidFor(token(R"({"sub":"u"})"), 0));
    EXPECT_FALSE(isExpiryValidFor(fixedNowMs + 180000, 3));
    EXPECT_TRUE(isExpiryValidFor(fixedNowMs + 180001, 3));
}

struct DisplayNameCase
{
    const char* name;
    const char* registered;
    const char* automatic;
    const char* expected;
};

void PrintTo(const DisplayNameCase& c, std::ostream* os)
{
    *os << c.name;
}

class MirrexDisplayNameTest : public MirrexSessionTest, public ::testing::WithParamInterface<DisplayNameCase>
{};

TEST_P(MirrexDisplayNameTest, PrefersARegisteredNameWithoutHash)
{
    const DisplayNameCase& c = GetParam();
    registeredUserSession.userName = c.registered;
    automaticSession.userName = c.automatic;
    EXPECT_EQ(MirrexSession::getDisplayUserName(), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Names, MirrexDisplayNameTest,
                         ::testing::Values(DisplayNameCase{"Registered", "player1", "anon#12", "player1"},
                                           DisplayNameCase{"RegisteredWithHash", "play#er", "auto1", "auto1"},
                                           DisplayNameCase{"RegisteredEmpty", "", "auto1", "auto1"},
                                           DisplayNameCase{"BothWithHash", "play#er", "anon#12", ""},
                                           DisplayNameCase{"BothEmpty", "", "", ""}),
                         [](const ::testing::TestParamInfo<DisplayNameCase>& info) {
                             return std::string(info.param.name);
                         });

TEST_F(MirrexSessionTest, IdAndEmailComeFromTheAutomaticSession)
{
    registeredUserSession.setFromToken(token(R"({"sub":"reg","exp":1800000600})"), "reg@example.com", "r");
    automaticSession.setFromToken(token(R"({"sub":"auto","exp":1800000600})"), "auto@example.com", "a");
    EXPECT_EQ(MirrexSession::getUserId(), "auto");
    EXPECT_EQ(MirrexSession::getUserEmail(), "auto@example.com");
}

} // namespace
