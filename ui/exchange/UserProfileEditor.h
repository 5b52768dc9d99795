#pragma once

#include "services/exchange/juce/MirrexClient.h"
#include "ui/exchange/UserImageHelper.h"
#include "ui/toolkit/TessaryLookAndFeel.h"
#include "ui/toolkit/TessaryUserProfileLookAndFeel.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdint>
#include <memory>
#include <optional>

/** The panel in which a newly registered user completes the service profile: the round picture, "Upload" to pick a
    new picture from disk, and the bio. saveChanges uploads what the user changed. 350 x 285 pixels; the layout
    scales the picture with the width. It is a juce::Button (through UserImageHelperButton) without a click action.

    Built on the message thread or on a thread holding the message-manager lock; used on the message thread.
*/
class UserProfileEditor : public UserImageHelperButton
{
public:
    /** A chosen picture file larger than this is refused before it is read, in bytes. */
    static constexpr std::int64_t maxChosenFileBytes = 20 * 1024 * 1024;
    /** Side of the uploaded picture, in pixels. */
    static constexpr int uploadedPictureSide = 180;

    /** Builds the panel from `info` (its image key, image address and bio) and asks for the user's picture, which
        may start its download. Allocates. */
    UserProfileEditor(MirrexUserInfo info, MirrexManager& manager);
    ~UserProfileEditor() override;

    /** Uploads the changed bio and/or picture behind a busy window "Uploading" over the main editor that contains
        this panel, after making sure a service session exists; a failure shows the alert "Error" with "Close". Sends
        nothing without a change or without such a main editor. Returns at once; the upload does not refer to this
        panel, which may be deleted right after. Message thread. */
    void saveChanges();

    /** What saveChanges would send now: the whole bio when it was edited, and the picture as a 180 x 180 JPEG when
        a new one was chosen. Message thread; encodes the picture. */
    MirrexClient::ProfileUpdate makeUpdate();

    /** The handler of the file chooser's result: a file of at most maxChosenFileBytes that decodes to a picture
        becomes the shown picture, cut to its largest centred square; anything else changes nothing. Message
        thread. */
    void pictureChosen(const juce::File& file);

    void paint(juce::Graphics& g) override;
    void resized() override;

    /** Whether a new picture was chosen. */
    bool isPictureChanged() const noexcept { return pictureChanged; }
    /** Whether the bio was edited. */
    bool isBioChanged() const noexcept { return bioChanged; }
    /** The picture shown, null when none. */
    CachedResampledImage* getShownPicture() const noexcept { return getUserImage(); }
    /** Where the round picture is drawn, in the panel's coordinates. */
    juce::Rectangle<float> getPictureBounds() const;

    juce::Label& getTitleLabel() noexcept { return titleLabel; }
    juce::Label& getHeadingLabel() noexcept { return headingLabel; }
    juce::TextButton& getUploadButton() noexcept { return uploadButton; }
    juce::TextEditor& getBioEditor() noexcept { return bioEditor; }

private:
    void paintButton(juce::Graphics&, bool, bool) override {}

    std::shared_ptr<TessaryUserProfileLookAndFeel> lookAndFeelHolder;
    TessaryLookAndFeel::Usage bioLookAndFeel;
    MirrexUserInfo userInfo;
    juce::Label titleLabel;
    juce::String headingText;
    juce::Label headingLabel;
    juce::TextButton uploadButton;
    juce::TextEditor bioEditor;
    juce::FileChooser fileChooser;
    bool pictureChanged = false;
    bool bioChanged = false;
};
