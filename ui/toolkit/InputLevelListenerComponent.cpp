/*
 * Runs a popup that sets the input level from the loudest peak the player produces. Showing the
 * window or choosing a pickup type restarts the measurement; onIdle then compares each new loudest
 * peak with the target of that pickup type and writes the resulting level to the session metadata.
 * The knob and the gain readout only mirror that stored level, so a change made elsewhere shows up
 * here too. Levels run from 0 to 1 and stand for -12 to +12 dB.
 */
#include "ui/toolkit/InputLevelListenerComponent.h"

#include "product/ZelvikAudioApplication.h"
#include "product/ZelvikMetadataKeys.h"
#include "ui/toolkit/ComboBoxPendingChange.h"
#include "ui/toolkit/ZelvikImages.h"
#include "ui/toolkit/ZelvikLookAndFeelImpl.h"

#include <algorithm>
#include <cmath>

namespace {

const Vantor::String& inputLevelKey()
{
    // Built once and reused, since onIdle looks the level up on every call.
    static const Vantor::String key(ZelvikMetadataKeys::inputLevel);
    return key;
}

juce::Font fontOf(juce::Typeface::Ptr typeface, float height)
{
    return juce::Font(std::move(typeface)).withHeight(height);
}

} // namespace

InputLevelListenerComponent::InputLevelListenerComponent(ZelvikAudioApplication& application)
    : BasePopupComponent(application, "InputLevelListenerView"),
      closeButton(getCommonsImage("IconClose.png"), 0.75f, {}),
      inputMeter(ZelvikLookAndFeelImpl::getPaletteGrey(), ZelvikLookAndFeelImpl::getPaletteGrey().withBrightness(0.2f),
                 48, {}),
      levelKnob(getCommonsImage("KnobDefault.png"), 111, false, {})
{
    title.setText("Input Level Listener", juce::dontSendNotification);
    title.setJustificationType(juce::Justification::centred);
    title.setFont(fontOf(ZelvikLookAndFeelImpl::getInterBoldTypeface(), 20.0f));
    title.setAccessible(false);
    addAndMakeVisible(title);

    closeButton.setTitle("Close window");
    closeButton.addShortcut(juce::KeyPress(juce::KeyPress::escapeKey));
    // Closing only hides the window; showing it again starts a new measurement through
    // onVisibilityChanged.
    closeButton.onClick = [this] { setVisible(false); };
    addAndMakeVisible(closeButton);

    inputMeter.setEnabled(false);
    inputMeter.setOpaque(true);
    addAndMakeVisible(inputMeter);

    pickupSelector.addItem("Low Output", lowOutput);
    pickupSelector.addItem("Medium Output", mediumOutput);
    pickupSelector.addItem("High Output", highOutput);
    pickupSelector.setSelectedId(mediumOutput, juce::dontSendNotification);
    pickupSelector.addListener(this);
    addAndMakeVisible(pickupSelector);

    // The knob is a display here: onIdle sets it from the stored level, and the user cannot turn
    // it.
    levelKnob.setEnabled(false);
    levelKnob.setValue(readInputLevel(), juce::dontSendNotification);
    addAndMakeVisible(levelKnob);

    gainReadout.setJustificationType(juce::Justification::centred);
    gainReadout.setColour(juce::Label::backgroundColourId, ZelvikLookAndFeelImpl::getPaletteCharcoal());
    gainReadout.setColour(juce::Label::outlineColourId, ZelvikLookAndFeelImpl::getPaletteCharcoal());
    gainReadout.setColour(juce::Label::textColourId, ZelvikLookAndFeelImpl::getPaletteWhite());
    addAndMakeVisible(gainReadout);

    instructions.setJustificationType(juce::Justification::topLeft);
    instructions.setFont(fontOf(ZelvikLookAndFeelImpl::getInterMediumTypeface(), 12.0f));
    instructions.setText("1. Select your pickup type\n\n"
                         "2. Set your guitar volume potentiometer to max\n\n"
                         "3. Adjust your soundcard input level to peak around -6dB\n\n"
                         "4. Play a few chords (5-10 seconds), the software will automatically adjust the Input "
                         "Level for best performances",
                         juce::dontSendNotification);
    addAndMakeVisible(instructions);

    pickupCaption.setText("PICKUP TYPE", juce::dontSendNotification);
    pickupCaption.setJustificationType(juce::Justification::centred);
    pickupCaption.setFont(fontOf(ZelvikLookAndFeelImpl::getInterMediumTypeface(), 12.0f));
    addAndMakeVisible(pickupCaption);

    initialiseResizeHelper(designWidth, designHeight);
}

InputLevelListenerComponent::~InputLevelListenerComponent()
{
    pickupSelector.removeListener(this);
}

void InputLevelListenerComponent::resizeContent()
{
    auto* helper = getResizeHelper();
    if (helper == nullptr)
        return;

    // The knob is shrunk by a transform and gets no size in this method, unlike the other
    // children. Positions below are centres in design coordinates.
    levelKnob.setTransform(juce::AffineTransform::scale(0.75f));

    title.setSize(designWidth, 32);
    helper->setChildCentrePosition(title, designWidth / 2, 20);
    helper->setScaledFont(title, 24.0f);

    closeButton.setSize(28, 28);
    helper->setChildCentrePosition(closeButton, designWidth - 20, 20);

    inputMeter.setSize(24, 280);
    helper->setChildCentrePosition(inputMeter, 36, 182);

    helper->setChildCentrePosition(levelKnob, 160, 164);

    gainReadout.setSize(128, 36);
    helper->setChildCentrePosition(gainReadout, 160, 74);

    pickupCaption.setSize(200, 16);
    helper->setChildCentrePosition(pickupCaption, 160, 272);
    helper->setScaledFont(pickupCaption, 14.0f);

    pickupSelector.setSize(200, 36);
    helper->setChildCentrePosition(pickupSelector, 160, 302);

    instructions.setSize(512, 280);
    helper->setChildCentrePosition(instructions, 532, 200);
    helper->setScaledFont(instructions, 20.0f);
}

// Each type differs from the next by a factor of 2, about 6 dB in the level that onIdle computes.
// An id that is neither low nor high, including 0 for no selection, counts as medium.
float InputLevelListenerComponent::getTargetAmplitude(int32_t type) noexcept
{
    switch (type) {
    case lowOutput:
        return 0.5f;
    case highOutput:
        return 2.0f;
    default:
        return 1.0f;
    }
}

float InputLevelListenerComponent::readInputLevel() const
{
    const Vantor::Variant& value = getApplication().getSessionMetadata(inputLevelKey());
    // A missing or non-numeric entry reads as 0, which is shown as -12 dB.
    return value.isNumber() ? static_cast<float>(value.toDouble()) : 0.0f;
}

void InputLevelListenerComponent::onIdle()
{
    ZelvikAudioApplication& application = getApplication();
    const float level = readInputLevel();
    // Level 0 gives -12 dB, 0.5 gives 0 dB and 1 gives +12 dB. The computation of newLevel below
    // is the inverse and has to change along with this line.
    const float gainDb = 24.0f * level - 12.0f;

    // Relaxed order is enough, as the value is only displayed and no other data depends on it.
    const float m = std::clamp(application.meterLevels.inputLeft.load(std::memory_order_relaxed) / 3.0f, 0.0f, 1.0f);
    // The curve keeps 0 and 1 in place and lifts quiet signals: an input of 0.375 gives m = 0.125
    // and a meter value of 0.5625.
    inputMeter.setValue(9.0f * m / (8.0f * m + 1.0f));

    levelKnob.setValue(level, juce::dontSendNotification);

    // The text is rebuilt only when the gain has changed, not on every idle call.
    if (gainDb != shownGainDb) {
        gainReadout.setText(juce::String(gainDb, 1) + " dB", juce::dontSendNotification);
        shownGainDb = gainDb;
    }

    const float peak = application.inputPeakHolder.getPeak();
    // Only a peak louder than any before in this measurement moves the level, so softer playing
    // afterwards leaves it alone. As loudestPeak starts at 0, silence never gets through, which
    // also keeps the division below away from zero.
    if (peak > loudestPeak && isVisible()) {
        loudestPeak = peak;
        // The gain that brings the peak to 6 dB below the target. For a medium pickup and a peak
        // of 0.25 it is 12.04 - 6 = 6.04 dB, stored as 18.04 / 24 = 0.752. Gains beyond 12 dB
        // either way are held at the ends of the range.
        const double errorDb =
            20.0 * std::log10(static_cast<double>(getTargetAmplitude(pickupType)) / static_cast<double>(peak)) - 6.0;
        const double newLevel = errorDb >= 12.0 ? 1.0 : errorDb <= -12.0 ? 0.0 : (errorDb + 12.0) / 24.0;
        // The knob and readout were updated above from the old level and follow on the next call.
        application.setSessionMetadata(inputLevelKey(), Vantor::Variant(newLevel));
    }

    // The selector shows the pickup type in use, unless a choice of the user is still on its way to comboBoxChanged.
    if (!hasPendingChange(pickupSelector))
        pickupSelector.setSelectedId(pickupType, juce::dontSendNotification);
}

void InputLevelListenerComponent::onVisibilityChanged()
{
    if (!isVisible())
        return;
    // Both resets are needed: a peak left in the holder from before the window opened would exceed
    // the zeroed loudestPeak and set the level at once.
    getApplication().inputPeakHolder.clear();
    loudestPeak = 0.0f;
}

void InputLevelListenerComponent::comboBoxChanged(juce::ComboBox* comboBox)
{
    if (comboBox != &pickupSelector)
        return;
    // The new type has another target, so the measurement starts over; the stored level stays
    // until the next peak arrives.
    pickupType = pickupSelector.getSelectedId();
    getApplication().inputPeakHolder.clear();
    loudestPeak = 0.0f;
}

bool InputLevelListenerComponent::keyPressed(const juce::KeyPress& key)
{
    // Handles the close shortcut when the key reaches the popup itself, going through the button
    // so that closing takes the same path as a click.
    if (closeButton.isRegisteredForShortcut(key)) {
        closeButton.triggerClick();
        return true;
    }
    return BasePopupComponent::keyPressed(key);
}
