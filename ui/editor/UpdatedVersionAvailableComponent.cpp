/*
 * Wires a popup whose texts and download address come from a version checker that is looked up at
 * each use. The constructor sets up fixed texts and handlers, then asks for the resize helper that
 * resizeContent needs. Version numbers are filled in when the visibility changes, not at
 * construction, so both labels are empty until then. Both ways of closing, the button and Escape,
 * end in the button's click handler, which only hides the popup, so the object can be shown again.
 */
#include "ui/editor/UpdatedVersionAvailableComponent.h"

#include "product/ZelvikAudioApplication.h"
#include "ui/editor/ZelvikLauncher.h"
#include "ui/editor/ZelvikVersionChecker.h"
#include "ui/toolkit/ZelvikImages.h"
#include "ui/toolkit/ZelvikLookAndFeelImpl.h"

namespace {

// The coordinates in resizeContent are in this design space and have to change along with it.
constexpr int designWidth = 600;
constexpr int designHeight = 300;

} // namespace

UpdatedVersionAvailableComponent::UpdatedVersionAvailableComponent(ZelvikAudioApplication& application,
                                                                   const juce::String& name)
    : BasePopupComponent(application, name), titleLabel(juce::String(), "Version Checker"),
      closeButton(getCommonsImage("IconClose.png"), 0.75f, juce::String()), downloadButton("Download"),
      messageLabel(juce::String(),
                   "An updated version of this product is available for download.\nWe suggest you to always keep "
                   "your software up to date for improved performance and stability."),
      installedCaption(juce::String(), "Installed version:"), latestCaption(juce::String(), "Latest version:")
{
    titleLabel.setJustificationType(juce::Justification::centred);
    titleLabel.setFont(juce::Font(ZelvikLookAndFeelImpl::getInterBoldTypeface()).withHeight(20.0f));
    titleLabel.setAccessible(false);

    closeButton.setTitle("Close window");
    closeButton.addShortcut(juce::KeyPress(juce::KeyPress::escapeKey));
    closeButton.onClick = [this] { setVisible(false); };
    downloadButton.onClick = [this] { openDownload(); };

    installedCaption.setJustificationType(juce::Justification::centredRight);
    latestCaption.setJustificationType(juce::Justification::centredRight);
    installedVersionLabel.setJustificationType(juce::Justification::centredLeft);
    latestVersionLabel.setJustificationType(juce::Justification::centredLeft);

    for (juce::Component* child :
         {static_cast<juce::Component*>(&titleLabel), static_cast<juce::Component*>(&closeButton),
          static_cast<juce::Component*>(&downloadButton), static_cast<juce::Component*>(&messageLabel),
          static_cast<juce::Component*>(&installedCaption), static_cast<juce::Component*>(&latestCaption),
          static_cast<juce::Component*>(&installedVersionLabel), static_cast<juce::Component*>(&latestVersionLabel)})
        addAndMakeVisible(child);

    // This comes last, when every child has been added; resizeContent places nothing while there
    // is no helper.
    initialiseResizeHelper(designWidth, designHeight);
}

UpdatedVersionAvailableComponent::~UpdatedVersionAvailableComponent() = default;

void UpdatedVersionAvailableComponent::paint(juce::Graphics& g)
{
    g.fillAll(getLookAndFeel().findColour(juce::ResizableWindow::backgroundColourId));
}

void UpdatedVersionAvailableComponent::resizeContent()
{
    ResizeHelper* helper = getResizeHelper();
    if (helper == nullptr)
        return;
    // The rows mirror around the middle: with w = 600 the captions span x 50 to 290 and the values
    // 310 to 550, which leaves a gap of 20 between the right-aligned caption and the left-aligned
    // version.
    const int w = helper->getOriginalWidth();
    const struct
    {
        juce::Component& child;
        int width;
        int height;
        int centreX;
        int centreY;
    } placements[] = {
        {titleLabel, static_cast<int>(w * 0.9), 24, w / 2, 20},
        {closeButton, 28, 28, w - 20, 20},
        {messageLabel, 560, 120, w / 2, 100},
        {installedCaption, 240, 32, w / 2 - 130, 170},
        {latestCaption, 240, 32, w / 2 - 130, 200},
        {installedVersionLabel, 240, 32, w / 2 + 130, 170},
        {latestVersionLabel, 240, 32, w / 2 + 130, 200},
        {downloadButton, 160, 44, w / 2, 256},
    };
    for (const auto& placement : placements) {
        placement.child.setSize(placement.width, placement.height);
        helper->setChildCentrePosition(placement.child, placement.centreX, placement.centreY);
    }

    helper->setScaledFont(titleLabel, 24.0f);
    for (juce::Label* label :
         {&messageLabel, &installedCaption, &latestCaption, &installedVersionLabel, &latestVersionLabel})
        helper->setScaledFont(*label, 22.0f);
}

void UpdatedVersionAvailableComponent::onVisibilityChanged()
{
    // The texts are a snapshot: if the checker learns a newer version while the popup stays open,
    // the labels keep the old one until the next change of visibility.
    const ZelvikVersionChecker& checker = getVersionChecker();
    installedVersionLabel.setText(checker.getInstalledVersion(), juce::dontSendNotification);
    latestVersionLabel.setText(checker.getLatestVersion(), juce::dontSendNotification);
}

bool UpdatedVersionAvailableComponent::keyPressed(const juce::KeyPress& key)
{
    // isKeyCode compares the key alone, so Escape with a modifier closes the popup too.
    // triggerClick posts the click, so the popup is still visible when this method returns.
    if (key.isKeyCode(juce::KeyPress::escapeKey)) {
        closeButton.triggerClick();
        return true;
    }
    return BasePopupComponent::keyPressed(key);
}

// Resolved on each call instead of being stored, so a checker set after construction takes effect
// at the next read. The process-wide instance is touched only while none has been set.
ZelvikVersionChecker& UpdatedVersionAvailableComponent::getVersionChecker() const
{
    return versionChecker != nullptr ? *versionChecker : ZelvikVersionChecker::getInstance();
}

void UpdatedVersionAvailableComponent::openDownload()
{
    // The address ends in text the service chose; a browser is only handed a secure address with no user part.
    const juce::String url = getVersionChecker().getDownloadUrl();
    // A refused address has no visible effect, and in both cases the popup stays open.
    if (ZelvikVersionChecker::isOpenableDownloadUrl(url))
        ZelvikLauncher::open(url);
}
