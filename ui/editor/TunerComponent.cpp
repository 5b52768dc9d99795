/*
 * Shows the application's tuner in two forms, a popup with controls and a small display that only
 * reads. Both poll the tuner in onIdle through showTuning, so neither is told of new readings. The
 * popup also writes: the reference frequency and the mute go to the tuner, the sensitivity goes to
 * the session metadata. Those places hold the real values, and the popup reads mute and
 * sensitivity back on each idle pass. Mute lasts no longer than the popup is open, as hiding or
 * destroying it sets the parameter back to 0.
 */
#include "ui/editor/TunerComponent.h"

#include "product/ZelvikAudioApplication.h"
#include "product/ZelvikMetadataKeys.h"
#include "ui/toolkit/ZelvikImages.h"
#include "ui/toolkit/ZelvikLookAndFeelImpl.h"

#include <algorithm>
#include <cmath>
#include <locale>
#include <sstream>

namespace {

// Built once, on first use, and shared by the reading and the writing side, so that both use the
// same key.
const Vantor::String& sensitivityKey()
{
    static const Vantor::String key(ZelvikMetadataKeys::tunerSensitivity);
    return key;
}

juce::Font fontOf(juce::Typeface::Ptr typeface, float height)
{
    return juce::Font(std::move(typeface)).withHeight(height);
}

// Gives a label its text, design size, font and white colour in one call. The typeface is taken by
// value and moved on, so callers can pass the same one repeatedly.
void makeText(juce::Label& label, const juce::String& text, int width, int height, juce::Typeface::Ptr typeface,
              float fontHeight, juce::Justification justification)
{
    label.setText(text, juce::dontSendNotification);
    label.setSize(width, height);
    label.setFont(fontOf(std::move(typeface), fontHeight));
    label.setColour(juce::Label::textColourId, juce::Colours::white);
    label.setJustificationType(justification);
}

// The readout both tuner views share: the meter takes the smoothed position, the note label the detected note.
void showTuning(ZelvikAudioApplication& application, VectorSimpleTunerMeterV2& meter, juce::Label& note)
{
    // Every field gets a value before the call, so none is read uninitialised.
    Vantor::GuitarTuner::TuningState state{0.0, 0.0, 0, 9};
    application.tuner.getTuningState(state);
    meter.setValue(static_cast<float>(application.tuner.getSmoothedTuningPosition()));
    note.setText(TunerComponent::getNoteName(state.noteClass), juce::dontSendNotification);
}

} // namespace

TunerComponent::TunerComponent(ZelvikAudioApplication& application)
    : BasePopupComponent(application, "TunerView"), closeButton(getCommonsImage("IconClose.png"), 0.75f, {}),
      deviationMeter(ZelvikLookAndFeelImpl::getPaletteGrey(), 400, {}), referenceEditor({}, 0),
      muteButton(getCommonsImage("ButtonMute.png"), 1.0f, false, {}),
      sensitivityKnob(getCommonsImage("KnobTuner.png"), 111, false, {}), sensitivityValueLabel(nullptr)
{
    const juce::Typeface::Ptr medium = ZelvikLookAndFeelImpl::getInterMediumTypeface();
    titleLabel.setText("Tuner", juce::dontSendNotification);
    titleLabel.setJustificationType(juce::Justification::centred);
    titleLabel.setFont(fontOf(ZelvikLookAndFeelImpl::getInterBoldTypeface(), 20.0f));
    titleLabel.setColour(juce::Label::textColourId, juce::Colours::white);

    makeText(sharpLimitLabel, "+50", 80, 16, medium, 20.0f, juce::Justification::centredRight);
    makeText(flatLimitLabel, "-50", 80, 16, medium, 20.0f, juce::Justification::centredLeft);

    deviationMeter.setBackgroundColour(juce::Colours::transparentBlack);
    deviationMeter.setOutlineColour(juce::Colours::transparentBlack);

    makeText(muteCaption, "MUTE", 120, 16, medium, 16.0f, juce::Justification::centred);
    makeText(sensitivityCaption, "SENSITIVITY", 120, 16, medium, 16.0f, juce::Justification::centred);
    makeText(noteLabel, {}, 160, 104, ZelvikLookAndFeelImpl::getAlarmClockTypeface(), 40.0f,
             juce::Justification::centred);
    makeText(referenceCaption, "REFERENCE", 120, 16, medium, 16.0f, juce::Justification::centred);

    referenceEditor.setSize(120, 60);
    referenceEditor.setFont(fontOf(ZelvikLookAndFeelImpl::getAlarmClockTypeface(), 28.0f));
    referenceEditor.setJustification(juce::Justification::centred);
    referenceEditor.setColour(juce::TextEditor::backgroundColourId, juce::Colours::transparentBlack);
    referenceEditor.setColour(juce::TextEditor::outlineColourId, juce::Colours::transparentBlack);
    referenceEditor.setColour(juce::TextEditor::focusedOutlineColourId, juce::Colours::transparentBlack);
    referenceEditor.setColour(juce::TextEditor::textColourId, juce::Colours::white);
    referenceEditor.setSelectAllWhenFocused(true);
    // Has to follow the font and colour calls, because a JUCE text editor applies those to text
    // that is inserted later, not to text already there.
    showReference();

    muteButton.setSize(56, 56);
    // JUCE flips the toggle state before it calls onClick, so the handler below reads the new
    // state and not the old one.
    muteButton.setClickingTogglesState(true);
    muteButton.setColour(juce::TextButton::buttonColourId, juce::Colours::transparentBlack);
    muteButton.setColour(juce::TextButton::buttonOnColourId, juce::Colours::transparentBlack);
    // JUCE's stock look and feel draws a text button's outline in the combo box outline colour,
    // hence the id of another class.
    muteButton.setColour(juce::ComboBox::outlineColourId, juce::Colours::transparentBlack);

    // Closing hides the popup and does not delete it, so it can be shown again with its children
    // intact.
    closeButton.onClick = [this] { setVisible(false); };
    closeButton.addShortcut(juce::KeyPress(juce::KeyPress::escapeKey));

    for (juce::Component* child :
         {static_cast<juce::Component*>(&titleLabel), static_cast<juce::Component*>(&closeButton),
          static_cast<juce::Component*>(&deviationMeter), static_cast<juce::Component*>(&sharpLimitLabel),
          static_cast<juce::Component*>(&flatLimitLabel), static_cast<juce::Component*>(&muteCaption),
          static_cast<juce::Component*>(&sensitivityCaption), static_cast<juce::Component*>(&noteLabel),
          static_cast<juce::Component*>(&referenceCaption), static_cast<juce::Component*>(&referenceEditor),
          static_cast<juce::Component*>(&muteButton), static_cast<juce::Component*>(&sensitivityKnob)})
        addAndMakeVisible(child);
    // Unlike the children above, the value label is not made visible here; it is handed to the
    // knob just below.
    addChildComponent(sensitivityValueLabel);

    sensitivityKnob.setValueLabel(&sensitivityValueLabel,
                                  Vantor::ParameterTextToValueMapper<double>(50.0, 150.0, 0, 0, Vantor::String("%")));

    referenceEditor.onReturnKey = [this] { applyReferenceText(); };
    muteButton.onClick = [this] { setMute(muteButton.getToggleState() ? 1.0f : 0.0f); };

    // Loaded without a notification and before the handler exists, so that building the popup does
    // not write to the session metadata.
    sensitivityKnob.setValue(readSensitivity(), juce::dontSendNotification);
    sensitivityKnob.onValueChange = [this] {
        getApplication().setSessionMetadata(sensitivityKey(), Vantor::Variant(sensitivityKnob.getValue()));
    };

    // The plain captions are taken out of the accessibility tree, and the two icon buttons get
    // spoken titles instead.
    for (juce::Label* label : {&titleLabel, &muteCaption, &sensitivityCaption, &referenceCaption})
        label->setAccessible(false);
    closeButton.setTitle("Close window");
    muteButton.setTitle("Mute Audio Output");

    // Comes last, when the children that resizeContent places have been set up.
    initialiseResizeHelper(designWidth, designHeight);
}

TunerComponent::~TunerComponent()
{
    // The tuner belongs to the application and outlives the popup. Without this, a popup destroyed
    // while muted would leave the parameter set with no button to clear it.
    setMute(0.0f);
}

// Class 0 is C and 9 is A. Anything outside 0 to 11, such as -1 or 12, gives "Error" and never
// indexes the table.
juce::String TunerComponent::getNoteName(int32_t noteClass)
{
    static const char* const names[] = {"C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B"};
    return noteClass >= 0 && noteClass < 12 ? juce::String(names[noteClass]) : juce::String("Error");
}

bool TunerComponent::parseReference(const juce::String& text, double& referenceHz)
{
    // Classic locale, so a decimal point reads the same everywhere; a text that is not finite ("nan", "inf") is
    // text, not a number, and must never reach the tuner's window table.
    std::istringstream stream(text.toStdString());
    stream.imbue(std::locale::classic());
    double value = 0.0;
    stream >> value;
    // The whole text must be one number: "440" passes, while an empty text, "440 Hz" and "440,5"
    // are refused. Leading blanks are skipped, a trailing one is refused. fail() is asked before
    // peek(), because peeking at a stream already at its end sets the fail bit itself. On refusal
    // `referenceHz` stays untouched.
    if (stream.fail() || stream.peek() != std::char_traits<char>::eof() || !std::isfinite(value))
        return false;
    // A finite number outside the limits is not refused but moved to the nearer limit.
    referenceHz = std::clamp(value, minimumReferenceHz, maximumReferenceHz);
    return true;
}

void TunerComponent::applyReferenceText()
{
    double referenceHz = 0.0;
    if (parseReference(referenceEditor.getText(), referenceHz))
        getApplication().tuner.setReferenceFrequency(referenceHz);
    // Runs in both cases: after a refused text it puts the tuner's current reference back, after
    // an accepted one it shows what the tuner now holds, clamped if need be.
    showReference();
    referenceEditor.giveAwayKeyboardFocus();
}

void TunerComponent::showReference()
{
    const double reference = getApplication().tuner.getReferenceFrequency();
    // The cast drops the fraction, so a reference of 442.5 reads 442.
    referenceEditor.setText(juce::String(static_cast<int64_t>(reference)), juce::dontSendNotification);
}

double TunerComponent::readSensitivity() const
{
    // A missing entry, one that is not a number, or one that is not finite all end up as 0, so the
    // knob is never given a NaN.
    const Vantor::Variant& value = getApplication().getSessionMetadata(sensitivityKey());
    const double number = value.isNumber() ? value.toDouble() : 0.0;
    return std::isfinite(number) ? number : 0.0;
}

void TunerComponent::setMute(float value)
{
    // The parameter is a float used as a switch: the callers here pass 0 or 1, and onIdle takes
    // 0.5 and above as muted.
    getApplication().tuner.setParameterValue(Vantor::GuitarTuner::mute, value);
}

void TunerComponent::paint(juce::Graphics& g)
{
    drawAtDisplaySize(g, backdropCopy, getCommonsImage("TunerView.png"), getLocalBounds().toFloat(),
                      juce::RectanglePlacement::stretchToFit);
}

void TunerComponent::resizeContent()
{
    ResizeHelper* helper = getResizeHelper();
    if (helper == nullptr)
        return;

    // A transform shrinks the knob on screen and leaves its own bounds as built. Setting it
    // replaces the previous one, so repeated layouts do not shrink it further.
    sensitivityKnob.setTransform(juce::AffineTransform::scale(0.666f));
    // Sizes in design units, set ahead of the placement below.
    titleLabel.setSize(798, 32);
    closeButton.setSize(28, 28);
    deviationMeter.setSize(880, 45);

    // Design centres, one row per child. A control and its caption share an x (120, 306 and 882),
    // so they have to be moved together. The mute button, 56 high at y 244, ends at 272, and its
    // caption, 16 high at y 304, starts at 296. The sensitivity value placed after the loop sits
    // 50 above the knob's centre.
    const struct
    {
        juce::Component& child;
        int x;
        int y;
    } centres[] = {{titleLabel, designWidth / 2, 24},
                   {closeButton, designWidth - 24, 24},
                   {deviationMeter, designWidth / 2, 121},
                   {sharpLimitLabel, designWidth - 100, 158},
                   {flatLimitLabel, 100, 158},
                   {noteLabel, designWidth / 2, 248},
                   {muteButton, 120, 244},
                   {sensitivityKnob, 306, 244},
                   {referenceEditor, 882, 244},
                   {muteCaption, 120, 304},
                   {sensitivityCaption, 306, 304},
                   {referenceCaption, 882, 304}};
    for (const auto& centre : centres)
        helper->setChildCentrePosition(centre.child, centre.x, centre.y);
    helper->setScaledCentrePosition(sensitivityValueLabel, 306, 194);

    // Font heights in design units, which differ from those set in the constructor: 24 instead of
    // 20 for the title.
    helper->setScaledFont(titleLabel, 24.0f);
    for (juce::Label* label : {&sharpLimitLabel, &flatLimitLabel, &muteCaption, &sensitivityCaption, &referenceCaption})
        helper->setScaledFont(*label, 20.0f);
}

void TunerComponent::onIdle()
{
    ZelvikAudioApplication& application = getApplication();
    showTuning(application, deviationMeter, noteLabel);
    // Read back so that a mute changed elsewhere shows on the button. Without a notification,
    // onClick does not run and nothing is written back to the tuner.
    muteButton.setToggleState(application.tuner.getParameterValue(Vantor::GuitarTuner::mute) >= 0.5f,
                              juce::dontSendNotification);
    // The asynchronous notification lets onValueChange run after this pass rather than in the
    // middle of it.
    sensitivityKnob.setValue(readSensitivity(), juce::sendNotificationAsync);
}

void TunerComponent::onVisibilityChanged()
{
    // Covers every way of hiding the popup, not just the close button; the destructor covers its
    // removal while still visible.
    if (!isVisible())
        setMute(0.0f);
}

bool TunerComponent::keyPressed(const juce::KeyPress& key)
{
    if (closeButton.isRegisteredForShortcut(key)) {
        // Goes through the button so that the key and the mouse share one closing path. JUCE
        // delivers a triggered click later, so the popup is not hidden while it is still handling
        // the key. Returning true uses the key up.
        closeButton.triggerClick();
        return true;
    }
    return BasePopupComponent::keyPressed(key);
}

TunerMiniComponent::TunerMiniComponent(ZelvikAudioApplication& owner)
    : Vantor::juce_ext::AudioApplicationEditor(owner, "TunerMiniView"),
      deviationMeter(ZelvikLookAndFeelImpl::getPaletteSlate(), 100, {}), application(owner)
{
    // Neither this view nor its children take the mouse, so clicks reach whatever lies behind the
    // display.
    setInterceptsMouseClicks(false, false);
    deviationMeter.setBackgroundColour(juce::Colours::transparentBlack);
    deviationMeter.setOutlineColour(juce::Colours::transparentBlack);

    noteLabel.setText({}, juce::dontSendNotification);
    noteLabel.setFont(fontOf(ZelvikLookAndFeelImpl::getAlarmClockTypeface(), 18.0f));
    noteLabel.setJustificationType(juce::Justification::centred);
    noteLabel.setColour(juce::Label::backgroundColourId, ZelvikLookAndFeelImpl::getPaletteCharcoal());
    // A note name that is too wide may be squeezed to half its width before JUCE shortens it.
    noteLabel.setMinimumHorizontalScale(0.5f);

    addAndMakeVisible(deviationMeter);
    addAndMakeVisible(noteLabel);
    initialiseResizeHelper(designWidth, designHeight);
}

// Has no mute to undo, as this view never writes to the tuner.
TunerMiniComponent::~TunerMiniComponent() = default;

void TunerMiniComponent::resizeContent()
{
    ResizeHelper* helper = getResizeHelper();
    if (helper == nullptr)
        return;
    // Sizes and positions are fractions of the design size, and the casts drop any remainder.
    deviationMeter.setSize(static_cast<int>(designWidth * 0.9), 12);
    helper->setChildCentrePosition(deviationMeter, designWidth / 2, static_cast<int>(designHeight * 0.1));
    noteLabel.setSize(static_cast<int>(designWidth * 0.7), 44);
    helper->setChildCentrePosition(noteLabel, designWidth / 2, designHeight / 2);
    helper->setScaledFont(noteLabel, 34.0f);
}

void TunerMiniComponent::onIdle()
{
    showTuning(application, deviationMeter, noteLabel);
}
