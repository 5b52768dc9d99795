/*
 * Runs the view of two cabinets side by side, mostly through sideOf, which hands out the controls
 * and metadata keys of one cabinet so that the same code serves both. Automatable values live in
 * the application's parameters, while cabinet model, source type and links live in its metadata.
 * User actions write to these stores, and onIdle reads them back into the controls without
 * notification, so the stores decide what is shown. The constructor builds and binds the controls,
 * then installs the click actions, and sets up the resize helper last because it needs the
 * controls' initial sizes.
 */
#include "ui/panels/CabinetComponent.h"

#include "app_framework/ParameterTextToValueMapper.h"
#include "app_framework/juce/JuceConversions.h"
#include "product/ZelvikHostParameters.h"
#include "product/ZelvikMetadataKeys.h"
#include "ui/toolkit/ZelvikImages.h"
#include "ui/toolkit/ZelvikLookAndFeelImpl.h"

#include <cmath>

namespace {

using Keys = ZelvikMetadataKeys;

// Two cabinets of nine parameters each lie directly before the balance parameter, hence 18.
constexpr int firstCabinetParameter = ZelvikHostParameters::cabsBalance - 18;
// Per cabinet, relative to its first parameter: X, Y, Z (distance), angle, resonance, HPF, LPF, phase, level.
constexpr int distanceOffset = 2;
// Distance, angle, resonance, high-pass and low-pass run from 2 to 6 without a gap. Binding, MIDI
// learn and onIdle rely on this by computing distanceOffset + k, so the knob arrays must keep the
// same order.
constexpr int angleOffset = 3;
constexpr int resonanceOffset = 4;
constexpr int highPassOffset = 5;
constexpr int lowPassOffset = 6;
constexpr int phaseOffset = 7;
constexpr int levelOffset = 8;
// One more than levelOffset, the last offset. It must grow with any parameter added per cabinet,
// together with the 18 above.
constexpr int parametersPerCabinet = 9;
constexpr int balanceParameter = ZelvikHostParameters::cabsBalance;

// Cabinet counts from 0. The level of the second cabinet is the first parameter + 9 + 8, which is
// the index just before the balance.
constexpr int parameterOf(int cabinet, int offset)
{
    return firstCabinetParameter + cabinet * parametersPerCabinet + offset;
}

// Opacity of whatever belongs to the source not in use, for controls and for the cabinet picture
// alike.
constexpr float dimmed = 0.4f;
constexpr float iconScale = 0.75f;
constexpr int knobFrames = 111;

const char* const cabinetWarningText =
    "Error loading cabinet!\nThe cabinet files of this installation could not be read. Reinstalling the software "
    "usually repairs them.\nIf the problem persists, please contact the support.";

const char* const infoText =
    "When using external IRs, the cabinet impedance seen by the amplifier is still defined by the current Internal "
    "Cabinet selection.\nFor more accurate results, select an Internal Cabinet of the same model as the one used to "
    "capture the IR whenever possible (microphone model does not affect the impedance, so you can choose any of the "
    "available for the selected cabinet).\nIf the same cabinet model is not available, select one with the closest "
    "speaker model and configuration.\nIf the IR already contains the impedance curve into it, set the Internal "
    "Cabinet to 'Disconnected' for optimal results.";

/** Value-label ranges of the five knobs of a cabinet, in knob order. */
struct KnobText
{
    double minimum;
    double maximum;
    int decimals;
    const char* unit;
};
// Indexed by knob position modulo 5, in the order distance, angle, resonance, high-pass, low-pass.
// The last maximum passes through float and ends slightly below 22.05, so rounding it to one
// decimal gives 22.0, not 22.1.
const KnobText knobTexts[5] = {{0.0, 100.0, 0, "%"},
                               {0.0, 45.0, 0, "\xC2\xB0"},
                               {0.0, 100.0, 1, "%"},
                               {10.0, 400.0, 0, "Hz"},
                               {6.0, static_cast<double>(22.05f), 1, "KHz"}};

/** The design centres of one control of cabinet 1 and of its twin of cabinet 2. */
struct Place
{
    // Centres in design coordinates, which the resize helper converts to the current size.
    juce::Point<int> cabinet1;
    juce::Point<int> cabinet2;
};

/** Where the controls of both cabinets stand. The right half is no exact mirror of the left. */
struct Places
{
    // The table below names these members in its initialisers, and C++ requires those to follow
    // the order of declaration here.
    Place cabinetWarning, internalButton, previousMic, nextMic, nameLabel, modelBox, balanceLabel, internalTitle,
        distance, distanceLabel, linkDistance, angle, angleLabel, highPass, highPassLabel, linkHighPass, lowPass,
        lowPassLabel, linkLowPass, resonance, resonanceLabel, level, phase, positioner, impulseResponseTitle,
        impulseResponseWarning, externalButton, previousImpulseResponse, nextImpulseResponse, impulseResponseBox, info;
};

constexpr int W = CabinetComponent::designWidth;

// Previous and next keep their reading order on both sides: 141 then 181 on the left, 1418 then
// 1458 on the right, where a mirror would swap them. The knob rows are 80 units apart, from 309 to
// 629. A link button stands 60 units from its knob towards the middle, and the value label 64
// units.
const Places places{
    .cabinetWarning = {{61, 160}, {1538, 160}},
    .internalButton = {{101, 160}, {1498, 160}},
    .previousMic = {{141, 160}, {1418, 160}},
    .nextMic = {{181, 160}, {1458, 160}},
    .nameLabel = {{368, 160}, {1201, 160}},
    .modelBox = {{383, 160}, {1216, 160}},
    .balanceLabel = {{W / 2 - 184, 160}, {W / 2 + 184, 160}},
    .internalTitle = {{W / 4 - 80, 198}, {3 * (W / 4) + 80, 198}},
    .distance = {{202, 309}, {1401, 309}},
    .distanceLabel = {{266, 309}, {1337, 309}},
    .linkDistance = {{262, 309}, {1341, 309}},
    .angle = {{202, 389}, {1401, 389}},
    .angleLabel = {{266, 389}, {1337, 389}},
    .highPass = {{202, 469}, {1401, 469}},
    .highPassLabel = {{266, 469}, {1337, 469}},
    .linkHighPass = {{262, 469}, {1341, 469}},
    .lowPass = {{202, 549}, {1401, 549}},
    .lowPassLabel = {{266, 549}, {1337, 549}},
    .linkLowPass = {{262, 549}, {1341, 549}},
    .resonance = {{202, 629}, {1401, 629}},
    .resonanceLabel = {{266, 629}, {1337, 629}},
    .level = {{101, 444}, {W - 101, 444}},
    .phase = {{101, 629}, {1498, 629}},
    .positioner = {{582, 504}, {1018, 504}},
    .impulseResponseTitle = {{W / 4 - 80, 700}, {3 * (W / 4) + 80, 700}},
    .impulseResponseWarning = {{61, 740}, {1538, 740}},
    .externalButton = {{101, 740}, {1498, 740}},
    .previousImpulseResponse = {{141, 740}, {1418, 740}},
    .nextImpulseResponse = {{181, 740}, {1458, 740}},
    .impulseResponseBox = {{383, 740}, {1216, 740}},
    .info = {{585, 740}, {1014, 740}},
};

juce::Font interMedium(float height)
{
    return juce::Font(ZelvikLookAndFeelImpl::getInterMediumTypeface()).withHeight(height);
}

// Covers the full normalised range of one parameter, carries no extra data and is not a tap
// target. All learnable controls of this view get their target from here, so they differ only in
// the index.
MidiLearnTarget learnTargetFor(int parameterIndex)
{
    MidiLearnTarget target;
    target.parameterIndex = parameterIndex;
    target.min = 0.0f;
    target.max = 1.0f;
    target.data = Vantor::Variant();
    target.tap = false;
    return target;
}

} // namespace

const char* const CabinetComponent::chooserTitle = "Select an Impulse Response file to load...";
const char* const CabinetComponent::invalidFileTitle = "Error";
const char* const CabinetComponent::invalidFileMessage =
    "The selected audio file format is not valid for this plug-in.";

// The controls exist twice, as members with the suffixes 1 and 2, and JUCE components cannot be
// copied, so each is constructed in place. Labels start without a knob and are attached in
// buildControls.
CabinetComponent::CabinetComponent(ZelvikAudioApplication& owner, const juce::String& name)
    : Vantor::juce_ext::AudioApplicationEditor(owner, name), cabinetModelBox1(juce::String()),
      cabinetModelBox2(juce::String()), impulseResponseBox1(juce::String()), impulseResponseBox2(juce::String()),
      previousMicButton1(getCommonsImage("IconPrev.png"), iconScale, juce::String()),
      nextMicButton1(getCommonsImage("IconNext.png"), iconScale, juce::String()),
      previousMicButton2(getCommonsImage("IconPrev.png"), iconScale, juce::String()),
      nextMicButton2(getCommonsImage("IconNext.png"), iconScale, juce::String()),
      previousImpulseResponseButton1(getCommonsImage("IconPrev.png"), iconScale, juce::String()),
      nextImpulseResponseButton1(getCommonsImage("IconNext.png"), iconScale, juce::String()),
      previousImpulseResponseButton2(getCommonsImage("IconPrev.png"), iconScale, juce::String()),
      nextImpulseResponseButton2(getCommonsImage("IconNext.png"), iconScale, juce::String()),
      internalCabinetButton1(getCommonsImage("ButtonPower.png"), iconScale, false, juce::String()),
      internalCabinetButton2(getCommonsImage("ButtonPower.png"), iconScale, false, juce::String()),
      externalCabinetButton1(getCommonsImage("ButtonPower.png"), iconScale, false, juce::String()),
      externalCabinetButton2(getCommonsImage("ButtonPower.png"), iconScale, false, juce::String()),
      phaseButton1(getCommonsImage("ButtonPhase.png"), iconScale, false, juce::String()),
      phaseButton2(getCommonsImage("ButtonPhase.png"), iconScale, false, juce::String()),
      linkDistanceButton1(getCommonsImage("ButtonLink.png"), iconScale, false, juce::String()),
      linkDistanceButton2(getCommonsImage("ButtonLink.png"), iconScale, false, juce::String()),
      linkHighPassButton1(getCommonsImage("ButtonLink.png"), iconScale, false, juce::String()),
      linkHighPassButton2(getCommonsImage("ButtonLink.png"), iconScale, false, juce::String()),
      linkLowPassButton1(getCommonsImage("ButtonLink.png"), iconScale, false, juce::String()),
      linkLowPassButton2(getCommonsImage("ButtonLink.png"), iconScale, false, juce::String()),
      micPositioner1(&owner, "CabinetMicPositionerView"), micPositioner2(&owner, "CabinetMicPositionerView"),
      distanceKnob1(getCommonsImage("KnobDefault.png"), knobFrames, false, juce::String()),
      angleKnob1(getCommonsImage("KnobDefault.png"), knobFrames, false, juce::String()),
      resonanceKnob1(getCommonsImage("KnobDefault.png"), knobFrames, false, juce::String()),
      highPassKnob1(getCommonsImage("KnobDefault.png"), knobFrames, false, juce::String()),
      lowPassKnob1(getCommonsImage("KnobDefault.png"), knobFrames, false, juce::String()),
      distanceKnob2(getCommonsImage("KnobDefault.png"), knobFrames, false, juce::String()),
      angleKnob2(getCommonsImage("KnobDefault.png"), knobFrames, false, juce::String()),
      resonanceKnob2(getCommonsImage("KnobDefault.png"), knobFrames, false, juce::String()),
      highPassKnob2(getCommonsImage("KnobDefault.png"), knobFrames, false, juce::String()),
      lowPassKnob2(getCommonsImage("KnobDefault.png"), knobFrames, false, juce::String()),
      balanceSlider(juce::Slider::LinearVertical, juce::String()),
      levelSlider1(juce::Slider::LinearVertical, juce::String()),
      levelSlider2(juce::Slider::LinearVertical, juce::String()),
      valueLabels{{KnobListeningValueLabel(nullptr), KnobListeningValueLabel(nullptr), KnobListeningValueLabel(nullptr),
                   KnobListeningValueLabel(nullptr), KnobListeningValueLabel(nullptr), KnobListeningValueLabel(nullptr),
                   KnobListeningValueLabel(nullptr), KnobListeningValueLabel(nullptr), KnobListeningValueLabel(nullptr),
                   KnobListeningValueLabel(nullptr)}},
      impulseResponseFiles1(16), impulseResponseFiles2(16), application(owner)
{
    // Maps a cabinet name to the start of its picture file name; sideOf supplies the end. "4x12
    // Cali OS 2000 V30 TL" gives "CabCali2000", which becomes "CabCali2000Left.png" for the first
    // cabinet. Two names share each prefix. A cabinet that is not listed here is drawn without a
    // picture.
    for (const auto& [cabinet, prefix] :
         {std::pair{"4x12 Brit 60 G12VH TL", "CabBrit"}, std::pair{"4x12 Brit 60 V30 TR", "CabBrit"},
          std::pair{"4x12 Cali OS 2000 V30 TL", "CabCali2000"}, std::pair{"4x12 Cali OS 2000 V30 TR", "CabCali2000"},
          std::pair{"4x12 Cali OS 2001 V30 TL", "CabCali2001"}, std::pair{"4x12 Cali OS 2001 V30 TR", "CabCali2001"}})
        cabinetPictures.set(Vantor::String(cabinet), Vantor::String(prefix));

    // The order matters: the resize helper takes a child's size at its first placement as its
    // design size, so the sizes set in buildControls must be there before the helper is set up.
    buildControls();
    installClickActions();
    initialiseResizeHelper(designWidth, designHeight);
}

CabinetComponent::~CabinetComponent() = default;

// Returns a bundle of references to the members of one cabinet. Copying the bundle is cheap, and a
// const Side still allows its controls to be changed. The initialisers are positional: several
// neighbours have the same type, so two swapped entries would compile and quietly exchange
// controls.
CabinetComponent::Side CabinetComponent::sideOf(int cabinet)
{
    // 0 is the first cabinet; any other number falls through to the second.
    if (cabinet == 0)
        return {cabinetModelBox1,
                impulseResponseBox1,
                previousMicButton1,
                nextMicButton1,
                previousImpulseResponseButton1,
                nextImpulseResponseButton1,
                internalCabinetButton1,
                externalCabinetButton1,
                phaseButton1,
                linkDistanceButton1,
                linkHighPassButton1,
                linkLowPassButton1,
                cabinetNameLabel1,
                balanceLabel1,
                internalCabinetTitle1,
                impulseResponseTitle1,
                micPositioner1,
                distanceKnob1,
                angleKnob1,
                resonanceKnob1,
                highPassKnob1,
                lowPassKnob1,
                levelSlider1,
                cabinetWarningIcon1,
                impulseResponseWarningIcon1,
                impulseResponseInfoIcon1,
                impulseResponseFiles1,
                Keys::cab1Model,
                Keys::cab1IRPath,
                Keys::cab1Type,
                "Left.png"};
    return {cabinetModelBox2,
            impulseResponseBox2,
            previousMicButton2,
            nextMicButton2,
            previousImpulseResponseButton2,
            nextImpulseResponseButton2,
            internalCabinetButton2,
            externalCabinetButton2,
            phaseButton2,
            linkDistanceButton2,
            linkHighPassButton2,
            linkLowPassButton2,
            cabinetNameLabel2,
            balanceLabel2,
            internalCabinetTitle2,
            impulseResponseTitle2,
            micPositioner2,
            distanceKnob2,
            angleKnob2,
            resonanceKnob2,
            highPassKnob2,
            lowPassKnob2,
            levelSlider2,
            cabinetWarningIcon2,
            impulseResponseWarningIcon2,
            impulseResponseInfoIcon2,
            impulseResponseFiles2,
            Keys::cab2Model,
            Keys::cab2IRPath,
            Keys::cab2Type,
            "Right.png"};
}

// Passes on the application's own reference, not a copy. Code that wants a stable value across
// other calls should copy it, as updateCabinet does with the model.
const Vantor::Variant& CabinetComponent::metadata(const char* key)
{
    return application.getMetadata(Vantor::String(key));
}

void CabinetComponent::storeMetadata(const char* key, const Vantor::Variant& value)
{
    // Refused writes leave the stored value, which the controls show again at the next idle step.
    static_cast<void>(application.setMetadata(Vantor::String(key), value));
}

// Only the exact internal type string counts. A missing value or one that is no string therefore
// reads as external, and the view then dims the internal half.
bool CabinetComponent::isInternal(int cabinet)
{
    const Vantor::Variant& type = metadata(cabinet == 0 ? Keys::cab1Type : Keys::cab2Type);
    return type.isString() && type.getString() == Vantor::String(Keys::cabTypeInternal);
}

// The value is normalised, 0 to 1, whatever unit the label shows. The index must name an existing
// parameter, since the result is used without a test.
float CabinetComponent::parameterValue(int index) const
{
    return application.getParameters()[index]->getValue();
}

// Takes a normalised value and tells the host about the change. Used for the linked twin, which
// the user is not moving directly.
void CabinetComponent::setParameterValue(int index, float value)
{
    application.getParameters()[index]->setValueNotifyingHost(value);
}

// The result may be null; updateCabinet treats that like a cabinet that was not found.
ZelvikCabinetManager* CabinetComponent::getCabinetLibrary() const
{
    return application.audioProcessor.getCabinetManager();
}

// Runs once from the constructor. It sets looks and sizes, binds controls to parameters, adds the
// children, and then attaches listeners, MIDI learn targets and accessible titles. The order in
// which children are added is also their stacking order, the later ones in front.
void CabinetComponent::buildControls()
{
    for (juce::ImageComponent* icon :
         {&cabinetWarningIcon1, &cabinetWarningIcon2, &impulseResponseWarningIcon1, &impulseResponseWarningIcon2})
        icon->setImage(getCommonsImage("IconWarning.png"));
    impulseResponseInfoIcon1.setImage(getCommonsImage("IconInfo.png"));
    impulseResponseInfoIcon2.setImage(getCommonsImage("IconInfo.png"));

    cabinetWarningIcon1.setTooltip(cabinetWarningText);
    cabinetWarningIcon2.setTooltip(cabinetWarningText);
    impulseResponseInfoIcon1.setTooltip(infoText);
    impulseResponseInfoIcon2.setTooltip(infoText);

    for (int cabinet = 0; cabinet < 2; ++cabinet) {
        const Side side = sideOf(cabinet);
        // Titles are aligned to the outer edge of their half: left for the first cabinet, right
        // for the second.
        const juce::Justification titleJustification =
            cabinet == 0 ? juce::Justification::centredLeft : juce::Justification::centredRight;
        side.balanceLabel.setJustificationType(juce::Justification::centred);
        // The label itself ignores the mouse, so a click on it reaches whatever lies behind.
        side.balanceLabel.setInterceptsMouseClicks(false, true);
        side.nameLabel.setFont(interMedium(14.0f));
        side.nameLabel.setJustificationType(juce::Justification::centred);
        // The name label covers the model box. Letting clicks through is what allows the box
        // behind it to open.
        side.nameLabel.setInterceptsMouseClicks(false, true);
        side.internalTitle.setFont(interMedium(12.0f));
        side.impulseResponseTitle.setFont(interMedium(12.0f));
        side.internalTitle.setJustificationType(titleJustification);
        side.impulseResponseTitle.setJustificationType(titleJustification);
        side.internalTitle.setText("INTERNAL CABINET", juce::dontSendNotification);
        side.impulseResponseTitle.setText("IMPULSE RESPONSE", juce::dontSendNotification);

        // The resize helper takes the size a child has at its first placement as its design size.
        for (juce::Component* icon : {&side.cabinetWarning, &side.impulseResponseWarning, &side.info})
            icon->setSize(32, 32);
        for (juce::Component* button : std::initializer_list<juce::Component*>{
                 &side.internalButton, &side.externalButton, &side.previousMic, &side.nextMic,
                 &side.previousImpulseResponse, &side.nextImpulseResponse, &side.phaseButton, &side.linkDistance,
                 &side.linkHighPass, &side.linkLowPass})
            button->setSize(36, 36);
        side.nameLabel.setSize(330, 36);
        side.modelBox.setSize(360, 36);
        side.impulseResponseBox.setSize(360, 36);
        side.balanceLabel.setSize(72, 36);
        side.internalTitle.setSize(480, 18);
        side.impulseResponseTitle.setSize(480, 18);

        side.level.setSliderStyle(juce::Slider::LinearVertical);
        side.level.setSize(72, 320);
        // The box is read-only and sits above the slider. Its height of 36 leaves room for two
        // lines, because the suffix below starts with a line break and puts the unit under the
        // number.
        side.level.setTextBoxStyle(juce::Slider::TextBoxAbove, true, 72, 36);
        side.level.setTextValueSuffix("\ndB");
        side.level.setColour(juce::Slider::textBoxOutlineColourId, juce::Colour(0x00000000u));
        side.level.setColour(juce::Slider::textBoxBackgroundColourId, ZelvikLookAndFeelImpl::getPaletteCharcoal());
        side.level.setColour(juce::Slider::textBoxTextColourId, ZelvikLookAndFeelImpl::getPaletteWhite());
        // The slider works in decibels while its parameter is normalised, so onIdle has to convert
        // between the two.
        side.level.setRange(-18.0, 18.0, 0.1);
    }
    // The constructor created this slider as vertical; here it becomes the horizontal blend
    // control.
    balanceSlider.setSliderStyle(juce::Slider::LinearHorizontal);
    balanceSlider.setSize(320, 36);
    balanceSlider.setTextBoxStyle(juce::Slider::NoTextBox, true, 0, 0);
    // An interval of 0 means no snapping. The range equals that of the parameter, so onIdle can
    // set the value without conversion.
    balanceSlider.setRange(0.0, 1.0, 0.0);

    // Both menus are filled before this view registers as a listener of the boxes further down.
    rebuildImpulseResponseMenu(0);
    rebuildImpulseResponseMenu(1);

    addMakeVisibleAndBind(balanceSlider, balanceParameter, -1);
    addMakeVisibleAndBind(levelSlider1, parameterOf(0, levelOffset), -1);
    addMakeVisibleAndBind(levelSlider2, parameterOf(1, levelOffset), -1);
    addMakeVisibleAndBind(phaseButton1, parameterOf(0, phaseOffset), -1);
    addMakeVisibleAndBind(phaseButton2, parameterOf(1, phaseOffset), -1);

    // The warning icons are added without being made visible. updateCabinet shows or hides the
    // cabinet ones at each idle step, according to the load state.
    for (juce::ImageComponent* icon :
         {&cabinetWarningIcon1, &cabinetWarningIcon2, &impulseResponseWarningIcon1, &impulseResponseWarningIcon2})
        addChildComponent(*icon);
    addAndMakeVisible(impulseResponseInfoIcon1);
    addAndMakeVisible(impulseResponseInfoIcon2);

    // The positioner takes the first four parameters of its cabinet: X, Y, distance and angle.
    // Distance and angle are thus shared with two of the knobs, and both controls show the same
    // stored value.
    for (int cabinet = 0; cabinet < 2; ++cabinet)
        for (int local = 0; local < 4; ++local)
            sideOf(cabinet).positioner.bindParameter(parameterOf(cabinet, local), local);

    // The box's own text is made fully transparent, otherwise it would show through behind the
    // name label.
    for (ComboBoxWithClickCallback* box : {&cabinetModelBox1, &cabinetModelBox2}) {
        box->addListener(this);
        // The name label in front of the box shows the selection.
        box->setColour(juce::ComboBox::textColourId, juce::Colour(0x00000000u));
    }
    for (ComboBoxWithClickCallback* box : {&impulseResponseBox1, &impulseResponseBox2}) {
        box->setTextWhenNothingSelected("No external IR selected");
        box->addListener(this);
    }
    for (FilmStripIconButton* link : {&linkDistanceButton1, &linkDistanceButton2, &linkHighPassButton1,
                                      &linkHighPassButton2, &linkLowPassButton1, &linkLowPassButton2})
        link->addListener(this);

    // The name labels come after the model boxes in this list, which places them in front. Moving
    // them ahead would put the boxes on top.
    for (juce::Component* child : std::initializer_list<juce::Component*>{&cabinetModelBox1,
                                                                          &cabinetModelBox2,
                                                                          &impulseResponseBox1,
                                                                          &impulseResponseBox2,
                                                                          &linkDistanceButton1,
                                                                          &linkDistanceButton2,
                                                                          &linkHighPassButton1,
                                                                          &linkHighPassButton2,
                                                                          &linkLowPassButton1,
                                                                          &linkLowPassButton2,
                                                                          &previousMicButton1,
                                                                          &nextMicButton1,
                                                                          &previousMicButton2,
                                                                          &nextMicButton2,
                                                                          &previousImpulseResponseButton1,
                                                                          &nextImpulseResponseButton1,
                                                                          &previousImpulseResponseButton2,
                                                                          &nextImpulseResponseButton2,
                                                                          &internalCabinetButton1,
                                                                          &internalCabinetButton2,
                                                                          &externalCabinetButton1,
                                                                          &externalCabinetButton2,
                                                                          &balanceLabel1,
                                                                          &balanceLabel2,
                                                                          &cabinetNameLabel1,
                                                                          &cabinetNameLabel2,
                                                                          &internalCabinetTitle1,
                                                                          &internalCabinetTitle2,
                                                                          &impulseResponseTitle1,
                                                                          &impulseResponseTitle2,
                                                                          &micPositioner1,
                                                                          &micPositioner2})
        addAndMakeVisible(child);

    // Five knobs of the first cabinet, then five of the second, each group in the order of the
    // parameter offsets. i / 5 gives the cabinet and i % 5 the knob: i = 7 is the second cabinet's
    // resonance, offset 2 + 2 = 4. valueLabels uses the same numbering.
    FilmStripKnob* const knobs[numKnobs] = {&distanceKnob1, &angleKnob1,    &resonanceKnob1, &highPassKnob1,
                                            &lowPassKnob1,  &distanceKnob2, &angleKnob2,     &resonanceKnob2,
                                            &highPassKnob2, &lowPassKnob2};
    for (int i = 0; i < numKnobs; ++i)
        addMakeVisibleAndBind(*knobs[i], parameterOf(i / 5, distanceOffset + i % 5), -1);
    // A second loop, so that the labels are added after all ten knobs and lie in front of them.
    // They start hidden.
    for (int i = 0; i < numKnobs; ++i) {
        addChildComponent(valueLabels[i]);
        const KnobText& text = knobTexts[i % 5];
        knobs[i]->setValueLabel(&valueLabels[i],
                                Vantor::ParameterTextToValueMapper<double>(text.minimum, text.maximum, 0, text.decimals,
                                                                           Vantor::String(text.unit)));
    }

    // Only distance, high-pass and low-pass can be linked, so only their knobs report to
    // sliderValueChanged. Angle and resonance stay independent per cabinet.
    for (FilmStripKnob* linkable :
         {&distanceKnob1, &distanceKnob2, &highPassKnob1, &highPassKnob2, &lowPassKnob1, &lowPassKnob2})
        linkable->addListener(this);
    micPositioner1.addListener(this);
    micPositioner2.addListener(this);

    // The application itself receives the learn requests. The targets use the same index formula
    // as the bindings above; if one changes, the other must follow, or a controller would move a
    // different parameter from the one the knob shows.
    Vantor::juce_ext::MidiLearnListener* learner = &application;
    for (int i = 0; i < numKnobs; ++i)
        knobs[i]->setMidiLearnTarget(learner, learnTargetFor(parameterOf(i / 5, distanceOffset + i % 5)), nullptr);
    levelSlider1.setMidiLearnTarget(learner, learnTargetFor(parameterOf(0, levelOffset)), nullptr);
    levelSlider2.setMidiLearnTarget(learner, learnTargetFor(parameterOf(1, levelOffset)), nullptr);
    balanceSlider.setMidiLearnTarget(learner, learnTargetFor(balanceParameter), nullptr);
    phaseButton1.setMidiLearnTarget(learner, learnTargetFor(parameterOf(0, phaseOffset)), nullptr);
    phaseButton2.setMidiLearnTarget(learner, learnTargetFor(parameterOf(1, phaseOffset)), nullptr);

    for (int cabinet = 0; cabinet < 2; ++cabinet) {
        const Side side = sideOf(cabinet);
        // Titles count from one, so cabinet 0 is announced as "Cabinet 1".
        const juce::String n(cabinet + 1);
        side.internalButton.setTitle("Internal Cabinet " + n + " Model");
        side.externalButton.setTitle("External Cabinet " + n + " Impulse Response");
        side.previousMic.setTitle("Internal Cabinet " + n + " Previous Microphone");
        side.nextMic.setTitle("Internal Cabinet " + n + " Next Microphone");
        side.previousImpulseResponse.setTitle("External Cabinet " + n + " Previous Impulse Response");
        side.nextImpulseResponse.setTitle("External Cabinet " + n + " Next Impulse Response");
        side.phaseButton.setTitle("Cabinet " + n + " Phase Switch");
        side.level.setTitle("Cabinet " + n + " Output Level");
        side.angle.setTitle("Cabinet " + n + " Microphone Angle");
        side.distance.setTitle("Cabinet " + n + " Microphone Distance");
        side.highPass.setTitle("Cabinet " + n + " High Pass Filter");
        side.lowPass.setTitle("Cabinet " + n + " Low Pass Filter");
        side.resonance.setTitle("Cabinet " + n + " Resonance Level");
        // The two headings are kept from assistive technology; the buttons' titles already name
        // the internal and external cabinet.
        side.internalTitle.setAccessible(false);
        side.impulseResponseTitle.setAccessible(false);
    }
    balanceSlider.setTitle("Cabinets Blend");
}

// Gives the buttons and menus of both cabinets their actions. The lambdas capture this and copies
// of small values, not the local side, whose lifetime ends with the loop pass.
void CabinetComponent::installClickActions()
{
    for (int cabinet = 0; cabinet < 2; ++cabinet) {
        const Side side = sideOf(cabinet);
        // 1 steps forward and -1 back; the direction is the only difference between next and
        // previous.
        side.nextMic.onClick = [this, cabinet] { stepCabinet(cabinet, 1); };
        side.previousMic.onClick = [this, cabinet] { stepCabinet(cabinet, -1); };
        side.nextImpulseResponse.onClick = [this, cabinet] { stepImpulseResponse(cabinet, 1); };
        side.previousImpulseResponse.onClick = [this, cabinet] { stepImpulseResponse(cabinet, -1); };
        // The menus are rebuilt just before they open, so they show the state of that moment. The
        // model action renews the menus of both cabinets, the one below only the menu of its own
        // side.
        side.modelBox.onBeforePopup = [this] { rebuildCabinetMenus(); };
        side.impulseResponseBox.onBeforePopup = [this, cabinet] { rebuildImpulseResponseMenu(cabinet); };
        // A plain pointer to the key, so that the lambdas can capture it by value.
        const char* typeKey = side.typeKey;
        // The click only stores the new type. Toggle states and opacities follow when onIdle reads
        // it back; the repaint is for the cabinet picture, whose opacity paint takes from the
        // type.
        side.internalButton.onClick = [this, typeKey] {
            storeMetadata(typeKey, Vantor::Variant(Vantor::String(Keys::cabTypeInternal)));
            repaint();
        };
        side.externalButton.onClick = [this, typeKey] {
            storeMetadata(typeKey, Vantor::Variant(Vantor::String(Keys::cabTypeExternal)));
            repaint();
        };
        // The three keys belong to no single cabinet: the link buttons on both sides write the
        // same value, and onIdle then shows it on both.
        for (const auto& [button, key] :
             {std::pair{&side.linkDistance, Keys::cabsLinkDistance}, std::pair{&side.linkHighPass, Keys::cabsLinkHPF},
              std::pair{&side.linkLowPass, Keys::cabsLinkLPF}}) {
            // Copied into ordinary variables because lambdas cannot capture structured bindings
            // before C++20. They also outlive the temporary list of this loop as captured values.
            FilmStripIconButton* const link = button;
            const char* const linkKey = key;
            // Stores the state the button has at the moment of the click; a refused write is
            // undone on screen by the next onIdle.
            link->onClick = [this, link, linkKey] {
                storeMetadata(linkKey, Vantor::Variant(link->getToggleState()));
                repaint();
            };
        }
    }
}

// Rebuilds the menus only. Names, toggles, knobs and levels are left to onIdle.
void CabinetComponent::refresh()
{
    rebuildCabinetMenus();
    rebuildImpulseResponseMenu(0);
    rebuildImpulseResponseMenu(1);
}

// --- painting and layout ------------------------------------------------------------------------------------------

CabinetComponent::CabinetPicture CabinetComponent::cabinetPictureOf(int cabinet)
{
    // Finds picture and opacity for one cabinet. An empty result means no picture, which paint
    // handles by skipping this cabinet.
    const Side side = sideOf(cabinet);
    // A disconnected cabinet has no string here and ends at the test below.
    const Vantor::Variant& model = metadata(side.modelKey);
    if (!model.isString() || model.getString().isEmpty())
        return {};
    // The stored model continues after the cabinet name, and the part from " -" on plays no role
    // for the picture. A model starting "4x12 Brit 60 V30 TR -" is looked up as "4x12 Brit 60 V30
    // TR" and gives the prefix "CabBrit".
    const Vantor::String cabinetName = model.getString().upToFirstOccurrenceOf(Vantor::String(" -"), false);
    if (!cabinetPictures.containsKey(cabinetName))
        return {};
    const juce::String prefix = Vantor::toJuceString(cabinetPictures.get(cabinetName));
    // The suffix decides between the left and right picture. An external source dims the cabinet
    // but does not hide it.
    return {prefix + side.pictureSuffix, isInternal(cabinet) ? 1.0f : dimmed};
}

// Draws from back to front: backdrop, the two cabinets, then the fade over everything. The
// backdrop keeps its proportions, whereas cabinets and fade are stretched over the whole view.
void CabinetComponent::paint(juce::Graphics& g)
{
    const juce::Rectangle<float> bounds = getLocalBounds().toFloat();
    drawAtDisplaySize(g, backdropCopy, getCommonsImage("CabinetView.png"), bounds, juce::RectanglePlacement::centred);
    for (int cabinet = 0; cabinet < 2; ++cabinet) {
        // Each cabinet has its own kept copy, so drawing one does not disturb the other's.
        DisplayImage& copy = cabinetCopies[static_cast<std::size_t>(cabinet)];
        const CabinetPicture picture = cabinetPictureOf(cabinet);
        const juce::Image image = picture.fileName.isEmpty() ? juce::Image() : getCommonsImage(picture.fileName);
        // Covers both a cabinet without a picture and a file that gave no valid image. The kept
        // copy is released, so that no earlier picture stays in memory for this side.
        if (!image.isValid()) {
            copy.release();
            continue;
        }
        // Opacity belongs to the graphics context and would carry over, so it returns to 1 after
        // each cabinet. Without that, a dimmed first cabinet would also dim the second and the
        // fade.
        g.setOpacity(picture.alpha);
        drawAtDisplaySize(g, copy, image, bounds, juce::RectanglePlacement::stretchToFit);
        g.setOpacity(1.0f);
    }
    drawAtDisplaySize(g, fadeCopy, getCommonsImage("BackgroundFade.png"), bounds,
                      juce::RectanglePlacement::stretchToFit);
}

// Places all controls of one cabinet except the shared balance slider. It needs an existing resize
// helper; resizeContent checks that before calling.
void CabinetComponent::placeSide(int cabinet)
{
    ResizeHelper& helper = *getResizeHelper();
    const Side side = sideOf(cabinet);
    const auto at = [cabinet](const Place& place) { return cabinet == 0 ? place.cabinet1 : place.cabinet2; };
    const auto place = [&helper](juce::Component& control, juce::Point<int> centre) {
        helper.setChildCentrePosition(control, centre.x, centre.y);
    };
    // Knobs are drawn at half size. The transform comes before the placement because a JUCE scale
    // acts about the parent's origin and also moves the knob. The label is not transformed and
    // goes through the helper's scaled variant.
    const auto placeKnob = [&helper](FilmStripKnob& knob, juce::Point<int> centre, KnobListeningValueLabel& label,
                                     juce::Point<int> labelCentre) {
        knob.setTransform(juce::AffineTransform::scale(0.5f));
        helper.setChildCentrePosition(knob, centre.x, centre.y);
        helper.setScaledCentrePosition(label, labelCentre.x, labelCentre.y);
    };
    // Index of this side's first value label: 0 or 5. The additions below follow knob order, not
    // the order on screen, so resonance uses + 2 although it is the lowest knob.
    const int labels = cabinet * 5;

    place(side.cabinetWarning, at(places.cabinetWarning));
    place(side.internalButton, at(places.internalButton));
    place(side.previousMic, at(places.previousMic));
    place(side.nextMic, at(places.nextMic));
    place(side.nameLabel, at(places.nameLabel));
    place(side.modelBox, at(places.modelBox));
    place(side.balanceLabel, at(places.balanceLabel));
    place(side.internalTitle, at(places.internalTitle));
    placeKnob(side.distance, at(places.distance), valueLabels[labels], at(places.distanceLabel));
    place(side.linkDistance, at(places.linkDistance));
    placeKnob(side.angle, at(places.angle), valueLabels[labels + 1], at(places.angleLabel));
    placeKnob(side.highPass, at(places.highPass), valueLabels[labels + 3], at(places.highPassLabel));
    place(side.linkHighPass, at(places.linkHighPass));
    placeKnob(side.lowPass, at(places.lowPass), valueLabels[labels + 4], at(places.lowPassLabel));
    place(side.linkLowPass, at(places.linkLowPass));
    placeKnob(side.resonance, at(places.resonance), valueLabels[labels + 2], at(places.resonanceLabel));
    place(side.level, at(places.level));
    place(side.phaseButton, at(places.phase));
    place(side.positioner, at(places.positioner));
    place(side.impulseResponseTitle, at(places.impulseResponseTitle));
    place(side.impulseResponseWarning, at(places.impulseResponseWarning));
    place(side.externalButton, at(places.externalButton));
    place(side.previousImpulseResponse, at(places.previousImpulseResponse));
    place(side.nextImpulseResponse, at(places.nextImpulseResponse));
    place(side.impulseResponseBox, at(places.impulseResponseBox));
    place(side.info, at(places.info));

    // These sizes are in design units and replace the heights given in buildControls, so the text
    // grows and shrinks with the view.
    helper.setScaledFont(side.nameLabel, 18.0f);
    helper.setScaledFont(side.internalTitle, 16.0f);
    helper.setScaledFont(side.impulseResponseTitle, 16.0f);
}

void CabinetComponent::resizeContent()
{
    // A resize can arrive before the constructor has set up the helper; there is nothing to place
    // with until then.
    if (getResizeHelper() == nullptr)
        return;
    placeSide(0);
    placeSide(1);
    getResizeHelper()->setChildCentrePosition(balanceSlider, designWidth / 2, 160);
}

// --- periodic update ----------------------------------------------------------------------------------------------

void CabinetComponent::updateCabinet(int cabinet)
{
    // Shows the stored model, load state and source type of one cabinet. It only reads the stores
    // and sets the controls, so it can run at each idle step.
    const Side side = sideOf(cabinet);

    const Vantor::Variant model = metadata(side.modelKey);
    bool ok = true;
    // No stored model means the user has no cabinet selected. That is a valid choice, so there is
    // no warning and ok stays true.
    if (model.isVoid()) {
        side.nameLabel.setText("Disconnected", juce::dontSendNotification);
        side.cabinetWarning.setVisible(false);
    } else {
        const Vantor::String name = model.getString();
        side.nameLabel.setText(Vantor::toJuceString(name), juce::dontSendNotification);
        ZelvikCabinetManager* library = getCabinetLibrary();
        // A missing library gives -1, the same as an unknown name, and both raise the warning.
        const int index = library != nullptr ? library->indexOfCabinet(name) : -1;
        bool failed = index < 0;
        if (!failed) {
            // Reached only with a valid index. OpenFailed and every state numbered above it count
            // as failure, so the order of these state values matters: a new state that is no error
            // has to come before OpenFailed.
            const int32_t state = library->getCabinetReferences()[index].loadState;
            failed = state >= ZelvikCabinetManager::OpenFailed;
        }
        side.cabinetWarning.setVisible(failed);
        ok = !failed;
    }

    const bool internal = isInternal(cabinet);
    // The two buttons behave like a radio pair. The active one ignores the mouse, so a click can
    // only switch to the other source and never leave both off.
    side.internalButton.setToggleState(internal, juce::dontSendNotification);
    side.internalButton.setInterceptsMouseClicks(!internal, !internal);
    side.externalButton.setToggleState(!internal, juce::dontSendNotification);
    side.externalButton.setInterceptsMouseClicks(internal, internal);

    // One factor for the internal half and one for the external. With an internal source they are
    // 1.0 and 0.4, otherwise the reverse.
    const float a = internal ? 1.0f : dimmed;
    const float b = internal ? dimmed : 1.0f;
    for (juce::Component* control :
         std::initializer_list<juce::Component*>{&side.modelBox, &side.previousMic, &side.nextMic, &side.distance,
                                                 &side.angle, &side.internalTitle, &side.positioner})
        control->setAlpha(a);
    // The name also dims when its cabinet failed to load, even while the internal source is
    // active.
    side.nameLabel.setAlpha(ok ? a : dimmed);
    for (juce::Component* control :
         std::initializer_list<juce::Component*>{&side.impulseResponseBox, &side.previousImpulseResponse,
                                                 &side.nextImpulseResponse, &side.impulseResponseTitle})
        control->setAlpha(b);
    // The note about external responses fades out completely for an internal source and is
    // slightly transparent otherwise.
    side.info.setAlpha(internal ? 0.0f : 0.8f);
}

// Copies parameters and metadata into the controls. Everything is set without notification:
// otherwise a refresh would look like a user's move, write back to the parameters and set off the
// links.
void CabinetComponent::onIdle()
{
    balanceSlider.setValue(parameterValue(balanceParameter), juce::dontSendNotification);
    for (int cabinet = 0; cabinet < 2; ++cabinet) {
        const Side side = sideOf(cabinet);
        const float level = parameterValue(parameterOf(cabinet, levelOffset));
        // Maps the normalised level to the slider's decibel range: 0.5 gives -18 + 0.5 * 36 = 0
        // dB, and 0.75 gives 9 dB.
        side.level.setValue(side.level.getMinimum() + level * (side.level.getMaximum() - side.level.getMinimum()),
                            juce::dontSendNotification);
    }
    // The phase is a switch stored as a number; from 0.5 upwards it is on.
    for (int cabinet = 0; cabinet < 2; ++cabinet)
        sideOf(cabinet).phaseButton.setToggleState(parameterValue(parameterOf(cabinet, phaseOffset)) >= 0.5f,
                                                   juce::dontSendNotification);
    for (int cabinet = 0; cabinet < 2; ++cabinet) {
        const Side side = sideOf(cabinet);
        // Same order as the parameter offsets, since k is added to distanceOffset below. The knobs
        // take the normalised value directly; only their labels convert it to units.
        FilmStripKnob* const knobs[5] = {&side.distance, &side.angle, &side.resonance, &side.highPass, &side.lowPass};
        for (int k = 0; k < 5; ++k)
            knobs[k]->setValue(parameterValue(parameterOf(cabinet, distanceOffset + k)), juce::dontSendNotification);
    }

    updateCabinet(0);
    updateCabinet(1);

    // Read once and applied to both sides, so the twin buttons always agree.
    const bool linkDistance = metadata(Keys::cabsLinkDistance).getBool();
    const bool linkHighPass = metadata(Keys::cabsLinkHPF).getBool();
    const bool linkLowPass = metadata(Keys::cabsLinkLPF).getBool();
    for (FilmStripIconButton* button : {&linkDistanceButton1, &linkDistanceButton2})
        button->setToggleState(linkDistance, juce::dontSendNotification);
    for (FilmStripIconButton* button : {&linkHighPassButton1, &linkHighPassButton2})
        button->setToggleState(linkHighPass, juce::dontSendNotification);
    for (FilmStripIconButton* button : {&linkLowPassButton1, &linkLowPassButton2})
        button->setToggleState(linkLowPass, juce::dontSendNotification);

    // Truncated in single precision, so 0.999 reads 99 and not 100.
    const int share = static_cast<int>(parameterValue(balanceParameter) * 100.0f);
    // The first label takes the remainder, so the two add up to 100: a balance of 0.25 shows 75%
    // and 25%.
    balanceLabel1.setText(juce::String(100 - share) + "%", juce::dontSendNotification);
    balanceLabel2.setText(juce::String(share) + "%", juce::dontSendNotification);

    // The positioners have no value set from here and are asked to update themselves.
    micPositioner1.refresh(false);
    micPositioner2.refresh(false);
}

// --- links --------------------------------------------------------------------------------------------------------

void CabinetComponent::sliderValueChanged(juce::Slider* slider)
{
    // Connects a knob to the key that enables its link and to the same parameter of the other
    // cabinet.
    struct Link
    {
        const juce::Slider* knob;
        const char* key;
        // Parameter index, not a knob: the other knob follows through onIdle.
        int twin;
    };
    // Each linkable control appears twice, once per direction, so moving either side carries the
    // other along.
    const Link links[] = {{&distanceKnob1, Keys::cabsLinkDistance, parameterOf(1, distanceOffset)},
                          {&highPassKnob1, Keys::cabsLinkHPF, parameterOf(1, highPassOffset)},
                          {&lowPassKnob1, Keys::cabsLinkLPF, parameterOf(1, lowPassOffset)},
                          {&distanceKnob2, Keys::cabsLinkDistance, parameterOf(0, distanceOffset)},
                          {&highPassKnob2, Keys::cabsLinkHPF, parameterOf(0, highPassOffset)},
                          {&lowPassKnob2, Keys::cabsLinkLPF, parameterOf(0, lowPassOffset)}};
    // A slider matches at most one entry, and the link is looked up at the time of the move. The
    // knob's value is already normalised and is written unchanged. onIdle later sets the twin knob
    // without notification, so that update does not come back here.
    for (const Link& link : links)
        if (link.knob == slider && metadata(link.key).getBool())
            setParameterValue(link.twin, static_cast<float>(slider->getValue()));
}

void CabinetComponent::micPositionChanged(CabinetMicPositionerComponent* positioner)
{
    // Of the positioner's parameters only the distance can be linked; X, Y and angle remain
    // separate for each cabinet.
    if (!metadata(Keys::cabsLinkDistance).getBool())
        return;
    // The new distance is read from the parameter and not from the positioner, so this relies on
    // the positioner having written it before it calls. The value goes from the side that moved to
    // the other one.
    const int first = parameterOf(0, distanceOffset);
    const int second = parameterOf(1, distanceOffset);
    if (positioner == &micPositioner1)
        setParameterValue(second, parameterValue(first));
    else if (positioner == &micPositioner2)
        setParameterValue(first, parameterValue(second));
}

void CabinetComponent::comboBoxChanged(juce::ComboBox* comboBox)
{
    // Both kinds of box share this listener and are told apart by address, then handled with
    // cabinet number 0 or 1. A box that is none of the four only causes a repaint.
    if (comboBox == &cabinetModelBox1 || comboBox == &cabinetModelBox2)
        modelBoxChanged(comboBox == &cabinetModelBox1 ? 0 : 1);
    else if (comboBox == &impulseResponseBox1 || comboBox == &impulseResponseBox2)
        impulseResponseBoxChanged(comboBox == &impulseResponseBox1 ? 0 : 1);
    else
        repaint();
}
