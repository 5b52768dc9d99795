/*
 * Drives a MirrexClient against a MirrexTestServer and pins what the caller is left with: the
 * result text, the status, the token and the state of the sessions. The table-driven tests install
 * an optional fault on one server path, make one call and compare the outcome, while the single
 * tests look at the requests the server recorded. The sessions live outside the fixture and are
 * shared by the tests, so MirrexClientTest clears them around each one. A fault must be installed
 * before the call it shapes, and recorded requests are read after that call has returned.
 */
#include "services/exchange/MirrexFormBody.h"
#include "services/exchange/juce/tests/MirrexClientTestSupport.h"

#include <gtest/gtest.h>

#include <ostream>

#include <atomic>
#include <optional>
#include <thread>

using namespace Vantor::testing;

namespace {

// Expected when no complete answer arrives: refused, cut, timed-out or cancelled requests and
// failed TLS connections. The whole text is compared, line break included.
const juce::String connectionMessage = "An error has occurred while trying to connect to the Orvane Exchange "
                                       "Server.\nPlease check your internet connection and try again.";
// Expected for a failure status without a usable detail, and also for an answer over the size cap,
// although that one reports status 0.
const juce::String unexpectedResponse = "Unexpected response from server";
// Expected for status 500 whatever the body says. The 502 and 503 rows get unexpectedResponse
// instead.
const juce::String serverError = "Unexpected server error. Please try again later.";

constexpr const char* dataPath = "/v1/user_info";

// Builds a fault that carries a complete answer. The extra headers matter to sign-in, where
// created() passes the token in an authorization header.
MirrexTestFault answerWith(int status, std::string body, std::string contentType = "application/json",
                           std::vector<std::pair<std::string, std::string>> headers = {})
{
    MirrexTestFault fault;
    fault.answer = MirrexTestAnswer{status, std::move(body), std::move(contentType), std::move(headers)};
    return fault;
}

class MirrexClientTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Clearing before the test as well as after keeps a token left behind by another test in
        // the process from authenticating this one's requests.
        registeredUserSession.clear();
        automaticSession.clear();
        // The two accounts differ in their service user: "player1" here, none for the next one.
        // That is why plain login succeeds for the first and answers 404 for the second.
        server.addAccount("account-token", {"player@example.com", "user-7", std::string("player1"), false});
        server.addAccount("anonymous-token", {"guest@example.com", "user-8", std::nullopt, true});
    }
    void TearDown() override
    {
        // The timeout and cancel tests leave a request held by the server. It is released here,
        // before the server member is destroyed together with the fixture.
        server.releaseHeldRequests();
        registeredUserSession.clear();
        automaticSession.clear();
    }

    // GoogleTest builds a new fixture object per test, so accounts, faults and recorded requests
    // start afresh each time.
    MirrexTestServer server;
};

// ---- the common response check ------------------------------------------------------------------------------

struct CheckCase
{
    // Also becomes the suffix of the GoogleTest name, so it must be unique within the suite and
    // hold nothing but letters, digits and underscores.
    const char* name;
    // Without a value the endpoint keeps its normal behaviour; the closed-port row uses that,
    // since its request reaches no server at all.
    std::optional<MirrexTestFault> fault;
    int transferTimeoutMs;
    bool closedPort;
    bool expectedOk;
    // Compared on failure only; a success must carry an empty message.
    juce::String expectedMessage;
    // 0 stands for a request that ended without an accepted answer, even if some bytes had
    // arrived.
    int expectedStatus;
};

// GoogleTest finds this overload by argument-dependent lookup and prints the case name in failure
// output instead of the raw bytes of the struct.
void PrintTo(const CheckCase& c, std::ostream* os)
{
    *os << c.name;
}

// MirrexClientTest already derives from ::testing::Test, so the parameter interface is added
// alone; TestWithParam would bring in a second Test base.
class MirrexCheckResponseTest : public MirrexClientTest, public ::testing::WithParamInterface<CheckCase>
{};

TEST_P(MirrexCheckResponseTest, MapsTheAnswerToAResult)
{
    const CheckCase& c = GetParam();
    if (c.fault)
        server.setFault(dataPath, *c.fault);
    std::string base = server.baseUrl();
    // A port that refuses connections is obtained by starting a second server, copying its address
    // and destroying it. The copy into base has to come before the reset, which ends the server's
    // life.
    std::optional<MirrexTestServer> closed;
    if (c.closedPort) {
        closed.emplace();
        base = closed->baseUrl();
        closed.reset();
    }
    const MirrexClient client = makeMirrexTestClient(base, {}, c.transferTimeoutMs);
    // No row expects -1, so a status of 0 shows that checkResponse wrote it rather than left it
    // alone.
    int status = -1;
    juce::var answer;
    const juce::Result result =
        client.checkResponse(juce::URL(base + dataPath), MirrexHttpRequest{}, &answer, automaticSession, &status);
    EXPECT_EQ(result.wasOk(), c.expectedOk) << result.getErrorMessage();
    EXPECT_EQ(result.getErrorMessage(), c.expectedOk ? juce::String() : c.expectedMessage);
    EXPECT_EQ(status, c.expectedStatus);
}

// The pointer to member selects which switch to set. The fault is taken by value, so a flag can be
// added to an answer: withFlag(answerWith(200, ...), &MirrexTestFault::dropMidBody) keeps the
// answer and cuts it.
MirrexTestFault withFlag(MirrexTestFault fault, bool MirrexTestFault::*flag)
{
    fault.*flag = true;
    return fault;
}

MirrexTestFault oversized()
{
    MirrexTestFault fault = answerWith(200, "{}");
    // 4096 + 1 = 4097 bytes, the smallest body the test client has to refuse.
    fault.oversizedBodyBytes = mirrexTestCap + 1;
    return fault;
}

// Well-formed JSON with a perfectly readable detail, but 64 arrays nested inside the object. The
// matching row expects the detail to be ignored, which shows that depth is judged before the
// members are used.
const std::string deepDetail =
    R"({"detail":"Preset not found","x":)" + std::string(64, '[') + std::string(64, ']') + "}";

// The rows trace how an answer is judged. Status 200 or 204 succeeds whatever the body, so "plain
// words" is fine. A 404 with the detail "Preset not found" yields that text, while an empty or
// missing detail, an array or HTML falls back to unexpectedResponse. Status 500 ignores its
// detail. With status 0 the cause decides: 4097 bytes against the 4096 cap gives
// unexpectedResponse, but a cut body, 300 ms without an answer or a closed port gives the
// connection message.
INSTANTIATE_TEST_SUITE_P(
    Answers, MirrexCheckResponseTest,
    ::testing::Values(
        CheckCase{"NoContent", answerWith(204, ""), 5000, false, true, {}, 204},
        CheckCase{"NotFoundWithDetail", answerWith(404, R"({"detail":"Preset not found"})"), 5000, false, false,
                  "Preset not found", 404},
        CheckCase{"DetailEmpty", answerWith(403, R"({"detail":""})"), 5000, false, false, unexpectedResponse, 403},
        CheckCase{"DetailMissing", answerWith(403, R"({"error":"x"})"), 5000, false, false, unexpectedResponse, 403},
        CheckCase{"AnswerIsAnArray", answerWith(400, R"(["detail"])"), 5000, false, false, unexpectedResponse, 400},
        CheckCase{"BadGatewayHtml", answerWith(502, "<html><body>Bad gateway</body></html>", "text/html"), 5000, false,
                  false, unexpectedResponse, 502},
        CheckCase{"ServerError", answerWith(500, R"({"detail":"ignored"})"), 5000, false, false, serverError, 500},
        CheckCase{"JsonSentAsHtml", answerWith(200, R"({"a":1})", "text/html"), 5000, false, true, {}, 200},
        CheckCase{"SuccessWithoutJson", answerWith(200, "plain words"), 5000, false, true, {}, 200},
        CheckCase{"DetailInsideTooDeepJson", answerWith(404, deepDetail), 5000, false, false, unexpectedResponse, 404},
        CheckCase{"OverTheCap", oversized(), 5000, false, false, unexpectedResponse, 0},
        CheckCase{"CutMidBody", withFlag(answerWith(200, std::string(600, ' ')), &MirrexTestFault::dropMidBody), 5000,
                  false, false, connectionMessage, 0},
        CheckCase{"NoAnswerWithinTheLimit", withFlag(MirrexTestFault{}, &MirrexTestFault::holdUntilReleased), 300,
                  false, false, connectionMessage, 0},
        CheckCase{"ClosedPort", std::nullopt, 5000, true, false, connectionMessage, 0}),
    [](const ::testing::TestParamInfo<CheckCase>& info) { return std::string(info.param.name); });

TEST_F(MirrexClientTest, CheckResponseParsesTheAnswerAndSendsTheRequestFrame)
{
    automaticSession.setFromToken(server.mintToken("user-7"), "player@example.com", "player1");
    // The handler covers GET alone. The POST sent to the same path further down is expected to
    // fail, yet the server still records it for the checks at the end.
    server.setEndpoint("GET", dataPath, [](const MirrexRecordedRequest&, const std::string&) {
        return MirrexTestAnswer{200, R"({"name":"player1","count":3})", "application/json", {}};
    });
    const MirrexClient client = makeMirrexTestClient(server.baseUrl());
    juce::var answer;
    MirrexHttpRequest get;
    // With false as last argument the parameters go into the query of a GET; with true, as for the
    // form below, they become the body of a POST.
    MirrexFormBody().withParameter("product_type", "test_product").applyTo(get, server.baseUrl() + dataPath, false);
    // Set after applyTo so that nothing overwrites it. The server must not see this header,
    // because checkResponse sends its own set in place of the caller's.
    get.headers = "X-Dropped: 1";
    ASSERT_TRUE(client.checkResponse(juce::URL(server.baseUrl() + dataPath), get, &answer, automaticSession).wasOk());
    EXPECT_EQ(answer.getProperty("count", {}), juce::var(3));

    MirrexHttpRequest form;
    MirrexFormBody().withParameter("name", "x").applyTo(form, server.baseUrl() + dataPath, true);
    // A null answer pointer is allowed for callers who want the result without the parsed body.
    EXPECT_FALSE(client.checkResponse(juce::URL(server.baseUrl() + dataPath), form, nullptr, automaticSession).wasOk());

    const auto seen = server.requests();
    // An ASSERT rather than an EXPECT, because the lines below index seen[0] and seen[1] and would
    // read out of range after a mismatch.
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].method, "GET");
    EXPECT_EQ(seen[0].query, "product_type=test_product");
    EXPECT_EQ(seen[0].header("authorization"), "Bearer " + automaticSession.token.toStdString());
    EXPECT_EQ(seen[0].header("origin"), server.baseUrl());
    EXPECT_EQ(seen[0].header("Content-Type"), "application/json");
    EXPECT_EQ(seen[0].header("Orvane-Product-Name"), "Test Product");
    EXPECT_FALSE(seen[0].hasHeader("X-Dropped"));
    EXPECT_EQ(seen[1].method, "POST");
    EXPECT_EQ(seen[1].body, "name=x");
    EXPECT_EQ(seen[1].header("Content-Type"), "application/x-www-form-urlencoded");
}

TEST_F(MirrexClientTest, DeeplyNestedAnswersUnderTheProductCapAreNotParsed)
{
    // A million open arrays fit the product's 4 MiB cap; parsed recursively they would exhaust the stack.
    const std::string deep(1'000'000, '[');
    // Built from the plain configuration on purpose: makeMirrexTestClient would refuse the
    // 1,000,000 bytes at its 4096-byte cap, and the depth check would not be reached.
    const MirrexClient client(makeMirrexTestConfig(server.baseUrl()));
    for (const int status : {404, 200}) {
        server.setFault(dataPath, answerWith(status, deep));
        // Starts as a non-void value, so the isVoid check proves that the call reset it instead of
        // leaving it untouched.
        juce::var answer = juce::var("untouched");
        const juce::Result result = client.checkResponse(juce::URL(server.baseUrl() + dataPath), MirrexHttpRequest{},
                                                         &answer, automaticSession);
        // Refusing to parse does not turn a 200 into a failure; the caller gets success and a void
        // answer. The 404 loses its detail and gets the fallback text.
        EXPECT_EQ(result.getErrorMessage(), status == 200 ? juce::String() : unexpectedResponse);
        EXPECT_TRUE(answer.isVoid());
    }
}

TEST_F(MirrexClientTest, UnauthorisedClearsExactlyTheSessionThatAuthenticated)
{
    const MirrexClient client = makeMirrexTestClient(server.baseUrl());
    // Each round signs both sessions in again, since the round before cleared one of them. The exp
    // of 4000000000 seconds lies in the year 2096, so the tokens are refused as unknown and not as
    // expired.
    for (MirrexSession* used : {&registeredUserSession, &automaticSession}) {
        // Tokens the server never minted: it answers 401.
        registeredUserSession.setFromToken(MirrexTestServer::encodeToken(R"({"sub":"r","exp":4000000000})"),
                                           "r@example.com", "reg");
        automaticSession.setFromToken(MirrexTestServer::encodeToken(R"({"sub":"a","exp":4000000000})"), "a@example.com",
                                      "auto");
        MirrexSession& other = used == &automaticSession ? registeredUserSession : automaticSession;
        // Taken before the call, so the later comparison shows that the session not used for the
        // request kept its token.
        const juce::String otherToken = other.token;
        int status = 0;
        const juce::Result result =
            client.checkResponse(juce::URL(server.baseUrl() + dataPath), MirrexHttpRequest{}, nullptr, *used, &status);
        EXPECT_EQ(status, 401);
        EXPECT_EQ(result.getErrorMessage(), "Invalid token");
        EXPECT_TRUE(used->token.isEmpty() && used->userName.isEmpty() && used->userEmail.isEmpty());
        EXPECT_EQ(used->expiryMs, 0);
        EXPECT_EQ(other.token, otherToken);
        EXPECT_FALSE(other.userName.isEmpty());
    }
}

TEST_F(MirrexClientTest, CancellingAHeldRequestEndsItWithTheConnectionMessage)
{
    server.setFault(dataPath, withFlag(MirrexTestFault{}, &MirrexTestFault::holdUntilReleased));
    // The 30 s transfer limit is longer than the 10 s wait below, so a timeout, which gives the
    // same message, cannot be mistaken for the cancellation.
    const MirrexClient client = makeMirrexTestClient(server.baseUrl(), {}, 30000);
    std::atomic<bool> cancel{false};
    // juce::Result has no public default constructor. Starting from ok() also means the final
    // message check fails if the thread never stored a result.
    juce::Result result = juce::Result::ok();
    std::thread caller([&] {
        MirrexHttpRequest request;
        request.cancel = &cancel;
        result = client.checkResponse(juce::URL(server.baseUrl() + dataPath), request, nullptr, automaticSession);
    });
    // Waits until the request has reached the server, so that the flag interrupts a transfer in
    // progress instead of stopping one that has not begun.
    ASSERT_TRUE(server.waitUntilHeld(1, std::chrono::seconds(10)));
    // Relaxed order is enough because the flag publishes no other data; the result written by the
    // thread becomes visible through join.
    cancel.store(true, std::memory_order_relaxed);
    caller.join();
    // Still held by the server: the request ended because of the flag, not because an answer came.
    EXPECT_TRUE(server.waitUntilHeld(1, std::chrono::milliseconds(0)));
    EXPECT_EQ(result.getErrorMessage(), connectionMessage);
}

// ---- sign-in and registration --------------------------------------------------------------------------------

enum class Operation
{
    // Needs an account with a service user; without one the outcome is "Please register user" with
    // status 404.
    login,
    // Accepts an account without a service user and reports it through anon.
    loginV2,
    registerUser
};

// One sign-in or registration call with the outcome expected from it. The fields after the fault
// describe both the returned juce::Result and the MirrexLoginResult filled by the call.
struct SigninCase
{
    const char* name;
    Operation operation;
    const char* accountToken;
    const char* userName; // registerUser only
    std::optional<MirrexTestFault> fault;
    bool expectedOk;
    juce::String expectedMessage;
    int expectedStatus;
    juce::String expectedUserName;
    // Compared for loginV2 only; the value in the other rows has no effect.
    bool expectedAnon;
};

void PrintTo(const SigninCase& c, std::ostream* os)
{
    *os << c.name;
}

class MirrexSigninTest : public MirrexClientTest, public ::testing::WithParamInterface<SigninCase>
{};

// Gives the path on which the fault is installed. It must match the endpoint the operation calls,
// otherwise the fault would never fire and the case would test the normal answer.
const char* pathOf(Operation operation)
{
    return operation == Operation::login     ? "/v1/login"
           : operation == Operation::loginV2 ? "/v1/login_v2"
                                             : "/v1/register";
}

TEST_P(MirrexSigninTest, ReportsTheOutcome)
{
    const SigninCase& c = GetParam();
    // Another account already holds "taken_name".
    server.addAccount("holder-token", {"holder@example.com", "user-9", std::string("taken_name"), false});
    if (c.fault)
        server.setFault(pathOf(c.operation), *c.fault);
    const MirrexClient client = makeMirrexTestClient(server.baseUrl());
    MirrexLoginResult result;
    juce::Result outcome = juce::Result::ok();
    if (c.operation == Operation::login)
        outcome = client.login(c.accountToken, result);
    else if (c.operation == Operation::loginV2)
        outcome = client.loginV2(c.accountToken, result);
    else
        outcome = client.registerUser({c.accountToken, c.userName}, result);

    EXPECT_EQ(outcome.wasOk(), c.expectedOk) << outcome.getErrorMessage();
    EXPECT_EQ(outcome.getErrorMessage(), c.expectedOk ? juce::String() : c.expectedMessage);
    // The status is filled in on failure too: a 201 without a usable authorization header fails
    // but still reports 201.
    EXPECT_EQ(result.statusCode, c.expectedStatus);
    EXPECT_EQ(result.userName, c.expectedUserName);
    if (c.operation == Operation::loginV2) {
        EXPECT_EQ(result.anon, c.expectedAnon);
    }
    if (c.expectedOk) {
        // The result holds the bare token, with the scheme of the authorization header removed.
        EXPECT_FALSE(result.token.startsWith("Bearer"));
        // A canned answer carries a fixed token that is no decodable JWT, so it is compared
        // literally. Faults without an answer, such as a changed header name, still let the server
        // mint a token, whose payload must name a subject.
        if (c.fault && c.fault->answer)
            EXPECT_EQ(result.token, "canned.token.here");
        else
            EXPECT_TRUE(decodeJwtPayload(result.token).getProperty("sub", {}).isString()) << result.token;
    } else {
        // A failed call must not hand out a token even if one was received: the 200 row carries
        // "Bearer t.t.t" and still ends with an empty token.
        EXPECT_TRUE(result.token.isEmpty());
    }
}

// Sets no answer, so the endpoint does its normal work and only the way it sends the authorization
// header changes.
MirrexTestFault authorization(MirrexAuthorizationStyle style)
{
    MirrexTestFault fault;
    fault.authorization = style;
    return fault;
}

// Answers 201 with a valid authorization header, which leaves the body as the single thing a case
// varies.
MirrexTestFault created(std::string body)
{
    return answerWith(201, std::move(body), "application/json", {{"authorization", "Bearer canned.token.here"}});
}

// Sign-in succeeds on 201 alone, and the token comes from the header: its name may be capitalised,
// but a lower-case bearer scheme is refused. For loginV2 the body is optional and anon stays true
// unless the body says otherwise: {"username":"named"} gives the name and anon true,
// {"anon":false} gives anon false, and an empty or truncated body still succeeds with anon true.
// Registration passes on the server's reason for 400 and 409, but not for 500.
INSTANTIATE_TEST_SUITE_P(
    Answers, MirrexSigninTest,
    ::testing::Values(
        SigninCase{
            "LoginSucceeds", Operation::login, "account-token", "", std::nullopt, true, {}, 201, "player1", false},
        SigninCase{"LoginHeaderWithCapital",
                   Operation::login,
                   "account-token",
                   "",
                   authorization(MirrexAuthorizationStyle::capitalisedName),
                   true,
                   {},
                   201,
                   "player1",
                   false},
        SigninCase{"LoginLowerCaseBearer", Operation::login, "account-token", "",
                   authorization(MirrexAuthorizationStyle::lowerCaseBearer), false,
                   "Couldn't parse authorization header.", 201, "", false},
        SigninCase{"LoginNoAuthorization", Operation::login, "account-token", "",
                   authorization(MirrexAuthorizationStyle::missing), false, "Couldn't parse authorization header.", 201,
                   "", false},
        SigninCase{"LoginWithoutServiceUser", Operation::login, "anonymous-token", "", std::nullopt, false,
                   "Please register user", 404, "", false},
        SigninCase{"LoginUnknownAccount", Operation::login, "nobody", "", std::nullopt, false, "Login failed", 401, "",
                   false},
        SigninCase{"LoginAnswered200", Operation::login, "account-token", "",
                   answerWith(200, R"({"username":"x"})", "application/json", {{"authorization", "Bearer t.t.t"}}),
                   false, "Unexpected error occurred.", 200, "", false},
        SigninCase{"LoginCutMidBody", Operation::login, "account-token", "",
                   withFlag(MirrexTestFault{}, &MirrexTestFault::dropMidBody), false, connectionMessage, 0, "", false},
        SigninCase{"LoginOverTheCap", Operation::login, "account-token", "",
                   [] {
                       MirrexTestFault f;
                       // No answer is set here, unlike in oversized(), so the size is the only
                       // thing changed.
                       f.oversizedBodyBytes = mirrexTestCap + 1;
                       return f;
                   }(),
                   false, unexpectedResponse, 0, "", false},
        SigninCase{"V2Anonymous", Operation::loginV2, "anonymous-token", "", std::nullopt, true, {}, 201, "", true},
        SigninCase{
            "V2Registered", Operation::loginV2, "account-token", "", std::nullopt, true, {}, 201, "player1", false},
        SigninCase{"V2NameWithoutAnon",
                   Operation::loginV2,
                   "account-token",
                   "",
                   created(R"({"username":"named"})"),
                   true,
                   {},
                   201,
                   "named",
                   true},
        SigninCase{"V2AnonFalseWithoutName",
                   Operation::loginV2,
                   "account-token",
                   "",
                   created(R"({"anon":false})"),
                   true,
                   {},
                   201,
                   "",
                   false},
        SigninCase{"V2EmptyBody", Operation::loginV2, "account-token", "", created(""), true, {}, 201, "", true},
        SigninCase{"V2TruncatedJson",
                   Operation::loginV2,
                   "account-token",
                   "",
                   withFlag(MirrexTestFault{}, &MirrexTestFault::truncateBody),
                   true,
                   {},
                   201,
                   "",
                   true},
        SigninCase{"V2NotFound", Operation::loginV2, "account-token", "",
                   answerWith(404, R"({"detail":"User not found"})"), false, "Unexpected error occurred.", 404, "",
                   false},
        SigninCase{"RegisterSucceeds",
                   Operation::registerUser,
                   "anonymous-token",
                   "new_player",
                   std::nullopt,
                   true,
                   {},
                   201,
                   "new_player",
                   false},
        SigninCase{"RegisterNameTaken", Operation::registerUser, "anonymous-token", "taken_name", std::nullopt, false,
                   "This user name is already taken", 409, "", false},
        SigninCase{"RegisterNameTooShort", Operation::registerUser, "anonymous-token", "abc", std::nullopt, false,
                   "The user name must have at least 6 characters", 400, "", false},
        SigninCase{"RegisterServerErrorWhateverTheBody", Operation::registerUser, "anonymous-token", "new_player",
                   answerWith(500, R"({"detail":"Database exploded"})"), false, serverError, 500, "", false},
        SigninCase{"RegisterOtherStatusWithoutJson", Operation::registerUser, "anonymous-token", "new_player",
                   answerWith(503, "<html>busy</html>", "text/html"), false, unexpectedResponse, 503, "", false},
        SigninCase{"RegisterCreatedWithoutAuthorization", Operation::registerUser, "anonymous-token", "new_player",
                   authorization(MirrexAuthorizationStyle::missing), false, "Couldn't parse authorization header.", 201,
                   "", false}),
    [](const ::testing::TestParamInfo<SigninCase>& info) { return std::string(info.param.name); });

TEST_F(MirrexClientTest, SigninRequestsSendTheFrameAndRegistrationItsJsonBody)
{
    const MirrexClient client = makeMirrexTestClient(server.baseUrl());
    MirrexLoginResult result;
    ASSERT_TRUE(client.login("account-token", result).wasOk());
    ASSERT_TRUE(client.registerUser({"anonymous-token", "new_player"}, result).wasOk());
    // The account started without a service user in SetUp, so this shows that the registration
    // took effect on the server and not just in the result.
    EXPECT_EQ(server.account("anonymous-token")->serviceUser, std::optional<std::string>("new_player"));

    const auto seen = server.requests();
    ASSERT_EQ(seen.size(), 2u);
    for (const MirrexRecordedRequest& request : seen) {
        EXPECT_EQ(request.method, "POST");
        // Holds for both requests, registration included, although its body is JSON.
        EXPECT_EQ(request.header("Content-Type"), "application/x-www-form-urlencoded");
        EXPECT_EQ(request.header("origin"), server.baseUrl());
        EXPECT_EQ(request.header("Orvane-Preset-API-Version"), "3");
    }
    EXPECT_EQ(seen[0].path, "/v1/login");
    EXPECT_EQ(seen[0].header("authorization"), "Bearer account-token");
    // Login sends nothing in the body; the account token travels in the authorization header.
    EXPECT_EQ(seen[0].body, "");
    EXPECT_EQ(seen[1].path, "/v1/register");
    EXPECT_EQ(seen[1].header("authorization"), "Bearer anonymous-token");
    // JUCE's multi-line layout, line ends included.
    EXPECT_EQ(seen[1].body, "{\r\n  \"username\": \"new_player\"\r\n}");
}

// The threads share the const client and its transport, while each writes to its own array
// elements, so the test itself adds no data race.
TEST_F(MirrexClientTest, TwoThreadsSignInAtOnceOnOneClient)
{
    const MirrexClient client = makeMirrexTestClient(server.baseUrl());
    MirrexLoginResult results[2];
    // Starting as failures, the outcomes expose a call that never stored its result.
    juce::Result outcomes[2] = {juce::Result::fail("not run"), juce::Result::fail("not run")};
    std::thread first([&] { outcomes[0] = client.login("account-token", results[0]); });
    std::thread second([&] { outcomes[1] = client.loginV2("anonymous-token", results[1]); });
    first.join();
    second.join();
    EXPECT_TRUE(outcomes[0].wasOk()) << outcomes[0].getErrorMessage();
    EXPECT_TRUE(outcomes[1].wasOk()) << outcomes[1].getErrorMessage();
    EXPECT_EQ(results[0].userName, "player1");
    EXPECT_TRUE(results[1].anon);
    // The differing subjects, user-7 and user-8, prove that neither thread received the other's
    // answer.
    EXPECT_EQ(decodeJwtPayload(results[0].token).getProperty("sub", {}), juce::var("user-7"));
    EXPECT_EQ(decodeJwtPayload(results[1].token).getProperty("sub", {}), juce::var("user-8"));
}

// ---- TLS -----------------------------------------------------------------------------------------------------

struct TlsCase
{
    const char* name;
    MirrexTestCertificateKind served;
    // Makes the client trust the certificate file of a second server instead of the one it
    // connects to.
    bool trustAnotherCertificate;
    bool expectedOk;
};

void PrintTo(const TlsCase& c, std::ostream* os)
{
    *os << c.name;
}

// Does not reuse MirrexClientTest, because its server is built without arguments and here the
// certificate kind comes from the parameter.
class MirrexClientTlsTest : public ::testing::TestWithParam<TlsCase>
{};

TEST_P(MirrexClientTlsTest, SignsInOnlyOverATrustedValidCertificateForTheAddress)
{
    const TlsCase& c = GetParam();
    MirrexTestServer server(c.served);
    server.addAccount("account-token", {"player@example.com", "user-7", std::string("player1"), false});
    std::string caFile = server.caFile();
    std::optional<MirrexTestServer> other;
    if (c.trustAnotherCertificate) {
        // The second certificate is of the kind that is accepted in the trusted case, so the
        // refusal is down to trust and not to name or date.
        other.emplace(MirrexTestCertificateKind::forLoopbackAddress);
        caFile = other->caFile();
    }
    const MirrexClient client = makeMirrexTestClient(server.baseUrl(), caFile);
    MirrexLoginResult result;
    const juce::Result outcome = client.login("account-token", result);
    EXPECT_EQ(outcome.wasOk(), c.expectedOk) << outcome.getErrorMessage();
    if (!c.expectedOk) {
        EXPECT_EQ(outcome.getErrorMessage(), connectionMessage);
        EXPECT_EQ(result.statusCode, 0);
    }
    // Zero recorded requests means the client gave up while connecting, before the account token
    // was sent.
    EXPECT_EQ(server.requests().size(), c.expectedOk ? 1u : 0u);
}

// Each failing row breaks one condition and keeps the others: issuer not trusted, name not
// matching the address, or validity over.
INSTANTIATE_TEST_SUITE_P(
    Certificates, MirrexClientTlsTest,
    ::testing::Values(TlsCase{"Trusted", MirrexTestCertificateKind::forLoopbackAddress, false, true},
                      TlsCase{"Untrusted", MirrexTestCertificateKind::forLoopbackAddress, true, false},
                      TlsCase{"WrongName", MirrexTestCertificateKind::forOtherName, false, false},
                      TlsCase{"Expired", MirrexTestCertificateKind::expired, false, false}),
    [](const ::testing::TestParamInfo<TlsCase>& info) { return std::string(info.param.name); });

} // namespace
