/*
 * Runs the main plug-in window: it lays out the header controls, the four exchangeable views and
 * the footer, and keeps them in step with the application. State lives mostly in the application's
 * metadata and session metadata; handlers write there, and onIdle polls it and updates the
 * controls without notification, so showing a value does not count as a user's change. The tap
 * tracker and the program clipboard are shared by all editors of the process. In the constructor
 * the children and the resize helper must exist before the stored scale sets the first size.
 */
#include "ui/editor/ZelvikAudioApplicationEditor.h"

#include "app_framework/PluginProperties.h"
#include "app_framework/Program.h"
#include "app_framework/ProgramBank.h"
#include "app_framework/juce/JuceConversions.h"
#include "dsp/TapTempo.h"
#include "product/ZelvikAudioApplication.h"
#include "ui/toolkit/ComboBoxPendingChange.h"
#include "ui/toolkit/ZelvikImages.h"
#include "ui/toolkit/ZelvikLookAndFeelImpl.h"

#include <algorithm>
#include <cmath>
#include <locale>
#include <sstream>

const char* const ZelvikAudioApplicationEditor::senderName = "ZelvikAudioApplicationEditor";

namespace {

// The view, the scale and the routing lock are kept as session metadata, while the routing and the
// tempo go through getMetadata and setMetadata; mixing up the two stores would lose the value.
const Vantor::String activeViewKey("ActiveView");
const Vantor::String scaleKey("GUIScalingFactor");
const Vantor::String routingKey("Routing");
const Vantor::String routingLockedKey("RoutingLocked");
const Vantor::String tempoKey("Preset BPM");

constexpr double defaultTempo = 120.0;
// The same limits bound tapped tempos, through the tracker, and typed ones, through the clamp in
// tempoTextChanged.
constexpr double minimumTempo = 2.0;
constexpr double maximumTempo = 960.0;

// The index is the view number that setActiveView takes and the text is what the session stores.
// Renaming an entry makes sessions saved with the old name open on "Amp".
const char* const viewNames[] = {"Stomps", "Amp", "Cab", "Effects"};

/** The tracker every editor of the process taps into, so taps in two plug-in windows count together. */
Vantor::TapTempo& tapTracker()
{
    // Built at the first call and kept until the process ends. clearTapHistory builds its
    // replacement with the same arguments, so change both together.
    static Vantor::TapTempo tracker(3, 3000, minimumTempo, maximumTempo);
    return tracker;
}

/** A tempo text that is one decimal number and nothing else (leading blanks allowed), read in the classic locale;
    false for anything else, a non-finite number included. */
bool parseTempo(const juce::String& text, double& tempo)
{
    std::istringstream stream(text.toStdString());
    stream.imbue(std::locale::classic());
    double value = 0.0;
    stream >> value;
    // The whole text must be consumed: "120.5" passes, while "120,5" stops at the comma and "120
    // bpm" at the blank, and both are refused. The output argument is left untouched on failure.
    if (stream.fail() || stream.peek() != std::char_traits<char>::eof() || !std::isfinite(value))
        return false;
    tempo = value;
    return true;
}

juce::Font captionFont()
{
    return juce::Font(ZelvikLookAndFeelImpl::getInterMediumTypeface()).withHeight(12.0f);
}

void makeCaption(juce::Label& label, const juce::String& text)
{
    label.setText(text, juce::dontSendNotification);
    label.setFont(captionFont());
    label.setJustificationType(juce::Justification::centred);
}

void prepareViewport(juce::Viewport& viewport, juce::Component& view)
{
    viewport.setSize(ZelvikAudioApplicationEditor::designWidth, ZelvikAudioApplicationEditor::designHeight);
    // The false leaves ownership with the editor, whose member the view is; otherwise the viewport
    // would delete it as well.
    viewport.setViewedComponent(&view, false);
    // Only the horizontal bar is shown. Sideways scrolling stays possible even without a bar,
    // vertical scrolling does not.
    viewport.setScrollBarsShown(false, true, false, true);
    viewport.setScrollOnDragMode(juce::Viewport::ScrollOnDragMode::all);
    viewport.setScrollBarThickness(8);
    // The vertical bar would be on the right; the horizontal one sits at the top edge.
    viewport.setScrollBarPosition(true, false);
}

} // namespace

ZelvikAudioApplicationEditor::ZelvikAudioApplicationEditor(ZelvikAudioApplication& owner)
    : Vantor::juce_ext::AudioApplicationEditor(owner, juce::String()), application(owner), logo(juce::String()),
      presetSelector(juce::String()), previousPresetButton(getCommonsImage("IconPrev.png"), 0.75f, juce::String()),
      nextPresetButton(getCommonsImage("IconNext.png"), 0.75f, juce::String()),
      resizeButton(getCommonsImage("IconResize.png"), 0.75f, juce::String()), undoButton("Undo"), redoButton("Redo"),
      manualButton("?"), tapTempoButton(juce::String()),
      routingLockButton(getCommonsImage("ButtonLock.png"), 0.75f, false, juce::String()),
      updateAvailableButton(getCommonsImage("IconRefreshYellow.png"), 1.0f, juce::String()),
      presetsCaption(juce::String(), "PRESETS"), tempoCaption(juce::String(), "TEMPO (BPM)"), tempoValueLabel(),
      routingCaption(juce::String(), "ROUTING"), versionLabel(), routingSelector(juce::String()),
      tooltipWindow(this, 700), stompboxesViewport(juce::String()), effectsViewport(juce::String()),
      stompboxesView(owner, "StompboxesView"), amplifierView(owner, "AmpView"), cabinetView(owner, "CabinetView"),
      effectsView(owner, "EffectsView"), footer(owner, "Footer"),
      updatedVersionView(owner, "UpdatedVersionAvailableView"), resizeCorner(this, &sizeConstrainer)
{
    // Children added later would otherwise cover the footer, as JUCE puts each new child in front
    // of its siblings.
    footer.setAlwaysOnTop(true);

    const juce::Image logoImage = getCommonsImage("Logo.png");
    logo.setImage(logoImage);
    // The standalone window finds the logo by this ID and keeps its own button clear of it.
    logo.setComponentID("logo");
    logo.setSize(static_cast<int>(logoImage.getWidth() / 1.75), static_cast<int>(logoImage.getHeight() / 1.75));

    prepareViewport(stompboxesViewport, stompboxesView);
    prepareViewport(effectsViewport, effectsView);
    stompboxesView.setViewport(&stompboxesViewport);
    effectsView.setViewport(&effectsViewport);

    for (juce::Component* child :
         {static_cast<juce::Component*>(&stompboxesViewport), static_cast<juce::Component*>(&amplifierView),
          static_cast<juce::Component*>(&cabinetView), static_cast<juce::Component*>(&effectsViewport),
          static_cast<juce::Component*>(&resizeButton)})
        addAndMakeVisible(child);

    // onIdle and prepareRoutingPopup rely on these IDs: 1 is the choice for a single output, 2 and
    // 3 need at least two. The texts matter as well, since the stored routing is matched against
    // them.
    routingSelector.addItem("Mono", 1);
    routingSelector.addItem("Mono/Stereo", 2);
    routingSelector.addItem("Stereo", 3);

    // Both menus are brought up to date just before they open, so they need no upkeep while
    // closed.
    routingSelector.onBeforePopup = [this] { prepareRoutingPopup(); };
    presetSelector.onBeforePopup = [this] { refreshPresetMenu(false); };

    addMakeVisibleAndListen(presetSelector, -1);
    addMakeVisibleAndListen(nextPresetButton, -1);
    addMakeVisibleAndListen(previousPresetButton, -1);
    addMakeVisibleAndListen(manualButton, -1);
    addMakeVisibleAndListen(routingLockButton, -1);
    addMakeVisibleAndListen(routingSelector, -1);

    addAndMakeVisible(presetsCaption);
    addAndMakeVisible(routingCaption);
    addAndMakeVisible(versionLabel);
    // Added hidden: the three tempo controls are shown at the end of the constructor if showsTempo
    // agrees, the update button and its popup only when there is a reason.
    addChildComponent(tempoCaption);
    addChildComponent(tempoValueLabel);
    addChildComponent(tapTempoButton);
    addChildComponent(updateAvailableButton);
    addAndMakeVisible(footer);
    updateAvailableButton.addListener(this);
    addChildComponent(updatedVersionView);
    tooltipWindow.setOpaque(false);
    addAndMakeVisible(tooltipWindow);
    addAndMakeVisible(resizeCorner);
    addAndMakeVisible(logo);

    // A single click does nothing, a double click opens the editor, and losing the focus discards
    // the typed text, so only a confirmed entry reaches tempoTextChanged.
    tempoValueLabel.setEditable(false, true, true);
    tempoValueLabel.setColour(juce::Label::outlineColourId,
                              getLookAndFeel().findColour(juce::ComboBox::outlineColourId));
    tempoValueLabel.setColour(juce::Label::backgroundColourId,
                              getLookAndFeel().findColour(juce::ComboBox::backgroundColourId));
    tempoValueLabel.setJustificationType(juce::Justification::centred);

    undoButton.setButtonText("Undo");
    redoButton.setButtonText("Redo");
    tapTempoButton.setButtonText("TAP");
    manualButton.setButtonText("?");

    makeCaption(presetsCaption, "PRESETS");
    makeCaption(tempoCaption, "TEMPO (BPM)");
    makeCaption(routingCaption, "ROUTING");
    const Vantor::String& version = PluginProperties::getInstance().getVersionString(0);
    versionLabel.setText("v" + Vantor::toJuceString(version) + " " + "x86_64", juce::dontSendNotification);
    versionLabel.setFont(captionFont());
    versionLabel.setJustificationType(juce::Justification::centredRight);

    const juce::String storedView = Vantor::toJuceString(application.getSessionMetadata(activeViewKey).getString());
    // An empty or unknown name leaves the amplifier view, index 1; "Cab" gives 2. setActiveView
    // then writes the chosen name back, which replaces an unknown one in the session.
    int view = 1;
    for (int index = 0; index < 4; ++index)
        if (storedView == viewNames[index])
            view = index;
    setActiveView(view);

    resizeButton.onClick = [this] { cycleScale(); };
    tempoValueLabel.onTextChange = [this] { tempoTextChanged(); };
    tapTempoButton.onClick = [this] { tapTempoAt(Vantor::TapTempo::getCurrentTimeMs()); };

    // The names are looked up when the request is prepared, not now, so they belong to the preset
    // current at that moment. A missing bank or program gives a void value instead of an error.
    presetLearnDataProvider = [this](MidiLearnTarget& request) {
        Vantor::VariantObject data;
        const Vantor::ProgramBank* bank = application.getProgramBankAggregator().getCurrentProgramBank();
        const Vantor::Program* program = application.getCurrentProgramObject();
        data.setProperty(Vantor::String("Bank"),
                         bank != nullptr ? Vantor::Variant(bank->getName()) : Vantor::Variant());
        data.setProperty(Vantor::String("Preset"),
                         program != nullptr ? Vantor::Variant(program->getName()) : Vantor::Variant());
        request.data = Vantor::Variant(data);
    };
    const struct
    {
        MidiConfigurableControl& control;
        int32_t target;
        // The selector is handed the address of presetLearnDataProvider, so that object must stay
        // in place for as long as the control may use it. The other three controls need no extra
        // data.
        const MidiConfigurableControl::RequestPreparer* preparer;
    } learnTargets[] = {{tapTempoButton, tapTempoTarget, nullptr},
                        {nextPresetButton, nextPresetTarget, nullptr},
                        {previousPresetButton, previousPresetTarget, nullptr},
                        {presetSelector, userSelectedPresetTarget, &presetLearnDataProvider}};
    for (const auto& learn : learnTargets) {
        learn.control.setConfigurationMenuItemStatusChecker(
            &MidiConfigurableControl::getGlobalOnlyMenuItemStatusChecker());
        MidiLearnTarget request;
        request.parameterIndex = learn.target;
        request.min = 0.0f;
        request.max = 1.0f;
        request.tap = false;
        learn.control.setMidiLearnTarget(&application, request, learn.preparer);
    }

    showCurrentPresetName();

    const std::pair<juce::Button*, const char*> tips[] = {{&resizeButton, "Resize Graphic User Interface"},
                                                          {&previousPresetButton, "Previous Preset"},
                                                          {&nextPresetButton, "Next Preset"},
                                                          {&routingLockButton, "Lock Audio Routing on Preset change"},
                                                          {&manualButton, "User Manual"}};
    for (auto [button, text] : tips) {
        button->setTooltip(text);
        button->setTitle(text);
    }
    tapTempoButton.setTitle("Tap Global Tempo");
    tempoValueLabel.setTitle("Global Tempo BPM (double click to edit)");
    updateAvailableButton.setTitle("New version available");
    updateAvailableButton.setTooltip("New version available!\nClick to download it");

    for (juce::Label* caption : {&presetsCaption, &routingCaption, &tempoCaption})
        caption->setAccessible(false);

    // Visibility is decided once here; a play head that appears later does not reveal these
    // controls in an editor already open.
    if (showsTempo()) {
        tempoCaption.setVisible(true);
        tempoValueLabel.setVisible(true);
        tapTempoButton.setVisible(true);
    }

    // Must precede applyStoredScale, whose setSize is the first real layout: resizeContent returns
    // at once without a helper.
    initialiseResizeHelper(designWidth, designHeight);

    sizeConstrainer.setSizeLimits(designWidth / 2, designHeight / 2, designWidth, designHeight);
    // getScaleFactor looks at the height alone, so the width has to follow in a fixed ratio for
    // the factor to hold for both.
    sizeConstrainer.setFixedAspectRatio(static_cast<double>(designWidth) / designHeight);

    applyStoredScale();
}

ZelvikAudioApplicationEditor::~ZelvikAudioApplicationEditor()
{
    // Sent first, while all members still exist, so a receiver can still reach the editor. The
    // alert window goes next, ahead of the other members.
    broadcastMessage({editorClosing, senderName, nullptr});
    alertWindow.reset();
}

// Returns the owning pointer itself, so callers can fill, take or clear it. It is static, so a
// copied program outlives the editor and can be pasted in another window of the process; it is
// null until something is copied.
std::unique_ptr<Vantor::Program>& ZelvikAudioApplicationEditor::programClipboard()
{
    static std::unique_ptr<Vantor::Program> clipboard;
    return clipboard;
}

void ZelvikAudioApplicationEditor::clearTapHistory()
{
    // Overwrites the shared tracker in place, so the taps of every open editor are forgotten, not
    // just this one's.
    tapTracker() = Vantor::TapTempo(3, 3000, minimumTempo, maximumTempo);
}

double ZelvikAudioApplicationEditor::getScaleFactor() const noexcept
{
    return static_cast<double>(getHeight()) / designHeight;
}

void ZelvikAudioApplicationEditor::applyStoredScale()
{
    // The stored factor comes from a saved state and may be anything: keep it to the range the controls reach, so a
    // broken state can neither open a window larger than any screen nor an empty one.
    const Vantor::Variant& stored = application.getSessionMetadata(scaleKey);
    double scale = stored.isNumber() ? stored.toDouble() : defaultScale;
    // Has to come before the clamp: std::clamp hands a NaN back unchanged, and converting that to
    // an int is undefined.
    if (!std::isfinite(scale))
        scale = defaultScale;
    scale = std::clamp(scale, minimumScale, maximumScale);
    // The casts cut off fractions, so the real factor can be slightly below the requested one;
    // onIdle later stores the real one.
    setSize(static_cast<int>(designWidth * scale), static_cast<int>(designHeight * scale));
}

void ZelvikAudioApplicationEditor::paint(juce::Graphics& g)
{
    drawAtDisplaySize(g, backgroundCopy, getCommonsImage("Background.png"), getLocalBounds().toFloat(),
                      juce::RectanglePlacement::stretchToFit);
}

void ZelvikAudioApplicationEditor::resizeContent()
{
    ResizeHelper* helper = getResizeHelper();
    if (helper == nullptr)
        return;

    // These layers all start at the origin and overlap; setActiveView decides which of the views
    // is seen.
    for (juce::Component* whole :
         {static_cast<juce::Component*>(&stompboxesViewport), static_cast<juce::Component*>(&stompboxesView),
          static_cast<juce::Component*>(&amplifierView), static_cast<juce::Component*>(&cabinetView),
          static_cast<juce::Component*>(&effectsViewport), static_cast<juce::Component*>(&effectsView),
          static_cast<juce::Component*>(&footer)})
        helper->setChildPosition(*whole, 0, 0);

    // The header is laid out around multiples of a sixth of the width. Around w6, the preset
    // selector spans -150 to 198, the previous button ends at -156 and the next one starts at 204,
    // which leaves 6 on each side. The tempo field and TAP button together span -36 to 76 around 4
    // * w6, so their middle is the caption's centre at 20.
    constexpr int w6 = designWidth / 6;
    const struct
    {
        juce::Component& child;
        int width;
        int height;
        int centreX;
        int centreY;
    } placements[] = {
        {resizeButton, 36, 36, 36, 54},
        {presetsCaption, 348, 36, w6 + 24, 20},
        {presetSelector, 348, 36, w6 + 24, 54},
        {previousPresetButton, 36, 36, w6 - 174, 54},
        {nextPresetButton, 36, 36, w6 + 222, 54},
        {undoButton, 72, 28, w6 + 70, 98},
        {redoButton, 72, 28, w6 + 162, 98},
        {tempoCaption, 348, 36, 4 * w6 + 20, 20},
        {tempoValueLabel, 64, 36, 4 * w6 - 4, 54},
        {tapTempoButton, 44, 36, 4 * w6 + 54, 54},
        {routingCaption, 220, 36, 5 * w6 - 24, 20},
        {routingSelector, 220, 36, 5 * w6 - 24, 54},
        {routingLockButton, 36, 36, designWidth - 160, 54},
        {updateAvailableButton, 36, 36, designWidth - 116, 54},
        {manualButton, 36, 36, designWidth - 36, 54},
        {versionLabel, 164, 20, designWidth - 94, 20},
        {updatedVersionView, 600, 300, designWidth / 2, designHeight / 2},
    };
    for (const auto& placement : placements) {
        placement.child.setSize(placement.width, placement.height);
        helper->setChildCentrePosition(placement.child, placement.centreX, placement.centreY);
    }
    updateAvailableButton.setIconScale(0.75f);

    for (juce::Label* caption : {&presetsCaption, &tempoCaption, &routingCaption}) {
        // A caption too long for its label is squeezed to half its width at most before it is
        // shortened.
        caption->setMinimumHorizontalScale(0.5f);
        caption->setJustificationType(juce::Justification::centred);
        helper->setScaledFont(*caption, 16.0f);
    }
    helper->setScaledFont(tempoValueLabel, 16.0f);
    helper->setScaledFont(versionLabel, 14.0f);

    // Set in real pixels without the helper, so the grip stays 16 x 16 and easy to grab at small
    // scales.
    resizeCorner.setBounds(getWidth() - 16, getHeight() - 16, 16, 16);
}

void ZelvikAudioApplicationEditor::setActiveView(int view)
{
    activeView = view;
    // The four tests exclude each other, so at most one view is visible. The name is stored at
    // once, which lets the next editor open on the same view.
    stompboxesViewport.setVisible(view == 0);
    amplifierView.setVisible(view == 1);
    cabinetView.setVisible(view == 2);
    effectsViewport.setVisible(view == 3);
    const char* name = view >= 0 && view < 4 ? viewNames[view] : "Amp";
    application.setSessionMetadata(activeViewKey, Vantor::Variant(name));
}

void ZelvikAudioApplicationEditor::onIdle()
{
    const Vantor::Variant& lockedRouting = application.getSessionMetadata(routingLockedKey);
    // One entry serves as both flag and value: void means unlocked, anything else is the routing
    // to hold on to.
    const bool locked = !lockedRouting.isVoid();
    routingSelector.setEnabled(!locked);

    // A choice the user has just made may not have been delivered yet; writing the stored routing
    // over it would lose that choice.
    if (!hasPendingChange(routingSelector)) {
        const Vantor::Variant& routing = locked ? lockedRouting : application.getMetadata(routingKey);
        routingSelector.setText(Vantor::toJuceString(routing.getString()), juce::dontSendNotification);
    }

    // With one output the display is forced to "Mono" without notification, so the stored routing
    // is not changed by it.
    if (application.getTotalNumOutputChannels() <= 1 && routingSelector.getSelectedId() != 1)
        routingSelector.setSelectedId(1, juce::dontSendNotification);

    const Vantor::ProgramBank* bank = application.getProgramBankAggregator().getCurrentProgramBank();
    // Stepping needs somewhere to go, so a bank with a single program disables both buttons, as
    // does having no bank.
    const bool browsable = bank != nullptr && bank->getNumPrograms() >= 2;
    previousPresetButton.setEnabled(browsable);
    nextPresetButton.setEnabled(browsable);

    routingLockButton.setToggleState(locked, juce::dontSendNotification);

    for (Vantor::juce_ext::AudioApplicationEditor* part :
         {static_cast<Vantor::juce_ext::AudioApplicationEditor*>(&stompboxesView),
          static_cast<Vantor::juce_ext::AudioApplicationEditor*>(&amplifierView),
          static_cast<Vantor::juce_ext::AudioApplicationEditor*>(&cabinetView),
          static_cast<Vantor::juce_ext::AudioApplicationEditor*>(&effectsView),
          static_cast<Vantor::juce_ext::AudioApplicationEditor*>(&footer)})
        part->refresh(false);

    // Every way of resizing, the button and the corner included, is saved here. The exact
    // comparison is enough, because an unchanged height yields the same quotient each time, so
    // nothing is written while the size rests.
    const double scale = getScaleFactor();
    const Vantor::Variant& storedScale = application.getSessionMetadata(scaleKey);
    if (!storedScale.isNumber() || storedScale.toDouble() != scale)
        application.setSessionMetadata(scaleKey, Vantor::Variant(scale));

    if (showsTempo()) {
        const double tempo = ZelvikAudioApplication::getStandalonePlayHead().getBpm();
        // Setting a label's text closes its open editor, so writing on every refresh would
        // interrupt typing. The unrounded tempo is compared, and one decimal is shown: 120 becomes
        // "120.0".
        if (tempo != lastShownTempo) {
            tempoValueLabel.setText(juce::String(tempo, 1), juce::dontSendNotification);
            lastShownTempo = tempo;
        }
    }

    Vantor::AbstractUndoRedoHandler& undo = application.getUndoRedoHandler();
    undoButton.setEnabled(undo.canUndo());
    redoButton.setEnabled(undo.canRedo());

    showUpdateButtonWhenNewer();
}

void ZelvikAudioApplicationEditor::refreshAllViews()
{
    stompboxesView.refresh();
    amplifierView.refresh();
    effectsView.refresh();
    cabinetView.refresh();
    footer.repaint();
    showCurrentPresetName();
}

void ZelvikAudioApplicationEditor::toggleTuner()
{
    footer.toggleTunerView();
}

void ZelvikAudioApplicationEditor::cycleScale()
{
    const double scale = getScaleFactor();
    // The steps run 0.5, 0.75, 1.0 and back to 0.5. The thresholds lie just under 0.75 and 1.0
    // because whole-pixel sizes can give a factor a little too small; without that margin a click
    // could ask for the same size again. A size dragged in between goes up to the next step: 0.6
    // becomes 0.75 and 0.8 becomes 1.0.
    const double next = scale < 0.74 ? 0.75 : (scale < 0.99 ? 1.0 : 0.5);
    setSize(static_cast<int>(designWidth * next), static_cast<int>(designHeight * next));
}

void ZelvikAudioApplicationEditor::tapTempoAt(int64_t timeMs)
{
    Vantor::TapTempo& tracker = tapTracker();
    // Nothing is stored until the tracker reports a usable tempo, so the first tap of a series
    // leaves the current tempo alone. The time is passed in, which keeps the clock out of this
    // method.
    if (tracker.tapAt(timeMs))
        application.setMetadata(tempoKey, Vantor::Variant(tracker.getBpm()));
}

void ZelvikAudioApplicationEditor::tempoTextChanged()
{
    double tempo = 0.0;
    if (parseTempo(tempoValueLabel.getText(), tempo)) {
        // A readable number out of range is limited, not refused: 1 becomes 2 and 2000 becomes
        // 960.
        application.setMetadata(tempoKey, Vantor::Variant(std::clamp(tempo, minimumTempo, maximumTempo)));
        return;
    }
    application.setMetadata(tempoKey, Vantor::Variant(defaultTempo));
    // The label is corrected by hand because onIdle writes it only when the tempo changes; if it
    // was 120 already, the unreadable text would stay. The format matches the one onIdle uses.
    tempoValueLabel.setText("120.0", juce::dontSendNotification);
}

void ZelvikAudioApplicationEditor::prepareRoutingPopup()
{
    const int outputs = application.getTotalNumOutputChannels();
    // Addressed by item ID, not by index: 2 and 3 are the entries with a stereo part.
    routingSelector.setItemEnabled(2, outputs >= 2);
    routingSelector.setItemEnabled(3, outputs >= 2);
    if (outputs == 1) {
        routingSelector.setSelectedItemIndex(0, juce::dontSendNotification);
        return;
    }
    const juce::String routing = Vantor::toJuceString(application.getMetadata(routingKey).getString());
    for (int index = 0; index < routingSelector.getNumItems(); ++index)
        if (routingSelector.getItemText(index) == routing) {
            // Listeners hear of the selection only after this call has returned, as the popup is
            // about to open. A stored routing that matches no item leaves the selection as it is.
            routingSelector.setSelectedItemIndex(index, juce::sendNotificationAsync);
            return;
        }
}

void ZelvikAudioApplicationEditor::showCurrentPresetName()
{
    // The same guard as for the routing in onIdle: a preset just picked but not yet loaded keeps
    // its name on display. Without a current program the text is empty.
    if (hasPendingChange(presetSelector))
        return;
    const Vantor::Program* program = application.getCurrentProgramObject();
    presetSelector.setText(program != nullptr ? Vantor::toJuceString(program->getName()) : juce::String(),
                           juce::dontSendNotification);
}

bool ZelvikAudioApplicationEditor::showsTempo() const
{
    // Both conditions count: in a host the tempo is not this window's to set, and without a play
    // head there is none to show.
    return ZelvikAudioApplication::isStandaloneProcess() && application.getPlayHead() != nullptr;
}
