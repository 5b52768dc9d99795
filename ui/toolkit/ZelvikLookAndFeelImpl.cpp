/*
 * Defines the product's colours and draws JUCE's standard widgets with them. The constructor fills
 * the colour table from the ZelvikStyle palette; the drawing methods then look colours up by id,
 * mostly on the component being drawn, so that a colour set on one component wins over the table.
 * Small shared rules keep the widgets alike: one corner radius serves buttons, editors, combo
 * boxes and labels, and popup menus borrow the alert's message font. The drawing methods keep no
 * state between calls, so a changed colour shows at the next paint.
 */
#include "ui/toolkit/ZelvikLookAndFeelImpl.h"

#include "ui/style/ZelvikStyle.h"
#include "ui/toolkit/ZelvikLookAndFeelImplDocumentWindowButton.h"

#include <algorithm>
#include <cmath>

namespace {

juce::Colour panelColour()
{
    // This lifts the charcoal only slightly: JUCE divides a channel's distance from 255 by 1.04,
    // so a channel of 40 would become 48.
    return ZelvikStyle::charcoal().brighter(0.04f);
}

juce::Colour iconColour()
{
    return ZelvikStyle::grey();
}

juce::Font fontOn(const juce::Typeface::Ptr& typeface, float height)
{
    return ZelvikStyle::fontOn(typeface, height);
}

} // namespace

const juce::Colour& ZelvikLookAndFeelImpl::getPaletteSlate()
{
    return ZelvikStyle::slate();
}

const juce::Colour& ZelvikLookAndFeelImpl::getPaletteGrey()
{
    return ZelvikStyle::grey();
}

const juce::Colour& ZelvikLookAndFeelImpl::getPaletteCharcoal()
{
    return ZelvikStyle::charcoal();
}

const juce::Colour& ZelvikLookAndFeelImpl::getPaletteWhite()
{
    return ZelvikStyle::white();
}

juce::Typeface::Ptr ZelvikLookAndFeelImpl::getInterMediumTypeface()
{
    return ZelvikStyle::interMedium();
}

juce::Typeface::Ptr ZelvikLookAndFeelImpl::getInterBoldTypeface()
{
    return ZelvikStyle::interBold();
}

juce::Typeface::Ptr ZelvikLookAndFeelImpl::getInterMediumItalicTypeface()
{
    return ZelvikStyle::interMediumItalic();
}

juce::Typeface::Ptr ZelvikLookAndFeelImpl::getAlarmClockTypeface()
{
    return ZelvikStyle::alarmClock();
}

float ZelvikLookAndFeelImpl::getControlCornerRadius(int width, int height) noexcept
{
    // The radius is 0.4 of half the shorter side, capped at 8. A 100 by 30 control gets 0.4 * 15 =
    // 6; a 200 by 60 one would get 12 and is held at 8.
    return std::min(8.0f, 0.4f * static_cast<float>(std::min(width / 2, height / 2)));
}

ZelvikLookAndFeelImpl::ZelvikLookAndFeelImpl()
{
    // Fonts that name no typeface, such as those of the tooltip and the table header below,
    // resolve to this one while this object is JUCE's default look-and-feel.
    setDefaultSansSerifTypeface(getInterMediumTypeface());
    // The base constructor has already filled the colour table from the scheme, so this change
    // reaches only code that reads the scheme itself. That is why the ids below are set one by
    // one.
    getCurrentColourScheme().setUIColour(ColourScheme::widgetBackground, juce::Colours::black);

    const juce::Colour slate = getPaletteSlate();
    const juce::Colour grey = getPaletteGrey();
    const juce::Colour charcoal = getPaletteCharcoal();
    const juce::Colour white = getPaletteWhite();
    const juce::Colour panel = panelColour();
    // Over an opaque panel this gives a solid mix, three quarters slate and one quarter panel,
    // rather than a translucent colour that lets the content behind a control show through.
    const juce::Colour panelSlate75 = panel.overlaidWith(slate.withAlpha(0.75f));
    const juce::Colour panelSlate50 = panel.overlaidWith(slate.withAlpha(0.5f));
    const juce::Colour white50 = white.withAlpha(0.5f);

    setColour(juce::ResizableWindow::backgroundColourId, charcoal);
    setColour(juce::AlertWindow::textColourId, white);
    setColour(juce::Label::backgroundColourId, juce::Colours::transparentBlack);
    setColour(juce::Label::textColourId, white);
    setColour(juce::Label::textWhenEditingColourId, white);
    setColour(juce::Label::outlineWhenEditingColourId, grey);
    setColour(juce::ListBox::backgroundColourId, panel);
    setColour(juce::ListBox::textColourId, white);
    setColour(juce::ListBox::outlineColourId, white);
    setColour(juce::ComboBox::outlineColourId, grey);
    setColour(juce::ComboBox::backgroundColourId, panel);
    setColour(juce::ComboBox::buttonColourId, panelSlate75);
    setColour(juce::ComboBox::textColourId, white);
    setColour(juce::ComboBox::arrowColourId, white50);
    setColour(juce::PopupMenu::backgroundColourId, panel);
    // Reads back the combo box colour set above, so this line must stay below that one.
    setColour(juce::PopupMenu::highlightedBackgroundColourId, findColour(juce::ComboBox::buttonColourId));
    setColour(juce::PopupMenu::highlightedTextColourId, white);
    setColour(juce::PopupMenu::textColourId, white);
    setColour(juce::PopupMenu::headerTextColourId, white50);
    setColour(juce::TextButton::buttonColourId, panel);
    setColour(juce::TextButton::buttonOnColourId, panelSlate50);
    setColour(juce::TextButton::textColourOnId, white);
    setColour(juce::TextButton::textColourOffId, white);
    setColour(juce::ToggleButton::textColourId, white);
    setColour(juce::ToggleButton::tickColourId, white);
    setColour(juce::ToggleButton::tickDisabledColourId, white50);
    setColour(juce::Slider::backgroundColourId, grey);
    setColour(juce::Slider::trackColourId, grey);
    setColour(juce::Slider::thumbColourId, slate);
    setColour(juce::Slider::textBoxOutlineColourId, grey);
    setColour(juce::Slider::textBoxBackgroundColourId, charcoal);
    setColour(juce::Slider::textBoxHighlightColourId, slate);
    setColour(juce::Slider::textBoxTextColourId, white);
    setColour(juce::TooltipWindow::backgroundColourId, grey);
    setColour(juce::TooltipWindow::textColourId, panel);
    setColour(juce::TooltipWindow::outlineColourId, panel);
    setColour(juce::AlertWindow::backgroundColourId, charcoal);
    setColour(juce::TextEditor::backgroundColourId, panel);
    setColour(juce::TextEditor::highlightColourId, grey);
    setColour(juce::TextEditor::focusedOutlineColourId, slate);
    setColour(juce::TextEditor::textColourId, white);
    setColour(juce::TextEditor::outlineColourId, grey);
    setColour(juce::TextEditor::highlightedTextColourId, white);
    setColour(juce::ScrollBar::thumbColourId, grey);
    setColour(juce::CaretComponent::caretColourId, white);
    setColour(juce::ProgressBar::backgroundColourId, slate);
    setColour(juce::ProgressBar::foregroundColourId, grey);
}

void ZelvikLookAndFeelImpl::drawButtonBackground(juce::Graphics& g, juce::Button& button, const juce::Colour&,
                                                 bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown)
{
    // The colour JUCE passes in is ignored: a text button has already picked it by toggle state,
    // whereas the mixes below need both the off and the on colour.
    const juce::Colour base = button.findColour(juce::TextButton::buttonColourId);
    const juce::Colour on = button.findColour(juce::TextButton::buttonOnColourId);
    const bool enabled = button.isEnabled();

    juce::Colour colour = base;
    // The order decides which state shows: pressed wins over toggled, and toggled over hovered, so
    // a button that is on does not change under the mouse. Each state lays the on colour over the
    // base, and a disabled button uses less of it, for example 0.25 instead of 0.75 when hovered.
    if (shouldDrawButtonAsDown)
        colour = base.overlaidWith(on.withMultipliedAlpha(enabled ? 1.0f : 0.5f).contrasting(0.2f));
    else if (button.getToggleState())
        colour = base.overlaidWith(on.withMultipliedAlpha(enabled ? 1.0f : 0.5f));
    else if (shouldDrawButtonAsHighlighted)
        colour = base.overlaidWith(on.withMultipliedAlpha(enabled ? 0.75f : 0.25f));

    const float radius = getControlCornerRadius(button.getWidth(), button.getHeight());
    // The inset of one pixel keeps the whole outline inside the button, where it is not clipped.
    const auto bounds = button.getLocalBounds().toFloat().reduced(1.0f);
    const juce::Colour outline = button.findColour(juce::ComboBox::outlineColourId);

    // A side joined to a neighbour keeps square corners, so a row of connected buttons reads as
    // one bar. The middle one of three has no round corner at all, and the outer two are round
    // only on their free side.
    if (button.isConnectedOnLeft() || button.isConnectedOnRight()) {
        const bool curveLeft = !button.isConnectedOnLeft();
        const bool curveRight = !button.isConnectedOnRight();
        juce::Path path;
        // The four flags stand for top left, top right, bottom left and bottom right, hence the
        // repeated left and right pair.
        path.addRoundedRectangle(bounds.getX(), bounds.getY(), bounds.getWidth(), bounds.getHeight(), radius, radius,
                                 curveLeft, curveRight, curveLeft, curveRight);
        g.setColour(colour);
        g.fillPath(path);
        g.setColour(outline);
        g.strokePath(path, juce::PathStrokeType(1.0f));
        return;
    }

    g.setColour(colour);
    g.fillRoundedRectangle(bounds, radius);
    g.setColour(outline);
    g.drawRoundedRectangle(bounds, radius, 1.0f);
}

void ZelvikLookAndFeelImpl::drawButtonText(juce::Graphics& g, juce::TextButton& button, bool, bool)
{
    // A button can choose its font style through this property; without it the style is plain.
    // Only the exact value 1, which is juce::Font::bold, selects the bold typeface. Bold with
    // italic, 3, keeps the medium typeface and passes the flags to withStyle.
    const int flags = static_cast<int>(button.getProperties().getWithDefault("l&f_font_style", 0));
    // A button 24 pixels high gets a 14.4 font; from about 27 pixels up the cap of 16 applies.
    const float height = std::min(16.0f, 0.6f * static_cast<float>(button.getHeight()));
    const juce::Font font =
        fontOn(flags == 1 ? getInterBoldTypeface() : getInterMediumTypeface(), height).withStyle(flags);
    g.setFont(font);

    const auto colourId =
        button.getToggleState() ? juce::TextButton::textColourOnId : juce::TextButton::textColourOffId;
    g.setColour(button.findColour(colourId).withMultipliedAlpha(button.isEnabled() ? 1.0f : 0.5f));

    const int yIndent = std::min(4, button.proportionOfHeight(0.3f));
    // For an 80 by 24 button with a 14.4 font this is the smaller of 24 / 4 = 6 and round(8.64) =
    // 9, so 6, which leaves 68 pixels for the text.
    const int indent =
        std::min(std::min(button.getWidth(), button.getHeight()) / 4, juce::roundToInt(0.6f * font.getHeight()));
    const int textWidth = button.getWidth() - 2 * indent;
    // The indent is at most a quarter of the width, so this fails only for a button without width.
    if (textWidth > 0)
        g.drawFittedText(button.getButtonText(), indent, yIndent, textWidth, button.getHeight() - 2 * yIndent,
                         juce::Justification::centred, 2);
}

void ZelvikLookAndFeelImpl::drawTextEditorOutline(juce::Graphics& g, int, int, juce::TextEditor& editor)
{
    // Only the direct parent is looked at: an editor nested deeper inside an alert still gets its
    // outline.
    if (dynamic_cast<juce::AlertWindow*>(editor.getParentComponent()) != nullptr || !editor.isEnabled())
        return;

    // A read-only editor can hold the focus too, but keeps the ordinary outline since nothing can
    // be typed into it.
    const bool focused = editor.hasKeyboardFocus(true) && !editor.isReadOnly();
    g.setColour(
        editor.findColour(focused ? juce::TextEditor::focusedOutlineColourId : juce::TextEditor::outlineColourId));
    // Half a pixel of inset puts the one-pixel line on pixel centres, so it is sharp and not cut
    // off at the edge.
    g.drawRoundedRectangle(editor.getLocalBounds().toFloat().reduced(0.5f),
                           getControlCornerRadius(editor.getWidth(), editor.getHeight()), 1.0f);
}

juce::AlertWindow* ZelvikLookAndFeelImpl::createAlertWindow(const juce::String& title, const juce::String& message,
                                                            const juce::String& button1, const juce::String& button2,
                                                            const juce::String& button3,
                                                            juce::MessageBoxIconType iconType, int numButtons,
                                                            juce::Component* associatedComponent)
{
    juce::AlertWindow* window = juce::LookAndFeel_V4::createAlertWindow(title, message, button1, button2, button3,
                                                                        iconType, numButtons, associatedComponent);
    // Set explicitly so that the window is drawn by this object even when another look-and-feel is
    // JUCE's default. This object therefore has to outlive the window.
    if (window != nullptr)
        window->setLookAndFeel(this);
    return window;
}

void ZelvikLookAndFeelImpl::drawAlertBox(juce::Graphics& g, juce::AlertWindow& alert,
                                         const juce::Rectangle<int>& textArea, juce::TextLayout& textLayout)
{
    g.setColour(alert.findColour(juce::AlertWindow::outlineColourId));
    // Must come before the background. The line is two pixels thick and centred on the window's
    // edge, so one pixel falls outside; the background, inset by one, leaves the other visible as
    // the border.
    g.drawRoundedRectangle(alert.getLocalBounds().toFloat(), 8.0f, 2.0f);

    const auto bounds = alert.getLocalBounds().reduced(1);
    // From here on nothing can paint over that border, neither the icon nor a long text.
    g.reduceClipRegion(bounds);
    g.setColour(alert.findColour(juce::AlertWindow::backgroundColourId));
    g.fillRoundedRectangle(bounds.toFloat(), 8.0f);

    // The message stays centred in the window. JUCE makes a window with an icon at least 120 pixels wider than its
    // text, so the icon fits, whole and apart from the text, in the margin left of it, centred on the text block.
    const int layoutWidth = static_cast<int>(std::ceil(textLayout.getWidth()));
    const int leftMargin = (bounds.getWidth() - layoutWidth) / 2;
    // The 16 keeps some space around the icon. With 400 pixels of width and a 240 pixel layout the
    // margin is 80 and the icon gets its full 40; a margin of 40 leaves 24, and at 16 or less no
    // icon is drawn.
    const int iconSize = std::clamp(leftMargin - 16, 0, 40);
    if (alert.getAlertType() != juce::MessageBoxIconType::NoIcon && iconSize > 0) {
        const int textHeight = static_cast<int>(textLayout.getHeight());
        // The 30 is the top of the text area used further down, so the two must change together.
        // With 20 pixels of text and a 40 pixel icon the top is 30 - 10 = 20, and both centres lie
        // at 40.
        const juce::Rectangle<int> iconRect(bounds.getX() + (leftMargin - iconSize) / 2,
                                            std::max(8, 30 + (textHeight - iconSize) / 2), iconSize, iconSize);
        juce::Path icon;
        juce::String character;
        if (alert.getAlertType() == juce::MessageBoxIconType::WarningIcon) {
            character = "!";
            icon.addTriangle(static_cast<float>(iconRect.getX() + iconRect.getWidth() / 2),
                             static_cast<float>(iconRect.getY()), static_cast<float>(iconRect.getRight()),
                             static_cast<float>(iconRect.getBottom()), static_cast<float>(iconRect.getX()),
                             static_cast<float>(iconRect.getBottom()));
            icon = icon.createPathWithRoundedCorners(3.0f);
        } else {
            // Types other than warning and info end up with the question mark.
            character = alert.getAlertType() == juce::MessageBoxIconType::InfoIcon ? "i" : "?";
            icon.addEllipse(iconRect.toFloat());
        }

        // The character is cut out of the shape: with even-odd filling the glyph shows the background through.
        juce::GlyphArrangement glyphs;
        // A triangle is narrow at the top, so its character is placed lower: a 40 pixel icon loses
        // 12 pixels at the top and then 2 on each side, leaving 36 by 24. In the circle 8 pixels
        // go on each side, leaving 24 by 24.
        const juce::Rectangle<float> glyphBox =
            alert.getAlertType() == juce::MessageBoxIconType::WarningIcon
                ? iconRect.toFloat().withTrimmedTop(0.3f * static_cast<float>(iconSize)).reduced(2.0f)
                : iconRect.toFloat().reduced(0.2f * static_cast<float>(iconSize));
        glyphs.addFittedText(fontOn(getInterBoldTypeface(), 0.7f * static_cast<float>(iconSize)), character,
                             glyphBox.getX(), glyphBox.getY(), glyphBox.getWidth(), glyphBox.getHeight(),
                             juce::Justification::centred, 1);
        // The glyph's outline is appended to the shape's path, so that a single fill sees both.
        glyphs.createPath(icon);
        icon.setUsingNonZeroWinding(false);
        g.setColour(iconColour());
        g.fillPath(icon);
    }

    g.setColour(alert.findColour(juce::AlertWindow::textColourId));
    // The layout applies its own justification inside the area it is drawn in: an alert without icon is laid out
    // centred, so an area as wide as the window would move it off centre. An area exactly the layout's width
    // places the block at x whatever its justification.
    const float x =
        std::floor(static_cast<float>(bounds.getX() + bounds.getWidth() / 2) - 0.5f * textLayout.getWidth());
    // The height leaves out the button row and 20 pixels more, measured with the same button
    // height the look-and-feel reports to JUCE.
    const juce::Rectangle<float> textBounds(x, 30.0f, textLayout.getWidth(),
                                            static_cast<float>(bounds.getHeight() - getAlertWindowButtonHeight() - 20));
    textLayout.draw(g, textBounds);
}

juce::Font ZelvikLookAndFeelImpl::getAlertWindowTitleFont()
{
    return fontOn(getInterBoldTypeface(), 18.0f);
}

juce::Font ZelvikLookAndFeelImpl::getAlertWindowMessageFont()
{
    return fontOn(getInterMediumTypeface(), 16.0f);
}

juce::Font ZelvikLookAndFeelImpl::getAlertWindowFont()
{
    return fontOn(getInterMediumTypeface(), 14.0f);
}

void ZelvikLookAndFeelImpl::drawPopupMenuBackground(juce::Graphics& g, int, int)
{
    g.fillAll(findColour(juce::PopupMenu::backgroundColourId));
}

void ZelvikLookAndFeelImpl::drawPopupMenuItem(juce::Graphics& g, const juce::Rectangle<int>& area, bool isSeparator,
                                              bool isActive, bool isHighlighted, bool isTicked, bool hasSubMenu,
                                              const juce::String& text, const juce::String& shortcutKeyText,
                                              const juce::Drawable* icon, const juce::Colour* textColourToUse)
{
    if (isSeparator) {
        auto r = area.reduced(5, 0);
        // Skips to the middle row: a separator 9 pixels high drops 4 rows, draws on the fifth and
        // leaves 4 below.
        r.removeFromTop(juce::roundToInt(0.5f * static_cast<float>(r.getHeight()) - 0.5f));
        g.setColour(findColour(juce::PopupMenu::textColourId).withAlpha(0.3f));
        g.fillRect(r.removeFromTop(1));
        return;
    }

    auto r = area.reduced(1);
    juce::Colour textColour =
        (textColourToUse != nullptr ? *textColourToUse : findColour(juce::PopupMenu::textColourId));
    // An inactive item is not highlighted, only dimmed. On a highlighted one the highlight text
    // colour replaces even a colour given by the caller, so the text suits the changed background.
    if (isHighlighted && isActive) {
        g.setColour(findColour(juce::PopupMenu::highlightedBackgroundColourId));
        g.fillRect(r);
        textColour = findColour(juce::PopupMenu::highlightedTextColourId);
    } else {
        textColour = textColour.withMultipliedAlpha(isActive ? 1.0f : 0.5f);
    }
    g.setColour(textColour);

    // The side inset shrinks with narrow menus: an 80 pixel item gets 4 pixels, and from 100
    // pixels on it is 5.
    r.reduce(std::min(5, area.getWidth() / 20), 0);
    juce::Font font = getPopupMenuFont();
    // The row height limits the font. A row of 24 pixels leaves 22 after the inset and allows
    // 16.9, so a 16 font stays; a row of 20 allows 13.8 and the font is reduced to that.
    const float maxFontHeight = static_cast<float>(r.getHeight()) / 1.3f;
    if (font.getHeight() > maxFontHeight)
        font.setHeight(maxFontHeight);
    g.setFont(font);

    // This column is taken off whether or not there is an icon or a tick, so the texts of ticked
    // and unticked items line up.
    const auto iconArea = r.removeFromLeft(juce::roundToInt(maxFontHeight)).toFloat();
    if (icon != nullptr) {
        icon->drawWithin(g, iconArea, juce::RectanglePlacement::centred | juce::RectanglePlacement::onlyReduceInSize,
                         1.0f);
        // Only items with an icon get this extra gap, so their text starts further right than that
        // of the others.
        r.removeFromLeft(juce::roundToInt(0.5f * maxFontHeight));
    } else if (isTicked) {
        const juce::Path tick = getTickShape(1.0f);
        g.fillPath(tick, tick.getTransformToScaleToFit(iconArea.reduced(iconArea.getWidth() / 5.0f, 0.0f), true));
    }

    if (hasSubMenu) {
        // The size comes from the unreduced menu font, so arrows stay equal in rows of different
        // height. Removing the strip from r keeps the text and the shortcut clear of the arrow.
        const float arrowHeight = 0.6f * getPopupMenuFont().getAscent();
        const float x = static_cast<float>(r.removeFromRight(static_cast<int>(arrowHeight)).getX());
        const float centreY = static_cast<float>(r.getCentreY());
        juce::Path path;
        path.startNewSubPath(x, centreY - 0.5f * arrowHeight);
        path.lineTo(x + 0.6f * arrowHeight, centreY);
        path.lineTo(x, centreY + 0.5f * arrowHeight);
        g.strokePath(path, juce::PathStrokeType(2.0f));
    }

    r.removeFromRight(3);
    g.drawFittedText(text, r, juce::Justification::centredLeft, 1);

    if (shortcutKeyText.isNotEmpty()) {
        // A copy is changed, at three quarters of the size: an item font of 16 gives a shortcut of
        // 12. It is drawn into the same rectangle as the text, but from the right.
        juce::Font shortcutFont = font;
        shortcutFont.setHeight(0.75f * font.getHeight());
        shortcutFont.setHorizontalScale(0.95f);
        g.setFont(shortcutFont);
        g.drawText(shortcutKeyText, r, juce::Justification::centredRight, true);
    }
}

void ZelvikLookAndFeelImpl::drawPopupMenuSectionHeader(juce::Graphics& g, const juce::Rectangle<int>& area,
                                                       const juce::String& sectionName)
{
    g.setFont(getPopupMenuFont().boldened().withHeight(16.0f));
    g.setColour(findColour(juce::PopupMenu::headerTextColourId));
    // The text starts 12 pixels in and ends 4 before the right edge. It sits at the bottom of the
    // upper 80 percent, so a header 30 pixels high leaves 6 below it, which ties the title to the
    // items that follow.
    g.drawFittedText(sectionName, area.getX() + 12, area.getY(), area.getWidth() - 16,
                     static_cast<int>(0.8f * static_cast<float>(area.getHeight())), juce::Justification::bottomLeft, 1);
}

juce::Font ZelvikLookAndFeelImpl::getPopupMenuFont()
{
    // Menus follow the alert's message font, so a change there alters the menu items, their row
    // limit and their arrows as well.
    return getAlertWindowMessageFont();
}

void ZelvikLookAndFeelImpl::drawComboBox(juce::Graphics& g, int width, int height, bool, int, int, int, int,
                                         juce::ComboBox& box)
{
    const float radius = getControlCornerRadius(box.getWidth(), box.getHeight());
    // Child components count as well, because the text label lies over most of the box and would
    // otherwise end the hover colour.
    g.setColour(
        box.findColour(box.isMouseOver(true) ? juce::ComboBox::buttonColourId : juce::ComboBox::backgroundColourId));
    g.fillRoundedRectangle(0.0f, 0.0f, static_cast<float>(width), static_cast<float>(height), radius);

    g.setColour(box.findColour(juce::ComboBox::outlineColourId));
    // The max keeps a box of less than two pixels from producing a negative size.
    g.drawRoundedRectangle(1.0f, 1.0f, static_cast<float>(std::max(0, width - 2)),
                           static_cast<float>(std::max(0, height - 2)), radius, 1.0f);

    // The arrow hangs on the right edge and the middle, not on the button area JUCE passes in. A
    // box of 100 by 30 gets the points (83, 13), (87, 18) and (91, 13).
    const float middle = static_cast<float>(height / 2);
    juce::Path arrow;
    arrow.startNewSubPath(static_cast<float>(width - 17), middle - 2.0f);
    arrow.lineTo(static_cast<float>(width - 13), middle + 3.0f);
    arrow.lineTo(static_cast<float>(width - 9), middle - 2.0f);
    g.setColour(box.findColour(juce::ComboBox::arrowColourId).withMultipliedAlpha(box.isEnabled() ? 1.0f : 0.5f));
    g.strokePath(arrow, juce::PathStrokeType(2.0f));
}

void ZelvikLookAndFeelImpl::positionComboBoxText(juce::ComboBox& box, juce::Label& label)
{
    const float height = std::min(16.0f, 0.6f * static_cast<float>(box.getHeight()));
    // The arrow begins 17 pixels from the right edge, so 20 keeps the text off it; the same 20 on
    // the left keeps the text centred in the box.
    label.setBounds(20, 1, box.getWidth() - 40, box.getHeight() - 2);
    label.setFont(fontOn(getInterMediumTypeface(), height).withStyle(juce::Font::plain));
    label.setJustificationType(juce::Justification::centred);
}

void ZelvikLookAndFeelImpl::drawLabel(juce::Graphics& g, juce::Label& label)
{
    const float radius = getControlCornerRadius(label.getWidth(), label.getHeight());
    const auto local = label.getLocalBounds().toFloat();
    const juce::Rectangle<float> bounds(local.getX() + 1.0f, local.getY() + 1.0f,
                                        std::max(0.0f, local.getWidth() - 2.0f),
                                        std::max(0.0f, local.getHeight() - 2.0f));

    g.setColour(label.findColour(juce::Label::backgroundColourId));
    g.fillRoundedRectangle(bounds, radius);

    // During editing the label's editor shows the text, so drawing it here too would put two
    // copies on top of each other.
    if (!label.isBeingEdited()) {
        const float alpha = label.isEnabled() ? 1.0f : 0.5f;
        const juce::Font font = getLabelFont(label);
        g.setColour(label.findColour(juce::Label::textColourId).withMultipliedAlpha(alpha));
        g.setFont(font);
        const auto textArea = getLabelBorderSize(label).subtractedFrom(label.getLocalBounds());
        // The line limit is the number of whole font heights that fit: 40 pixels with a 16 font
        // give 2. At least one line is allowed, so a low label still shows its text.
        g.drawFittedText(label.getText(), textArea, label.getJustificationType(),
                         std::max(1, static_cast<int>(static_cast<float>(textArea.getHeight()) / font.getHeight())),
                         label.getMinimumHorizontalScale());
        // Both branches only choose the colour; the outline itself is drawn once after them.
        g.setColour(label.findColour(juce::Label::outlineColourId).withMultipliedAlpha(alpha));
    } else {
        g.setColour(label.findColour(juce::Label::outlineWhenEditingColourId));
    }

    g.drawRoundedRectangle(bounds, radius, 1.0f);
}

void ZelvikLookAndFeelImpl::drawLinearSlider(juce::Graphics& g, int x, int y, int width, int height, float sliderPos,
                                             float minSliderPos, float maxSliderPos, juce::Slider::SliderStyle style,
                                             juce::Slider& slider)
{
    const bool twoOrThreeValues =
        style == juce::Slider::TwoValueHorizontal || style == juce::Slider::TwoValueVertical ||
        style == juce::Slider::ThreeValueHorizontal || style == juce::Slider::ThreeValueVertical;
    // The drawing below knows a single thumb and a track that starts at one end, so sliders with
    // several values and bar styles are left to the base class.
    if (twoOrThreeValues || slider.isBar()) {
        juce::LookAndFeel_V4::drawLinearSlider(g, x, y, width, height, sliderPos, minSliderPos, maxSliderPos, style,
                                               slider);
        return;
    }

    const bool horizontal = slider.isHorizontal();
    const auto fx = static_cast<float>(x);
    const auto fy = static_cast<float>(y);
    const auto fw = static_cast<float>(width);
    const auto fh = static_cast<float>(height);
    // A vertical slider starts at the bottom, because y grows downwards while the value grows
    // upwards. Start to thumb is therefore the filled part in both directions.
    const juce::Point<float> start =
        horizontal ? juce::Point<float>(fx, fy + 0.5f * fh) : juce::Point<float>(fx + 0.5f * fw, fy + fh);
    const juce::Point<float> end = horizontal ? juce::Point<float>(fx + fw, start.y) : juce::Point<float>(start.x, fy);
    const juce::Point<float> thumb =
        horizontal ? juce::Point<float>(sliderPos, start.y) : juce::Point<float>(start.x, sliderPos);
    // The track takes a quarter of the slider's thickness: 5 pixels at 20, and 6 from 24 up.
    const float trackWidth = std::min(6.0f, 0.25f * (horizontal ? fh : fw));
    const juce::PathStrokeType stroke(trackWidth, juce::PathStrokeType::curved, juce::PathStrokeType::rounded);

    juce::Path background;
    background.startNewSubPath(start);
    background.lineTo(end);
    g.setColour(slider.findColour(juce::Slider::backgroundColourId));
    g.strokePath(background, stroke);

    // Drawn over the background line with the same stroke, so it covers it exactly up to the
    // thumb.
    juce::Path track;
    track.startNewSubPath(start);
    track.lineTo(thumb);
    g.setColour(slider.findColour(juce::Slider::trackColourId));
    g.strokePath(track, stroke);

    // The value is used as the diameter here: 12 gives a circle that reaches 6 pixels from its
    // centre.
    const auto thumbSize = static_cast<float>(getSliderThumbRadius(slider));
    const auto thumbBounds = juce::Rectangle<float>(thumbSize, thumbSize).withCentre(thumb);
    g.setColour(slider.findColour(juce::Slider::thumbColourId));
    g.fillEllipse(thumbBounds);
    g.setColour(juce::Colours::white);
    g.drawEllipse(thumbBounds, 0.1f * thumbSize);
}

int ZelvikLookAndFeelImpl::getSliderThumbRadius(juce::Slider& slider)
{
    const int extent = slider.isHorizontal() ? slider.getHeight() : slider.getWidth();
    // Measured across the direction of travel, so the thumb fits the slider's thickness. An extent
    // of 10 gives 8.5, cut to 8, and from 15 up the result stays at 12.
    return std::min(12, static_cast<int>(0.85f * static_cast<float>(extent)));
}

juce::Button* ZelvikLookAndFeelImpl::createDocumentWindowButton(int buttonType)
{
    // The line segments are laid out in a unit square, so this is 15 percent of its side. The
    // caller takes ownership of the button returned.
    constexpr float thickness = 0.15f;
    juce::Path shape;
    juce::String name;

    if (buttonType == juce::DocumentWindow::closeButton) {
        name = "close";
        shape.addLineSegment({0.0f, 0.0f, 1.0f, 1.0f}, thickness);
        shape.addLineSegment({1.0f, 0.0f, 0.0f, 1.0f}, thickness);
        return new ZelvikLookAndFeelImplDocumentWindowButton(name, getPaletteWhite(), getPaletteSlate(), shape, shape);
    }
    if (buttonType == juce::DocumentWindow::minimiseButton) {
        name = "minimise";
        shape.addLineSegment({0.0f, 0.5f, 1.0f, 0.5f}, thickness);
        return new ZelvikLookAndFeelImplDocumentWindowButton(name, getPaletteWhite(), getPaletteSlate(), shape, shape);
    }
    if (buttonType == juce::DocumentWindow::maximiseButton) {
        name = "maximise";
        shape.addLineSegment({0.5f, 0.0f, 0.5f, 1.0f}, thickness);
        shape.addLineSegment({0.0f, 0.5f, 1.0f, 0.5f}, thickness);

        juce::Path restore;
        // An open outline of the rear square, broken off at 45 where the front square begins, so
        // the two seem to overlap. These units are about a hundred times those of the plus sign,
        // so the two shapes share no common scale.
        restore.startNewSubPath(45.0f, 100.0f);
        restore.lineTo(0.0f, 100.0f);
        restore.lineTo(0.0f, 0.0f);
        restore.lineTo(100.0f, 0.0f);
        restore.lineTo(100.0f, 45.0f);
        restore.addRectangle(45.0f, 45.0f, 100.0f, 100.0f);
        juce::Path toggled;
        // Turns the bare lines into a shape with an area of its own, 30 units thick, as
        // addLineSegment does for the other symbols.
        juce::PathStrokeType(30.0f).createStrokedPath(toggled, restore);
        return new ZelvikLookAndFeelImplDocumentWindowButton(name, getPaletteWhite(), getPaletteSlate(), shape,
                                                             toggled);
    }
    // A button type other than these three yields no button, so callers have to expect null.
    return nullptr;
}

void ZelvikLookAndFeelImpl::drawTooltip(juce::Graphics& g, const juce::String& text, int width, int height)
{
    const juce::Rectangle<float> bounds(0.0f, 0.0f, static_cast<float>(width), static_cast<float>(height));
    g.setColour(findColour(juce::TooltipWindow::backgroundColourId));
    g.fillRoundedRectangle(bounds, 4.0f);
    g.setColour(findColour(juce::TooltipWindow::outlineColourId));
    g.drawRoundedRectangle(bounds.reduced(1.0f), 4.0f, 1.0f);

    juce::AttributedString attributed;
    attributed.setJustification(juce::Justification::centred);
    attributed.append(text, juce::Font(13.0f, juce::Font::bold), findColour(juce::TooltipWindow::textColourId));
    juce::TextLayout layout;
    // Lines are wrapped at 400 pixels at most and evened out, so a long tip does not end in a
    // single short word.
    layout.createLayoutWithBalancedLineLengths(attributed, 400.0f);
    layout.draw(g, bounds);
}

void ZelvikLookAndFeelImpl::drawTableHeaderColumn(juce::Graphics& g, juce::TableHeaderComponent& header,
                                                  const juce::String& columnName, int, int width, int height,
                                                  bool isMouseOver, bool isMouseDown, int columnFlags)
{
    const juce::Colour highlight = header.findColour(juce::TableHeaderComponent::highlightColourId);
    // Pressed is tested first, since the mouse is normally over the column then as well and the
    // weaker hover tint would hide the press.
    if (isMouseDown)
        g.fillAll(highlight);
    else if (isMouseOver)
        g.fillAll(highlight.withMultipliedAlpha(0.625f));

    juce::Rectangle<int> area(4, 0, std::max(0, width - 8), height);

    if ((columnFlags & (juce::TableHeaderComponent::sortedForwards | juce::TableHeaderComponent::sortedBackwards)) !=
        0) {
        juce::Path triangle;
        const bool forwards = (columnFlags & juce::TableHeaderComponent::sortedForwards) != 0;
        // With y growing downwards the negative tip points up, so an ascending column shows an
        // upward triangle and a descending one its mirror image.
        triangle.addTriangle(0.0f, 0.0f, 0.5f, forwards ? -0.8f : 0.8f, 1.0f, 0.0f);
        // The strip is cut from the name's area, so the name cannot run beneath the triangle. A
        // column of 100 by 24 has 92 pixels for both: 12 go to the strip, which shrinks to 8 by 20
        // after the inset, and 80 stay for the name. The triangle keeps its proportions and comes
        // out 8 by 6.4.
        const auto strip = area.removeFromRight(std::min(area.getWidth(), height / 2)).reduced(2).toFloat();
        g.setColour(juce::Colour(0x99000000u));
        g.fillPath(triangle, triangle.getTransformToScaleToFit(strip, true));
    }

    g.setColour(header.findColour(juce::TableHeaderComponent::textColourId));
    g.setFont(juce::Font(0.75f * static_cast<float>(height), juce::Font::bold));
    g.drawFittedText(columnName, area, juce::Justification::centredLeft, 1);
}
