/*
 * Runs a report handler on a temporary database with a test-driven clock and a recording uploader,
 * and checks which rows leave, when and in what batches. The upload tests put rows straight into
 * the database, start the handler, move the clock, then compare the recorded posts and the row
 * states. A closed row is claimed while its request runs, then becomes uploaded, or closed again
 * when the request fails. Three tests add a second process on the same database. The query tests
 * at the end tell cached pack names from fresh ones by adding rows without the handler's
 * knowledge.
 */
#include "services/local/tests/ExchangeDbPeerProcess.h"
#include "services/local/tests/ReportHandlerTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

using namespace std::chrono_literals;
using Vantor::testing::ExchangeDbPeerProcess;
using Vantor::testing::makeReport;
using Vantor::testing::waitUntil;

class ReportUploadTest : public Vantor::testing::ReportHandlerFixture
{
protected:
    void SetUp() override
    {
        ReportHandlerFixture::SetUp();
        // The base fixture only maps generations to accounts. With no signed-in account nothing is
        // uploaded and name queries come back empty.
        uploader->setAccount("a@x");
    }

    /** Moves the clock and lets both threads run; answers the posts so far. */
    std::vector<std::vector<int64_t>> after(std::chrono::milliseconds by)
    {
        // The clock moves before the wait, so that the awaited passes read the new time. The
        // result is cumulative: two calls that cause one post each return 1 and then 2 posts.
        environment->advance(by);
        letThreadsRun();
        return uploader->getPosts();
    }

    std::vector<std::size_t> postSizes()
    {
        std::vector<std::size_t> sizes;
        for (const std::vector<int64_t>& post : uploader->getPosts())
            sizes.push_back(post.size());
        return sizes;
    }
};

TEST_F(ReportUploadTest, YoungHandlerSendsNothing)
{
    addRows(20);
    start();
    // Twenty rows are more than the ten a post needs, so only the handler's age holds them back:
    // nothing at 359 s, one post of 20 at 360 s.
    EXPECT_TRUE(after(359s).empty());
    EXPECT_EQ(after(1s).size(), 1u);
    EXPECT_EQ(postSizes(), std::vector<std::size_t>{20});
    EXPECT_EQ(countInState(ReportEntry::stateUploaded), 20);
    EXPECT_EQ(uploader->refreshes.load(), 1);
}

TEST_F(ReportUploadTest, TenthClosedRowGoesOutAtTheNextCount)
{
    addRows(9);
    start();
    EXPECT_TRUE(after(360s).empty());
    // The nine rows were too few at the count at 360 s. The tenth bypasses the handler, which
    // finds it at its next count 15 s later: nothing after 14 s, a post after one more.
    addRows(1, "a@x", ReportEntry::stateClosed, "late");
    EXPECT_TRUE(after(14s).empty());
    EXPECT_EQ(after(1s).size(), 1u);
    EXPECT_EQ(postSizes(), std::vector<std::size_t>{10});
}

TEST_F(ReportUploadTest, BacklogLeavesInBatchesOf50EachAfter360Seconds)
{
    addRows(120);
    start();
    EXPECT_EQ(after(360s).size(), 1u);
    // 70 rows remain, yet the next batch waits the full interval: none at 719 s, 50 at 720 s, the
    // last 20 at 1080 s.
    EXPECT_EQ(after(359s).size(), 1u);
    EXPECT_EQ(after(1s).size(), 2u);
    EXPECT_EQ(after(360s).size(), 3u);
    EXPECT_EQ(postSizes(), (std::vector<std::size_t>{50, 50, 20}));
    EXPECT_EQ(countInState(ReportEntry::stateClosed), 0);
}

TEST_F(ReportUploadTest, FewerThanTenLeftWait)
{
    addRows(55);
    start();
    after(360s);
    // 55 - 50 leaves 5, below the ten a post needs, so this second interval brings no post.
    after(360s);
    EXPECT_EQ(postSizes(), std::vector<std::size_t>{50});
    EXPECT_EQ(countInState(ReportEntry::stateClosed), 5);
}

TEST_F(ReportUploadTest, NoAccountMeansNoCount)
{
    uploader->setAccount("");
    addRows(20);
    start();
    EXPECT_TRUE(after(400s).empty());
    // Had the empty account been counted, the next count would be 15 s away.
    uploader->setAccount("a@x");
    EXPECT_EQ(after(0s).size(), 1u);
}

TEST_F(ReportUploadTest, OtherAccountsRowsWait)
{
    // These rows are inserted first, so a selection that ignored the account would send 30 rows
    // instead of 10.
    addRows(20, "b@x");
    addRows(10, "a@x");
    start();
    after(360s);
    EXPECT_EQ(postSizes(), std::vector<std::size_t>{10});
    EXPECT_EQ(countInState(ReportEntry::stateClosed), 20);
}

TEST_F(ReportUploadTest, FailedUploadReturnsTheRowsAndTheyGoAgainWithNewerOnes)
{
    const std::vector<int64_t> first = addRows(40);
    // Scripts one failure; once the list of answers is used up the uploader reports success, so
    // the second post goes through.
    uploader->answerNext(false);
    start();
    ASSERT_EQ(after(360s).size(), 1u);
    EXPECT_EQ(countInState(ReportEntry::stateClosed), 40);
    EXPECT_EQ(countInState(ReportEntry::stateClaimed), 0);

    addRows(20, "a@x", ReportEntry::stateClosed, "newer");
    const std::vector<std::vector<int64_t>> posts = after(360s);
    ASSERT_EQ(posts.size(), 2u);
    EXPECT_EQ(posts[0], first);
    // 40 returned and 20 newer rows make 60: the batch holds the 40 and 10 newer ones, and 10 stay
    // closed. std::includes needs sorted ranges, so the check below relies on ascending ids in the
    // post.
    ASSERT_EQ(posts[1].size(), 50u);
    EXPECT_TRUE(std::includes(posts[1].begin(), posts[1].end(), first.begin(), first.end()));
    EXPECT_EQ(countInState(ReportEntry::stateClosed), 10);
}

TEST_F(ReportUploadTest, OnlyTheLaterOfTwoUploadedRowsOfOnePackStays)
{
    // An earlier upload's row of the pack, then two closed rows of it in one batch.
    addRows(1, "a@x", ReportEntry::stateUploaded, "Amp 1");
    addRows(1, "a@x", ReportEntry::stateClosed, "Amp 1");
    addRows(8);
    // Completes the batch of ten (1 + 8 + 1). addRows stamps all three "Amp 1" rows with 5000, so
    // the row that stays is the one inserted last, not one with a newer time.
    const int64_t later = addRows(1, "a@x", ReportEntry::stateClosed, "Amp 1")[0];
    start();
    ASSERT_EQ(after(360s).size(), 1u);
    std::vector<int64_t> uploadedAmp1;
    for (const ReportEntry& row : rows())
        if (row.mPackName == "Amp 1")
            uploadedAmp1.push_back(row.mPrimaryId);
    EXPECT_EQ(uploadedAmp1, std::vector<int64_t>{later});
    EXPECT_EQ(countInState(ReportEntry::stateUploaded), 9);
}

TEST_F(ReportUploadTest, RowsAreInsertedWhileTheServiceHoldsTheUploadAnswer)
{
    addRows(10);
    uploader->hold(true);
    start();
    // after() does not fit here: it waits for three more upload passes, while the upload thread is
    // stuck in the held post.
    environment->advance(360s);
    ASSERT_TRUE(uploader->waitForPosts(1));
    EXPECT_EQ(countInState(ReportEntry::stateClaimed), 10);

    feed({makeReport(1, 2000000), makeReport(2, 2000000)});
    EXPECT_EQ(countInState(ReportEntry::stateOpen), 2);
    uploader->hold(false);
    // The handler marks the rows on its own thread after the answer arrives, hence the polling.
    ASSERT_TRUE(waitUntil([&] { return countInState(ReportEntry::stateUploaded) == 10; }));
}

// Collects the row ids of the peer's remaining upload lines, skipping the leading word of each; an
// empty line ends the reading.
std::vector<int64_t> uploadedIds(ExchangeDbPeerProcess& peer)
{
    std::vector<int64_t> ids;
    for (std::string line = peer.readLine(); !line.empty(); line = peer.readLine()) {
        std::istringstream words(line);
        std::string word;
        words >> word;
        for (int64_t id = 0; words >> id;)
            ids.push_back(id);
    }
    return ids;
}

TEST_F(ReportUploadTest, PeerHandlerAndThisOneSendEachRowOnce)
{
    const std::vector<int64_t> all = addRows(400);
    // The peer's clock jumps 400 s at every reading, so it uploads at every pass, and each of its requests takes
    // 100 ms; this handler follows the test's clock and claims batches while the peer's requests run.
    ExchangeDbPeerProcess peer({"report-upload", path, "a@x", "2000", "100"});
    std::vector<int64_t> sent;
    {
        // Waits for the peer's first upload before this handler starts. The line is consumed here,
        // so its ids must be kept: uploadedIds() will not see them again.
        std::istringstream words(peer.readLine());
        std::string word;
        words >> word;
        ASSERT_EQ(word, "uploaded");
        for (int64_t id = 0; words >> id;)
            sent.push_back(id);
    }
    start();
    // Eight rounds of 50 cover all 400 rows even without further help from the peer.
    for (int i = 0; i < 8 && countInState(ReportEntry::stateClosed) > 0; ++i)
        after(360s);
    const std::vector<int64_t> fromPeer = uploadedIds(peer);
    sent.insert(sent.end(), fromPeer.begin(), fromPeer.end());
    EXPECT_EQ(peer.wait(), 0);
    EXPECT_FALSE(uploader->getPosts().empty());
    for (const std::vector<int64_t>& post : uploader->getPosts())
        sent.insert(sent.end(), post.begin(), post.end());
    // A sorted vector rather than a set: a row sent twice appears twice and an unsent one is
    // absent, and either breaks the equality.
    std::sort(sent.begin(), sent.end());
    EXPECT_EQ(sent, all);
    // The names P0 to P399 differ, so no uploaded row replaces another.
    EXPECT_EQ(countInState(ReportEntry::stateUploaded), 400);
}

TEST_F(ReportUploadTest, LoneHandlerClosesAndReturnsTheRowsOfAKilledPeer)
{
    addRows(12);
    ExchangeDbPeerProcess peer({"report-hold", path, "a@x"});
    const std::set<std::string> lines{peer.readLine(), peer.readLine()};
    ASSERT_EQ(lines, (std::set<std::string>{"open", "claimed"}));
    EXPECT_EQ(countInState(ReportEntry::stateOpen), 2);
    EXPECT_EQ(countInState(ReportEntry::stateClaimed), 12);
    peer.kill();
    // The peer must have ended before start(), since a handler with a live peer leaves that peer's
    // rows alone.
    peer.wait();

    start();
    // Read without letThreadsRun(): the recovery is expected to be complete when start() returns.
    // The clock stands still, so none of the rows is uploaded meanwhile.
    const std::vector<ReportEntry> stored = rows();
    EXPECT_EQ(countInState(ReportEntry::stateClaimed), 0);
    EXPECT_EQ(countInState(ReportEntry::stateOpen), 0);
    // The 12 claimed rows plus the 2 s entry; the 0.5 s entry is dropped.
    EXPECT_EQ(countInState(ReportEntry::stateClosed), 13);
    // Of the peer's two open entries only the one of 2 s is worth its row.
    EXPECT_TRUE(std::any_of(stored.begin(), stored.end(), [](const ReportEntry& row) {
        return row.mPluginInstanceId == 1 && row.mTotalUsec == 2000000u;
    }));
    EXPECT_TRUE(
        std::none_of(stored.begin(), stored.end(), [](const ReportEntry& row) { return row.mPluginInstanceId == 2; }));
}

TEST_F(ReportUploadTest, HandlerWithALivePeerLeavesItsRows)
{
    addRows(12);
    ExchangeDbPeerProcess peer({"report-hold", path, "a@x"});
    const std::set<std::string> lines{peer.readLine(), peer.readLine()};
    ASSERT_EQ(lines, (std::set<std::string>{"open", "claimed"}));

    start();
    letThreadsRun();
    EXPECT_EQ(countInState(ReportEntry::stateOpen), 2);
    EXPECT_EQ(countInState(ReportEntry::stateClaimed), 12);
}

using ReportQueryTest = ReportUploadTest;

TEST_F(ReportQueryTest, NoFlagsNoLimitOrNoAccountGiveNothingAndKeepTheCache)
{
    start();
    feed({makeReport(1, 10, "A")});
    EXPECT_EQ(handler->getMostRecentlyUsedPackNames(true, false, 5), std::vector<std::string>{"A"});
    addRows(1, "a@x", ReportEntry::stateClosed, "behind the cache", 99999);

    EXPECT_TRUE(handler->getMostRecentlyUsedPackNames(false, false, 5).empty());
    EXPECT_TRUE(handler->getMostRecentlyUsedPackNames(true, true, 0).empty());
    uploader->setAccount("");
    EXPECT_TRUE(handler->getMostRecentlyUsedPackNames(true, true, 5).empty());
    uploader->setAccount("a@x");
    // Still without the newer row, so none of the three empty answers cleared or replaced the
    // cached one.
    EXPECT_EQ(handler->getMostRecentlyUsedPackNames(true, false, 5), std::vector<std::string>{"A"});
}

TEST_F(ReportQueryTest, NegativeLimitGivesAtMost100AndIsCachedAs100)
{
    addRows(120);
    start();
    const std::vector<std::string> names = handler->getMostRecentlyUsedPackNames(true, false, -1);
    ASSERT_EQ(names.size(), 100u);
    // Timestamps run from 5000 to 5119, so P119 is the newest and P20 the last within the limit.
    EXPECT_EQ(names.front(), "P119");

    addRows(1, "a@x", ReportEntry::stateClosed, "newest", 99999);
    EXPECT_EQ(handler->getMostRecentlyUsedPackNames(true, false, 100), names);
    // The cached answer is filed under 100, so asking with -1 misses it and reads the table again.
    EXPECT_EQ(handler->getMostRecentlyUsedPackNames(true, false, -1).front(), "newest");
}

TEST_F(ReportQueryTest, NewestFirstAndNamesCutAtTheUnitSeparator)
{
    addRows(1, "a@x", ReportEntry::stateUploaded, "A", 100);
    addRows(1, "a@x", ReportEntry::stateClosed, "B", 200);
    addRows(1, "a@x", ReportEntry::stateClosed, "A", 300);
    addRows(1, "a@x", ReportEntry::stateClosed, std::string("C\x1f") + "one", 50);
    addRows(1, "a@x", ReportEntry::stateOpen, std::string("C\x1f") + "two", 60);
    addRows(1, "b@x", ReportEntry::stateClosed, "D", 900);
    start();
    // Sorted by time, not by insertion: A at 300, B at 200, C at 60. Both C rows shorten to one
    // name, A is listed once, and D belongs to another account.
    EXPECT_EQ(handler->getMostRecentlyUsedPackNames(false, true, 10), (std::vector<std::string>{"A", "B", "C"}));
}

TEST_F(ReportQueryTest, CacheStaysUntilTheNextInsertionAndBelongsToItsAccount)
{
    start();
    feed({makeReport(1, 10, "A", 1, 100)});
    EXPECT_EQ(handler->getMostRecentlyUsedPackNames(true, true, 5), std::vector<std::string>{"A"});

    // Neither a periodic write nor a closing clears it.
    addRows(1, "a@x", ReportEntry::stateClosed, "behind the cache", 99999);
    feed({makeReport(1, 10, "A", 1, 200)});
    environment->advance(300s);
    letThreadsRun();
    feed({makeReport(1, 10, "A2", 1, 300)}); // closes (deletes) the entry, then inserts: clears it
    EXPECT_EQ(handler->getMostRecentlyUsedPackNames(true, true, 5),
              (std::vector<std::string>{"behind the cache", "A2"}));

    addRows(1, "a@x", ReportEntry::stateClosed, "second", 199999);
    feed({makeReport(1, 10, "A2", 1, 400)});
    environment->advance(300s);
    letThreadsRun();
    EXPECT_EQ(handler->getMostRecentlyUsedPackNames(true, true, 5),
              (std::vector<std::string>{"behind the cache", "A2"}));

    // A newly signed-in account does not get the previous account's names.
    addRows(1, "b@x", ReportEntry::stateClosed, "B's", 100);
    uploader->setAccount("b@x");
    EXPECT_EQ(handler->getMostRecentlyUsedPackNames(true, true, 5), std::vector<std::string>{"B's"});
}

} // namespace
