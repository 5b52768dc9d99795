#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** The product's drawing style for JUCE's widgets: a dark, flat theme on four palette colours, with rounded controls
    and the embedded Inter typefaces. Its static functions are the palette, font and corner-radius source of the whole
    user interface and need no instance.

    Constructing one makes Inter Medium its default sans-serif typeface, sets the V4 scheme's widget background to
    black and sets the product's colours. It holds no state besides JUCE's colour table. Message thread only; the
    statics may be first used from any thread (thread-safe initialisation) and live until the process ends.
*/
class ZelvikLookAndFeelImpl : public juce::LookAndFeel_V4
{
public:
    /** Builds the look-and-feel with the product's colours. Message thread; allocates. */
    ZelvikLookAndFeelImpl();

    /** Slate 0xFF36454B. Any thread. */
    static const juce::Colour& getPaletteSlate();
    /** Grey 0xFF959595. Any thread. */
    static const juce::Colour& getPaletteGrey();
    /** Charcoal 0xFF202428. Any thread. */
    static const juce::Colour& getPaletteCharcoal();
    /** White 0xFFFFFFFF. Any thread. */
    static const juce::Colour& getPaletteWhite();
    /** The corner radius of popup panels in pixels: 8. */
    static float getPopupCornerSize() noexcept { return 8.0f; }

    /** A new reference to the shared Inter Medium typeface. Any thread; allocates on first use. */
    static juce::Typeface::Ptr getInterMediumTypeface();
    /** A new reference to the shared Inter Bold typeface. Any thread; allocates on first use. */
    static juce::Typeface::Ptr getInterBoldTypeface();
    /** A new reference to the shared Inter Medium Italic typeface. Any thread; allocates on first use. */
    static juce::Typeface::Ptr getInterMediumItalicTypeface();
    /** A new reference to the shared seven-segment "alarm clock" typeface. Any thread; allocates on first use. */
    static juce::Typeface::Ptr getAlarmClockTypeface();

    /** The corner radius in pixels shared by labels, text-editor outlines, combo boxes and text buttons of
        `width` x `height` pixels: min(8, 0.4 x min(width div 2, height div 2)). */
    static float getControlCornerRadius(int width, int height) noexcept;

    void drawButtonBackground(juce::Graphics&, juce::Button&, const juce::Colour& backgroundColour,
                              bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;
    void drawButtonText(juce::Graphics&, juce::TextButton&, bool shouldDrawButtonAsHighlighted,
                        bool shouldDrawButtonAsDown) override;

    void drawTextEditorOutline(juce::Graphics&, int width, int height, juce::TextEditor&) override;

    juce::AlertWindow* createAlertWindow(const juce::String& title, const juce::String& message,
                                         const juce::String& button1, const juce::String& button2,
                                         const juce::String& button3, juce::MessageBoxIconType iconType, int numButtons,
                                         juce::Component* associatedComponent) override;
    void drawAlertBox(juce::Graphics&, juce::AlertWindow&, const juce::Rectangle<int>& textArea,
                      juce::TextLayout&) override;
    juce::Font getAlertWindowTitleFont() override;
    juce::Font getAlertWindowMessageFont() override;
    juce::Font getAlertWindowFont() override;

    void drawPopupMenuBackground(juce::Graphics&, int width, int height) override;
    void drawPopupMenuItem(juce::Graphics&, const juce::Rectangle<int>& area, bool isSeparator, bool isActive,
                           bool isHighlighted, bool isTicked, bool hasSubMenu, const juce::String& text,
                           const juce::String& shortcutKeyText, const juce::Drawable* icon,
                           const juce::Colour* textColour) override;
    void drawPopupMenuSectionHeader(juce::Graphics&, const juce::Rectangle<int>& area,
                                    const juce::String& sectionName) override;
    juce::Font getPopupMenuFont() override;

    void drawComboBox(juce::Graphics&, int width, int height, bool isButtonDown, int buttonX, int buttonY, int buttonW,
                      int buttonH, juce::ComboBox&) override;
    void positionComboBoxText(juce::ComboBox&, juce::Label&) override;

    void drawLabel(juce::Graphics&, juce::Label&) override;

    void drawLinearSlider(juce::Graphics&, int x, int y, int width, int height, float sliderPos, float minSliderPos,
                          float maxSliderPos, juce::Slider::SliderStyle, juce::Slider&) override;
    int getSliderThumbRadius(juce::Slider&) override;

    /** The title-bar buttons: 4 "close", 1 "minimise", 2 "maximise"; null for any other type. The caller owns the
        button. */
    juce::Button* createDocumentWindowButton(int buttonType) override;

    void drawTooltip(juce::Graphics&, const juce::String& text, int width, int height) override;

    void drawTableHeaderColumn(juce::Graphics&, juce::TableHeaderComponent&, const juce::String& columnName,
                               int columnId, int width, int height, bool isMouseOver, bool isMouseDown,
                               int columnFlags) override;
};
