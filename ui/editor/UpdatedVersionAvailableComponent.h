#pragma once

#include "ui/toolkit/BasePopupComponent.h"
#include "ui/toolkit/IconButton.h"

#include <juce_gui_basics/juce_gui_basics.h>

class ZelvikAudioApplication;
class ZelvikVersionChecker;

/** The popup that offers a newer version: a title, a close button (also Escape), a message, the installed and the
    latest version and a "Download" button that opens the installer's address in the default browser (an address
    that is not https, or that carries a user part, is not opened). Design size 600 x 300; the host creates it hidden
    and toggles it with setVisible. The versions are read from the checker each time it is shown or hidden.
    Message thread only.
*/
class UpdatedVersionAvailableComponent : public BasePopupComponent
{
public:
    /** The popup of `application`, named `name`, with all children; it reads the process-wide version checker
        unless setVersionChecker names another. Allocates. */
    UpdatedVersionAvailableComponent(ZelvikAudioApplication& application, const juce::String& name);
    ~UpdatedVersionAvailableComponent() override;

    /** Reads `checker` (which must outlive the popup) instead of the process-wide one. */
    void setVersionChecker(ZelvikVersionChecker& checker) noexcept { versionChecker = &checker; }

    /** Fills the whole popup with the look-and-feel's window background colour. */
    void paint(juce::Graphics& g) override;
    /** The layout at the current scale (height / 300). */
    void resizeContent() override;
    /** Shows the checker's installed and latest versions. */
    void onVisibilityChanged() override;
    /** Escape closes the popup like the close button. */
    bool keyPressed(const juce::KeyPress& key) override;

    juce::Label titleLabel;
    IconButton closeButton;
    juce::TextButton downloadButton;
    juce::Label messageLabel;
    juce::Label installedCaption;
    juce::Label latestCaption;
    juce::Label installedVersionLabel;
    juce::Label latestVersionLabel;

private:
    ZelvikVersionChecker& getVersionChecker() const;
    void openDownload();

    ZelvikVersionChecker* versionChecker = nullptr;
};
