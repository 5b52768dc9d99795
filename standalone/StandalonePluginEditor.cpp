/*
 * Builds the standalone window, keeps its size in step with the editor inside it and saves its
 * position between runs. The window creates the device holder first and the content second,
 * because the content takes its editor from the holder's processor; teardown runs the other way.
 * An editor resize reaches the content through componentMovedOrResized, the content resizes
 * itself, and the window, which follows its content, then places the setup button again. Changes
 * of the holder's mute value arrive at valueChanged, which swaps the notification bar and the
 * setup button.
 */
#include "standalone/StandalonePluginEditor.h"

#include "ui/toolkit/ZelvikLookAndFeelImpl.h"

namespace {

const char* const windowXKey = "windowX";
const char* const windowYKey = "windowY";
/** The saved coordinate that stands for "no position": the window is centred. */
constexpr int unplacedCoordinate = -100;

/** The "I/O SETUP" button's size and centre at a window width of 1600 pixels; it scales with the width. */
constexpr float designWidth = 1600.0f;
constexpr float buttonWidth = 92.0f;
constexpr float buttonHeight = 24.0f;
constexpr float buttonCentreX = 66.0f;
constexpr float buttonCentreY = 20.0f;
/** The gap between the editor's logo and "I/O SETUP", at a window width of 1600 pixels. */
constexpr float logoGap = 8.0f;

} // namespace

// Window --------------------------------------------------------------------------------------------------------

StandalonePluginEditor::StandalonePluginEditor(const juce::String& title, juce::Colour backgroundColour,
                                               juce::PropertySet* settingsToUse,
                                               const juce::Array<StandalonePluginHolder::PluginInOuts>& channels)
    : juce::DocumentWindow(title, backgroundColour,
                           juce::DocumentWindow::minimiseButton | juce::DocumentWindow::closeButton, true),
      settings(settingsToUse)
{
    setTitleBarButtonsRequired(juce::DocumentWindow::minimiseButton | juce::DocumentWindow::closeButton, false);

    // A child of the window itself, kept above the content component that comes later.
    juce::Component::addAndMakeVisible(ioSetupButton);
    ioSetupButton.addListener(this);
    ioSetupButton.setTriggeredOnMouseDown(true);
    ioSetupButton.setAlwaysOnTop(true);

    // The content's constructor uses the holder without a null check, so the holder must exist
    // before the next step.
    holder = std::make_unique<StandalonePluginHolder>(settings, channels);

    // The window owns the content from here on; the true makes it resize itself whenever the
    // content changes size.
    setContentOwned(new MainContentComponent(*this, &ioSetupButton), true);

    // Without settings both coordinates take the unplaced value, and one such coordinate is enough
    // to centre the window.
    const int x = settings != nullptr ? settings->getIntValue(windowXKey, unplacedCoordinate) : unplacedCoordinate;
    const int y = settings != nullptr ? settings->getIntValue(windowYKey, unplacedCoordinate) : unplacedCoordinate;
    if (x == unplacedCoordinate || y == unplacedCoordinate)
        centreWithSize(getWidth(), getHeight());
    else
        setBoundsConstrained({x, y, getWidth(), getHeight()});
}

// The explicit order matters: members are destroyed before the base class, so content left to
// DocumentWindow would outlive the holder and the button that it points to.
StandalonePluginEditor::~StandalonePluginEditor()
{
    if (settings != nullptr) {
        settings->setValue(windowXKey, getX());
        settings->setValue(windowYKey, getY());
    }
    // The audio callback stops using the processor before its editor is taken down.
    if (holder != nullptr)
        holder->getPlayer().setProcessor(nullptr);
    // Deletes the content and with it the editor, whose processor must still exist at that moment.
    clearContentComponent();
    holder.reset();
}

StandalonePluginEditor::MainContentComponent* StandalonePluginEditor::getMainContent() const noexcept
{
    // Null while no content is set, which is the case early in the constructor and after
    // clearContentComponent, so callers check the result.
    return dynamic_cast<MainContentComponent*>(getContentComponent());
}

void StandalonePluginEditor::resized()
{
    // The base class lays out the title bar and the content first; the logo's area measured below
    // depends on that layout.
    juce::DocumentWindow::resized();

    // At a width of 800 pixels the scale is 0.5: the button becomes 46 by 12 pixels, centred 33
    // pixels from the left and 10 pixels below the title bar.
    const float scale = static_cast<float>(getWidth()) / designWidth;
    const int titleBarHeight = getTitleBarHeight();
    const int width = static_cast<int>(buttonWidth * scale);
    ioSetupButton.setSize(width, static_cast<int>(buttonHeight * scale));
    ioSetupButton.setCentrePosition(static_cast<int>(buttonCentreX * scale),
                                    static_cast<int>(buttonCentreY * scale + static_cast<float>(titleBarHeight)));

    // The editor's logo sits in its top-left corner at a fixed size, so at every width the corner position would
    // cover part of it: the button then moves right, past the logo.
    MainContentComponent* content = getMainContent();
    // Each step may give null: no content yet, a processor without an editor, or an editor without
    // a logo child. The button then keeps its corner position.
    juce::AudioProcessorEditor* editor = content != nullptr ? content->getEditor() : nullptr;
    juce::Component* logo =
        editor != nullptr ? editor->findChildWithID(MainContentComponent::logoComponentId) : nullptr;
    if (logo != nullptr && logo->isVisible()) {
        // Converted into the window's coordinates, because the button is a child of the window
        // while the logo lies deeper, inside the editor.
        const juce::Rectangle<int> logoArea = getLocalArea(logo, logo->getLocalBounds());
        if (logoArea.intersects(ioSetupButton.getBounds()))
            ioSetupButton.setTopLeftPosition(logoArea.getRight() + juce::jmax(2, static_cast<int>(logoGap * scale)),
                                             ioSetupButton.getY());
    }
}

void StandalonePluginEditor::closeButtonPressed()
{
    // Only requests the quit; the window does not delete itself here, and without an application
    // object nothing happens.
    if (juce::JUCEApplicationBase* application = juce::JUCEApplicationBase::getInstance())
        application->systemRequestedQuit();
}

void StandalonePluginEditor::buttonClicked(juce::Button*)
{
    if (holder != nullptr)
        holder->showAudioSettingsDialog();
}

// Content -------------------------------------------------------------------------------------------------------

StandalonePluginEditor::MainContentComponent::MainContentComponent(StandalonePluginEditor& ownerWindow,
                                                                   juce::Button* ioSetupButtonToUse)
    : owner(ownerWindow), notification(this), ioSetupButton(ioSetupButtonToUse)
{
    StandalonePluginHolder* holder = owner.getPluginHolder();
    // The editor may be null, and the methods below allow for that; the content then takes no size
    // from it.
    if (juce::AudioProcessor* processor = holder->getProcessor())
        editor.reset(processor->createEditorIfNeeded());
    showNotification = false;

    if (editor != nullptr) {
        // The editor can already have its size before the listener is attached, so the first
        // resize is reported by hand.
        editor->addComponentListener(this);
        componentMovedOrResized(*editor, false, true);
        addAndMakeVisible(editor.get());
    }
    addChildComponent(notification);

    // Value listeners hear of later changes only, so the current setting is read directly. Where
    // no loop is possible the bar stays hidden.
    if (holder->isFeedbackLoopPossible()) {
        holder->getShouldMuteInput().addListener(this);
        showNotification = static_cast<bool>(holder->getShouldMuteInput().getValue());
    }
    updateNotification();
}

StandalonePluginEditor::MainContentComponent::~MainContentComponent()
{
    // The window still has its holder here, since its destructor clears the content before
    // resetting the holder.
    StandalonePluginHolder* holder = owner.getPluginHolder();
    if (holder != nullptr)
        holder->getShouldMuteInput().removeListener(this);
    if (editor != nullptr) {
        // Listening ends first, then the processor is told to forget the editor while the pointer
        // is still valid, and only then is the editor deleted.
        editor->removeComponentListener(this);
        if (holder != nullptr && holder->getProcessor() != nullptr)
            holder->getProcessor()->editorBeingDeleted(editor.get());
        editor.reset();
    }
}

void StandalonePluginEditor::MainContentComponent::updateNotification()
{
    // Bar and setup button exclude each other; the bar carries its own button to the same dialog.
    // The size is fitted last because it depends on showNotification.
    notification.setVisible(showNotification);
    if (ioSetupButton != nullptr)
        ioSetupButton->setVisible(!showNotification);
    fitToEditor();
}

int StandalonePluginEditor::MainContentComponent::getNotificationHeight() const noexcept
{
    if (editor == nullptr)
        return notificationHeight;
    // An editor 1000 pixels wide gives 30 * 1000 / 1600 = 18.75, truncated to 18. The lower bound
    // of 1 keeps the bar from vanishing in a tiny editor.
    return juce::jmax(1, static_cast<int>(static_cast<float>(notificationHeight) *
                                          static_cast<float>(editor->getWidth()) / designWidth));
}

void StandalonePluginEditor::MainContentComponent::fitToEditor()
{
    // Once resized has taken off the bar, the area left is exactly the editor's size. The editor
    // is then at most moved, not resized, which ends the chain of callbacks.
    if (editor != nullptr)
        setSize(editor->getWidth(), editor->getHeight() + (showNotification ? getNotificationHeight() : 0));
}

void StandalonePluginEditor::MainContentComponent::resized()
{
    juce::Rectangle<int> area = getLocalBounds();
    // Taking the bar's strip off the area first leaves the editor the space beneath it.
    if (showNotification)
        notification.setBounds(area.removeFromTop(getNotificationHeight()));
    if (editor != nullptr)
        editor->setBounds(area);
}

void StandalonePluginEditor::MainContentComponent::valueChanged(juce::Value& value)
{
    showNotification = static_cast<bool>(value.getValue());
    updateNotification();
}

void StandalonePluginEditor::MainContentComponent::buttonClicked(juce::Button*)
{
    if (StandalonePluginHolder* holder = owner.getPluginHolder())
        holder->showAudioSettingsDialog();
}

void StandalonePluginEditor::MainContentComponent::componentMovedOrResized(juce::Component& component, bool,
                                                                           bool wasResized)
{
    // Plain moves are ignored: resized itself moves the editor down or up when the bar comes or
    // goes.
    if (wasResized && &component == editor.get())
        fitToEditor();
}

// Notification bar ----------------------------------------------------------------------------------------------

StandalonePluginEditor::MainContentComponent::NotificationArea::NotificationArea(
    juce::Button::Listener* settingsButtonListener)
    : label("notification", "Audio input is muted to avoid feedback loop"), settingsButton("Audio/MIDI Settings")
{
    // Opaque obliges paint to cover every pixel, which its two fills do.
    setOpaque(true);
    setAlwaysOnTop(true);
    label.setColour(juce::Label::textColourId, juce::Colours::black);
    label.setJustificationType(juce::Justification::right);
    settingsButton.addListener(settingsButtonListener);
    addAndMakeVisible(label);
    addAndMakeVisible(settingsButton);
}

void StandalonePluginEditor::MainContentComponent::NotificationArea::paint(juce::Graphics& g)
{
    const juce::Colour& charcoal = ZelvikLookAndFeelImpl::getPaletteCharcoal();
    const juce::Colour& slate = ZelvikLookAndFeelImpl::getPaletteSlate();
    juce::Rectangle<int> area = getLocalBounds();
    g.setColour(charcoal.darker(0.5f));
    // The bottom row becomes a darker edge; removing it from the area leaves the rest for the
    // second fill.
    g.fillRect(area.removeFromBottom(1));
    g.setColour(charcoal.brighter(0.04f).overlaidWith(slate.withAlpha(0.5f)));
    g.fillRect(area);
}

void StandalonePluginEditor::MainContentComponent::NotificationArea::resized()
{
    // 3 pixels of margin, a 120-pixel button and 15-pixel text in a bar of 30 pixels; the same proportions in a
    // smaller one.
    const float scale = static_cast<float>(getHeight()) / static_cast<float>(notificationHeight);
    // In a bar 15 pixels high the scale is 0.5: the margin is 1 pixel, the button 60 wide, the
    // text 7.5 high and the label's side borders 2.
    juce::Rectangle<int> area = getLocalBounds().reduced(juce::jmax(1, static_cast<int>(3.0f * scale)));
    settingsButton.setBounds(area.removeFromRight(static_cast<int>(120.0f * scale)));
    label.setBounds(area);
    // The height is set outright rather than multiplied, so repeated resizes do not accumulate.
    label.setFont(label.getFont().withHeight(15.0f * scale));
    label.setBorderSize(juce::BorderSize<int>(0, juce::jmax(1, static_cast<int>(5.0f * scale)), 0,
                                              juce::jmax(1, static_cast<int>(5.0f * scale))));
}
