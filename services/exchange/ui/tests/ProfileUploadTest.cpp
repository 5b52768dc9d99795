#include "services/exchange/ui/UserProfileEditor.h"
#include "services/exchange/ui/tests/ServiceFlowTestSupport.h"
#include "testing/TempFolder.h"

#include <memory>
#include <string>

namespace {

using namespace ServiceFlowTesting;
using Vantor::testing::MirrexRecordedRequest;
using Vantor::testing::MirrexTestAnswer;
using Vantor::testing::MirrexTestFault;

/** The profile panel inside the product's main editor, with a valid registered session. */
class ProfileUploadTest : public ServiceFlowTest
{
protected:
    void SetUp() override
    {
        ServiceFlowTest::SetUp();
        setRegisteredSession(3600 * 1000);
        panel = std::make_unique<UserProfileEditor>(MirrexUserInfo{}, *manager);
        editor->addAndMakeVisible(*panel);
    }
    void TearDown() override
    {
        panel.reset();
        ServiceFlowTest::TearDown();
    }

    std::vector<MirrexRecordedRequest> profilePosts() const
    {
        std::vector<MirrexRecordedRequest> found;
        for (const auto& request : server->requests())
            if (request.path == "/v1/user_info" && request.method == "POST")
                found.push_back(request);
        return found;
    }

    /** A PNG file of `width` x `height` in the test's folder. */
    juce::File pictureFile(int width, int height)
    {
        juce::Image picture(juce::Image::RGB, width, height, true);
        picture.clear(picture.getBounds(), juce::Colours::orange);
        const juce::File file =
            juce::File(juce::String(pictures.path().string())).getNonexistentChildFile("profile-picture", ".png");
        juce::FileOutputStream out(file);
        juce::PNGImageFormat().writeImageToStream(picture, out);
        return file;
    }

    void editBio(const juce::String& text)
    {
        panel->getBioEditor().setText(text);
        ASSERT_TRUE(pumpUntil([this] { return panel->isBioChanged(); }));
    }

    std::unique_ptr<UserProfileEditor> panel;
    // The test's own folder: another run of these tests may write its pictures at the same time.
    Vantor::testing::TempFolder pictures;
};

TEST_F(ProfileUploadTest, SaveWithoutAChangeSendsNothingAndShowsNoWindow)
{
    panel->saveChanges();
    ToolkitTesting::deliverPendingMessages(30);

    EXPECT_TRUE(profilePosts().empty());
    EXPECT_TRUE(alertsIn(*editor).empty());
}

TEST_F(ProfileUploadTest, SaveOutsideAMainEditorSendsNothing)
{
    editBio("changed");
    editor->removeChildComponent(panel.get());

    panel->saveChanges();
    ToolkitTesting::deliverPendingMessages(30);

    EXPECT_TRUE(profilePosts().empty());
    EXPECT_TRUE(alertsIn(*editor).empty());
}

TEST_F(ProfileUploadTest, UploadOutlivesThePanelAndSendsTheBioAndA180SquareJpeg)
{
    editBio("line one\nline two");
    panel->pictureChosen(pictureFile(500, 320));

    panel->saveChanges();
    panel.reset();
    ASSERT_TRUE(pumpUntil([this] { return !profilePosts().empty(); }));
    waitForBusyWindowsToClose();

    const auto posts = profilePosts();
    ASSERT_EQ(posts.size(), 1u);
    std::string bio;
    std::string picture;
    for (const auto& part : posts.front().formParts) {
        if (part.name == "bio")
            bio = part.content;
        if (part.name == "profile_pic")
            picture = part.content;
    }
    EXPECT_EQ(bio, "line one\nline two");
    juce::MemoryInputStream in(picture.data(), picture.size(), false);
    const juce::Image decoded = juce::JPEGImageFormat().decodeImage(in);
    EXPECT_EQ(decoded.getWidth(), 180);
    EXPECT_EQ(decoded.getHeight(), 180);
    EXPECT_EQ(shownAlert(*editor, "Error"), nullptr);
}

TEST_F(ProfileUploadTest, UploadFailureShowsTheWarningErrorWithClose)
{
    MirrexTestFault failing;
    failing.answer = MirrexTestAnswer{500, "{}", "application/json", {}};
    server->setFault("/v1/user_info", failing);
    editBio("changed");

    panel->saveChanges();
    ASSERT_TRUE(pumpUntil([this] { return shownAlert(*editor, "Error") != nullptr; }));

    juce::AlertWindow* alert = shownAlert(*editor, "Error");
    EXPECT_EQ(alert->getAlertType(), juce::MessageBoxIconType::WarningIcon);
    EXPECT_EQ(shownMessage(*editor, "Error"), "Unexpected server error. Please try again later.");
    EXPECT_TRUE(pressButton(*alert, "Close"));
    ToolkitTesting::deliverPendingMessages(20);
    EXPECT_EQ(shownAlert(*editor, "Error"), nullptr);
}

} // namespace
