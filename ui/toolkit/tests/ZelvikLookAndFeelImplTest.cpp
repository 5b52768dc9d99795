/*
 * Checks the toolkit's look-and-feels: colours, corner and thumb sizes, fonts, the lifetime of
 * shared instances, and what the drawing methods leave on an image. The drawing tests paint onto a
 * transparent image or take a snapshot, then compare it with a reference, count pixels that meet a
 * condition, or probe single points. Where a test sets a look-and-feel on a component it clears it
 * again, since JUCE expects no user to be left when a look-and-feel is destroyed. Tables of rows
 * feed the parameterised tests, and each row's name becomes part of the test's name.
 */
#include "ui/toolkit/ZelvikLookAndFeelImpl.h"
#include "ui/toolkit/PopupAlertsLookAndFeel.h"
#include "ui/toolkit/TessaryLookAndFeel.h"
#include "ui/toolkit/TessaryUserProfileLookAndFeel.h"
#include "ui/toolkit/ZelvikLookAndFeel.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

juce::Image blankImage(int width, int height)
{
    return juce::Image(juce::Image::ARGB, width, height, true);
}

// Exact comparison with no tolerance, alpha included. Images of different size are unequal at
// once, which also keeps the loop within both.
bool sameImages(const juce::Image& a, const juce::Image& b)
{
    if (a.getWidth() != b.getWidth() || a.getHeight() != b.getHeight())
        return false;
    for (int y = 0; y < a.getHeight(); ++y) {
        for (int x = 0; x < a.getWidth(); ++x)
            if (a.getPixelAt(x, y) != b.getPixelAt(x, y))
                return false;
    }
    return true;
}

int countPixelsWhere(const juce::Image& image, const std::function<bool(juce::Colour)>& predicate)
{
    int count = 0;
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            count += predicate(image.getPixelAt(x, y)) ? 1 : 0;
    return count;
}

// Picks out white text by its colour: brightness is the largest channel over 255, so the editing
// outline of 0x95 has about 0.58 and does not count, and neither does the slate 0xFF36454B at
// about 0.29.
bool isBright(juce::Colour c)
{
    return c.getAlpha() > 0 && c.getBrightness() > 0.75f && c.getSaturation() < 0.2f;
}

class ZelvikLookAndFeelImplTest : public ::testing::Test
{
protected:
    ZelvikLookAndFeelImpl lookAndFeel;
};

// ---- Colours ---------------------------------------------------------------------------------------------------

struct ColourRow
{
    // Serves as the test's name suffix, so it must be unique within the table and consist of
    // letters, digits and underscores.
    const char* name;
    int colourId;
    juce::uint32 argb;
};

class ZelvikLookAndFeelColourTest : public ::testing::TestWithParam<ColourRow>
{
protected:
    ZelvikLookAndFeelImpl lookAndFeel;
};

TEST_P(ZelvikLookAndFeelColourTest, HasTheDerivedValue)
{
    // Compares alpha together with the colour, which matters for the half-transparent arrow,
    // 0x80FFFFFF.
    EXPECT_EQ(lookAndFeel.findColour(GetParam().colourId).getARGB(), GetParam().argb);
}

INSTANTIATE_TEST_SUITE_P(
    Table, ZelvikLookAndFeelColourTest,
    ::testing::Values(ColourRow{"ComboButton", juce::ComboBox::buttonColourId, 0xFF323E44u},
                      ColourRow{"PopupHighlight", juce::PopupMenu::highlightedBackgroundColourId, 0xFF323E44u},
                      ColourRow{"TextButtonOn", juce::TextButton::buttonOnColourId, 0xFF2F383Du},
                      ColourRow{"TooltipText", juce::TooltipWindow::textColourId, 0xFF282C30u},
                      ColourRow{"ListBackground", juce::ListBox::backgroundColourId, 0xFF282C30u},
                      ColourRow{"ComboArrow", juce::ComboBox::arrowColourId, 0x80FFFFFFu},
                      ColourRow{"WindowBackground", juce::ResizableWindow::backgroundColourId, 0xFF202428u},
                      ColourRow{"SliderThumb", juce::Slider::thumbColourId, 0xFF36454Bu}),
    [](const ::testing::TestParamInfo<ColourRow>& info) { return std::string(info.param.name); });

TEST_F(ZelvikLookAndFeelImplTest, WidgetBackgroundIsBlack)
{
    EXPECT_EQ(lookAndFeel.getCurrentColourScheme()
                  .getUIColour(juce::LookAndFeel_V4::ColourScheme::widgetBackground)
                  .getARGB(),
              0xFF000000u);
}

TEST(ZelvikLookAndFeelFamilyTest, AColourSetOnOneLeavesTheOthersUnchanged)
{
    // The holders keep the shared instances alive, so the raw pointers collected below stay valid
    // for the whole test.
    ZelvikLookAndFeel::Usage product;
    PopupAlertsLookAndFeel::Usage alerts;
    TessaryLookAndFeel::Usage service;
    const std::shared_ptr<TessaryUserProfileLookAndFeel> profile = TessaryUserProfileLookAndFeel::getShared();

    std::vector<juce::LookAndFeel*> all{&product.get(), &alerts.get(), &service.get(), profile.get()};
    for (juce::LookAndFeel* changed : all) {
        changed->setColour(juce::Label::textColourId, juce::Colours::red);
        for (juce::LookAndFeel* other : all) {
            if (other != changed) {
                EXPECT_EQ(other->findColour(juce::Label::textColourId), juce::Colours::white);
            }
        }
        // Back to white, because the next round expects white on this one while another is red.
        changed->setColour(juce::Label::textColourId, juce::Colours::white);
    }
}

TEST(ZelvikLookAndFeelFamilyTest, SharedInstancesLiveExactlyWhileHeld)
{
    // Holds only if nothing earlier in the process still keeps a Usage; a holder left over from
    // another test would fail here.
    EXPECT_EQ(PopupAlertsLookAndFeel::getInstanceIfHeld(), nullptr);
    EXPECT_EQ(TessaryLookAndFeel::getInstanceIfHeld(), nullptr);
    {
        PopupAlertsLookAndFeel::Usage first;
        PopupAlertsLookAndFeel::Usage second;
        TessaryLookAndFeel::Usage service;
        EXPECT_EQ(&first.get(), &second.get());
        EXPECT_EQ(PopupAlertsLookAndFeel::getInstanceIfHeld(), &first.get());
        // Only the product's own look-and-feel becomes JUCE's default.
        EXPECT_NE(&juce::LookAndFeel::getDefaultLookAndFeel(), static_cast<juce::LookAndFeel*>(&first.get()));
    }
    EXPECT_EQ(PopupAlertsLookAndFeel::getInstanceIfHeld(), nullptr);
    EXPECT_EQ(TessaryLookAndFeel::getInstanceIfHeld(), nullptr);

    // A weak pointer does not prolong the life of the object, so it can tell that the last shared
    // pointer released it.
    std::weak_ptr<TessaryUserProfileLookAndFeel> weak;
    {
        auto one = TessaryUserProfileLookAndFeel::getShared();
        auto two = TessaryUserProfileLookAndFeel::getShared();
        EXPECT_EQ(one, two);
        weak = one;
    }
    EXPECT_TRUE(weak.expired());
}

// ---- Rules -----------------------------------------------------------------------------------------------------

struct RadiusRow
{
    const char* name;
    int width;
    int height;
    float expected;
};

class ZelvikLookAndFeelCornerTest : public ::testing::TestWithParam<RadiusRow>
{};

TEST_P(ZelvikLookAndFeelCornerTest, FollowsTheControlRule)
{
    EXPECT_NEAR(ZelvikLookAndFeelImpl::getControlCornerRadius(GetParam().width, GetParam().height), GetParam().expected,
                1e-6f);
}

// The rows fit a radius of 0.4 times half the smaller side, the half rounded down, with a cap of
// 8. For 30 by 17, 17 / 2 gives 8, times 0.4 is 3.2; for 31 by 9, 4 gives 1.6; for 200 by 60, 30
// would give 12 and is capped to 8. A width of 0 gives 0.
INSTANTIATE_TEST_SUITE_P(Table, ZelvikLookAndFeelCornerTest,
                         ::testing::Values(RadiusRow{"Small", 30, 17, 3.2f}, RadiusRow{"OddSides", 31, 9, 1.6f},
                                           RadiusRow{"Capped", 200, 60, 8.0f}, RadiusRow{"Empty", 0, 40, 0.0f}),
                         [](const ::testing::TestParamInfo<RadiusRow>& info) { return std::string(info.param.name); });

struct ThumbRow
{
    const char* name;
    bool horizontal;
    int width;
    int height;
    int expected;
};

class ZelvikLookAndFeelThumbTest : public ::testing::TestWithParam<ThumbRow>
{
protected:
    ZelvikLookAndFeelImpl lookAndFeel;
};

// The cross extent is the height of a horizontal slider and the width of a vertical one. A height
// of 10 gives 8.5, cut to 8; a width of 13 gives 11.05, cut to 11; 40 and 100 give 34 and 85,
// capped at 12.
TEST_P(ZelvikLookAndFeelThumbTest, IsEightyFivePercentOfTheCrossExtentAtMostTwelve)
{
    juce::Slider slider(GetParam().horizontal ? juce::Slider::LinearHorizontal : juce::Slider::LinearVertical,
                        juce::Slider::NoTextBox);
    slider.setSize(GetParam().width, GetParam().height);
    EXPECT_EQ(lookAndFeel.getSliderThumbRadius(slider), GetParam().expected);
}

// The thin and narrow rows reveal swapped sides: measured along their length of 200, both would
// come out as 12.
INSTANTIATE_TEST_SUITE_P(Table, ZelvikLookAndFeelThumbTest,
                         ::testing::Values(ThumbRow{"HorizontalThin", true, 200, 10, 8},
                                           ThumbRow{"HorizontalTall", true, 200, 40, 12},
                                           ThumbRow{"VerticalNarrow", false, 13, 200, 11},
                                           ThumbRow{"VerticalWide", false, 100, 20, 12}),
                         [](const ::testing::TestParamInfo<ThumbRow>& info) { return std::string(info.param.name); });

TEST_F(ZelvikLookAndFeelImplTest, AlertFontsAreTheInterFaces)
{
    struct Row
    {
        juce::Font font;
        const char* style;
        float height;
    };
    const Row rows[] = {{lookAndFeel.getAlertWindowTitleFont(), "Bold", 18.0f},
                        {lookAndFeel.getAlertWindowMessageFont(), "Medium", 16.0f},
                        {lookAndFeel.getPopupMenuFont(), "Medium", 16.0f},
                        {lookAndFeel.getAlertWindowFont(), "Medium", 14.0f}};
    for (const Row& row : rows) {
        EXPECT_EQ(row.font.getTypefaceName(), "Inter");
        EXPECT_EQ(row.font.getTypefaceStyle(), row.style);
        EXPECT_FLOAT_EQ(row.font.getHeight(), row.height);
    }
    // Compares the typeface object itself, so the title font has to use the shared bold face
    // rather than an equal copy.
    EXPECT_EQ(lookAndFeel.getAlertWindowTitleFont().getTypefacePtr(), ZelvikLookAndFeelImpl::getInterBoldTypeface());
}

TEST_F(ZelvikLookAndFeelImplTest, ComboTextLeavesTwentyPixelsEachSide)
{
    juce::ComboBox box;
    box.setSize(150, 30);
    juce::Label label;
    lookAndFeel.positionComboBoxText(box, label);
    // 150 wide less 20 at each side leaves 110; 30 high less 1 at top and bottom leaves 28.
    EXPECT_EQ(label.getBounds(), juce::Rectangle<int>(20, 1, 110, 28));
    EXPECT_EQ(label.getJustificationType(), juce::Justification::centred);
    EXPECT_EQ(label.getFont().getTypefaceStyle(), "Medium");
    EXPECT_FLOAT_EQ(label.getFont().getHeight(), 16.0f);
}

// ---- Typefaces -------------------------------------------------------------------------------------------------

TEST(ZelvikTypefaceTest, EveryEmbeddedFaceHasAGlyphForEight)
{
    const juce::Typeface::Ptr faces[] = {
        ZelvikLookAndFeelImpl::getInterMediumTypeface(), ZelvikLookAndFeelImpl::getInterBoldTypeface(),
        ZelvikLookAndFeelImpl::getInterMediumItalicTypeface(), ZelvikLookAndFeelImpl::getAlarmClockTypeface()};
    for (const auto& face : faces) {
        ASSERT_NE(face, nullptr);
        // Turns the digit into an outline, so a face that loads but has no glyph for it shows as
        // an empty path.
        juce::GlyphArrangement glyphs;
        glyphs.addLineOfText(juce::Font(face).withHeight(40.0f), "8", 0.0f, 40.0f);
        juce::Path path;
        glyphs.createPath(path);
        EXPECT_FALSE(path.isEmpty()) << face->getName() << " " << face->getStyle();
        EXPECT_GT(path.getBounds().getHeight(), 10.0f);
    }
    EXPECT_EQ(ZelvikLookAndFeelImpl::getInterMediumItalicTypeface()->getStyle(), "Medium Italic");
}

TEST(ZelvikTypefaceTest, BoldIsWiderThanMedium)
{
    const juce::String text = "Amplifier 88";
    const float medium =
        juce::Font(ZelvikLookAndFeelImpl::getInterMediumTypeface()).withHeight(20.0f).getStringWidthFloat(text);
    const float bold =
        juce::Font(ZelvikLookAndFeelImpl::getInterBoldTypeface()).withHeight(20.0f).getStringWidthFloat(text);
    // The 2 percent margin keeps rounding from passing for a difference; if both calls fell back
    // to one face, the widths would be equal and the test would fail.
    EXPECT_GT(bold, medium * 1.02f);
}

TEST_F(ZelvikLookAndFeelImplTest, InterMediumIsTheDefaultSansSerif)
{
    // A font made from a height alone names the default sans-serif, and the look-and-feel decides
    // which face that is.
    EXPECT_EQ(lookAndFeel.getTypefaceForFont(juce::Font(14.0f)), ZelvikLookAndFeelImpl::getInterMediumTypeface());
}

// ---- Drawing edge cases ----------------------------------------------------------------------------------------

juce::Image drawnCaption(ZelvikLookAndFeelImpl& lookAndFeel, juce::TextButton& button)
{
    juce::Image image = blankImage(button.getWidth(), button.getHeight());
    juce::Graphics g(image);
    lookAndFeel.drawButtonText(g, button, false, false);
    return image;
}

// Reference caption, laid out by the same rule the look-and-feel is expected to follow; since the
// images are compared exactly, a change to that rule must be made here as well. For a button of
// 140 by 30 the font height is min(16, 18) = 16, yIndent is min(4, 9) = 4 and indent is min(30 / 4
// = 7, 10) = 7, which leaves a text box of 126 by 22 for at most two lines.
juce::Image directCaption(const juce::Typeface::Ptr& face, const juce::TextButton& button)
{
    juce::Image image = blankImage(button.getWidth(), button.getHeight());
    juce::Graphics g(image);
    const juce::Font font = juce::Font(face).withHeight(std::min(16.0f, 0.6f * button.getHeight()));
    g.setFont(font);
    g.setColour(juce::Colours::white);
    const int yIndent = std::min(4, button.proportionOfHeight(0.3f));
    const int indent =
        std::min(std::min(button.getWidth(), button.getHeight()) / 4, juce::roundToInt(0.6f * font.getHeight()));
    g.drawFittedText(button.getButtonText(), indent, yIndent, button.getWidth() - 2 * indent,
                     button.getHeight() - 2 * yIndent, juce::Justification::centred, 2);
    return image;
}

TEST_F(ZelvikLookAndFeelImplTest, CaptionFaceFollowsTheFontStyleProperty)
{
    juce::TextButton button("Save Preset");
    button.setLookAndFeel(&lookAndFeel);
    button.setSize(140, 30);

    const juce::Image medium = directCaption(ZelvikLookAndFeelImpl::getInterMediumTypeface(), button);
    const juce::Image bold = directCaption(ZelvikLookAndFeelImpl::getInterBoldTypeface(), button);
    // If both faces drew alike, the two matches below would prove nothing about which one was
    // chosen.
    ASSERT_FALSE(sameImages(medium, bold));

    EXPECT_TRUE(sameImages(drawnCaption(lookAndFeel, button), medium));
    // With the property unset the caption is Medium; the value 1 selects Bold.
    button.getProperties().set("l&f_font_style", 1);
    EXPECT_TRUE(sameImages(drawnCaption(lookAndFeel, button), bold));
    button.setLookAndFeel(nullptr);
}

juce::Image captionInto(ZelvikLookAndFeelImpl& lookAndFeel, juce::TextButton& button, int width, int height)
{
    // The image has its own size, since a button of width 0 could not provide one to draw on; text
    // drawn outside the button would show up too.
    juce::Image image = blankImage(width, height);
    juce::Graphics g(image);
    lookAndFeel.drawButtonText(g, button, false, false);
    return image;
}

TEST_F(ZelvikLookAndFeelImplTest, ButtonWithNoRoomBetweenItsIndentsHasNoCaption)
{
    // The indent is at most a quarter of the smaller side, so only a button of no width leaves no text width.
    juce::TextButton button("WWW");
    button.setSize(0, 30);
    const auto drawn = [](juce::Colour c) { return c.getAlpha() > 0; };
    EXPECT_EQ(countPixelsWhere(captionInto(lookAndFeel, button, 60, 30), drawn), 0);
    // The same caption at 60 by 30 has an indent of 7 and so 46 pixels of text width; it shows
    // that the empty result above comes from the missing width.
    button.setSize(60, 30);
    EXPECT_GT(countPixelsWhere(captionInto(lookAndFeel, button, 60, 30), drawn), 0);
}

juce::Image drawnBackground(ZelvikLookAndFeelImpl& lookAndFeel, juce::TextButton& button)
{
    juce::Image image = blankImage(button.getWidth(), button.getHeight());
    juce::Graphics g(image);
    lookAndFeel.drawButtonBackground(g, button, juce::Colours::red, false, false);
    return image;
}

TEST_F(ZelvikLookAndFeelImplTest, ButtonConnectedAtTopOrBottomOnlyIsAPlainRoundedRectangle)
{
    juce::TextButton button("x");
    button.setLookAndFeel(&lookAndFeel);
    button.setSize(60, 30);
    const juce::Image plain = drawnBackground(lookAndFeel, button);
    // The corner is transparent on a rounded rectangle and filled where the edge is squared off.
    EXPECT_EQ(plain.getPixelAt(1, 1).getAlpha(), 0);

    // The casts give the list one element type: the first two are enumerators, the combination is
    // an int.
    for (int flags : {int(juce::Button::ConnectedOnTop), int(juce::Button::ConnectedOnBottom),
                      juce::Button::ConnectedOnTop | juce::Button::ConnectedOnBottom}) {
        button.setConnectedEdges(flags);
        EXPECT_TRUE(sameImages(drawnBackground(lookAndFeel, button), plain)) << flags;
    }
    button.setConnectedEdges(juce::Button::ConnectedOnLeft);
    const juce::Image left = drawnBackground(lookAndFeel, button);
    // With the left edge squared off, its corner at x = 1 is filled, while the mirrored corner at
    // x = 58 of 60 stays round.
    EXPECT_GT(left.getPixelAt(1, 1).getAlpha(), 0);
    EXPECT_EQ(left.getPixelAt(58, 1).getAlpha(), 0);
    button.setLookAndFeel(nullptr);
}

TEST_F(ZelvikLookAndFeelImplTest, LabelBeingEditedDrawsOnlyTheEditingOutline)
{
    juce::Label label("name", "MMMMMMMM");
    label.setLookAndFeel(&lookAndFeel);
    label.setEditable(true);
    label.setSize(120, 30);

    juce::Image normal = blankImage(120, 30);
    {
        juce::Graphics g(normal);
        lookAndFeel.drawLabel(g, label);
    }
    // Shows that the label's text is seen when drawLabel draws it, so the count of 0 during
    // editing means it was left out.
    EXPECT_GT(countPixelsWhere(normal, isBright), 20);

    label.showEditor();
    ASSERT_TRUE(label.isBeingEdited());
    juce::Image editing = blankImage(120, 30);
    {
        juce::Graphics g(editing);
        lookAndFeel.drawLabel(g, label);
    }
    EXPECT_EQ(countPixelsWhere(editing, isBright), 0);
    // The 1-pixel outline runs along y = 1, half over each of the first two rows.
    const juce::Colour edge = editing.getPixelAt(60, 1);
    EXPECT_GT(edge.getAlpha(), 100);
    EXPECT_NEAR(edge.getRed(), 0x95, 2);
    EXPECT_NEAR(edge.getGreen(), 0x95, 2);
    // The middle stays fully transparent, so neither text nor a background fill was drawn there.
    EXPECT_EQ(editing.getPixelAt(60, 15).getAlpha(), 0);
    label.hideEditor(true);
    label.setLookAndFeel(nullptr);
}

// Calls only the outline method, without painting the editor, so each pixel counted belongs to the
// outline.
int outlinePixels(ZelvikLookAndFeelImpl& lookAndFeel, juce::TextEditor& editor)
{
    juce::Image image = blankImage(editor.getWidth(), editor.getHeight());
    juce::Graphics g(image);
    lookAndFeel.drawTextEditorOutline(g, editor.getWidth(), editor.getHeight(), editor);
    return countPixelsWhere(image, [](juce::Colour c) { return c.getAlpha() > 0; });
}

TEST_F(ZelvikLookAndFeelImplTest, EditorInAnAlertOrDisabledHasNoOutline)
{
    juce::TextEditor editor;
    editor.setLookAndFeel(&lookAndFeel);
    editor.setSize(100, 24);
    EXPECT_GT(outlinePixels(lookAndFeel, editor), 100);

    editor.setEnabled(false);
    EXPECT_EQ(outlinePixels(lookAndFeel, editor), 0);
    // Enabled again, so that the alert as parent is the only cause left for a missing outline.
    editor.setEnabled(true);

    juce::AlertWindow alert("title", "message", juce::MessageBoxIconType::NoIcon);
    alert.addAndMakeVisible(editor);
    EXPECT_EQ(outlinePixels(lookAndFeel, editor), 0);
    alert.removeChildComponent(&editor);
    editor.setLookAndFeel(nullptr);
}

struct SliderRow
{
    const char* name;
    juce::Slider::SliderStyle style;
};

class ZelvikLookAndFeelSliderTest : public ::testing::TestWithParam<SliderRow>
{
protected:
    ZelvikLookAndFeelImpl lookAndFeel;
};

TEST_P(ZelvikLookAndFeelSliderTest, MultiValueAndBarStylesAreDrawnAsTheBaseDrawsThem)
{
    juce::Slider slider(GetParam().style, juce::Slider::NoTextBox);
    slider.setLookAndFeel(&lookAndFeel);
    slider.setSize(160, 160);
    juce::Image ours = blankImage(160, 160);
    juce::Image base = blankImage(160, 160);
    {
        juce::Graphics g(ours);
        lookAndFeel.drawLinearSlider(g, 0, 0, 160, 160, 80.0f, 30.0f, 120.0f, GetParam().style, slider);
    }
    {
        juce::Graphics g(base);
        // The qualified name skips the override for this one call; virtual calls made inside it
        // still reach ZelvikLookAndFeelImpl, so both images are drawn with the same colours and
        // thumb radius.
        lookAndFeel.juce::LookAndFeel_V4::drawLinearSlider(g, 0, 0, 160, 160, 80.0f, 30.0f, 120.0f, GetParam().style,
                                                           slider);
    }
    // Two blank images would be equal too, so the drawing must first be shown to have left
    // something.
    EXPECT_GT(countPixelsWhere(ours, [](juce::Colour c) { return c.getAlpha() > 0; }), 50);
    EXPECT_TRUE(sameImages(ours, base));
    slider.setLookAndFeel(nullptr);
}

// The plain linear styles are absent; PlainSliderThumbHasAWhiteRing checks the horizontal one.
INSTANTIATE_TEST_SUITE_P(Table, ZelvikLookAndFeelSliderTest,
                         ::testing::Values(SliderRow{"TwoValueHorizontal", juce::Slider::TwoValueHorizontal},
                                           SliderRow{"TwoValueVertical", juce::Slider::TwoValueVertical},
                                           SliderRow{"ThreeValueHorizontal", juce::Slider::ThreeValueHorizontal},
                                           SliderRow{"ThreeValueVertical", juce::Slider::ThreeValueVertical},
                                           SliderRow{"BarHorizontal", juce::Slider::LinearBar},
                                           SliderRow{"BarVertical", juce::Slider::LinearBarVertical}),
                         [](const ::testing::TestParamInfo<SliderRow>& info) { return std::string(info.param.name); });

TEST_F(ZelvikLookAndFeelImplTest, PlainSliderThumbHasAWhiteRing)
{
    juce::Slider slider(juce::Slider::LinearHorizontal, juce::Slider::NoTextBox);
    slider.setLookAndFeel(&lookAndFeel);
    slider.setSize(200, 40);
    juce::Image image = blankImage(200, 40);
    {
        juce::Graphics g(image);
        lookAndFeel.drawLinearSlider(g, 0, 0, 200, 40, 100.0f, 0.0f, 0.0f, juce::Slider::LinearHorizontal, slider);
    }
    // Thumb of size 12 centred on (100, 20): slate inside, a white ring 1.2 px wide on its edge.
    EXPECT_EQ(image.getPixelAt(100, 20).getARGB(), 0xFF36454Bu);
    // The top edge of the thumb lies at 20 - 6 = 14, and rows 12 to 16 span the ring there. Taking
    // the brightest of them allows for antialiasing, whichever row the ring covers best.
    float ringBrightness = 0.0f;
    for (int y = 12; y <= 16; ++y)
        if (image.getPixelAt(100, y).getAlpha() > 100)
            ringBrightness = std::max(ringBrightness, image.getPixelAt(100, y).getBrightness());
    EXPECT_GT(ringBrightness, 0.95f);
    slider.setLookAndFeel(nullptr);
}

TEST_F(ZelvikLookAndFeelImplTest, DocumentWindowButtonsByType)
{
    struct Row
    {
        int type;
        const char* name;
    };
    for (const Row& row : {Row{4, "close"}, Row{1, "minimise"}, Row{2, "maximise"}}) {
        std::unique_ptr<juce::Button> button(lookAndFeel.createDocumentWindowButton(row.type));
        ASSERT_NE(button, nullptr) << row.type;
        EXPECT_EQ(button->getName(), row.name);
    }
    // The accepted types are JUCE's title bar flags, single bits: 1, 2 and 4. Combinations such as
    // 3 and 5 are refused like 0, 8 and -1.
    for (int type : {0, 3, 5, 8, -1})
        EXPECT_EQ(std::unique_ptr<juce::Button>(lookAndFeel.createDocumentWindowButton(type)), nullptr) << type;
}

// Paints a close button inside a window whose look-and-feel may differ from the one that made the
// button, and returns a pixel near the corner, where the background shows. A differing pair tells
// whose colours the button uses.
juce::Colour documentButtonCorner(juce::LookAndFeel& windowLookAndFeel, ZelvikLookAndFeelImpl& lookAndFeel)
{
    juce::ResizableWindow window("window", false);
    window.setLookAndFeel(&windowLookAndFeel);
    std::unique_ptr<juce::Button> button(lookAndFeel.createDocumentWindowButton(4));
    button->setSize(30, 30);
    window.setSize(100, 100);
    window.addAndMakeVisible(*button);
    juce::Image image = blankImage(30, 30);
    {
        juce::Graphics g(image);
        button->paintEntireComponent(g, false);
    }
    window.removeChildComponent(button.get());
    window.setLookAndFeel(nullptr);
    return image.getPixelAt(1, 1);
}

TEST_F(ZelvikLookAndFeelImplTest, DocumentButtonBackgroundIsTheWindowsWidgetBackgroundOrGrey)
{
    EXPECT_EQ(documentButtonCorner(lookAndFeel, lookAndFeel).getARGB(), 0xFF000000u);
    // LookAndFeel_V3 has no colour scheme to ask for a widget background, so the button falls back
    // to grey.
    juce::LookAndFeel_V3 older;
    EXPECT_EQ(documentButtonCorner(older, lookAndFeel).getARGB(), juce::Colours::grey.getARGB());
}

// Horizontal centre of the bright (text) pixels inside rows [top, bottom).
float brightCentre(const juce::Image& image, int top, int bottom)
{
    // Start values that the first bright pixel replaces; right still at -1 means that none was
    // found.
    int left = image.getWidth(), right = -1;
    for (int y = top; y < bottom; ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            if (isBright(image.getPixelAt(x, y))) {
                left = std::min(left, x);
                right = std::max(right, x);
            }
    // The + 1 takes in the full width of the last pixel: columns 10 to 19 span 10 to 20 and give
    // 15.
    return right < 0 ? -1.0f : 0.5f * static_cast<float>(left + right + 1);
}

TEST_F(ZelvikLookAndFeelImplTest, AlertMessageIsCentredWithOrWithoutAnIcon)
{
    for (auto icon : {juce::MessageBoxIconType::NoIcon, juce::MessageBoxIconType::WarningIcon,
                      juce::MessageBoxIconType::InfoIcon, juce::MessageBoxIconType::QuestionIcon}) {
        std::unique_ptr<juce::AlertWindow> alert(
            lookAndFeel.createAlertWindow("Warning", "The preset could not be saved.", "OK", {}, {}, icon, 1, nullptr));
        ASSERT_NE(alert, nullptr);
        EXPECT_EQ(&alert->getLookAndFeel(), &lookAndFeel);
        const juce::Image image = alert->createComponentSnapshot(alert->getLocalBounds(), true, 1.0f);
        // Leaves out the button row at the bottom, whose captions would count as bright pixels and
        // could shift the result.
        const int textBottom = alert->getHeight() - lookAndFeel.getAlertWindowButtonHeight() - 20;
        const float centre = brightCentre(image, 30, textBottom);
        ASSERT_GT(centre, 0.0f);
        EXPECT_NEAR(centre, 0.5f * static_cast<float>(alert->getWidth()), 3.0f) << static_cast<int>(icon);
    }
}

TEST_F(ZelvikLookAndFeelImplTest, AlertIconLiesWholeInTheMarginLeftOfTheMessage)
{
    const juce::Colour icon = ZelvikLookAndFeelImpl::getPaletteGrey();
    for (auto type : {juce::MessageBoxIconType::WarningIcon, juce::MessageBoxIconType::InfoIcon,
                      juce::MessageBoxIconType::QuestionIcon}) {
        std::unique_ptr<juce::AlertWindow> alert(lookAndFeel.createAlertWindow(
            "Warning", "The preset could not be saved.", "OK", "Cancel", {}, type, 2, nullptr));
        const juce::Image image = alert->createComponentSnapshot(alert->getLocalBounds(), true, 1.0f);
        const int textBottom = alert->getHeight() - lookAndFeel.getAlertWindowButtonHeight() - 20;

        juce::Rectangle<int> iconBox, textBox;
        // Skips the outermost 2 pixels at the top and sides, so that a line along the window's
        // edge is not taken for part of the icon or text.
        for (int y = 2; y < textBottom; ++y)
            for (int x = 2; x < image.getWidth() - 2; ++x) {
                const juce::Colour c = image.getPixelAt(x, y);
                const juce::Rectangle<int> pixel(x, y, 1, 1);
                // Only pixels of exactly the palette grey make up the icon's box; blended edge
                // pixels are left out, so the box can be slightly smaller than the shape.
                if (c == icon)
                    iconBox = iconBox.isEmpty() ? pixel : iconBox.getUnion(pixel);
                else if (isBright(c))
                    textBox = textBox.isEmpty() ? pixel : textBox.getUnion(pixel);
            }
        const int kind = static_cast<int>(type);
        // Big enough to read, well inside the window (not clipped), and clear of the text.
        EXPECT_GE(iconBox.getWidth(), 24) << kind;
        EXPECT_LE(iconBox.getWidth(), 48) << kind;
        EXPECT_GE(iconBox.getX(), 6) << kind;
        EXPECT_GE(iconBox.getY(), 6) << kind;
        // getRight is one past the last icon column, so a strict comparison demands at least one
        // free column between icon and text.
        EXPECT_LT(iconBox.getRight(), textBox.getX()) << kind;
        EXPECT_FALSE(iconBox.intersects(textBox)) << kind;
    }
}

TEST_F(ZelvikLookAndFeelImplTest, PopupMenuHasNoBorder)
{
    juce::Image image = blankImage(80, 60);
    {
        juce::Graphics g(image);
        lookAndFeel.drawPopupMenuBackground(g, 80, 60);
    }
    const juce::uint32 panel = 0xFF282C30u;
    // Counts against the panel colour on an image that starts transparent, so an unpainted pixel
    // fails the check just as a border line would.
    EXPECT_EQ(countPixelsWhere(image, [panel](juce::Colour c) { return c.getARGB() != panel; }), 0);
}

} // namespace
