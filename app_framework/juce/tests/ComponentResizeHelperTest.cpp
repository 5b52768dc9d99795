/*
 * Checks how a helper scales the children of a panel from design numbers to the size the panel has
 * at the moment. Sizes, centres and fonts follow the height ratio, while a left edge follows the
 * width ratio. The first placement of a child records its size as its design size, so tests set
 * the size first, then show the panel, then place the child.
 */
#include "app_framework/juce/ComponentResizeHelper.h"

#include "app_framework/juce/tests/TestApplication.h"

#include <gtest/gtest.h>

#include <optional>

namespace Vantor::juce_ext::testing {
namespace {

/** A panel designed at 1600 x 900, its helper, and a child knob inside it. */
class ComponentResizeHelperTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        JuceEnvironment::ensure();
        panel.addAndMakeVisible(knob);
    }

    // Only resizes the panel; children stay where they are until a helper call places them again.
    void showAt(int width, int height) { panel.setSize(width, height); }

    juce::Component panel;
    juce::Component knob;
    // Declared after the panel it refers to, so it is destroyed first.
    ComponentResizeHelper helper{panel, 1600, 900};
};

// Selects which of the helper's three placing calls a table row uses.
enum class Placement
{
    position,
    centre,
    centreRelative
};

struct PlacementCase
{
    const char* what;
    int shownWidth;
    int shownHeight;
    int knobWidth;
    int knobHeight;
    Placement placement;
    // Design coordinates of the edge or the centre; for centreRelative, an offset from the middle
    // of the design area.
    int x;
    int y;
    juce::Rectangle<int> expected;
};

TEST_F(ComponentResizeHelperTest, PlacesChildrenByTheScaledDesignNumbers)
{
    // At 1000 x 450 the width ratio is 0.625 and the height ratio 0.5: a left edge at 300 becomes
    // 187.5, cut to 187, while a centre at 300 becomes 150 and, less half of 50, a left edge of
    // 125. For the relative row, (800 - 200) * 0.5 - 25 = 275 and (450 + 100) * 0.5 - 25 = 250.
    const PlacementCase cases[] = {
        {"half size", 800, 450, 100, 100, Placement::position, 300, 200, {150, 100, 50, 50}},
        {"wider than the design ratio: left follows the width, size the height",
         1000,
         450,
         100,
         100,
         Placement::position,
         300,
         200,
         {187, 100, 50, 50}},
        {"centre follows the height ratio only", 1000, 450, 100, 100, Placement::centre, 300, 200, {125, 75, 50, 50}},
        {"design size", 1600, 900, 100, 100, Placement::position, 300, 200, {300, 200, 100, 100}},
        {"centre of the design area at design size",
         1600,
         900,
         100,
         100,
         Placement::centreRelative,
         0,
         0,
         {750, 400, 100, 100}},
        {"centre of the design area at half size",
         800,
         450,
         100,
         100,
         Placement::centreRelative,
         0,
         0,
         {375, 200, 50, 50}},
        {"relative offsets scale too", 800, 450, 100, 100, Placement::centreRelative, -200, 100, {275, 250, 50, 50}},
        {"a 0 x 0 knob stays 0 x 0", 800, 450, 0, 0, Placement::position, 300, 200, {150, 100, 0, 0}},
        {"a 0 x 0 knob stays 0 x 0 when enlarged", 3200, 1800, 0, 0, Placement::position, 300, 200, {600, 400, 0, 0}},
        {"sizes round halves to even (50.5 -> 50, 51.5 -> 52)",
         800,
         450,
         101,
         103,
         Placement::position,
         0,
         0,
         {0, 0, 50, 52}},
        {"edges truncate toward zero (-188.125 -> -188)",
         1000,
         450,
         100,
         100,
         Placement::position,
         -301,
         0,
         {-188, 0, 50, 50}},
        {"a third of the design", 533, 300, 100, 100, Placement::position, 300, 200, {99, 66, 33, 33}},
    };
    for (const PlacementCase& c : cases) {
        SCOPED_TRACE(c.what);
        // A new child for each row, since a reused one would keep the design size recorded at its
        // first placement.
        juce::Component child;
        panel.addAndMakeVisible(child);
        child.setSize(c.knobWidth, c.knobHeight);
        showAt(c.shownWidth, c.shownHeight);
        switch (c.placement) {
        case Placement::position:
            helper.setChildPosition(child, c.x, c.y);
            break;
        case Placement::centre:
            helper.setChildCentrePosition(child, c.x, c.y);
            break;
        case Placement::centreRelative:
            helper.setChildCentreRelative(child, c.x, c.y);
            break;
        }
        EXPECT_EQ(child.getBounds(), c.expected);
    }
}

TEST_F(ComponentResizeHelperTest, ScaleFactorIsTheHeightRatio)
{
    // 1000 x 450 gives 0.5 and 400 x 1800 gives 2.0, so the width has no say.
    const struct
    {
        int width;
        int height;
        double scale;
    } cases[] = {{1200, 675, 0.75}, {800, 450, 0.5}, {1600, 900, 1.0}, {1000, 450, 0.5}, {400, 1800, 2.0}};
    for (const auto& c : cases) {
        showAt(c.width, c.height);
        EXPECT_DOUBLE_EQ(helper.getScaleFactor(), c.scale) << c.width << " x " << c.height;
    }
    EXPECT_EQ(helper.getOriginalWidth(), 1600);
    EXPECT_EQ(helper.getOriginalHeight(), 900);
}

TEST_F(ComponentResizeHelperTest, TheFirstPlacementFixesTheDesignSizeForGood)
{
    knob.setSize(100, 100);
    showAt(800, 450);
    helper.setChildPosition(knob, 300, 200);
    ASSERT_EQ(knob.getBounds(), juce::Rectangle<int>(150, 100, 50, 50));

    // The layout code runs again at every resize with the same design numbers; the knob is 50 x 50 by now, but its
    // design size is still 100 x 100.
    showAt(1600, 900);
    helper.setChildPosition(knob, 300, 200);
    EXPECT_EQ(knob.getBounds(), juce::Rectangle<int>(300, 200, 100, 100));

    // Has no lasting effect: the recorded 100 x 100 is scaled by 0.75 to 75, not the current 10.
    // The edges, 187.5 and 112.5 by exact arithmetic, come out as 188 and 113.
    knob.setSize(10, 10);
    showAt(1200, 675);
    helper.setChildCentrePosition(knob, 300, 200);
    EXPECT_EQ(knob.getBounds(), juce::Rectangle<int>(188, 113, 75, 75)) << "centre (225, 150), size 75";
}

TEST_F(ComponentResizeHelperTest, ADeletedChildIsForgottenAndANewOneAtItsAddressRecordedAfresh)
{
    showAt(800, 450);
    // The optional constructs its component in its own storage, which makes the second one land at
    // the address of the first.
    std::optional<juce::Component> slot;
    slot.emplace();
    const juce::Component* firstAddress = &*slot;
    slot->setSize(100, 100);
    helper.setChildPosition(*slot, 0, 0);
    ASSERT_EQ(slot->getBounds().getWidth(), 50);

    slot.reset();
    slot.emplace();
    // The premise of the test: with another address, a stale record could not be mistaken for the
    // new child's.
    ASSERT_EQ(&*slot, firstAddress);
    slot->setSize(40, 20);
    helper.setChildPosition(*slot, 0, 0);
    // Half of 40 x 20. A record left over from the first component would give 50 x 50.
    EXPECT_EQ(slot->getBounds(), juce::Rectangle<int>(0, 0, 20, 10));
}

TEST_F(ComponentResizeHelperTest, ScaledCentreAndFontFollowTheHeightRatio)
{
    juce::Label label;
    showAt(1000, 450);
    helper.setScaledFont(label, 30.0f);
    EXPECT_FLOAT_EQ(label.getFont().getHeight(), 15.0f);
    showAt(1200, 675);
    // The design height is passed again rather than read back from the label, so repeated calls do
    // not compound: 30 * 0.75 = 22.5, left unrounded.
    helper.setScaledFont(label, 30.0f);
    EXPECT_FLOAT_EQ(label.getFont().getHeight(), 22.5f);

    knob.setSize(10, 10);
    helper.setScaledCentrePosition(knob, 301, 200);
    EXPECT_EQ(knob.getBounds().getCentre(), juce::Point<int>(226, 150)) << "225.75 rounds to 226";
    EXPECT_EQ(knob.getBounds().getWidth(), 10) << "not sized and not recorded";

    // Not recorded: its first real placement takes its size at that moment as the design size.
    knob.setSize(40, 40);
    // 40 * 0.75 = 30; had the centring call recorded the knob, its 10 x 10 would have been scaled
    // instead.
    helper.setChildPosition(knob, 0, 0);
    EXPECT_EQ(knob.getBounds(), juce::Rectangle<int>(0, 0, 30, 30));
}

} // namespace
} // namespace Vantor::juce_ext::testing
