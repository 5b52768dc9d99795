/*
 * Checks the wiring of a CabinetComponent in both directions: stored parameters and metadata have
 * to reach the controls at the next onIdle(), and a moved or clicked control has to store its
 * value. Each test calls build() before it uses panel; the usual round after that is a write, an
 * onIdle() and a read. In the pairs tested here cabinet 2's parameter number lies nine above
 * cabinet 1's, as with 175 and 184 or 178 and 187, and 191 is the balance between the two. Layout,
 * balance and picture cases come from row tables.
 */
#include "ui/panels/tests/CabinetPanelTestSupport.h"

#include <cmath>

namespace {

using namespace CabinetTesting;

constexpr const char* internalType = "Cab1TypeInternal";
constexpr const char* externalType = "Cab1TypeExternal";

// Layout ------------------------------------------------------------------------------------------------------------

// The controls are of several types: one accessor per member gives each as a component.
template <typename T, T CabinetComponent::*Member>
juce::Component& memberOf(CabinetComponent& panel)
{
    // The member converts to juce::Component&, so a type that does not derive from it fails to
    // compile. With the member as a template argument, each instantiation is a plain function of
    // one signature, which lets controls of different types share a table.
    return panel.*Member;
}

// One control with its centre and size in design pixels. The control is held as an accessor, not a
// reference, because the table exists before any panel does.
struct LayoutRow
{
    const char* name;
    juce::Component& (*control)(CabinetComponent&);
    int centreX;
    int centreY;
    int width;
    int height;
};

// Fills the first two fields of a LayoutRow from one member name, so a failure message cannot name
// another control than the one measured.
#define CABINET_CHILD(member) #member, &memberOf < decltype(CabinetComponent::member), &CabinetComponent::member>

// The two sides are not exact mirror images: the level sliders at 101 and 1499 add up to 1600, the
// distance knobs at 202 and 1401 to 1603. Do not derive one side's centre from the other's.
const LayoutRow layoutRows[] = {
    {CABINET_CHILD(cabinetModelBox1), 383, 160, 360, 36},
    {CABINET_CHILD(cabinetModelBox2), 1216, 160, 360, 36},
    {CABINET_CHILD(cabinetNameLabel1), 368, 160, 330, 36},
    {CABINET_CHILD(cabinetNameLabel2), 1201, 160, 330, 36},
    {CABINET_CHILD(levelSlider1), 101, 444, 72, 320},
    {CABINET_CHILD(levelSlider2), 1499, 444, 72, 320},
    {CABINET_CHILD(micPositioner1), 582, 504, 400, 400},
    {CABINET_CHILD(micPositioner2), 1018, 504, 400, 400},
    {CABINET_CHILD(distanceKnob1), 202, 309, 60, 60},
    {CABINET_CHILD(distanceKnob2), 1401, 309, 60, 60},
    {CABINET_CHILD(balanceSlider), 800, 160, 320, 36},
    {CABINET_CHILD(internalCabinetButton2), 1498, 160, 36, 36},
    {CABINET_CHILD(impulseResponseBox1), 383, 740, 360, 36},
    {CABINET_CHILD(impulseResponseInfoIcon2), 1014, 740, 32, 32},
};

struct SizeRow
{
    int width;
    int height;
};

class CabinetLayoutTest : public CabinetPanelTest, public ::testing::WithParamInterface<SizeRow>
{};

TEST_P(CabinetLayoutTest, ControlsStandAtTheirScaledCentresWithScaledSizesAndFonts)
{
    build();
    const SizeRow size = GetParam();
    panel->setSize(size.width, size.height);
    // The cast makes this a floating-point division; between two integers a panel smaller than the
    // design would get a scale of 0.
    const double k = static_cast<double>(size.height) / CabinetComponent::designHeight;
    for (const LayoutRow& row : layoutRows) {
        const juce::Rectangle<int> bounds = row.control(*panel).getBoundsInParent();
        // One pixel of slack covers rounding: at half the design size a centre of 383 comes to
        // 191.5, which whole-pixel bounds cannot show.
        EXPECT_NEAR(bounds.getCentreX(), row.centreX * k, 1.0) << row.name;
        EXPECT_NEAR(bounds.getCentreY(), row.centreY * k, 1.0) << row.name;
        EXPECT_NEAR(bounds.getWidth(), row.width * k, 1.0) << row.name;
        EXPECT_NEAR(bounds.getHeight(), row.height * k, 1.0) << row.name;
    }
    // The value label of the distance knob: only its centre is placed.
    EXPECT_NEAR(panel->valueLabels[0].getBounds().getCentreX(), 266 * k, 1.0);
    EXPECT_NEAR(panel->valueLabels[0].getBounds().getCentreY(), 309 * k, 1.0);
    // Font heights may be fractional, so unlike the bounds they get no pixel of slack.
    EXPECT_FLOAT_EQ(panel->cabinetNameLabel1.getFont().getHeight(), static_cast<float>(18 * k));
    EXPECT_FLOAT_EQ(panel->internalCabinetTitle2.getFont().getHeight(), static_cast<float>(16 * k));
    EXPECT_FLOAT_EQ(panel->impulseResponseTitle1.getFont().getHeight(), static_cast<float>(16 * k));
}

// Both sizes are 16:9. The test takes k from the height alone and applies it to x as well, so a
// row of other proportions would be measured against a scale that ignores its width.
INSTANTIATE_TEST_SUITE_P(Sizes, CabinetLayoutTest, ::testing::Values(SizeRow{1600, 900}, SizeRow{800, 450}),
                         [](const ::testing::TestParamInfo<SizeRow>& info) {
                             // GoogleTest accepts only letters, digits and underscores in these
                             // names, hence the x between the numbers.
                             return std::to_string(info.param.width) + "x" + std::to_string(info.param.height);
                         });

// Periodic update ---------------------------------------------------------------------------------------------------

struct BalanceRow
{
    float value;
    const char* left;
    const char* right;
};

class CabinetBalanceTest : public CabinetPanelTest, public ::testing::WithParamInterface<BalanceRow>
{};

TEST_P(CabinetBalanceTest, LabelsShowTruncatedShares)
{
    build();
    setParameter(191, GetParam().value);
    panel->onIdle();
    EXPECT_EQ(panel->balanceLabel1.getText(), GetParam().left);
    EXPECT_EQ(panel->balanceLabel2.getText(), GetParam().right);
    // The slider is compared as a double with the float widened, so it must neither snap to a step
    // nor round the value.
    EXPECT_DOUBLE_EQ(panel->balanceSlider.getValue(), GetParam().value);
}

// The 0.999 row tells truncation from rounding: the right share of 99.9 is cut to 99, where
// rounding would give 100. The left label takes the remaining 1, not its own 0.1 cut to 0, so the
// two texts add up to 100.
INSTANTIATE_TEST_SUITE_P(Values, CabinetBalanceTest,
                         ::testing::Values(BalanceRow{0.0f, "100%", "0%"}, BalanceRow{0.25f, "75%", "25%"},
                                           BalanceRow{0.999f, "1%", "99%"}));

// The points checked lie on the line dB = (value - 0.5) * 36: 0.5 gives 0 dB, 1.0 gives 18 dB, and
// 9 dB goes back as 9 / 36 + 0.5 = 0.75.
TEST_F(CabinetPanelTest, LevelSliderShowsDecibelsOfItsParameter)
{
    build();
    setParameter(181, 0.5f);
    setParameter(190, 1.0f);
    panel->onIdle();
    EXPECT_NEAR(panel->levelSlider1.getValue(), 0.0, 1e-9);
    EXPECT_EQ(panel->levelSlider1.getTextFromValue(panel->levelSlider1.getValue()), "0.0\ndB");
    EXPECT_NEAR(panel->levelSlider2.getValue(), 18.0, 1e-9);

    // The slider writes its position in its own range back to the parameter.
    panel->levelSlider1.setValue(9.0, juce::sendNotificationSync);
    // sendNotificationSync runs the listeners inside setValue(), so the parameter can be read here
    // without delivering messages first.
    EXPECT_NEAR(parameter(181), 0.75f, 1e-6);
}

TEST_F(CabinetPanelTest, KnobsAndPhaseFollowTheirParametersWithoutWritingBack)
{
    build();
    setParameter(177, 0.3f);
    // The phase button is a toggle on a continuous parameter, and 0.6 has to count as on.
    // Parameter 189 belongs to cabinet 2, so phaseButton1 must stay off.
    setParameter(189, 0.6f);
    panel->onIdle();
    EXPECT_NEAR(panel->resonanceKnob1.getValue(), 0.3, 1e-6);
    EXPECT_TRUE(panel->phaseButton2.getToggleState());
    EXPECT_FALSE(panel->phaseButton1.getToggleState());
    EXPECT_NEAR(parameter(177), 0.3f, 1e-6);
}

TEST_F(CabinetPanelTest, AnExternalCabinetDimsItsInternalSideAndLocksItsButton)
{
    build();
    ASSERT_TRUE(setMetadata("Cab1Type", text(externalType)));
    ASSERT_TRUE(setMetadata("Cab2Type", text(internalType)));
    panel->onIdle();

    // The list type is spelled out because the pointers are of different control types, from which
    // no common element type can be deduced.
    for (juce::Component* dimmed : std::initializer_list<juce::Component*>{
             &panel->cabinetModelBox1, &panel->previousMicButton1, &panel->nextMicButton1, &panel->distanceKnob1,
             &panel->angleKnob1, &panel->internalCabinetTitle1, &panel->micPositioner1})
        EXPECT_FLOAT_EQ(dimmed->getAlpha(), 0.4f) << dimmed->getName();
    for (juce::Component* full :
         std::initializer_list<juce::Component*>{&panel->impulseResponseBox1, &panel->previousImpulseResponseButton1,
                                                 &panel->nextImpulseResponseButton1, &panel->impulseResponseTitle1})
        EXPECT_FLOAT_EQ(full->getAlpha(), 1.0f);
    // The info icon has levels of its own: 0.8 beside an external cabinet and 0 beside an internal
    // one, not the 1.0 and 0.4 of the controls around it.
    EXPECT_FLOAT_EQ(panel->impulseResponseInfoIcon1.getAlpha(), 0.8f);
    EXPECT_TRUE(panel->externalCabinetButton1.getToggleState());
    EXPECT_FALSE(panel->internalCabinetButton1.getToggleState());
    // getInterceptsMouseClicks() answers through its two reference arguments. The button of the
    // chosen type has to refuse clicks, which leaves the other button as the way to switch.
    bool takesClicks = true;
    bool childrenTakeClicks = true;
    panel->externalCabinetButton1.getInterceptsMouseClicks(takesClicks, childrenTakeClicks);
    EXPECT_FALSE(takesClicks);
    panel->internalCabinetButton1.getInterceptsMouseClicks(takesClicks, childrenTakeClicks);
    EXPECT_TRUE(takesClicks);

    // Cabinet 2's key takes cabinet 1's texts.
    EXPECT_TRUE(panel->internalCabinetButton2.getToggleState());
    EXPECT_FLOAT_EQ(panel->cabinetModelBox2.getAlpha(), 1.0f);
    EXPECT_FLOAT_EQ(panel->impulseResponseBox2.getAlpha(), 0.4f);
    EXPECT_FLOAT_EQ(panel->impulseResponseInfoIcon2.getAlpha(), 0.0f);
}

TEST_F(CabinetPanelTest, TypeButtonsStoreTheOtherTypeAndFollowTheStoredOne)
{
    build();
    ASSERT_TRUE(setMetadata("Cab1Type", text(internalType)));
    panel->onIdle();
    panel->externalCabinetButton1.triggerClick();
    // triggerClick() posts the click as a message instead of running it, so the queue has to be
    // delivered before the stored text can change.
    PanelTesting::deliverPendingMessages(10);
    EXPECT_EQ(storedText("Cab1Type"), externalType);
    panel->onIdle();
    EXPECT_TRUE(panel->externalCabinetButton1.getToggleState());

    // Whatever the buttons show in between, the next step shows the stored type again.
    panel->internalCabinetButton1.setToggleState(true, juce::dontSendNotification);
    // dontSendNotification changes the shown state alone, so the metadata keeps the external type
    // that the next onIdle() has to restore.
    panel->externalCabinetButton1.setToggleState(false, juce::dontSendNotification);
    panel->onIdle();
    EXPECT_FALSE(panel->internalCabinetButton1.getToggleState());
    EXPECT_TRUE(panel->externalCabinetButton1.getToggleState());

    panel->internalCabinetButton1.triggerClick();
    PanelTesting::deliverPendingMessages(10);
    EXPECT_EQ(storedText("Cab1Type"), internalType);
}

TEST_F(CabinetPanelTest, AnUnknownModelWarnsAndAVoidModelReadsDisconnected)
{
    build();
    ASSERT_TRUE(setMetadata("Cab1Type", text(internalType)));
    // The write succeeds although the library lacks this model: storing a name and finding its
    // cabinet are separate, and the failure shows at the update.
    ASSERT_TRUE(setMetadata("Cab1Model", text("Nowhere - M9")));
    panel->onIdle();
    EXPECT_EQ(panel->cabinetNameLabel1.getText(), "Nowhere - M9");
    EXPECT_TRUE(panel->cabinetWarningIcon1.isVisible());
    EXPECT_FLOAT_EQ(panel->cabinetNameLabel1.getAlpha(), 0.4f);
    EXPECT_TRUE(panel->cabinetWarningIcon1.getTooltip().startsWith("Error loading cabinet!\n"));

    // A void value is a state of its own, not an unknown name: the label returns to full opacity
    // and the warning left by the earlier model has to go.
    ASSERT_TRUE(setMetadata("Cab1Model", Vantor::Variant()));
    panel->onIdle();
    EXPECT_EQ(panel->cabinetNameLabel1.getText(), "Disconnected");
    EXPECT_FALSE(panel->cabinetWarningIcon1.isVisible());
    EXPECT_FLOAT_EQ(panel->cabinetNameLabel1.getAlpha(), 1.0f);

    ASSERT_TRUE(setMetadata("Cab1Model", text("C1 - M2")));
    panel->onIdle();
    EXPECT_FALSE(panel->cabinetWarningIcon1.isVisible());
    EXPECT_EQ(panel->cabinetNameLabel1.getText(), "C1 - M2");
}

struct PictureRow
{
    const char* name;
    int cabinet;
    const char* model;
    const char* type;
    const char* fileName;
    // Compared only when fileName is not empty, so the 0 in the Unknown row is a filler.
    float alpha;
};

class CabinetPictureTest : public CabinetPanelTest, public ::testing::WithParamInterface<PictureRow>
{};

TEST_P(CabinetPictureTest, PaintsThePictureOfTheCabinetPart)
{
    build();
    const PictureRow& row = GetParam();
    const std::string cabinet = row.cabinet == 0 ? "Cab1" : "Cab2";
    // Cabinet names the test library lacks are stored as they are; the picture goes by the name alone.
    ASSERT_TRUE(setMetadata((cabinet + "Model").c_str(), text(row.model)));
    ASSERT_TRUE(setMetadata((cabinet + "Type").c_str(), text(row.type)));
    // No onIdle() runs before this call: the picture has to follow from the stored metadata, not
    // from what the panel last showed.
    const CabinetComponent::CabinetPicture picture = panel->cabinetPictureOf(row.cabinet);
    EXPECT_EQ(picture.fileName, row.fileName);
    if (picture.fileName.isNotEmpty()) {
        EXPECT_FLOAT_EQ(picture.alpha, row.alpha);
        EXPECT_TRUE(getCommonsImage(picture.fileName).isValid()) << row.fileName;
    }
}

// Part of the model text picks the file and the cabinet index picks the side: "Cali OS 2001" at
// index 0 gives CabCali2001Left.png. The NoSeparator row shows that the " - " and the microphone
// after it may be absent.
INSTANTIATE_TEST_SUITE_P(Models, CabinetPictureTest,
                         ::testing::Values(PictureRow{"Cali2001Internal", 0, "4x12 Cali OS 2001 V30 TR - Dyn 57",
                                                      internalType, "CabCali2001Left.png", 1.0f},
                                           PictureRow{"Cali2001External", 0, "4x12 Cali OS 2001 V30 TR - Dyn 57",
                                                      externalType, "CabCali2001Left.png", 0.4f},
                                           PictureRow{"BritRight", 1, "4x12 Brit 60 G12VH TL - Con 414", internalType,
                                                      "CabBritRight.png", 1.0f},
                                           PictureRow{"NoSeparator", 1, "4x12 Cali OS 2000 V30 TL", internalType,
                                                      "CabCali2000Right.png", 1.0f},
                                           PictureRow{"Unknown", 0, "C1 - M1", internalType, "", 0.0f}),
                         [](const ::testing::TestParamInfo<PictureRow>& info) { return std::string(info.param.name); });

TEST_F(CabinetPanelTest, APictureChangesWhatIsPaintedOverTheDisc)
{
    build();
    // Paints the panel anew at each call and samples one fixed pixel, so a new colour comes from
    // the metadata written in between. At scale 1 image and panel pixels agree, and the
    // coordinates fit a panel at its design size.
    const auto pixelAtDisc = [this] {
        const juce::Image snapshot = panel->createComponentSnapshot(panel->getLocalBounds(), false, 1.0f);
        // Beside the pointer, inside the left disc.
        return snapshot.getPixelAt(582 - 100, 504);
    };
    ASSERT_TRUE(setMetadata("Cab1Model", Vantor::Variant()));
    const juce::Colour bare = pixelAtDisc();
    ASSERT_TRUE(setMetadata("Cab1Model", text("4x12 Brit 60 V30 TR - Dyn 57")));
    ASSERT_TRUE(setMetadata("Cab1Type", text(internalType)));
    const juce::Colour internal = pixelAtDisc();
    ASSERT_TRUE(setMetadata("Cab1Type", text(externalType)));
    const juce::Colour external = pixelAtDisc();
    EXPECT_NE(bare, internal);
    EXPECT_NE(internal, external);
}

// Links -------------------------------------------------------------------------------------------------------------

TEST_F(CabinetPanelTest, ALinkedHighPassKnobCopiesToItsTwinWhichFollowsWithoutWritingBack)
{
    build();
    ASSERT_TRUE(setMetadata("CabsLinkHPF", Vantor::Variant(true)));
    setParameter(187, 0.1f);
    // Both twins start at 0.1, so a 0.3 in 178 can come only from the copy.
    setParameter(178, 0.1f);
    panel->onIdle();

    panel->highPassKnob2.setValue(0.3, juce::sendNotificationSync);
    EXPECT_NEAR(parameter(187), 0.3f, 1e-6);
    EXPECT_NEAR(parameter(178), 0.3f, 1e-6);

    // The twin follows at the update; a write from it would show as a change of 187 after it moved.
    setParameter(187, 0.2f);
    panel->onIdle();
    EXPECT_NEAR(panel->highPassKnob1.getValue(), 0.3, 1e-6);
    // A write-back by knob 1 would carry its 0.3 through the link and over the 0.2 stored here.
    EXPECT_NEAR(parameter(187), 0.2f, 1e-6);
    EXPECT_TRUE(panel->linkHighPassButton1.getToggleState());
    EXPECT_TRUE(panel->linkHighPassButton2.getToggleState());
}

TEST_F(CabinetPanelTest, WithoutTheLinkNothingIsCopied)
{
    build();
    ASSERT_TRUE(setMetadata("CabsLinkHPF", Vantor::Variant(false)));
    // The low-pass link is on while the high-pass link is off: a panel that took one flag for the
    // other would copy 0.3 to 178.
    ASSERT_TRUE(setMetadata("CabsLinkLPF", Vantor::Variant(true)));
    setParameter(178, 0.1f);
    panel->highPassKnob2.setValue(0.3, juce::sendNotificationSync);
    EXPECT_NEAR(parameter(187), 0.3f, 1e-6);
    EXPECT_NEAR(parameter(178), 0.1f, 1e-6);
}

TEST_F(CabinetPanelTest, LinkButtonsStoreTheirStateAndFollowTheStoredFlag)
{
    build();
    ASSERT_TRUE(setMetadata("CabsLinkDistance", Vantor::Variant(false)));
    panel->onIdle();
    // The click goes to button 2 and the result is read from button 1, since both stand for the
    // same flag.
    panel->linkDistanceButton2.triggerClick();
    PanelTesting::deliverPendingMessages(10);
    ASSERT_TRUE(metadata("CabsLinkDistance").isBool());
    EXPECT_TRUE(metadata("CabsLinkDistance").getBool());
    panel->onIdle();
    EXPECT_TRUE(panel->linkDistanceButton1.getToggleState());

    // A refused write (not a bool) leaves the flag, and both buttons show the stored value.
    EXPECT_FALSE(setMetadata("CabsLinkDistance", text("yes")));
    panel->linkDistanceButton1.setToggleState(false, juce::dontSendNotification);
    panel->onIdle();
    EXPECT_TRUE(panel->linkDistanceButton1.getToggleState());
    EXPECT_TRUE(panel->linkDistanceButton2.getToggleState());
}

TEST_F(CabinetPanelTest, AnXOnlyDragOfTheSecondPositionerCopiesItsDistanceWhileLinked)
{
    build();
    ASSERT_TRUE(setMetadata("CabsLinkDistance", Vantor::Variant(true)));
    setParameter(182, 0.5f);
    setParameter(183, 0.5f);
    setParameter(184, 0.6f);
    // Cabinet 1's distance starts away from cabinet 2's 0.6, so the copy can be seen although the
    // drag leaves the distance alone.
    setParameter(175, 0.1f);
    panel->onIdle();

    CabinetMicPositionerComponent& positioner = panel->micPositioner2;
    // The design centre, on the pointer: the positioner is at its design size in a panel at its design size.
    const juce::Point<float> centre(200.0f, 200.0f);
    // A press beside the pointer starts no drag; without this check a misplaced pointer would
    // surface later as a wrong parameter value.
    ASSERT_TRUE(positioner.pointer.getBoundsInParent().contains(centre.toInt()));
    const juce::Point<float> end = centre.translated(30.0f, 0.0f);
    const juce::ModifierKeys left(juce::ModifierKeys::leftButtonModifier);
    positioner.mouseDown(PanelTesting::mouseEvent(positioner, left, centre, centre));
    positioner.mouseDrag(PanelTesting::mouseEvent(positioner, left, end, centre, 1, true));
    positioner.mouseUp(PanelTesting::mouseEvent(positioner, left, end, centre, 1, true));

    // The full range spans 320 pixels, so 30 pixels add 0.09375 and 0.5 becomes 0.59375.
    EXPECT_NEAR(parameter(182), 0.5f + 30.0f / 320.0f, 1e-6);
    EXPECT_NEAR(parameter(183), 0.5f, 1e-6);
    // The copy hangs on the position change as such, not on a changed distance: 184 keeps its 0.6
    // and 175 still takes it.
    EXPECT_NEAR(parameter(175), 0.6f, 1e-6);
    EXPECT_NEAR(parameter(184), 0.6f, 1e-6);
}

TEST_F(CabinetPanelTest, DistanceKnobsAndPositionersAreBoundToTheirCabinetsParameters)
{
    build();
    panel->distanceKnob1.setValue(0.7, juce::sendNotificationSync);
    panel->angleKnob2.setValue(0.2, juce::sendNotificationSync);
    panel->lowPassKnob1.setValue(0.9, juce::sendNotificationSync);
    EXPECT_NEAR(parameter(175), 0.7f, 1e-6);
    EXPECT_NEAR(parameter(185), 0.2f, 1e-6);
    EXPECT_NEAR(parameter(179), 0.9f, 1e-6);
    // 2 and 3 are the positioner's local indices for distance and angle. It shares these
    // parameters with the knobs, so it has to read their new values without an update.
    EXPECT_NEAR(panel->micPositioner1.readParameter(2), 0.7f, 1e-6);
    EXPECT_NEAR(panel->micPositioner2.readParameter(3), 0.2f, 1e-6);
    // MIDI learn has to aim at the number the control itself writes, or a learned controller would
    // move another parameter.
    EXPECT_EQ(panel->distanceKnob1.getMidiLearnTarget().parameterIndex, 175);
    EXPECT_EQ(panel->balanceSlider.getMidiLearnTarget().parameterIndex, 191);
    EXPECT_EQ(panel->phaseButton2.getMidiLearnTarget().parameterIndex, 189);
}

} // namespace
