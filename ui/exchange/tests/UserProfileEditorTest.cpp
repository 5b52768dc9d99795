/*
 * Checks the profile editor alone, without the dialog around it: its layout, its bio, the cropping
 * of a chosen picture and the update it hands over for upload. The fixture supplies a bench and
 * picture files with marked edge columns, so a crop can be told from the colours left at its
 * sides. An update holds just the parts that were edited, and several tests check that the
 * untouched part stays unset. Bio edits arrive through messages, so they are pumped before they
 * are checked.
 */
#include "ui/exchange/UserProfileEditor.h"
#include "ui/exchange/tests/ProfileTestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

namespace {

using namespace Vantor::testing;

MirrexUserInfo userWithBio(std::string bio)
{
    MirrexUserInfo info;
    info.bio = std::move(bio);
    return info;
}

class UserProfileEditorTest : public ::testing::Test
{
protected:
    /** A picture file of `width` x `height` whose first column is red, last column green and the rest blue. */
    juce::File markedPicture(int width, int height, const std::string& name)
    {
        juce::Image picture(juce::Image::RGB, width, height, true);
        // Blue goes down first and the edge columns over it; in the other order the blue would
        // cover them.
        picture.clear(picture.getBounds(), juce::Colours::blue);
        picture.clear({0, 0, 1, height}, juce::Colours::red);
        picture.clear({width - 1, 0, 1, height}, juce::Colours::lime);
        const juce::File file(bench.root.child(name));
        // A juce::FileOutputStream appends to an existing file, so a test must give each picture
        // its own name. The stream is closed on return, before the caller reads the file.
        juce::FileOutputStream out(file);
        juce::PNGImageFormat().writeImageToStream(picture, out);
        return file;
    }

    ProfileTestBench bench;
};

TEST_F(UserProfileEditorTest, LaysItsChildrenOutAsDrawnAndScalesThePicture)
{
    UserProfileEditor editor(userWithBio("hello"), *bench.manager);

    EXPECT_EQ(editor.getBounds(), juce::Rectangle<int>(0, 0, 350, 285));
    EXPECT_EQ(editor.getTitleLabel().getBounds(), juce::Rectangle<int>(20, 5, 309, 13));
    EXPECT_EQ(editor.getHeadingLabel().getBounds(), juce::Rectangle<int>(75, 28, 200, 40));
    EXPECT_EQ(editor.getUploadButton().getBounds(), juce::Rectangle<int>(135, 174, 80, 32));
    EXPECT_EQ(editor.getBioEditor().getBounds(), juce::Rectangle<int>(5, 221, 340, 55));
    EXPECT_EQ(editor.getPictureBounds(), juce::Rectangle<float>(130.0f, 74.0f, 90.0f, 90.0f));
    EXPECT_EQ(editor.getTitleLabel().getText(), "Join the community");
    EXPECT_EQ(editor.getHeadingLabel().getText(), "Complete your profile");
    EXPECT_EQ(editor.getUploadButton().getButtonText(), "Upload");
    EXPECT_EQ(editor.getUploadButton().getTooltip(), "Upload Profile Image");
    EXPECT_EQ(editor.getBioEditor().getName(), "User Bio");
    EXPECT_EQ(editor.getBioEditor().getTextToShowWhenEmpty(), "Add a bio...");
    EXPECT_NEAR(editor.getHeadingLabel().getFont().getHeight(), 22.0f, 0.01f);
    EXPECT_NEAR(editor.getTitleLabel().getFont().getHeight(), 13.0f, 0.01f);
    EXPECT_TRUE(editor.getBioEditor().isMultiLine());
    EXPECT_TRUE(editor.getBioEditor().getReturnKeyStartsNewLine());

    editor.setSize(700, 570);
    // 700 x 570 is twice the first size, so the picture's bounds double as well: 130, 74, 90
    // become 260, 148, 180.
    EXPECT_EQ(editor.getPictureBounds(), juce::Rectangle<float>(260.0f, 148.0f, 180.0f, 180.0f));
}

struct BioRow
{
    std::string name;
    std::string initial;
    /** The edits, in order. */
    std::vector<std::string> edits;
    // The bio to be sent, equal to the last edit.
    std::string expected;
};

class UserProfileEditorBioTest : public UserProfileEditorTest, public ::testing::WithParamInterface<BioRow>
{};

TEST_P(UserProfileEditorBioTest, AnyEditSendsTheWholeBioAsTyped)
{
    const BioRow& row = GetParam();
    UserProfileEditor editor(userWithBio(row.initial), *bench.manager);
    // Delivers whatever the constructor queued by filling in the bio, so that a change reported
    // for the initial text would be caught on the next line.
    pumpPending();
    ASSERT_FALSE(editor.isBioChanged()) << "the initial text is no edit";

    for (const auto& text : row.edits)
        editor.getBioEditor().setText(juce::String::fromUTF8(text.c_str()));
    ASSERT_TRUE(pumpUntil([&] { return editor.isBioChanged(); }));

    const MirrexClient::ProfileUpdate update = editor.makeUpdate();
    // An emptied bio is still sent, as an empty string. An unset value would mean that the bio is
    // left as it is.
    ASSERT_TRUE(update.bio.has_value());
    EXPECT_EQ(update.bio->toStdString(), row.expected);
    EXPECT_FALSE(update.profilePic.has_value());
}

// The first row ends on the text it began with and still counts as a change, so being edited is
// what matters, not a difference from the start.
INSTANTIATE_TEST_SUITE_P(Bios, UserProfileEditorBioTest,
                         ::testing::Values(BioRow{"EditedBackToTheFirstText", "first", {"second", "first"}, "first"},
                                           BioRow{"Cleared", "first", {""}, ""},
                                           BioRow{"LineBreaksKept", "", {"one\ntwo\n\nthree"}, "one\ntwo\n\nthree"}),
                         [](const auto& info) { return info.param.name; });

TEST_F(UserProfileEditorTest, WithoutAChangeTheUpdateHoldsNothing)
{
    UserProfileEditor editor(userWithBio("kept"), *bench.manager);
    pumpPending();

    const MirrexClient::ProfileUpdate update = editor.makeUpdate();

    EXPECT_FALSE(update.bio.has_value());
    EXPECT_FALSE(update.profilePic.has_value());
}

struct SquareRow
{
    std::string name;
    int width;
    int height;
    // The side of the cropped square, which is the shorter of width and height.
    int side;
    /** The colour of the square's first and last columns. */
    juce::Colour left;
    juce::Colour right;
};

class UserProfileEditorSquareTest : public UserProfileEditorTest, public ::testing::WithParamInterface<SquareRow>
{};

TEST_P(UserProfileEditorSquareTest, KeepsTheLargestCentredSquare)
{
    const SquareRow& row = GetParam();
    UserProfileEditor editor(MirrexUserInfo{}, *bench.manager);

    editor.pictureChosen(markedPicture(row.width, row.height, row.name + ".png"));

    ASSERT_TRUE(editor.isPictureChanged());
    ASSERT_NE(editor.getShownPicture(), nullptr);
    // Asks for the square at its own size, so no scaling blends the edge columns with their
    // neighbours.
    const juce::Image square = editor.getShownPicture()->getResampled(row.side, row.side);
    ASSERT_EQ(square.getWidth(), row.side);
    ASSERT_EQ(square.getHeight(), row.side);
    EXPECT_EQ(square.getPixelAt(0, row.side / 2), row.left);
    EXPECT_EQ(square.getPixelAt(row.side - 1, row.side / 2), row.right);
}

// The left edge is half the excess width, rounded down. 400 x 300 gives (400 - 300) / 2 = 50, so
// columns 50 to 349 stay and both sides are blue. 301 x 300 gives 0, so the red column stays and
// the green one at 300 is cut. 300 x 402 loses only rows and keeps both.
INSTANTIATE_TEST_SUITE_P(
    Pictures, UserProfileEditorSquareTest,
    ::testing::Values(SquareRow{"Wide400x300AtX50", 400, 300, 300, juce::Colours::blue, juce::Colours::blue},
                      SquareRow{"Wide301x300AtX0", 301, 300, 300, juce::Colours::red, juce::Colours::blue},
                      SquareRow{"Tall300x402", 300, 402, 300, juce::Colours::red, juce::Colours::lime}),
    [](const auto& info) { return info.param.name; });

TEST_F(UserProfileEditorTest, UploadedPictureIsA180SquareJpeg)
{
    UserProfileEditor editor(MirrexUserInfo{}, *bench.manager);
    // 640 x 480 is neither square nor 180 wide, so the result proves both the crop and the
    // scaling.
    editor.pictureChosen(markedPicture(640, 480, "large.png"));

    const MirrexClient::ProfileUpdate update = editor.makeUpdate();

    ASSERT_TRUE(update.profilePic.has_value());
    // The false makes the stream read the update's memory without copying it, so the update has to
    // outlive the stream.
    juce::MemoryInputStream in(*update.profilePic, false);
    juce::JPEGImageFormat jpeg;
    ASSERT_TRUE(jpeg.canUnderstand(in));
    // canUnderstand has read from the stream, so decoding must start again from the beginning.
    in.setPosition(0);
    const juce::Image decoded = jpeg.decodeImage(in);
    EXPECT_EQ(decoded.getWidth(), 180);
    EXPECT_EQ(decoded.getHeight(), 180);
    EXPECT_FALSE(update.bio.has_value());
}

TEST_F(UserProfileEditorTest, AFileThatIsNoPictureOrTooLargeKeepsTheFirstPicture)
{
    UserProfileEditor editor(MirrexUserInfo{}, *bench.manager);
    editor.pictureChosen(markedPicture(10, 10, "first.png"));
    ASSERT_TRUE(editor.isPictureChanged());
    // Kept to show that the refused files leave the same picture object in place, not an equal
    // one.
    CachedResampledImage* first = editor.getShownPicture();

    const juce::File text(bench.root.child("notes.png"));
    ASSERT_TRUE(text.replaceWithText("not a picture"));
    const juce::File huge = markedPicture(20, 20, "huge.png");
    // Grows a valid picture to one byte over the limit. Its start is still a proper PNG, so the
    // size is the reason to refuse it.
    std::filesystem::resize_file(huge.getFullPathName().toStdString(), UserProfileEditor::maxChosenFileBytes + 1);
    // Four kinds of bad input: text under a picture's name, a file over the limit, a file that
    // does not exist and an empty juce::File.
    for (const juce::File& file : {text, huge, juce::File(bench.root.child("missing.png")), juce::File()})
        editor.pictureChosen(file);

    EXPECT_TRUE(editor.isPictureChanged());
    EXPECT_EQ(editor.getShownPicture(), first);
    EXPECT_EQ(editor.getShownPicture()->getResampled(10, 10).getPixelAt(0, 5), juce::Colours::red);
}

TEST_F(UserProfileEditorTest, UserWithAPictureInTheCacheShowsIt)
{
    bench.writeCachedFile("me", makePictureBytes(20, 20, juce::Colours::red));
    MirrexUserInfo info;
    // The same key as the cached file, so the picture is found on disk and its address is not
    // requested.
    info.image = "me";
    info.imageUrl = bench.url("/pic/me");

    UserProfileEditor editor(info, *bench.manager);

    EXPECT_TRUE(editor.isImageReady());
    const juce::Image snapshot = editor.createComponentSnapshot(editor.getLocalBounds(), false);
    // The centre of the picture's bounds: 130 + 90 / 2 = 175 and 74 + 90 / 2 = 119.
    EXPECT_EQ(snapshot.getPixelAt(175, 119), juce::Colours::red);
    EXPECT_TRUE(bench.server.requests().empty());
}

} // namespace
