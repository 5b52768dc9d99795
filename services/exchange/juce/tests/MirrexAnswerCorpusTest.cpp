/*
 * Replays stored fuzzing inputs through a complete MirrexClient and checks rules that must hold
 * for any answer, well formed or not. Each file is read as raw bytes and turned into a call and a
 * response; a canned transport then gives the client that response in place of the network. The
 * two global sessions are signed in again before each input, so that the effect of one answer
 * cannot carry over to the next. Afterwards the test checks whether the automatic session is still
 * signed in.
 */
#include "services/exchange/MirrexAnswer.h"
#include "services/exchange/juce/MirrexClient.h"
#include "services/exchange/juce/tests/MirrexClientTestSupport.h"
#include "testing/exchange/MirrexAnswerInput.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

using Vantor::testing::CannedTransport;
using Vantor::testing::makeMirrexTestConfig;
using Vantor::testing::MirrexAnswerCall;
using Vantor::testing::MirrexAnswerInput;
using Vantor::testing::MirrexTestServer;

namespace {

// The answer fuzz target's corpus, and the folders named in VANTOR_MIRREX_ANSWER_CORPUS (separated by ":"), such as
// the corpus a long fuzzing run grew.
std::vector<std::filesystem::path> corpusFiles()
{
    std::vector<std::filesystem::path> folders{std::filesystem::path(VANTOR_SOURCE_DIR) / "tools/fuzz/corpus" /
                                               "MirrexAnswerFuzz"};
    // getenv returns null when the variable is not set, and then only the built-in folder is used.
    if (const char* extra = std::getenv("VANTOR_MIRREX_ANSWER_CORPUS")) {
        std::stringstream list(extra);
        // Empty parts are skipped, so "/a::/b" adds two folders and a trailing ":" adds none.
        for (std::string folder; std::getline(list, folder, ':');)
            if (!folder.empty())
                folders.emplace_back(folder);
    }
    std::vector<std::filesystem::path> files;
    // Subfolders are not searched. A folder that does not exist makes directory_iterator throw, so
    // a misspelt path shows up instead of being passed over. The order of the files is not
    // defined.
    for (const std::filesystem::path& folder : folders)
        for (const auto& entry : std::filesystem::directory_iterator(folder))
            if (entry.is_regular_file())
                files.push_back(entry.path());
    return files;
}

// Binary mode and the stream buffer iterator keep every byte, including line ends and blanks,
// which matters because the bytes encode the input. A file that cannot be opened gives an empty
// string.
std::string bytesOf(const std::filesystem::path& file)
{
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Runs the input's call through the whole client and checks what it promises of the outcome.
void replay(const MirrexAnswerInput& input)
{
    // The address is only there to fill in the configuration; the transport answers by itself.
    const MirrexClient client(makeMirrexTestConfig("http://127.0.0.1:9"),
                              std::make_shared<CannedTransport>(input.response));
    const int status = input.response.statusCode;
    switch (input.call) {
    case MirrexAnswerCall::login:
    case MirrexAnswerCall::loginV2:
    // The three sign-in calls share one rule: success needs status 201 and a bearer token in the
    // headers, and the result must carry exactly that token.
    case MirrexAnswerCall::registerUser: {
        MirrexLoginResult login;
        const juce::Result result = input.call == MirrexAnswerCall::login ? client.login("account", login)
                                    : input.call == MirrexAnswerCall::loginV2
                                        ? client.loginV2("account", login)
                                        : client.registerUser({"account", "player1"}, login);
        // Works on a copy because keepMirrexTextOnly changes its argument; the expected token is
        // then read from the filtered headers.
        MirrexHttpResponse checked = input.response;
        keepMirrexTextOnly(checked);
        const std::optional<std::string> token = mirrexBearerToken(checked.headers);
        if (result.wasOk()) {
            EXPECT_EQ(status, 201);
            // ASSERT and not EXPECT, because the next line reads the optional and must not be
            // reached when it is empty.
            ASSERT_TRUE(token);
            EXPECT_EQ(login.token.toStdString(), *token);
        } else {
            // A failed sign-in must leave no token behind and must give a reason.
            EXPECT_TRUE(login.token.isEmpty());
            EXPECT_TRUE(result.getErrorMessage().isNotEmpty());
        }
        break;
    }
    case MirrexAnswerCall::userInfo: {
        MirrexUserInfo info;
        // Holds in one direction only: success implies a 2xx status, but a 2xx answer with an
        // unusable body may still fail.
        if (client.getUserInfo(info).wasOk()) {
            EXPECT_TRUE(status >= 200 && status <= 299);
        }
        // The status is passed on after a failure too, so callers can tell a 401 from a 500.
        EXPECT_EQ(info.statusCode, status);
        break;
    }
    case MirrexAnswerCall::notifications: {
        // Either outcome is acceptable for arbitrary bytes, so the result is discarded; the point
        // is that parsing gets through.
        MirrexClient::NotificationsResponse notifications;
        (void)client.getNotifications(notifications);
        break;
    }
    case MirrexAnswerCall::syncUserConfig: {
        MirrexClient::UserConfigSyncResponse sync;
        if (client.syncUserConfig({}, sync).wasOk()) {
            for (const ConfigNamespace& space : sync.namespaces) {
                // Round trip: items written out as JSON and read into a fresh object must equal
                // the originals, or a sync would alter the configuration.
                ConfigNamespace again;
                again.setItemsJson(space.getItemsJson());
                EXPECT_EQ(again.getItems(), space.getItems());
            }
        }
        break;
    }
    case MirrexAnswerCall::popularPacks: {
        MirrexClient::PopularPacksResponse packs;
        (void)client.getPopularPacks(packs);
        break;
    }
    case MirrexAnswerCall::downloadablePacks: {
        MirrexClient::DownloadablePacksResponse packs;
        (void)client.getDownloadablePacks(packs);
        break;
    }
    case MirrexAnswerCall::productData:
    // The value count shares this branch, so an input that carries it still makes a call.
    case MirrexAnswerCall::count: {
        MirrexClient::ProductDataResponse data;
        (void)client.getAssistantBroadcastData(data);
        break;
    }
    }
}

// Every input of the corpus, run through the JUCE client as well: the fuzz target itself is built without JUCE.
TEST(MirrexAnswerCorpusTest, EveryInputRunsThroughTheWholeClientWithoutHarm)
{
    const std::vector<std::filesystem::path> files = corpusFiles();
    // Without this, an empty corpus would pass without having tested anything.
    ASSERT_FALSE(files.empty());
    for (const std::filesystem::path& file : files) {
        // Adds the file name to any failure, including those reported inside replay.
        SCOPED_TRACE(file.string());
        // Repeated for each file because a 401 may have signed the session out in the previous
        // round.
        automaticSession.setFromToken(MirrexTestServer::encodeToken(R"({"sub":"user-7","exp":4000000000})"),
                                      "player@example.com", "player1");
        registeredUserSession.setFromToken(MirrexTestServer::encodeToken(R"({"sub":"user-7","exp":4000000000})"),
                                           "player@example.com", "player1");
        const MirrexAnswerInput input = MirrexAnswerInput::read(bytesOf(file));
        replay(input);
        // Only a 401 to a call of the automatic session signs it out; no answer signs it into another user.
        const bool signsOut = input.response.statusCode == 401 && input.call != MirrexAnswerCall::login &&
                              input.call != MirrexAnswerCall::loginV2 && input.call != MirrexAnswerCall::registerUser &&
                              input.call != MirrexAnswerCall::userInfo;
        // The session's own lock is held while its userId is read.
        const juce::ScopedLock lock(automaticSession.lock);
        // For example, a 401 to notifications must leave the user id empty, while a 401 to login
        // or a 500 to notifications must leave "user-7".
        EXPECT_EQ(automaticSession.userId, signsOut ? juce::String() : juce::String("user-7"));
    }
    // The sessions outlive this test, so they are cleared for whichever test runs next in the same
    // process.
    automaticSession.clear();
    registeredUserSession.clear();
}

} // namespace
