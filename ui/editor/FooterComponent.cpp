/*
 * Builds the editor's strip of knobs, meters and section buttons and keeps it in step with the
 * application by polling. Clicks and knob turns write host parameters, session metadata or a
 * popup's visibility; `onIdle` then reads that state back into the controls without sending
 * notifications, so the two directions do not feed each other. The parent, when it is a `Host`,
 * decides which view is in front. The popups are members that are shown and hidden, while the MIDI
 * learn prompt is created when first needed and then reused.
 */
#include "ui/editor/FooterComponent.h"

#include "product/ZelvikAudioApplication.h"
#include "product/ZelvikMetadataKeys.h"
#include "ui/toolkit/ZelvikImages.h"
#include "ui/toolkit/ZelvikLookAndFeelImpl.h"

#include <algorithm>
#include <cmath>

namespace {

// Built on first use and then shared, so the idle pass can look the value up repeatedly without
// constructing a key each time.
const Vantor::String& inputLevelKey()
{
    static const Vantor::String key(ZelvikMetadataKeys::inputLevel);
    return key;
}

const Vantor::String& tunerMiniKey()
{
    static const Vantor::String key(ZelvikMetadataKeys::tunerMiniVisibility);
    return key;
}

juce::Colour meterBackground()
{
    return ZelvikLookAndFeelImpl::getPaletteGrey().withBrightness(0.2f);
}

/** The gate threshold's value text: "OFF" exactly at 0, then -92 dB up to 0 dB, linear. The boundary is the
    single-precision 1e-9 that the parameter itself uses. */
class GateThresholdTextMapper : public Vantor::ParameterTextToValueMapper<double>
{
public:
    // The slices left by the base constructor are replaced by two that meet at `off`. A knob at
    // 0.5 reads -92 + 0.5 * 92 = -46.0 dB.
    GateThresholdTextMapper() : Vantor::ParameterTextToValueMapper<double>(0.0, 1.0, 0, 1, Vantor::String("dB"))
    {
        // The float literal is widened on purpose: 1e-9 written as a double is a slightly
        // different number, and the boundary would no longer match the parameter's.
        const double off = static_cast<double>(1e-9f);
        slices.clear();
        Vantor::ParameterRange<double> offRange;
        slices.addLast(
            new Vantor::LabeledParameterRangeSlice<double>(0.0, off, false, offRange, Vantor::String("OFF")));
        Vantor::ParameterRange<double> decibels;
        decibels.min = -92.0;
        decibels.max = 0.0;
        slices.addLast(new Vantor::NumericParameterRangeSlice<double>(off, 1.0, true, decibels, Vantor::String("dB"),
                                                                      Vantor::String("%.1f")));
    }
};

/** A session number as a knob position: an integer or a double; any other type, or a number that is not finite,
    gives 0. */
double knobPositionOf(const Vantor::Variant& value)
{
    // The type is tested before the conversion, and the result is tested again because a stored
    // double can still be NaN or infinite, which must not reach a slider.
    const double number = value.isNumber() ? value.toDouble() : 0.0;
    return std::isfinite(number) ? number : 0.0;
}

} // namespace

FooterComponent::FooterComponent(ZelvikAudioApplication& owner, const juce::String& name)
    : Vantor::juce_ext::AudioApplicationEditor(owner, name),
      inputLevelListenerButton(getCommonsImage("IconGear.png"), 0.7f, {}),
      tunerButton(getCommonsImage("ButtonTunerModule.png"), false, {}),
      stompsButton(getCommonsImage("ButtonStompModule.png"), false, {}),
      amplifierButton(getCommonsImage("ButtonAmpModule.png"), false, {}),
      cabinetButton(getCommonsImage("ButtonCabModule.png"), false, {}),
      effectsButton(getCommonsImage("ButtonFxModule.png"), false, {}),
      midiSettingsButton(getCommonsImage("ButtonMidiSettingsModule.png"), false, {}),
      inputLevelKnob(getCommonsImage("KnobDefault.png"), 111, false, {}),
      outputLevelKnob(getCommonsImage("KnobDefault.png"), 111, false, {}),
      gateThresholdKnob(getCommonsImage("KnobDefault.png"), 111, false, {}),
      inputLeftMeter(ZelvikLookAndFeelImpl::getPaletteGrey(), meterBackground(), 48, {}),
      outputLeftMeter(ZelvikLookAndFeelImpl::getPaletteGrey(), meterBackground(), 48, {}),
      inputRightMeter(ZelvikLookAndFeelImpl::getPaletteGrey(), meterBackground(), 48, {}),
      outputRightMeter(ZelvikLookAndFeelImpl::getPaletteGrey(), meterBackground(), 48, {}),
      inputLevelValueLabel(nullptr), outputLevelValueLabel(nullptr), gateThresholdValueLabel(nullptr),
      inputLevelListener(owner), tunerPopup(owner), tunerMini(owner), midiSettingsPopup(owner), application(owner)
{
    // The footer itself takes no clicks but its children do, so a click between the controls
    // reaches whatever lies behind.
    setInterceptsMouseClicks(false, true);

    FilmStripToggleButton* const filmStripButtons[] = {&tunerButton,   &stompsButton,  &amplifierButton,
                                                       &cabinetButton, &effectsButton, &midiSettingsButton};
    for (FilmStripToggleButton* button : filmStripButtons)
        button->setWheelThreshold(0.0f);

    // The four section buttons take consecutive parameters in the order that `sectionButton` uses
    // for its view index; `buttonClicked` and `onIdle` rely on the same offset. The cabinet
    // button, view 2, is therefore `firstSectionParameter + 2`.
    const struct
    {
        MidiConfigurableControl& control;
        int32_t target;
    } learnTargets[] = {{stompsButton, firstSectionParameter},       {amplifierButton, firstSectionParameter + 1},
                        {cabinetButton, firstSectionParameter + 2},  {effectsButton, firstSectionParameter + 3},
                        {gateThresholdKnob, gateThresholdParameter}, {outputLevelKnob, outputLevelParameter}};
    // Each learn request covers the whole normalised range, 0 to 1; only the target differs.
    const auto requestFor = [](int32_t target) {
        MidiLearnTarget request;
        request.parameterIndex = target;
        request.min = 0.0f;
        request.max = 1.0f;
        request.tap = false;
        return request;
    };
    for (const auto& learn : learnTargets)
        learn.control.setMidiLearnTarget(&application, requestFor(learn.target), nullptr);

    // One table serves the styling, the adding of children and the accessibility loop below, so a
    // caption added here gets all three.
    const std::pair<juce::Label*, const char*> captions[] = {
        {&inputCaption, "INPUT"},        {&gateCaption, "GATE"},           {&tunerCaption, "TUNER"},
        {&stompsCaption, "STOMP BOXES"}, {&amplifierCaption, "AMPLIFIER"}, {&cabinetCaption, "CABINET"},
        {&effectsCaption, "EFFECTS"},    {&midiCaption, "MIDI"},           {&outputCaption, "OUTPUT"}};
    for (auto [caption, text] : captions) {
        caption->setText(text, juce::dontSendNotification);
        caption->setColour(juce::Label::textColourId, juce::Colours::white);
        caption->setFont(juce::Font(ZelvikLookAndFeelImpl::getInterMediumTypeface()).withHeight(12.0f));
        caption->setJustificationType(juce::Justification::centred);
    }

    for (juce::Button* button :
         {static_cast<juce::Button*>(&stompsButton), static_cast<juce::Button*>(&amplifierButton),
          static_cast<juce::Button*>(&cabinetButton), static_cast<juce::Button*>(&effectsButton),
          static_cast<juce::Button*>(&tunerButton)})
        addMakeVisibleAndListen(button, -1);

    // The tuner button differs from the section buttons: its target is a `MidiBinding` constant
    // rather than one of the footer's parameter constants, and its menu uses the global-only
    // status checker.
    tunerButton.setConfigurationMenuItemStatusChecker(&MidiConfigurableControl::getGlobalOnlyMenuItemStatusChecker());
    tunerButton.setMidiLearnTarget(&application, requestFor(Vantor::MidiBinding::tunerShowHide), nullptr);
    tunerButton.addConfigurationMenuSeparator();
    // Capturing `this` is sound because the button that holds the callback is a member and goes
    // with the footer.
    tunerButton.addConfigurationMenuItem("Toggle Mini Tuner", [this] { toggleMiniTuner(); });

    addMakeVisibleAndListen(midiSettingsButton, -1);
    for (auto [caption, text] : captions)
        addAndMakeVisible(caption);
    // Listened to rather than bound: the input level lives in the session metadata, not in a host
    // parameter. `sliderValueChanged` stores it and `onIdle` reads it back. The output and gate
    // knobs below are bound to parameters instead.
    addMakeVisibleAndListen(inputLevelKnob, -1);

    addMakeVisibleAndBind(outputLevelKnob, outputLevelParameter, -1);
    addMakeVisibleAndBind(gateThresholdKnob, gateThresholdParameter, -1);

    inputLevelKnob.setValueLabel(&inputLevelValueLabel,
                                 Vantor::ParameterTextToValueMapper<double>(-12.0, 12.0, 0, 1, Vantor::String("dB")));
    outputLevelKnob.setValueLabel(&outputLevelValueLabel,
                                  Vantor::ParameterTextToValueMapper<double>(-24.0, 24.0, 0, 1, Vantor::String("dB")));
    gateThresholdKnob.setValueLabel(&gateThresholdValueLabel, GateThresholdTextMapper());

    addMakeVisibleAndListen(inputLevelListenerButton, -1);
    // Added without being made visible, unlike the controls.
    for (KnobListeningValueLabel* label : {&inputLevelValueLabel, &outputLevelValueLabel, &gateThresholdValueLabel})
        addChildComponent(label);
    for (VectorVerticalMeter* meter : {&inputLeftMeter, &outputLeftMeter, &inputRightMeter, &outputRightMeter}) {
        addAndMakeVisible(meter);
        meter->setEnabled(false);
        // Opaque tells JUCE that the meter fills its whole bounds, so what lies behind is not
        // redrawn with each change of level. A meter that left gaps would show stale pixels.
        meter->setOpaque(true);
    }
    // These four start hidden and are added after the controls, so they lie in front of them when
    // shown. A click opens the popups; the mini tuner follows the session metadata in `onIdle`.
    addChildComponent(inputLevelListener);
    addChildComponent(tunerPopup);
    addChildComponent(tunerMini);
    addChildComponent(midiSettingsPopup);

    inputLevelListenerButton.setSize(24, 24);

    // The image buttons and the knob carry no text of their own, so these titles are what a screen
    // reader announces.
    const std::pair<juce::Component*, const char*> titles[] = {
        {&inputLevelKnob, "Input Level"},     {&inputLevelListenerButton, "Input Level Listener View"},
        {&tunerButton, "Tuner View"},         {&stompsButton, "Stompboxes View"},
        {&amplifierButton, "Amplifier View"}, {&cabinetButton, "Cabinet View"},
        {&effectsButton, "Effects View"},     {&midiSettingsButton, "MIDI Settings View"}};
    for (auto [component, title] : titles)
        component->setTitle(title);
    // The captions would only repeat the titles to a screen reader, so they are left out of the
    // accessibility tree.
    for (auto [caption, text] : captions)
        caption->setAccessible(false);

    // Done once the children are set up: `resizeContent` returns early while there is no helper,
    // and it places all of them.
    initialiseResizeHelper(designWidth, designHeight);
}

// A prompt counts as up even with another modal component in front of it, because the argument
// false looks beyond the foremost one. If no prompt is modal, the learn state is left alone.
FooterComponent::~FooterComponent()
{
    // The prompt ends only after the footer has gone, when JUCE runs the callbacks of deleted modal components,
    // possibly after the processor too: disarm the learn now, while the application surely exists.
    if (midiLearnAlert != nullptr && midiLearnAlert->isCurrentlyModal(false))
        application.cancelMidiLearn();
}

// Lifts quiet levels so that they stay visible: 0 gives 0, 0.01 gives about 0.08, 0.1 gives 0.9 /
// 1.8 = 0.5, and 1 gives 1.
float FooterComponent::meterCurve(float level) noexcept
{
    // The clamp keeps the result within 0 to 1 and the divisor at 1 or more; unclamped, a level of
    // -0.125 would divide by zero.
    const float x = std::clamp(level, 0.0f, 1.0f);
    return 9.0f * x / (8.0f * x + 1.0f);
}

void FooterComponent::resizeContent()
{
    ResizeHelper* helper = getResizeHelper();
    if (helper == nullptr)
        return;

    // The two arrays are parallel: index i must name a button and its own caption, and the placing
    // loop below expects six of each.
    FilmStripToggleButton* const buttons[] = {&tunerButton,   &stompsButton,  &amplifierButton,
                                              &cabinetButton, &effectsButton, &midiSettingsButton};
    juce::Label* const buttonCaptions[] = {&tunerCaption,   &stompsCaption,  &amplifierCaption,
                                           &cabinetCaption, &effectsCaption, &midiCaption};
    for (FilmStripToggleButton* button : buttons)
        button->setTransform(juce::AffineTransform::scale(0.5f));
    inputLevelKnob.setTransform(juce::AffineTransform::scale(0.55f));
    outputLevelKnob.setTransform(juce::AffineTransform::scale(0.55f));
    gateThresholdKnob.setTransform(juce::AffineTransform::scale(0.5f));

    // Sizes are set before the centres, since a centre fixes a component's corner only once its
    // size is known.
    for (juce::Label* caption : {&inputCaption, &gateCaption, &tunerCaption, &stompsCaption, &amplifierCaption,
                                 &cabinetCaption, &effectsCaption, &midiCaption, &outputCaption})
        caption->setSize(120, 16);
    for (VectorVerticalMeter* meter : {&inputLeftMeter, &outputLeftMeter, &inputRightMeter, &outputRightMeter})
        meter->setSize(8, 112);

    helper->setChildCentrePosition(inputLevelListenerButton, 210, 808);
    // Columns 160 apart, from x 480 for the tuner to 480 + 160 * 5 = 1280 for the MIDI settings.
    for (int i = 0; i < 6; ++i) {
        helper->setChildCentrePosition(*buttons[i], 480 + 160 * i, 830);
        helper->setChildCentrePosition(*buttonCaptions[i], 480 + 160 * i, 880);
    }
    helper->setChildCentrePosition(inputLevelKnob, 160, 830);
    helper->setChildCentrePosition(outputLevelKnob, 1440, 830);
    helper->setChildCentrePosition(gateThresholdKnob, 320, 830);
    helper->setChildCentrePosition(inputCaption, 160, 880);
    helper->setChildCentrePosition(outputCaption, 1440, 880);
    helper->setChildCentrePosition(gateCaption, 320, 880);
    // Meters 8 wide with centres 11 apart leave a gap of 3 between them. The output pair mirrors
    // the distances from the right edge, but the left channel stays on the left in both pairs.
    helper->setChildCentrePosition(inputLeftMeter, 40, 830);
    helper->setChildCentrePosition(inputRightMeter, 51, 830);
    helper->setChildCentrePosition(outputLeftMeter, designWidth - 51, 830);
    helper->setChildCentrePosition(outputRightMeter, designWidth - 40, 830);
    helper->setScaledCentrePosition(inputLevelValueLabel, 160, 766);
    helper->setScaledCentrePosition(outputLevelValueLabel, 1440, 766);
    helper->setScaledCentrePosition(gateThresholdValueLabel, 320, 766);
    for (juce::Component* popup :
         {static_cast<juce::Component*>(&inputLevelListener), static_cast<juce::Component*>(&tunerPopup),
          static_cast<juce::Component*>(&midiSettingsPopup)})
        helper->setChildCentrePosition(*popup, designWidth / 2, designHeight / 2);
    // The same centre as the tuner button, so the mini tuner appears over it.
    helper->setChildCentrePosition(tunerMini, 480, 830);

    for (juce::Label* caption : {&inputCaption, &gateCaption, &tunerCaption, &stompsCaption, &amplifierCaption,
                                 &cabinetCaption, &effectsCaption, &midiCaption, &outputCaption})
        helper->setScaledFont(*caption, 16.0f);
}

// View indices run from 0 for the stomp boxes to 3 for the effects; any other index gives null.
// The loops over the four views stay in range and use the result unchecked.
FilmStripToggleButton* FooterComponent::sectionButton(int view) noexcept
{
    FilmStripToggleButton* const buttons[] = {&stompsButton, &amplifierButton, &cabinetButton, &effectsButton};
    return view >= 0 && view < 4 ? buttons[view] : nullptr;
}

// JUCE's array gives null for an index outside it, so a missing parameter reads as 0, which the
// section buttons show as off.
float FooterComponent::hostValue(int index) const
{
    juce::AudioProcessorParameter* parameter = application.getParameters()[index];
    return parameter != nullptr ? parameter->getValue() : 0.0f;
}

// Takes a normalised value, 0 to 1. A missing parameter is ignored.
void FooterComponent::setHostValue(int index, float value)
{
    if (juce::AudioProcessorParameter* parameter = application.getParameters()[index])
        parameter->setValueNotifyingHost(value);
}

// A section button has two jobs. The first click brings its view to the front; a click while that
// view is already in front switches the section on or off.
void FooterComponent::buttonClicked(juce::Button* button)
{
    for (int view = 0; view < 4; ++view) {
        if (button != sectionButton(view))
            continue;
        // If the parent is not a `Host` there is no view to bring forward, and the click goes
        // straight to the switch.
        auto* host = dynamic_cast<Host*>(getParentComponent());
        if (host != nullptr && host->getActiveView() != view) {
            host->setActiveView(view);
            repaint();
            return;
        }
        const int parameter = firstSectionParameter + view;
        // Reads the parameter as a switch with its threshold at 0.5 and writes only the end
        // values, so 0.7 becomes 0 and 0.3 becomes 1. `onIdle` uses the same threshold to dim the
        // button.
        setHostValue(parameter, hostValue(parameter) >= 0.5f ? 0.0f : 1.0f);
        return;
    }
    // Only the popup's visibility changes here; the button's lit state follows in the next idle
    // pass, which also covers a popup closed by other means.
    const std::pair<juce::Button*, juce::Component*> popups[] = {{&inputLevelListenerButton, &inputLevelListener},
                                                                 {&tunerButton, &tunerPopup},
                                                                 {&midiSettingsButton, &midiSettingsPopup}};
    for (auto [popupButton, popup] : popups)
        if (button == popupButton)
            popup->setVisible(!popup->isVisible());
}

// Other sliders are ignored. The idle pass sets the knob without notification, so reading the
// stored level back does not write it again.
void FooterComponent::sliderValueChanged(juce::Slider* slider)
{
    if (slider == &inputLevelKnob)
        application.setSessionMetadata(inputLevelKey(), Vantor::Variant(inputLevelKnob.getValue()));
}

void FooterComponent::toggleTunerView()
{
    tunerPopup.setVisible(!tunerPopup.isVisible());
}

void FooterComponent::toggleMiniTuner()
{
    tunerMini.setVisible(!tunerMini.isVisible());
    // The choice must be stored, because `onIdle` sets the visibility from the metadata and would
    // otherwise undo the toggle. With the tuner popup open, the mini tuner is hidden again on the
    // next pass and appears once the popup closes.
    application.setSessionMetadata(tunerMiniKey(), Vantor::Variant(tunerMini.isVisible()));
}

// Order matters in the tuner part: the tuner is switched according to what was on screen when the
// pass began, and the mini tuner's visibility is settled afterwards. A mini tuner that appears in
// this pass starts the tuner in the next one.
void FooterComponent::onIdle()
{
    const auto* host = dynamic_cast<const Host*>(getParentComponent());
    for (int view = 0; view < 4; ++view) {
        FilmStripToggleButton* button = sectionButton(view);
        // Two separate signs: full or 0.4 opacity tells whether the section is on, the toggle
        // state whether its view is in front. Without a `Host` no section button is lit.
        button->setAlpha(hostValue(firstSectionParameter + view) >= 0.5f ? 1.0f : 0.4f);
        button->setToggleState(host != nullptr && host->getActiveView() == view, juce::dontSendNotification);
    }

    // Notification is suppressed because `sliderValueChanged` would store the value straight back.
    inputLevelKnob.setValue(knobPositionOf(application.getSessionMetadata(inputLevelKey())),
                            juce::dontSendNotification);
    outputLevelKnob.setValue(hostValue(outputLevelParameter), juce::dontSendNotification);
    gateThresholdKnob.setValue(hostValue(gateThresholdParameter), juce::dontSendNotification);

    // Relaxed loads suffice, as each level is shown by itself and guards no other data.
    const auto& levels = application.meterLevels;
    // Inputs fill the meter at a level of 3 and outputs at 1: an input of 0.3 becomes 0.1 and
    // shows as half, as does an output of 0.1.
    inputLeftMeter.setValue(meterCurve(levels.inputLeft.load(std::memory_order_relaxed) / 3.0f));
    inputRightMeter.setValue(meterCurve(levels.inputRight.load(std::memory_order_relaxed) / 3.0f));
    outputLeftMeter.setValue(meterCurve(levels.outputLeft.load(std::memory_order_relaxed)));
    outputRightMeter.setValue(meterCurve(levels.outputRight.load(std::memory_order_relaxed)));

    // `isShowing` also needs visible parents and a window on screen, so hiding the whole editor
    // counts as off screen and the tuner is switched off.
    const bool tunerOnScreen = tunerPopup.isShowing() || tunerMini.isShowing();
    // The status is compared first so that it is written only when it has to change, not on each
    // pass.
    const float tunerStatus = application.tuner.getParameterValue(Vantor::GuitarTuner::status);
    if (tunerStatus >= 0.5f && !tunerOnScreen)
        application.tuner.setParameterValue(Vantor::GuitarTuner::status, 0.0f);
    else if (tunerStatus < 0.5f && tunerOnScreen)
        application.tuner.setParameterValue(Vantor::GuitarTuner::status, 1.0f);

    inputLevelListenerButton.setToggleState(inputLevelListener.isShowing(), juce::dontSendNotification);
    tunerButton.setToggleState(tunerPopup.isShowing(), juce::dontSendNotification);
    midiSettingsButton.setToggleState(midiSettingsPopup.isShowing(), juce::dontSendNotification);

    if (tunerPopup.isShowing())
        tunerPopup.refresh(false);

    // The popup takes the mini tuner's place without touching the stored choice, so the mini tuner
    // comes back when the popup closes.
    if (tunerPopup.isShowing()) {
        tunerMini.setVisible(false);
    } else {
        const Vantor::Variant& miniVisibility = application.getSessionMetadata(tunerMiniKey());
        // A key that is absent or holds another type than a boolean leaves the mini tuner hidden.
        tunerMini.setVisible(miniVisibility.isBool() && miniVisibility.getBool());
    }

    if (tunerMini.isShowing() && !tunerPopup.isShowing())
        tunerMini.refresh(false);
    if (inputLevelListener.isShowing())
        inputLevelListener.refresh(false);

    updateMidiLearnPrompt();
}

// Called on each idle pass to make the prompt follow the learn handler: it opens when learning
// starts and closes when learning ends. Without a handler this counts as not learning.
void FooterComponent::updateMidiLearnPrompt()
{
    const Vantor::MidiLearnHandler* handler = application.getMidiLearnHandler();
    const bool learning = handler != nullptr && handler->isLearning();
    const bool foremost =
        midiLearnAlert != nullptr && juce::Component::getCurrentlyModalComponent(0) == midiLearnAlert.get();
    if (!learning) {
        // Result 0 tells the callback that learning has ended, so it refreshes the popup's tables.
        // If another modal component is in front, nothing is closed now and a later pass tries
        // again.
        if (foremost)
            midiLearnAlert->exitModalState(0);
        return;
    }
    // A prompt that is no longer modal can still be visible, because JUCE runs the callback that
    // hides it later. Waiting for that avoids entering the modal state a second time.
    if (foremost || (midiLearnAlert != nullptr && midiLearnAlert->isVisible()))
        return;
    if (midiLearnAlert == nullptr) {
        // Kept for later learns once created. It is added hidden, and entering the modal state
        // makes it visible.
        midiLearnAlert = std::make_unique<MidiLearnAlertWindow>();
        midiLearnAlert->setAlwaysOnTop(true);
        addChildComponent(*midiLearnAlert);
    }

    // The callback holds the footer and the popup weakly: with the footer gone (the editor closed while the prompt
    // was up) the destructor has disarmed the learn already and there is nothing left to do.
    juce::Component::SafePointer<FooterComponent> footer(this);
    juce::Component::SafePointer<MidiSettingsComponent> popup(&midiSettingsPopup);
    // The prompt is a child of the footer, so the centre is taken in the footer's own coordinates.
    midiLearnAlert->setCentrePosition(getLocalBounds().getCentre());
    // The callback cancels the learn for any result but refreshes the tables only for 0. The final
    // false leaves deletion to the `unique_ptr`; otherwise the prompt would be deleted twice.
    midiLearnAlert->enterModalState(true, juce::ModalCallbackFunction::create([footer, popup](int result) {
                                        if (footer == nullptr)
                                            return;
                                        if (result == 0 && popup != nullptr)
                                            popup->refreshTables();
                                        footer->application.cancelMidiLearn();
                                        footer->midiLearnAlert->setVisible(false);
                                    }),
                                    false);
}
