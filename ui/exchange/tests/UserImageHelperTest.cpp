/*
 * Checks how a button built on the user image helper gets its picture: from the disk, by a
 * download, or not at all, which leaves a plain disc. Each test sets up a bench with a server, a
 * manager and a cache folder, calls setUserImage, then looks at isImageReady and the centre pixel.
 * Ready means that there is nothing left to wait for, so it is also true without a picture.
 * Downloads are held on the server where a test has to act before they finish.
 */
#include "ui/exchange/UserImageHelper.h"
#include "ui/exchange/tests/ProfileTestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <string>
#include <thread>

namespace {

using namespace Vantor::testing;

/** The round picture over the whole button. */
class RoundPictureButton : public UserImageHelperButton
{
public:
    explicit RoundPictureButton(MirrexManager& manager) : UserImageHelperButton(manager, "picture") { setSize(40, 40); }
    void paintButton(juce::Graphics& g, bool, bool) override
    {
        drawUserImage(g, getLocalBounds().toFloat(), juce::Colours::transparentBlack);
    }
};

// The colour painted at the centre while there is no picture, whether it is still loading, failed
// or was never set.
const juce::Colour disc(0xff222222);

// One user without a usable picture: a missing key or a missing address is enough by itself.
struct EmptyRow
{
    std::string name;
    std::string key;
    std::string url;
};

class UserImageHelperEmptyTest : public ::testing::TestWithParam<EmptyRow>
{};

TEST_P(UserImageHelperEmptyTest, IsReadyAtOnceAndPaintsThePlainDisc)
{
    ProfileTestBench bench;
    RoundPictureButton button(*bench.manager);

    button.setUserImage(GetParam().key, GetParam().url);

    EXPECT_TRUE(button.isImageReady());
    EXPECT_EQ(centrePixel(button), disc);
    // With either part empty, no download is even tried.
    EXPECT_TRUE(bench.server.requests().empty());
}

INSTANTIATE_TEST_SUITE_P(Users, UserImageHelperEmptyTest,
                         ::testing::Values(EmptyRow{"EmptyKey", "", "https://127.0.0.1/p"},
                                           EmptyRow{"EmptyUrl", "key", ""}, EmptyRow{"Both", "", ""}),
                         [](const auto& info) { return info.param.name; });

TEST(UserImageHelperTest, PictureOnDiskShowsAtTheFirstPaint)
{
    ProfileTestBench bench;
    // The file is stored under the key before setUserImage looks for it, so the picture is there
    // at once and the address is never requested.
    bench.writeCachedFile("cached", makePictureBytes(16, 16, juce::Colours::red));
    RoundPictureButton button(*bench.manager);

    button.setUserImage("cached", bench.url("/pic/cached"));

    EXPECT_TRUE(button.isImageReady());
    EXPECT_EQ(centrePixel(button), juce::Colours::red);
    EXPECT_TRUE(bench.server.requests().empty());
}

TEST(UserImageHelperTest, DownloadedPictureShowsAfterItsMessageAndAMessageForAnotherKeyChangesNothing)
{
    ProfileTestBench bench;
    MirrexTestFault held;
    held.holdUntilReleased = true;
    servePicture(bench.server, "/pic/a", makePictureBytes(16, 16, juce::Colours::lime), held);
    RoundPictureButton button(*bench.manager);

    button.setUserImage("a", bench.url("/pic/a"));
    ASSERT_TRUE(bench.server.waitUntilHeld(1, std::chrono::seconds(5)));
    // Sends a message for another key while "a" is still held. The button must neither become
    // ready nor stop listening because of it.
    bench.manager->getProfileImageCache().sendActionMessage("b");
    pumpPending();
    EXPECT_FALSE(button.isImageReady());
    EXPECT_EQ(centrePixel(button), disc);

    // Still registered: the message for its own key still reaches it.
    bench.server.releaseHeldRequests();
    ASSERT_TRUE(pumpUntil([&] { return button.isImageReady(); }));
    EXPECT_EQ(centrePixel(button), juce::Colours::lime);
}

TEST(UserImageHelperTest, FailedDownloadIsReadyWithThePlainDisc)
{
    ProfileTestBench bench;
    // The lambda is called on the spot and builds the 404 answer in place.
    bench.server.setFault("/pic/gone", [] {
        MirrexTestFault missing;
        missing.answer = MirrexTestAnswer{404, "{}", "application/json", {}};
        return missing;
    }());
    RoundPictureButton button(*bench.manager);

    button.setUserImage("gone", bench.url("/pic/gone"));

    // A failure also ends the waiting; otherwise a caller would sit out the whole limit for a
    // picture that cannot come.
    ASSERT_TRUE(pumpUntil([&] { return button.isImageReady(); }));
    EXPECT_EQ(centrePixel(button), disc);
}

TEST(UserImageHelperTest, HelperDestroyedWhileDownloadingLeavesTheOthersToTheMessage)
{
    ProfileTestBench bench;
    MirrexTestFault held;
    held.holdUntilReleased = true;
    servePicture(bench.server, "/pic/shared", makePictureBytes(16, 16, juce::Colours::blue), held);
    auto leaving = std::make_unique<RoundPictureButton>(*bench.manager);
    RoundPictureButton staying(*bench.manager);
    RecordingActionListener observer;

    leaving->setUserImage("shared", bench.url("/pic/shared"));
    staying.setUserImage("shared", bench.url("/pic/shared"));
    // Asks the cache directly as a third party to the same download. Null means that the picture
    // is not there yet, and the observer is told by a message later.
    EXPECT_EQ(bench.manager->getProfileImageCache().getImage("shared", bench.url("/pic/shared"), &observer,
                                                             bench.cacheFolder()),
              nullptr);
    ASSERT_TRUE(bench.server.waitUntilHeld(1, std::chrono::seconds(5)));
    // Destroyed while its download is held, so the message must pass it by and still reach the
    // other two.
    leaving.reset();
    bench.server.releaseHeldRequests();

    ASSERT_TRUE(pumpUntil([&] { return staying.isImageReady(); }));
    pumpPending();
    // One message and one request serve everyone who asked for the same key.
    EXPECT_EQ(observer.received(), std::vector<std::string>{"shared"});
    EXPECT_EQ(bench.server.requests().size(), 1u);
    // The observer is declared after the bench and so is destroyed before it. It has to leave the
    // cache's listeners first.
    bench.manager->getProfileImageCache().removeActionListener(&observer);
}

TEST(UserImageHelperTest, WaitingEndsAtTheLimitOrWhenItsThreadIsAskedToExit)
{
    ProfileTestBench bench(150);
    MirrexTestFault held;
    held.holdUntilReleased = true;
    servePicture(bench.server, "/pic/slow", makePictureBytes(4, 4, juce::Colours::red), held);
    RoundPictureButton button(*bench.manager);
    button.setUserImage("slow", bench.url("/pic/slow"));

    // -1 means that the wait has not returned yet, which keeps it apart from 0 for a wait that
    // ended without the picture.
    std::atomic<int> atLimit{-1};
    // The wait blocks, so it runs on a second thread while this one goes on pumping messages.
    std::thread limited([&] { atLimit = button.waitUntilImageIsReady() ? 1 : 0; });
    ASSERT_TRUE(pumpUntil([&] { return atLimit.load() >= 0; }));
    limited.join();
    EXPECT_EQ(atLimit.load(), 0);

    // A second bench with the default limit, so that the exit request and not a short limit ends
    // the next wait.
    ProfileTestBench patient;
    RoundPictureButton waiting(*patient.manager);
    servePicture(patient.server, "/pic/slow", makePictureBytes(4, 4, juce::Colours::red), held);
    waiting.setUserImage("slow", patient.url("/pic/slow"));
    std::atomic<int> onExit{-1};
    // Has to be a juce::Thread, because the wait checks the exit flag of the thread it runs on and
    // a std::thread has none.
    struct Waiter : juce::Thread
    {
        Waiter(RoundPictureButton& b, std::atomic<int>& r) : juce::Thread("waiter"), button(b), result(r) {}
        void run() override { result = button.waitUntilImageIsReady() ? 1 : 0; }
        RoundPictureButton& button;
        std::atomic<int>& result;
    } waiter(waiting, onExit);
    waiter.startThread();
    // Gives the thread time to get into the wait, so the signal interrupts it instead of coming
    // before it.
    juce::Thread::sleep(50);
    waiter.signalThreadShouldExit();
    ASSERT_TRUE(pumpUntil([&] { return onExit.load() >= 0; }, std::chrono::milliseconds(3000)));
    EXPECT_EQ(onExit.load(), 0);
    EXPECT_TRUE(waiter.stopThread(1000));
    patient.server.releaseHeldRequests();
    bench.server.releaseHeldRequests();
}

} // namespace
