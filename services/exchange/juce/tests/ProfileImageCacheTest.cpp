#include "services/exchange/juce/ProfileImageCache.h"
#include "services/exchange/juce/tests/AutoLoginTestSupport.h"
#include "services/exchange/juce/tests/ProfileImageTestSupport.h"
#include "testing/TempFolder.h"
#include "testing/exchange/MirrexTestServer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <future>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace {

using Vantor::testing::makePictureBytes;
using Vantor::testing::MirrexTestFault;
using Vantor::testing::MirrexTestServer;
using Vantor::testing::RecordingActionListener;
using Vantor::testing::servePicture;
using Vantor::testing::TempFolder;
using Vantor::testing::TestMessageThread;

/** What one getImage call gave: nothing, or a copy of the picture (possibly null). */
using Lookup = std::optional<juce::Image>;

class ProfileImageCacheTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        TestMessageThread::run([this] { cache = std::make_unique<ProfileImageCache>(); });
    }
    void TearDown() override
    {
        TestMessageThread::run([this] { cache.reset(); });
    }

    /** getImage on the message thread. */
    Lookup lookUp(const std::string& key, const std::string& url, juce::ActionListener* listener)
    {
        Lookup result;
        TestMessageThread::run([&] {
            if (const juce::Image* found = cache->getImage(key, url, listener, folder()))
                result = *found;
        });
        return result;
    }

    juce::File folder() const { return juce::File(root.child("img_cache")); }
    std::string url(const std::string& path) const { return server.baseUrl() + path; }

    /** The names of everything in the test's folder, relative to it, subfolders included. */
    std::set<std::string> everything() const
    {
        std::set<std::string> names;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(root.path()))
            names.insert(std::filesystem::relative(entry.path(), root.path()).generic_string());
        return names;
    }

    TestMessageThread messageThread;
    TempFolder root;
    MirrexTestServer server;
    std::unique_ptr<ProfileImageCache> cache;
};

TEST_F(ProfileImageCacheTest, TwoViewsOfOneMissingKeyMakeOneRequestAndBothGetTheOneMessage)
{
    MirrexTestFault held;
    held.holdUntilReleased = true;
    servePicture(server, "/pic/a", makePictureBytes(8, 6, juce::Colours::red), held);
    RecordingActionListener first;
    RecordingActionListener second;

    EXPECT_FALSE(lookUp("a", url("/pic/a"), &first));
    ASSERT_TRUE(server.waitUntilHeld(1, std::chrono::seconds(5)));
    EXPECT_FALSE(lookUp("a", url("/pic/a"), &second));
    server.releaseHeldRequests();

    EXPECT_EQ(first.waitFor(1), std::vector<std::string>{"a"});
    EXPECT_EQ(second.waitFor(1), std::vector<std::string>{"a"});
    const Lookup arrived = lookUp("a", url("/pic/a"), &first);
    ASSERT_TRUE(arrived);
    EXPECT_EQ(arrived->getWidth(), 8);
    EXPECT_EQ(arrived->getPixelAt(3, 3).getRed(), 255);
    EXPECT_EQ(server.requests().size(), 1u);
}

TEST_F(ProfileImageCacheTest, FileOfAnEarlierCacheIsReturnedAtOnceWithoutRequestOrMessage)
{
    ASSERT_TRUE(folder().createDirectory());
    const std::string bytes = makePictureBytes(5, 4, juce::Colours::blue, "jpeg");
    ASSERT_TRUE(folder().getChildFile("earlier.jpg").replaceWithData(bytes.data(), bytes.size()));
    RecordingActionListener listener;

    const Lookup found = lookUp("earlier.jpg", url("/pic/never"), &listener);

    ASSERT_TRUE(found);
    EXPECT_EQ(found->getWidth(), 5);
    EXPECT_GT(found->getPixelAt(2, 2).getBlue(), 200);
    TestMessageThread::flush();
    EXPECT_TRUE(listener.received().empty());
    EXPECT_TRUE(server.requests().empty());
}

TEST_F(ProfileImageCacheTest, KeyInMemoryReadsNoFileAndMakesNoRequest)
{
    ASSERT_TRUE(folder().createDirectory());
    const juce::File file = folder().getChildFile("kept");
    const std::string red = makePictureBytes(3, 3, juce::Colours::red);
    ASSERT_TRUE(file.replaceWithData(red.data(), red.size()));
    ASSERT_TRUE(lookUp("kept", url("/pic/kept"), nullptr));

    // A different picture in the file, and then no folder at all: memory answers both times.
    const std::string green = makePictureBytes(4, 4, juce::Colours::lime);
    ASSERT_TRUE(file.replaceWithData(green.data(), green.size()));
    const Lookup again = lookUp("kept", url("/pic/kept"), nullptr);
    ASSERT_TRUE(folder().deleteRecursively());
    const Lookup withoutFolder = lookUp("kept", url("/pic/kept"), nullptr);

    ASSERT_TRUE(again && withoutFolder);
    EXPECT_EQ(again->getWidth(), 3);
    EXPECT_EQ(withoutFolder->getPixelAt(1, 1).getRed(), 255);
    EXPECT_TRUE(folder().isDirectory()) << "the folder is still made when missing";
    EXPECT_FALSE(file.exists());
    EXPECT_TRUE(server.requests().empty());
}

TEST_F(ProfileImageCacheTest, KeysThatLookLikePathsLeaveFilesOnlyDirectlyInsideTheFolder)
{
    const std::vector<std::string> keys{"../x", "a/b", "..", "C:x", "", "plain-key_1.png"};
    servePicture(server, "/pic/p", makePictureBytes(2, 2, juce::Colours::white));
    RecordingActionListener listener;

    for (const auto& key : keys)
        EXPECT_FALSE(lookUp(key, url("/pic/p"), &listener)) << key;
    listener.waitFor(keys.size());

    std::set<std::string> expected{"img_cache"};
    for (const auto& key : keys)
        expected.insert("img_cache/" + profileImageFileName(key).toStdString());
    EXPECT_EQ(everything(), expected);
    for (const auto& key : keys) {
        const Lookup stored = lookUp(key, url("/pic/p"), nullptr);
        EXPECT_TRUE(stored && stored->isValid()) << key;
    }
}

TEST(ProfileImageFileNameTest, PlainKeysStayAndOthersBecomeTheDigestOfTheirBytes)
{
    struct Row
    {
        std::string key;
        std::string expected;
    };
    // The digests are MD5 of the UTF-8 bytes, as any MD5 tool prints them.
    const std::vector<Row> rows{
        {"user_42.avatar-v2", "user_42.avatar-v2"},
        {std::string(100, 'a'), std::string(100, 'a')},
        {std::string(101, 'a'), "k_681d73898dad5685d48b5e8438bc3a66"},
        {"", "k_d41d8cd98f00b204e9800998ecf8427e"},
        {"..", "k_58b9e70b65a77700ba66e9c64d6b9f89"},
        {".", "k_5058f1af8388633f609cadb75a75dc9d"},
        {"C:x", "k_fe170c2de3e93ce3940a181b6542268a"},
        {"a b", "k_0cc9cd4dd26c5137b675a0d819cb9ab0"},
        {"\xc3\xa9", "k_66ddcd97cfdeabb2f6fb8a999b4bc76f"},
    };
    for (const Row& row : rows)
        EXPECT_EQ(profileImageFileName(row.key).toStdString(), row.expected) << row.key;
}

struct DecodeRow
{
    std::string name;
    std::string bytes;
    int expectedWidth; // 0: refused
};

class ProfileImageDecodeTest : public ::testing::TestWithParam<DecodeRow>
{};

TEST_P(ProfileImageDecodeTest, DecodesWholePicturesOfTheThreeFormatsUpToTheSizeLimit)
{
    const DecodeRow& row = GetParam();
    const juce::Image picture = decodeProfileImage(row.bytes.data(), row.bytes.size());
    EXPECT_EQ(picture.isValid(), row.expectedWidth > 0);
    if (row.expectedWidth > 0) {
        EXPECT_EQ(picture.getWidth(), row.expectedWidth);
    }
}

std::string withFlippedByte(std::string bytes, std::size_t at)
{
    bytes[at] = static_cast<char>(bytes[at] ^ 0x40);
    return bytes;
}

std::string cut(std::string bytes)
{
    return bytes.substr(0, bytes.size() / 2);
}

// A 1 x 1 GIF, as written by a common image tool.
std::string smallGif()
{
    juce::MemoryOutputStream out;
    juce::Base64::convertFromBase64(out, "R0lGODlhAQABAIAAAP8AAAAAACwAAAAAAQABAAACAkQBADs=");
    return std::string(static_cast<const char*>(out.getData()), out.getDataSize());
}

INSTANTIATE_TEST_SUITE_P(
    Pictures, ProfileImageDecodeTest,
    ::testing::Values(
        DecodeRow{"Png", makePictureBytes(7, 3, juce::Colours::red), 7},
        DecodeRow{"Jpeg", makePictureBytes(9, 4, juce::Colours::red, "jpeg"), 9}, DecodeRow{"Gif", smallGif(), 1},
        DecodeRow{"PngAtTheLimit", makePictureBytes(maxProfileImageSide, 1, juce::Colours::red), maxProfileImageSide},
        DecodeRow{"PngOverTheLimit", makePictureBytes(maxProfileImageSide + 1, 1, juce::Colours::red), 0},
        DecodeRow{"CutPng", cut(makePictureBytes(32, 32, {}, "png", true)), 0},
        DecodeRow{"PngWithADamagedChunk", withFlippedByte(makePictureBytes(32, 32, {}, "png", true), 60), 0},
        DecodeRow{"CutJpeg", cut(makePictureBytes(32, 32, {}, "jpeg", true)), 0},
        DecodeRow{"Text", "<html>not found</html>", 0}, DecodeRow{"Empty", "", 0}),
    [](const auto& info) { return info.param.name; });

struct FailureRow
{
    std::string name;
    std::string path;
    /** The test server's answer. */
    std::function<void(MirrexTestServer&, const std::string& path)> serve;
    /** Whether the address is one the cache may fetch at all. */
    bool reachable = true;
};

class ProfileImageCacheFailureTest : public ProfileImageCacheTest, public ::testing::WithParamInterface<FailureRow>
{};

TEST_P(ProfileImageCacheFailureTest, LeavesNoFileSendsTheKeyAndIsNeverFetchedAgain)
{
    const FailureRow& row = GetParam();
    row.serve(server, row.path);
    const std::string address = row.reachable ? url(row.path) : "http://example.com" + row.path;
    RecordingActionListener listener;

    EXPECT_FALSE(lookUp("victim", address, &listener));
    EXPECT_EQ(listener.waitFor(1), std::vector<std::string>{"victim"});
    const Lookup afterwards = lookUp("victim", address, &listener);
    TestMessageThread::flush();

    ASSERT_TRUE(afterwards);
    EXPECT_FALSE(afterwards->isValid());
    EXPECT_EQ(everything(), std::set<std::string>{"img_cache"});
    EXPECT_EQ(server.requests().size(), row.reachable ? 1u : 0u);
    EXPECT_EQ(listener.received().size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(
    Downloads, ProfileImageCacheFailureTest,
    ::testing::Values(FailureRow{"PictureOverTheCap", "/pic/huge",
                                 [](MirrexTestServer& server, const std::string& path) {
                                     const std::string bytes = makePictureBytes(1500, 1300, {}, "png", true);
                                     ASSERT_GT(bytes.size(), 6u * 1024u * 1024u);
                                     servePicture(server, path, bytes);
                                 }},
                      FailureRow{"CutPng", "/pic/cut",
                                 [](MirrexTestServer& server, const std::string& path) {
                                     MirrexTestFault cut;
                                     cut.truncateBody = true;
                                     servePicture(server, path, makePictureBytes(64, 64, {}, "png", true), cut);
                                 }},
                      FailureRow{"CutJpeg", "/pic/cutjpeg",
                                 [](MirrexTestServer& server, const std::string& path) {
                                     MirrexTestFault cut;
                                     cut.truncateBody = true;
                                     servePicture(server, path, makePictureBytes(64, 64, {}, "jpeg", true), cut);
                                 }},
                      FailureRow{
                          "NotFound", "/pic/missing",
                          [](MirrexTestServer& server, const std::string& path) {
                              MirrexTestFault missing;
                              missing.answer = Vantor::testing::MirrexTestAnswer{404, "{}", "application/json", {}};
                              server.setFault(path, missing);
                          }},
                      FailureRow{"HttpToAnotherHost", "/pic/elsewhere",
                                 [](MirrexTestServer& server, const std::string& path) {
                                     servePicture(server, path, makePictureBytes(2, 2, juce::Colours::red));
                                 },
                                 false}),
    [](const auto& info) { return info.param.name; });

TEST_F(ProfileImageCacheTest, UndecodableFileIsRemovedAndItsKeyStaysEmpty)
{
    ASSERT_TRUE(folder().createDirectory());
    ASSERT_TRUE(folder().getChildFile("broken").replaceWithText("not a picture"));

    const Lookup found = lookUp("broken", url("/pic/broken"), nullptr);

    ASSERT_TRUE(found);
    EXPECT_FALSE(found->isValid());
    EXPECT_FALSE(folder().getChildFile("broken").exists());
    EXPECT_TRUE(server.requests().empty());
}

TEST_F(ProfileImageCacheTest, DeletingTheCacheDuringAHeldDownloadDoesNotWaitForTheServer)
{
    MirrexTestFault held;
    held.holdUntilReleased = true;
    servePicture(server, "/pic/held", makePictureBytes(2, 2, juce::Colours::red), held);
    RecordingActionListener listener;
    EXPECT_FALSE(lookUp("held", url("/pic/held"), &listener));
    ASSERT_TRUE(server.waitUntilHeld(1, std::chrono::seconds(5)));

    const auto start = std::chrono::steady_clock::now();
    TestMessageThread::run([this] { cache.reset(); });
    const auto took = std::chrono::steady_clock::now() - start;
    server.releaseHeldRequests();
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    TestMessageThread::flush();

    // The server would hold the request for 10 s; the cache gives up on it at once.
    EXPECT_LT(took, std::chrono::seconds(3));
    EXPECT_TRUE(listener.received().empty());
    EXPECT_EQ(everything(), std::set<std::string>{"img_cache"});
}

TEST_F(ProfileImageCacheTest, MessagesPostedBeforeTheCacheWentDoNothing)
{
    servePicture(server, "/pic/late", makePictureBytes(2, 2, juce::Colours::red));
    RecordingActionListener listener;
    EXPECT_FALSE(lookUp("late", url("/pic/late"), &listener));

    // The message thread is kept busy until the download has ended, so the key message and the erase job queue up
    // behind this job, which then deletes the cache.
    TestMessageThread::run([&] {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(4);
        while (!folder().getChildFile("late").existsAsFile() && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        cache.reset();
    });
    TestMessageThread::flush();

    EXPECT_TRUE(folder().getChildFile("late").existsAsFile());
    EXPECT_TRUE(listener.received().empty());
}

} // namespace
