/*
 * Runs ZelvikVersionChecker against a test HTTP server and checks what it reports, stores and
 * sends. A table of service answers goes through two paths: a direct query on the test thread, and
 * a checker that queries on its own worker. Tests read the worker's results only after
 * waitUntilFinished, because the check ends on another thread. Further tests cover the request as
 * sent, destruction while a request is pending, and the static functions that compare versions,
 * build download addresses and filter addresses and version texts.
 */
#include "ui/editor/ZelvikVersionChecker.h"

#include "testing/exchange/MirrexTestServer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

namespace {

using Vantor::testing::MirrexTestAnswer;
using Vantor::testing::MirrexTestFault;
using Vantor::testing::MirrexTestServer;

// Shared by testProduct() and the server setup, so the path the checker asks for is the one the
// server has been told to answer.
const char* const productId = "2";

// The installed version 1.0.4 is the reference for the answer table: 1.0.5 and 1.0.10 must count
// as newer, 1.0.3 must not.
ZelvikVersionChecker::Product testProduct()
{
    return {"Orvane Mirelune - Oskevar", "1.0.4", productId};
}

// Only the service address is replaced; every other setting keeps its default.
ZelvikVersionChecker::Settings settingsFor(const std::string& baseUrl)
{
    ZelvikVersionChecker::Settings settings;
    settings.versionServiceUrl = juce::String(baseUrl);
    return settings;
}

/** Waits, bounded, for a started check to end. */
bool waitUntilFinished(const ZelvikVersionChecker& checker)
{
    // At most 1000 sleeps of 10 ms, so a check that hangs fails the test after about ten seconds
    // instead of blocking the run.
    for (int i = 0; i < 1000 && !checker.isCheckFinished(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    // Asked again so that a check ending during the last sleep still counts as finished.
    return checker.isCheckFinished();
}

/** How the service answers in one row. */
enum class Service
{
    // The server is stopped before the query, so no HTTP answer arrives.
    notListening,
    // The server runs but knows no version for the product, which the client sees as a 404.
    noVersionSet,
    version,
    answer,
    // The body is one byte longer than the checker's limit.
    oversized
};

// One service answer with the outcome expected from both the direct query and the worker's check.
struct AnswerRow
{
    const char* name;
    Service service;
    /** The version set (Service::version) or the body answered (Service::answer). */
    std::string text;
    // Sent only for Service::answer; in the other rows it just records what the server is expected
    // to reply.
    int status;
    // Empty means the query succeeds, which also decides whether the caller's text is expected to
    // change.
    const char* expectedError;
    const char* expectedLatest;
    // True also when no version was learned, so a failed check never reports an update.
    bool expectedUpToDate;
};

// GoogleTest prints the parameter through this when a row fails; the name keeps bodies such as
// 65000 brackets out of the log.
std::ostream& operator<<(std::ostream& stream, const AnswerRow& row)
{
    return stream << row.name;
}

class VersionAnswerTest : public ::testing::TestWithParam<AnswerRow>
{};

// The two texts separate a request that got no answer from an answer that arrived but was
// unusable; they must match the checker's wording exactly.
const char* const serverError = "Server replied with error";
const char* const unexpected = "Unexpected response from server";

// Length rows sit on both sides of the 32-character limit: 28 ones plus ".0.5" make 32 and pass,
// 36 ones plus ".0.5" make 40 and fail. An object without a version is a success with an empty
// result, while a version of the wrong type or with refused characters is an error. The byte B5
// cannot start a UTF-8 character, and the twenty-digit integer exceeds the unsigned 64-bit
// maximum.
INSTANTIATE_TEST_SUITE_P(
    Answers, VersionAnswerTest,
    ::testing::Values(
        AnswerRow{"NothingListening", Service::notListening, "", 0, serverError, "", true},
        AnswerRow{"NotFound", Service::noVersionSet, "", 404, unexpected, "", true},
        AnswerRow{"ServerFault", Service::answer, R"({"version":"1.0.5"})", 500, unexpected, "", true},
        AnswerRow{"SameVersion", Service::version, "1.0.4", 200, "", "1.0.4", true},
        AnswerRow{"NewerVersion", Service::version, "1.0.5", 200, "", "1.0.5", false},
        AnswerRow{"NewerTwoDigitPart", Service::version, "1.0.10", 200, "", "1.0.10", false},
        AnswerRow{"OlderVersion", Service::version, "1.0.3", 200, "", "1.0.3", true},
        AnswerRow{"EmptyObject", Service::answer, "{}", 200, "", "", true},
        AnswerRow{"NoVersionMember", Service::answer, R"({"v":1})", 200, "", "", true},
        AnswerRow{"ArrayRoot", Service::answer, "[1,2]", 200, unexpected, "", true},
        AnswerRow{"NumberRoot", Service::answer, "42", 200, unexpected, "", true},
        AnswerRow{"HtmlPage", Service::answer, "<html><body>1.0.5</body></html>", 200, unexpected, "", true},
        AnswerRow{"OverTheLimit", Service::oversized, "", 200, unexpected, "", true},
        AnswerRow{"QuoteAndSemicolon", Service::version, "1.0.5\"; x", 200, unexpected, "", true},
        AnswerRow{"ParentFolder", Service::version, "../1", 200, unexpected, "", true},
        AnswerRow{"Slash", Service::version, "1.0.5/evil", 200, unexpected, "", true},
        AnswerRow{"FortyCharacters", Service::version, std::string(36, '1') + ".0.5", 200, unexpected, "", true},
        // Answers a parser without the service client's bounds misread or dies on.
        AnswerRow{"NestedToTheAnswerLimit", Service::answer, std::string(65000, '['), 200, unexpected, "", true},
        AnswerRow{"VersionDigitNotUtf8", Service::answer, "{\"version\":\"\xB5.0\"}", 200, unexpected, "", true},
        AnswerRow{"VersionIntegerBeyond64Bits", Service::answer, R"({"version":99999999999999999999})", 200, unexpected,
                  "", true},
        AnswerRow{"VersionNumber", Service::answer, R"({"version":105})", 200, unexpected, "", true},
        AnswerRow{"WellFormedAnswerWithOtherMembers", Service::answer,
                  R"({"released":[2026,12],"version":"1.0.5","notes":"b\u00fc"})", 200, "", "1.0.5", false},
        AnswerRow{"ThirtyTwoCharacters", Service::version, std::string(28, '1') + ".0.5", 200, "",
                  "1111111111111111111111111111.0.5", false}),
    [](const ::testing::TestParamInfo<AnswerRow>& info) { return std::string(info.param.name); });

// Each row prepares the server, then runs the direct query and the worker's check against the same
// address, so both paths must agree on the answer.
TEST_P(VersionAnswerTest, StoresOnlyAWellFormedVersionFromAnObjectAnsweredWith200)
{
    const AnswerRow& row = GetParam();
    // Optional so that the NothingListening row can destroy the server in the middle of the test.
    std::optional<MirrexTestServer> server;
    server.emplace();
    const std::string path = MirrexTestServer::versionPath(productId);
    switch (row.service) {
    case Service::version:
        server->setLatestVersion(productId, row.text);
        break;
    case Service::answer: {
        MirrexTestFault fault;
        // Every body is labelled as JSON, even the HTML page, so a refusal has to come from the
        // status or the content, not the content type.
        fault.answer = MirrexTestAnswer{row.status, row.text, "application/json", {}};
        server->setFault(path, fault);
        break;
    }
    case Service::oversized: {
        // A valid version is set as well, so size is the only reason for this row to fail.
        server->setLatestVersion(productId, "1.0.5");
        MirrexTestFault fault;
        fault.oversizedBodyBytes = ZelvikVersionChecker::maxAnswerBytes + 1;
        server->setFault(path, fault);
        break;
    }
    case Service::notListening:
    case Service::noVersionSet:
        break;
    }
    // Copied before the reset below, because the address is still needed once the server is gone.
    const std::string baseUrl = server->baseUrl();
    if (row.service == Service::notListening)
        server.reset();

    // The query itself: the error text, and the caller's text kept on failure.
    ZelvikVersionChecker direct(testProduct(), settingsFor(baseUrl), ZelvikVersionChecker::makeTransport(), false);
    juce::String latest("kept");
    EXPECT_EQ(direct.queryLatestVersion(latest), juce::String(row.expectedError));
    // On success the text is replaced even by an empty one: for "{}" the value "kept" must become
    // "". On an error "kept" must survive.
    EXPECT_EQ(latest, juce::String(*row.expectedError == '\0' ? row.expectedLatest : "kept"));
    // The direct query hands its result to the caller only; the checker's stored version stays
    // empty.
    EXPECT_TRUE(direct.getLatestVersion().isEmpty());

    // The check a checker runs on its own worker.
    ZelvikVersionChecker checker(testProduct(), settingsFor(baseUrl), ZelvikVersionChecker::makeTransport(), true);
    ASSERT_TRUE(waitUntilFinished(checker));
    EXPECT_EQ(checker.getLatestVersion(), juce::String(row.expectedLatest));
    EXPECT_EQ(checker.isUpToDate(), row.expectedUpToDate);
    EXPECT_EQ(checker.getInstalledVersion(), juce::String("1.0.4"));

    // One request from the direct query and one from the worker, so neither path retries. A
    // stopped server has no log to read.
    if (server) {
        EXPECT_EQ(server->requests().size(), 2u);
    }
}

TEST(ZelvikVersionCheckerTest, SendsOneGetWithTheJsonContentTypeAndNoBody)
{
    MirrexTestServer server;
    server.setLatestVersion(productId, "1.0.5");
    ZelvikVersionChecker checker(testProduct(), settingsFor(server.baseUrl()), ZelvikVersionChecker::makeTransport(),
                                 true);
    ASSERT_TRUE(waitUntilFinished(checker));

    const auto requests = server.requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].method, "GET");
    // The final 2 is productId.
    EXPECT_EQ(requests[0].path, "/license_service/api/version/2");
    EXPECT_EQ(requests[0].query, "");
    EXPECT_EQ(requests[0].header("Content-Type"), "application/json");
    EXPECT_EQ(requests[0].body, "");
    EXPECT_FALSE(requests[0].hasHeader("Authorization"));
}

/** Passes requests on to a real transport and records how the last one ended. */
class RecordingTransport : public MirrexHttpTransport
{
public:
    MirrexHttpResponse perform(const MirrexHttpRequest& request) override
    {
        {
            // Locked only while the pointer is stored; holding the mutex during perform would
            // block anyone reading the fields while a request is pending.
            std::lock_guard lock(mutex);
            cancelFlag = request.cancel;
        }
        MirrexHttpResponse response = inner->perform(request);
        std::lock_guard lock(mutex);
        lastFailure = response.failure;
        // Read before returning, while the request is still valid; a request may carry no cancel
        // flag.
        cancelledAtEnd = request.cancel != nullptr && request.cancel->load();
        ended = true;
        return response;
    }

    std::shared_ptr<MirrexHttpTransport> inner = ZelvikVersionChecker::makeTransport();
    std::mutex mutex;
    // Nothing here keeps the flag alive after perform returns, so afterwards compare it with null
    // but do not dereference it.
    const std::atomic<bool>* cancelFlag = nullptr;
    bool ended = false;
    bool cancelledAtEnd = false;
    MirrexHttpFailure lastFailure = MirrexHttpFailure::none;
};

TEST(ZelvikVersionCheckerTest, DestructionCancelsAHeldRequestAndJoinsTheWorker)
{
    MirrexTestServer server;
    server.setLatestVersion(productId, "1.0.5");
    MirrexTestFault fault;
    fault.holdUntilReleased = true;
    server.setFault(MirrexTestServer::versionPath(productId), fault);

    // Shared with the checker, so the record can still be read after the checker is destroyed.
    auto transport = std::make_shared<RecordingTransport>();
    auto checker =
        std::make_unique<ZelvikVersionChecker>(testProduct(), settingsFor(server.baseUrl()), transport, true);
    // Makes sure the request is really pending; otherwise the checker could be destroyed before
    // its worker had sent anything.
    ASSERT_TRUE(server.waitUntilHeld(1, std::chrono::seconds(5)));
    checker.reset();

    // The server still holds its answer: the destructor did not wait for it, it cancelled the request.
    EXPECT_TRUE(server.waitUntilHeld(1, std::chrono::milliseconds(0)));
    // Having ended set right after the reset shows that the worker had left perform before the
    // destructor returned. A cancelled request is reported as a connection failure.
    std::lock_guard lock(transport->mutex);
    EXPECT_NE(transport->cancelFlag, nullptr);
    EXPECT_TRUE(transport->ended);
    EXPECT_TRUE(transport->cancelledAtEnd);
    EXPECT_EQ(transport->lastFailure, MirrexHttpFailure::connection);
}

struct CompareRow
{
    const char* a;
    const char* b;
    int expected;
};

class VersionCompareTest : public ::testing::TestWithParam<CompareRow>
{};

// Missing parts count as zero (1.0 equals 1.0.0) and leading zeros are ignored (1.01 equals 1.1).
// A twenty-digit part still compares by size. A part with a non-digit compares as text, so "4-rc"
// ranks above "4" and 1.0.4-rc is newer than 1.0.4.
INSTANTIATE_TEST_SUITE_P(Versions, VersionCompareTest,
                         ::testing::Values(CompareRow{"1.0.4", "1.0.4", 0}, CompareRow{"1.0.5", "1.0.4", 1},
                                           CompareRow{"1.0.4", "1.0.5", -1}, CompareRow{"1.0.10", "1.0.4", 1},
                                           CompareRow{"1.0.4", "1.0.10", -1}, CompareRow{"1.0", "1.0.0", 0},
                                           CompareRow{"1.0.0.1", "1.0", 1}, CompareRow{"2", "10", -1},
                                           CompareRow{"1.01", "1.1", 0},
                                           CompareRow{"1.0.99999999999999999999", "1.0.2", 1},
                                           CompareRow{"1.0.4a", "1.0.4b", -1}, CompareRow{"1.0.b", "1.0.a", 1},
                                           CompareRow{"1.0.4-rc", "1.0.4", 1}));

TEST_P(VersionCompareTest, ComparesNumericPartsByValueAndOthersAsText)
{
    const CompareRow& row = GetParam();
    EXPECT_EQ(ZelvikVersionChecker::compareVersions(row.a, row.b), row.expected) << row.a << " vs " << row.b;
    // Swapping the arguments must flip the sign, which requires results of exactly -1, 0 or 1.
    EXPECT_EQ(ZelvikVersionChecker::compareVersions(row.b, row.a), -row.expected) << row.b << " vs " << row.a;
}

struct DownloadRow
{
    const char* name;
    ZelvikVersionChecker::Platform platform;
    const char* base;
    const char* expected;
};

class DownloadAddressTest : public ::testing::TestWithParam<DownloadRow>
{};

// The platform is an argument, so all three file endings are checked on whichever system runs the
// tests. Blanks become plus signs in the base too: "a b" turns into "a+b".
INSTANTIATE_TEST_SUITE_P(
    Platforms, DownloadAddressTest,
    ::testing::Values(DownloadRow{"Windows", ZelvikVersionChecker::Platform::windows, "https://dl.test/win/",
                                  "https://dl.test/win/Orvane+Mirelune+-+Oskevar+1.0.5+Installer.exe"},
                      DownloadRow{"MacOS", ZelvikVersionChecker::Platform::macOS, "https://dl.test/mac/",
                                  "https://dl.test/mac/Orvane+Mirelune+-+Oskevar+1.0.5.pkg"},
                      DownloadRow{"Linux", ZelvikVersionChecker::Platform::linuxOS, "https://dl.test/linux/",
                                  "https://dl.test/linux/Orvane+Mirelune+-+Oskevar+1.0.5.tar.gz"},
                      DownloadRow{"BlankInBase", ZelvikVersionChecker::Platform::linuxOS, "https://dl.test/a b/",
                                  "https://dl.test/a+b/Orvane+Mirelune+-+Oskevar+1.0.5.tar.gz"}),
    [](const ::testing::TestParamInfo<DownloadRow>& info) { return std::string(info.param.name); });

TEST_P(DownloadAddressTest, JoinsBaseNameAndVersionWithBlanksAsPlus)
{
    const DownloadRow& row = GetParam();
    EXPECT_EQ(ZelvikVersionChecker::getDownloadUrl(row.platform, row.base, "Orvane Mirelune - Oskevar", "1.0.5"),
              juce::String(row.expected));
}

TEST(ZelvikVersionCheckerTest, OpensOnlySecureAddressesWithoutAUserPart)
{
    // The scheme must be https in either letter case and the host must not be empty; a port is
    // allowed, but not in place of a host.
    const struct
    {
        const char* url;
        bool openable;
    } rows[] = {
        {"https://dl.test/linux/a.tar.gz", true},
        {"HTTPS://dl.test:8443/a", true},
        {"https://dl.test", true},
        {"http://dl.test/a", false},
        {"https://x@dl.test/", false},
        {"https://user:pw@dl.test/a", false},
        {"https:///a", false},
        {"https://:443/a", false},
        {"ftp://dl.test/a", false},
        {"file:///etc/passwd", false},
        {"", false},
    };
    for (const auto& row : rows)
        EXPECT_EQ(ZelvikVersionChecker::isOpenableDownloadUrl(row.url), row.openable) << row.url;
}

TEST(ZelvikVersionCheckerTest, AcceptsOneToThirtyTwoLettersDigitsDotsAndDashes)
{
    EXPECT_TRUE(ZelvikVersionChecker::isAcceptableVersion("1.0.5-beta2"));
    EXPECT_TRUE(ZelvikVersionChecker::isAcceptableVersion(juce::String::repeatedString("9", 32)));
    EXPECT_FALSE(ZelvikVersionChecker::isAcceptableVersion(juce::String::repeatedString("9", 33)));
    EXPECT_FALSE(ZelvikVersionChecker::isAcceptableVersion(""));
    // The last entry is the UTF-8 form of an accented letter: letters outside ASCII are refused
    // too. fromUTF8 decodes it as one character.
    for (const char* bad : {"1.0 5", "1.0.5?", "1.0.5#x", "1.0.5%20", "1,0", "1.0.5\n", "\xc3\xa9"})
        EXPECT_FALSE(ZelvikVersionChecker::isAcceptableVersion(juce::String::fromUTF8(bad))) << bad;
}

} // namespace
