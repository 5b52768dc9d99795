/*
 * Lets a user change the profile picture and bio, and uploads only what was changed. Two flags
 * carry the state: typing in the bio sets one, a successfully decoded file sets the other, and
 * makeUpdate reads both. saveChanges copies the edits into an update while the panel still exists,
 * then passes it through the login step, a progress window's job and, on failure, a message that
 * shows the alert. None of these later steps touches the panel.
 */
#include "ui/exchange/UserProfileEditor.h"

#include "app_framework/juce/AudioApplicationEditor.h"
#include "services/exchange/juce/ProfileImageCache.h"
#include "ui/toolkit/AlertHelper.h"
#include "ui/toolkit/ZelvikLookAndFeelImpl.h"

#include <algorithm>
#include <utility>

namespace {

constexpr int editorWidth = 350;
constexpr int editorHeight = 285;

// Pictures chosen from disk may be larger than the ones the service sends, but not without bound: an 8192-pixel
// square already takes 256 MiB once decoded.
constexpr int maxChosenPictureSide = 8192;

juce::Font interBoldFont(juce::Typeface::Ptr typeface, float height)
{
    juce::Font font(std::move(typeface));
    font.setTypefaceStyle("Bold");
    font.setHeight(height);
    return font;
}

} // namespace

UserProfileEditor::UserProfileEditor(MirrexUserInfo info, MirrexManager& manager)
    : UserImageHelperButton(manager, juce::String()), lookAndFeelHolder(TessaryUserProfileLookAndFeel::getShared()),
      userInfo(std::move(info)), titleLabel("Join the community", "Join the community"),
      headingText("Complete your profile"), headingLabel(headingText, headingText),
      uploadButton("Upload", "Upload Profile Image"), bioEditor("User Bio", 0),
      fileChooser("Choose Profile Image", juce::File::getSpecialLocation(juce::File::userPicturesDirectory),
                  "*.png;*.jpg;*.jpeg", true, false, nullptr)
{
    setLookAndFeel(lookAndFeelHolder.get());
    addAndMakeVisible(titleLabel);
    addAndMakeVisible(headingLabel);
    addAndMakeVisible(uploadButton);
    addAndMakeVisible(bioEditor);

    titleLabel.setJustificationType(juce::Justification::centred);
    bioEditor.setMultiLine(true, true);
    // Without a change message, so the initial text never counts as an edit.
    bioEditor.setText(juce::String::fromUTF8(userInfo.bio.c_str(), static_cast<int>(userInfo.bio.size())), false);
    bioEditor.setTextToShowWhenEmpty("Add a bio...", juce::Colour(0xff656565));
    bioEditor.setReturnKeyStartsNewLine(true);
    bioEditor.onTextChange = [this] { bioChanged = true; };
    bioEditor.setLookAndFeel(&bioLookAndFeel.get());
    headingLabel.setJustificationType(juce::Justification::centred);
    headingLabel.setFont(interBoldFont(ZelvikLookAndFeelImpl::getInterBoldTypeface(), 22.0f));

    uploadButton.onClick = [this] {
        fileChooser.launchAsync(juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles,
                                [this](const juce::FileChooser& chooser) { pictureChosen(chooser.getResult()); });
    };

    // Calls resized at once, so it comes after the children have been set up.
    setSize(editorWidth, editorHeight);
    setUserImage(userInfo.image, userInfo.imageUrl);
}

UserProfileEditor::~UserProfileEditor()
{
    // The component base is destroyed after the members, so it must let go of the look-and-feel
    // before lookAndFeelHolder releases it.
    bioEditor.setLookAndFeel(nullptr);
    setLookAndFeel(nullptr);
}

juce::Rectangle<float> UserProfileEditor::getPictureBounds() const
{
    // At width 350 the scale is 1 and the picture sits at 130, 74 with side 90; at width 700 the
    // scale is 2, giving 260, 148 and side 180.
    const float scale = static_cast<float>(getWidth()) / static_cast<float>(editorWidth);
    return juce::Rectangle<float>(130.0f, 74.0f, 90.0f, 90.0f) * scale;
}

void UserProfileEditor::paint(juce::Graphics& g)
{
    drawUserImage(g, getPictureBounds(), juce::Colours::transparentBlack);
}

void UserProfileEditor::resized()
{
    titleLabel.setBounds(20, 5, 309, 13);
    uploadButton.setBounds(135, 174, 80, 32);
    headingLabel.setBounds(75, 28, 200, 40);
    bioEditor.setBounds(5, 221, 340, 55);
    titleLabel.setFont(interBoldFont(ZelvikLookAndFeelImpl::getInterBoldTypeface(), 13.0f));
    // Applied to all text, because setFont alone would leave the bio already inserted by the
    // constructor in its old font.
    bioEditor.applyFontToAllText(juce::Font(ZelvikLookAndFeelImpl::getInterMediumTypeface()).withHeight(16.0f));
}

void UserProfileEditor::pictureChosen(const juce::File& file)
{
    // Tested before loading, so an oversized file never reaches memory; a file of exactly 20 MiB
    // still passes.
    if (!file.existsAsFile() || file.getSize() > maxChosenFileBytes)
        return;
    juce::MemoryBlock bytes;
    if (!file.loadFileAsData(bytes))
        return;
    const juce::Image picture = decodeProfileImage(bytes.getData(), bytes.getSize(), maxChosenPictureSide);
    if (!picture.isValid())
        return;
    // The shorter side sets the square and the surplus is split evenly: a 1000 x 600 picture gives
    // side 600 at x = 200, y = 0.
    const int side = std::min(picture.getWidth(), picture.getHeight());
    const juce::Rectangle<int> square((picture.getWidth() - side) / 2, (picture.getHeight() - side) / 2, side, side);
    // A clipped image still refers to the full picture's pixels; the copy lets the full picture be
    // freed.
    setUserImageObject(CachedResampledImage::create(picture.getClippedImage(square).createCopy()));
    // Set only after every check has passed, so a refused file leaves an earlier choice and its
    // flag as they were.
    pictureChanged = true;
    repaint();
}

MirrexClient::ProfileUpdate UserProfileEditor::makeUpdate()
{
    MirrexClient::ProfileUpdate update;
    // The flag decides, not the text, so a bio the user has cleared is still put into the update
    // as an empty text.
    if (bioChanged)
        update.bio = bioEditor.getText();
    CachedResampledImage* picture = getUserImage();
    // The downloaded picture is held in the same place as a chosen one; without the flag it would
    // be encoded and uploaded again.
    if (pictureChanged && picture != nullptr && picture->isValid()) {
        const juce::Image small = picture->getResampled(uploadedPictureSide, uploadedPictureSide);
        juce::MemoryOutputStream jpeg;
        if (small.isValid() && juce::JPEGImageFormat().writeImageToStream(small, jpeg))
            update.profilePic = jpeg.getMemoryBlock();
    }
    return update;
}

void UserProfileEditor::saveChanges()
{
    if (!pictureChanged && !bioChanged)
        return;
    // Looked up through the panel's parents, so saveChanges must run while the panel is still
    // inside its dialog.
    juce::Component* mainEditor = findParentApplicationEditor(this);
    if (mainEditor == nullptr)
        return;
    // Built now, because the editor and flags it reads may be gone when the login step calls back.
    // The callback and the job share this one constant copy.
    auto update = std::make_shared<const MirrexClient::ProfileUpdate>(makeUpdate());

    // The upload outlives this panel, which its dialog deletes as soon as this call returns: the steps hold the
    // manager and the main editor by weak references only.
    const juce::WeakReference<MirrexManager> weakManager(&getManager());
    const juce::Component::SafePointer<juce::Component> weakEditor(mainEditor);
    getManager().ensureUserIsLogged(
        *mainEditor,
        [weakManager, weakEditor, update] {
            // Login may finish much later, so the manager, the editor and the windows are all
            // tested again before use.
            MirrexManager* manager = weakManager.get();
            if (manager == nullptr || weakEditor == nullptr || manager->getWindows() == nullptr)
                return;
            // The job captures the client itself and only carries the weak references along; they
            // are tested in the message posted below.
            auto job = [client = manager->getClient(), weakManager, weakEditor, update] {
                int status = 0;
                const juce::Result result = client->updateUserProfile(*update, &status);
                if (result.wasOk())
                    return;
                // Alerts belong to the message thread, so the job posts the error text there. The
                // manager or editor may have gone during the upload, in which case no alert is
                // shown.
                juce::MessageManager::callAsync([weakManager, weakEditor, message = result.getErrorMessage()] {
                    MirrexManager* owner = weakManager.get();
                    if (owner != nullptr && weakEditor != nullptr && owner->getWindows() != nullptr)
                        owner->getWindows()->showWarningAlert(weakEditor.getComponent(), "Error", message, "Close");
                });
            };
            const MirrexWindows* windows = manager->getWindows();
            windows->launchProgressWindow(windows->makeProgressWindow("Uploading", std::move(job), weakEditor));
        },
        true);
}
