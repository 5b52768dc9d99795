#pragma once

#include "app_framework/ParameterTextToValueMapper.h"
#include "ui/toolkit/ConfigurableControl.h"
#include "ui/toolkit/DisplayImage.h"
#include "ui/toolkit/MidiAwareControls.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdint>

class KnobListeningValueLabel;

/** The frames of a film strip: all as wide as the image, stacked top to bottom. A count below 1 counts as 1; the
    rows below the last whole frame are dropped, and a strip shorter than its count (or a null image) has frames of
    height 0, which draw nothing. */
struct FilmStripGeometry
{
    FilmStripGeometry(const juce::Image& filmStrip, int numFrames);

    int32_t numFrames;
    int32_t frameWidth;
    int32_t frameHeight;

    /** Whether frames can be drawn at all. */
    bool isDrawable() const noexcept { return frameWidth > 0 && frameHeight > 0; }
    /** The source rectangle of frame `index`. */
    juce::Rectangle<int> frameArea(int index) const noexcept
    {
        return {0, index * frameHeight, frameWidth, frameHeight};
    }
};

/** A rotary knob drawn from a film strip of N frames: the value 0 to 1 picks one frame (the last at the maximum),
    reversed when asked, and quantised to the centres of numSteps steps when numSteps is above 0. The frame is
    resampled to the component size divided by the frame scales and drawn centred; where that covers fewer device
    pixels than a frame has, from a shared copy of the strip at those pixels (DisplayImage), which the knob holds
    until it is drawn at another size. Its size is one frame. Message thread only; a paint resamples one frame, or
    the whole strip when its drawn size changes.
*/
class FilmStripKnob : public SliderMidiAware
{
public:
    FilmStripKnob(juce::Image filmStrip, int numFrames, bool reversed, const juce::String& name);
    ~FilmStripKnob() override;

    void paint(juce::Graphics& g) override;

    /** The frame the current value shows. */
    int getFrameIndex() const noexcept;

    /** Links `label` (not owned; a null label changes nothing) to this knob: Ctrl plus right click opens its
        editor, it follows only this knob and formats through a copy of `mapper`. */
    void setValueLabel(KnobListeningValueLabel* label, const Vantor::ParameterTextToValueMapper<double>& mapper);

    int32_t numSteps = 0;
    float frameScaleX = 1.0f;
    float frameScaleY = 1.0f;

protected:
    /** Resamples frame `index` to the component size over the frame scales and draws it centred. */
    void drawFrame(juce::Graphics& g, int index);

private:
    juce::Image filmStrip;
    FilmStripGeometry geometry;
    DisplayImage displayStrip;
    bool reversed;
};

/** A knob of N discrete states: a click steps to the next state (wrapping), setting the value to the centre of its
    step, (state + 0.5) / N; drags and double-clicks do nothing; the wheel moves five times as fast as a knob's
    (2.5 with Ctrl). A flat background fill (hovered or not) is drawn under the frame. Message thread only. */
class FilmStripMultiStateButton : public FilmStripKnob
{
public:
    FilmStripMultiStateButton(juce::Image filmStrip, int numStates, bool reversed, const juce::String& name);
    ~FilmStripMultiStateButton() override;

    void paint(juce::Graphics& g) override;
    void mouseUp(const juce::MouseEvent& event) override;
    void mouseDrag(const juce::MouseEvent&) override {}
    void mouseDoubleClick(const juce::MouseEvent&) override {}

    /** Not hovered, hovered. */
    juce::Colour backgroundColours[2] = {juce::Colours::transparentBlack, juce::Colours::transparentBlack};
    float cornerSize = 0.0f;

private:
    int32_t numStates;
};

/** An on/off switch or lamp of two frames: frame 1 shows the on state (or, with showPressedState, the press),
    swapped when reversed. The wheel switches it once its accumulated movement reaches wheelThreshold (0: never):
    up switches on, down off, or, with wheelTriggersClick, up clicks. Message thread only. */
class FilmStripToggleButton : public juce::ToggleButton, public MidiConfigurableControl
{
public:
    FilmStripToggleButton(juce::Image filmStrip, bool reversed, const juce::String& name);
    ~FilmStripToggleButton() override;

    void paintButton(juce::Graphics& g, bool highlighted, bool down) override;
    void mouseDown(const juce::MouseEvent& event) override;
    void mouseDrag(const juce::MouseEvent& event) override;
    void mouseUp(const juce::MouseEvent& event) override;
    void mouseWheelMove(const juce::MouseEvent& event, const juce::MouseWheelDetails& wheel) override;
    void visibilityChanged() override;

    void setWheelThreshold(float threshold) noexcept { wheelThreshold = threshold; }

    bool showPressedState = false;
    float frameScaleX = 1.0f;
    float frameScaleY = 1.0f;
    bool reverseWheelX = true;
    bool reverseWheelY = false;
    bool wheelTriggersClick = false;
    /** Not highlighted, highlighted. */
    juce::Colour backgroundColours[2] = {juce::Colours::transparentBlack, juce::Colours::transparentBlack};
    float cornerSize = 0.0f;

private:
    juce::Image filmStrip;
    FilmStripGeometry geometry;
    DisplayImage displayStrip;
    bool reversed;
    float wheelThreshold = 1.0f;
    float wheelAccumulator = 0.0f;
};

/** A momentary button of two frames: frame 1 while pressed (frame 0 when reversed), stretched over the component.
    It does not toggle. Message thread only. */
class FilmStripKickButton : public juce::Button, public MidiConfigurableControl
{
public:
    FilmStripKickButton(juce::Image filmStrip, bool reversed, const juce::String& name);
    ~FilmStripKickButton() override;

    void paintButton(juce::Graphics& g, bool highlighted, bool down) override;
    void mouseDown(const juce::MouseEvent& event) override;
    void mouseDrag(const juce::MouseEvent& event) override;
    void mouseUp(const juce::MouseEvent& event) override;

private:
    juce::Image filmStrip;
    FilmStripGeometry geometry;
    bool reversed;
};

/** A toggling text button with a two-frame icon (frame 1 when on, swapped when reversed) fitted and centred in a
    box of iconScale of its size, over the look-and-feel's button. Message thread only. */
class FilmStripIconButton : public juce::TextButton, public MidiConfigurableControl
{
public:
    FilmStripIconButton(juce::Image filmStrip, float iconScale, bool reversed, const juce::String& name);
    ~FilmStripIconButton() override;

    void paint(juce::Graphics& g) override;
    void mouseDown(const juce::MouseEvent& event) override;
    void mouseDrag(const juce::MouseEvent& event) override;
    void mouseUp(const juce::MouseEvent& event) override;

private:
    juce::Image filmStrip;
    FilmStripGeometry geometry;
    float iconScale;
    bool reversed;
};
